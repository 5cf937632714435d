#!/usr/bin/env bash
# Builds everything with warnings as errors (installing what it needs) and
# runs every test. Render tests use real OpenGL through SDL's offscreen
# driver, so no display server is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps tests
cmake -S . -B build/tests -DSHOOTING3D_WERROR=ON >/dev/null
cmake --build build/tests -j "$(nproc)"
ctest --test-dir build/tests --output-on-failure -j "$(nproc)"
