#!/usr/bin/env bash
# Checks the browser build in Debian's Chromium, headless, as a player would
# use it (run tools/build-web.sh first):
#   tools/check-web.sh [--replay-stats FILE]
# build/web/page/ is served on 127.0.0.1 and tools/web-check/check.mjs
# (puppeteer-core, installed from tools/web-check/package-lock.json) drives
# it: the game starts and fills the tab, the title and play's HUD are drawn,
# a setting changed in the options survives a reload through IndexedDB,
# quitting shows the thanks screen, and a browser without WebGL 2 or a
# download that fails gets a message. Screenshots and the console's lines
# are kept in build/web/check/page/. Exit 1 when any check failed, after all
# have run. With --replay-stats FILE it checks nothing and measures instead:
# the game watches the replay from start to end with --stats, and what it
# printed is shown with the browser's CPU time.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
started=$SECONDS
tools/install-deps web || exit 1
page=$repo/build/web/page
out=$repo/build/web/check/page
for file in index.html shooting3d.js shooting3d.wasm shooting3d.data; do
  if [ ! -f "$page/$file" ]; then
    echo "check-web: no $page/$file: run tools/build-web.sh first" >&2
    exit 1
  fi
done
if ! command -v npm >/dev/null; then
  echo "check-web: no npm on the PATH" >&2
  exit 1
fi

# puppeteer-core as the lock file pins it; installed again only when the
# lock file changed.
checker=$repo/tools/web-check
if ! cmp -s "$checker/package-lock.json" "$checker/node_modules/.installed-from-lock" 2>/dev/null; then
  (cd "$checker" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) || exit 1
  cp "$checker/package-lock.json" "$checker/node_modules/.installed-from-lock"
fi

rm -rf "$out"
mkdir -p "$out"
# Port 0: the system picks a free one, which the server's first line names.
server_log=$out/server.txt
python3 -u -m http.server --bind 127.0.0.1 --directory "$page" 0 >"$server_log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\).*/\1/p' "$server_log")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "check-web: the web server did not start:" >&2
  cat "$server_log" >&2
  exit 1
fi

nice -n 10 node "$checker/check.mjs" --url "http://127.0.0.1:$port/" --out "$out" --chromium "$(command -v chromium)" "$@"
status=$?
echo "check-web: $([ "$status" -eq 0 ] && echo passed || echo failed) in $((SECONDS - started)) s; screenshots in $out" >&2
exit "$status"
