#!/usr/bin/env bash
# Builds the Windows package on Debian, cross-compiled with MinGW-w64:
#   build/windows/shooting3d-<version>-win64.zip
# holding shooting3d.exe (the game), shooting3d-sim.exe (the simulator),
# media/ with the font and its licence, and README.txt. Installs what it
# needs (tools/install-deps windows), builds the libraries once into a cache
# outside the checkout (tools/build-deps.sh), then the programs, statically
# linked: the zip needs no DLL. tools/check-windows.sh tries it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

tools/install-deps windows
prefix=$(tools/build-deps.sh windows | tail -1)
version=$(sed -n 's/^project(shooting3d VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=shooting3d-$version-win64
build=build/windows

cmake -S . -B "$build/game" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DSHOOTING3D_TESTS=OFF -DSHOOTING3D_WERROR=ON >/dev/null
cmake --build "$build/game" -j "$(nproc)" --target shooting3d shooting3d-sim

rm -rf "${build:?}/$name" "$build/$name.zip"
cmake --install "$build/game" --prefix "$build/$name" --strip >/dev/null
(cd "$build" && zip -q -r -9 "$name.zip" "$name")
echo "build-windows: $build/$name.zip, $(du -k "$build/$name.zip" | cut -f1) KiB, in $((SECONDS - started)) s" >&2
