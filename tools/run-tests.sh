#!/usr/bin/env bash
# Builds everything with warnings as errors (installing what it needs) and
# runs every test, then does both again with the sanitizers. Render tests
# use real OpenGL through SDL's offscreen driver, so no display server is
# needed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps tests
cmake -S . -B build/tests -DSHOOTING3D_WERROR=ON >/dev/null
cmake --build build/tests -j "$(nproc)"
ctest --test-dir build/tests --output-on-failure -j "$(nproc)"

# The whole suite again, every program built with AddressSanitizer and
# UBSan: any report stops the program, so its test fails.
cmake -S . -B build/sanitize -DSHOOTING3D_WERROR=ON -DSHOOTING3D_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$(nproc)"
ctest --test-dir build/sanitize --output-on-failure -j "$(nproc)"
