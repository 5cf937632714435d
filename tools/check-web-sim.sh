#!/usr/bin/env bash
# Builds the simulator for WebAssembly (Emscripten, the libraries from
# `tools/build-deps.sh emscripten`) and checks it under Node.js:
#   tools/check-web-sim.sh
# - it plays the golden games to the same digests as the Linux simulator;
# - it verifies the committed replays and the demo, and records the demo
#   again byte for byte.
# The program is build/web/cmake/shooting3d-sim.js, run as `node
# build/web/cmake/shooting3d-sim.js ARGS` from the repository's root: it reads
# the host's files directly, and finds media/ in the working directory (SDL
# names no folder of its own for a program under Node).
# A differing game's output is kept in build/web/check/. Exit 1 when anything
# failed, after every check has run.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
started=$SECONDS
tools/install-deps web || exit 1
prefix=$(tools/build-deps.sh emscripten | tail -1) || exit 1
# Emscripten's optimiser (-O2 and above) loads Debian's acorn from here.
export NODE_PATH=/usr/share/nodejs
build=$repo/build/web
scratch=$build/check
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

emcmake cmake -S . -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DSHOOTING3D_TESTS=OFF -DSHOOTING3D_WERROR=ON >/dev/null || exit 1
nice -n 10 cmake --build "$build/cmake" -j "$jobs" --target shooting3d-sim || exit 1
echo "check-web-sim: built in $((SECONDS - started)) s" >&2

source tools/check-sim-games.sh

rm -rf "$scratch"
mkdir -p "$scratch"
sim=$scratch/shooting3d-sim
printf '#!/bin/sh\nexec node "%s" "$@"\n' "$build/cmake/shooting3d-sim.js" > "$sim"
chmod +x "$sim"

check_sim_games "$sim" "$scratch" "$repo/media/demo.replay"

echo "check-web-sim: $failures failed, in $((SECONDS - started)) s" >&2
[ "$failures" -eq 0 ]
