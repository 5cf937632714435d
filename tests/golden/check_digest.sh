#!/bin/sh
# Plays one recorded game through the simulator and compares the SHA-256 of
# everything it prints with the digest kept beside the key script.
#   check_digest.sh SIM KEYS [SIM OPTIONS...]
# With GOLDEN_UPDATE=1 in the environment the digest file is rewritten
# instead; do that only in a commit that changes play on purpose, and say why.
set -eu
sim=$1
keys=$2
shift 2
digest_file=${keys%.keys}.sha256
got=$("$sim" --input "$keys" "$@" | sha256sum | cut -d' ' -f1)
if [ "${GOLDEN_UPDATE:-0}" = 1 ]; then
    echo "$got" > "$digest_file"
    echo "$digest_file: $got"
    exit 0
fi
want=$(cat "$digest_file")
if [ "$got" != "$want" ]; then
    echo "$keys: the game now plays differently (digest $got, expected $want)."
    echo "If the change is meant, rerun with GOLDEN_UPDATE=1 and commit the new digest, saying why."
    exit 1
fi
