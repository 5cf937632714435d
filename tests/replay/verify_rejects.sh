#!/bin/sh
# Spoils a good replay one way and checks what `shooting3d-sim --replay FILE
# --verify` says of it: exit status 3 and one line on stderr when the game
# plays out differently from the recording, 2 and one line when the file is
# not a whole replay of this format; nothing on stdout either way. The
# committed replays all verify, so only spoiled ones show that a verdict
# against a replay is not ignored.
#   verify_rejects.sh SIM GOOD_REPLAY WORK_DIR HOW
# HOW, and the status it must give:
#   input    3  the first step of play that holds Z holds X instead
#   check    3  one table's hash at the first check is off by one bit
#   digest   3  the digest of the tables at the end is off by one bit
#   version  3  recorded by another version of the game
#   cut      2  the file ends halfway
#   unended  2  the file lacks only its last line, "end"
#   newer    2  a format newer than this build reads
set -eu
sim=$1
good=$2
work=$3
how=$4
mkdir -p "$work"
bad=$work/$how.replay

# The last hex digit of a field flipped between 0 and 1 (from anything else
# to 0): a one-bit change wherever it lands.
flip_last='function flip(s,  d) { d = substr(s, length(s)); return substr(s, 1, length(s) - 1) (d == "0" ? "1" : "0") }'

case $how in
input)
    want=3
    awk '/^input$/ { play = 1; print; next }
         play && !done && / Z$/ { sub(/ Z$/, " X"); done = 1 }
         { print }' "$good" >"$bad"
    ;;
check)
    want=3
    awk "$flip_last"'
         /^check / && !done { $4 = flip($4); done = 1 }
         { print }' "$good" >"$bad"
    ;;
digest)
    want=3
    awk "$flip_last"'
         /^digest / { $2 = flip($2) }
         { print }' "$good" >"$bad"
    ;;
version)
    want=3
    sed 's/^game .*/game 0.0.0-elsewhere/' "$good" >"$bad"
    ;;
cut)
    want=2
    lines=$(wc -l <"$good")
    head -n $((lines / 2)) "$good" >"$bad"
    ;;
unended)
    want=2
    sed '$d' "$good" >"$bad"
    ;;
newer)
    want=2
    format=$(sed -n '1s/^shooting3d replay \([0-9]*\)$/\1/p' "$good")
    test -n "$format" || { echo "$good: no format line"; exit 1; }
    sed "1s/.*/shooting3d replay $((format + 1))/" "$good" >"$bad"
    ;;
*)
    echo "verify_rejects.sh: no way to spoil a replay called '$how'"
    exit 1
    ;;
esac
if cmp -s "$good" "$bad"; then
    echo "$how: spoiling $good changed nothing"
    exit 1
fi

status=0
"$sim" --replay "$bad" --verify >"$work/$how.out" 2>"$work/$how.err" || status=$?
err_lines=$(wc -l <"$work/$how.err")
failed=0
if [ "$status" -ne "$want" ]; then
    echo "$how: --verify exited $status, expected $want"
    failed=1
fi
if [ -s "$work/$how.out" ]; then
    echo "$how: something on stdout"
    failed=1
fi
if [ "$err_lines" -ne 1 ] || ! grep -qF "$bad" "$work/$how.err"; then
    echo "$how: stderr is not one line naming $bad"
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    echo "--- stderr:"
    cat "$work/$how.err"
fi
exit "$failed"
