# The checks a simulator built for another platform must pass, sourced by
# tools/check-windows.sh and tools/check-web-sim.sh:
#   check_sim_games SIM SCRATCH DEMO
# SIM runs the simulator (a script around Wine or Node.js); it plays the
# golden games with the options CTest gives them (CMakeLists.txt) to the
# same digests as on Linux, verifies the committed replays and DEMO (the
# package's media/demo.replay, however its path is spelled), and records the
# demo again byte for byte equal to the committed one. A differing output is
# kept in SCRATCH. ok and fail print a line each under the sourcing
# script's name; fail counts in `failures`.

failures=0
ok() { echo "$(basename "$0" .sh): ok   $*"; }
fail() { echo "$(basename "$0" .sh): FAIL $*"; failures=$((failures + 1)); }

# golden SIM SCRATCH LABEL KEYS-NAME OPTION...
golden() {
  local sim=$1 scratch=$2 label=$3 keys=$repo/tests/golden/$4.keys
  shift 4
  if tests/golden/check_digest.sh "$sim" "$keys" "$@" >/dev/null; then
    ok "golden game $label"
  else
    "$sim" --input "$keys" "$@" > "$scratch/golden-$label.jsonl"
    fail "golden game $label: digest differs; output in $scratch/golden-$label.jsonl"
  fi
}

check_sim_games() {
  local sim=$1 scratch=$2 demo=$3 replay out
  golden "$sim" "$scratch" easy easy --invincible --bullets --dump-every 1
  golden "$sim" "$scratch" normal normal --invincible --bullets --dump-every 1
  golden "$sim" "$scratch" hard hard --invincible --bullets --dump-every 1
  golden "$sim" "$scratch" hard_lost hard_lost --bullets --dump-every 1
  for replay in "$repo"/tests/replays/{easy,hard,hard_lost,paused}.replay "$demo"; do
    if out=$("$sim" --replay "$replay" --verify 2>&1); then
      ok "replay $(basename "$replay") verifies"
    else
      fail "replay $replay: $out"
    fi
  done
  if SOURCE_DATE_EPOCH=1765843200 "$sim" --input "$repo/tests/golden/normal.keys" --record "$scratch/demo.replay" >/dev/null &&
     cmp -s "$scratch/demo.replay" "$repo/media/demo.replay"; then
    ok "the demo recorded again is byte for byte media/demo.replay"
  else
    fail "the demo recorded again differs from media/demo.replay ($scratch/demo.replay)"
  fi
}
