#!/usr/bin/env bash
# Builds the game (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps game
cmake -S . -B build/game -DCMAKE_BUILD_TYPE=Release -DSHOOTING3D_TESTS=OFF >/dev/null
cmake --build build/game -j "$(nproc)" --target shooting3d
exec build/game/shooting3d
