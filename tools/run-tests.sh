#!/usr/bin/env bash
# Builds every program with warnings as errors (installing what it needs)
# and runs the tests of whole programs, then builds what the tests use again
# with the sanitizers and runs every test there. Render tests use real
# OpenGL through SDL's offscreen driver, so no display server is needed.
# Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
started=$SECONDS
stage() {
  local TIMEFORMAT="run-tests: $* took %0R s (CPU %0U s user, %0S s system)"
  time "$@"
}

stage tools/install-deps tests
# The programs as players get them, at -O2, and the tests of whole programs
# (golden games, replays, the soak, the install, the simulator from clang);
# the unit and render test programs run once, in the sanitized tree. Line
# tables are debug information enough for a backtrace, and a quarter cheaper
# to compile than full -g.
stage cmake -S . -B build/tests -DSHOOTING3D_WERROR=ON -DSHOOTING3D_TEST_PROGRAMS=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
stage cmake --build build/tests -j "$jobs"
stage ctest --test-dir build/tests --output-on-failure -j "$jobs"

# Every test again, the test programs included, the game's code built with
# AddressSanitizer and UBSan: any report stops the program, so its test
# fails.
stage cmake -S . -B build/sanitize -DSHOOTING3D_WERROR=ON -DSHOOTING3D_SANITIZE=ON >/dev/null
stage cmake --build build/sanitize -j "$jobs"
stage ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
echo "run-tests: all stages took $((SECONDS - started)) s" >&2
