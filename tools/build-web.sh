#!/usr/bin/env bash
# Builds the browser version into build/web/page/, a static site:
#   tools/build-web.sh
# index.html, page.js and page.css (web/), shooting3d.js, shooting3d.wasm and
# shooting3d.data (media/ with the font, mounted as /media). Any static
# host serves the folder, e.g. `python3 -m http.server -d build/web/page`.
# The libraries come from `tools/build-deps.sh emscripten` (cached). The
# font is IPAGothic cut down to the characters the game's sources hold and
# printable ASCII. Prints what the page loads and each part's size.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
started=$SECONDS
tools/install-deps web
prefix=$(tools/build-deps.sh emscripten | tail -1)
# Emscripten's optimiser (-O2 and above) loads Debian's acorn from here.
export NODE_PATH=/usr/share/nodejs
build=$repo/build/web
media=$build/media
page=$build/page
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

# The media, with the font: every character in the sources' and the
# catalogs' texts and the printable ASCII that names, numbers and dates are
# made of.
rm -rf "$media"
mkdir -p "$media"
cp media/* "$media/"
font=$(readlink -f /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf)
python3 - "$build/font-characters.txt" src/*/*.cpp src/*/*.h po/*.po <<'PY'
import sys
characters = {chr(c) for c in range(32, 127)}
for name in sys.argv[2:]:
    characters |= set(open(name, encoding="utf-8").read()) - set("\n\t\r")
open(sys.argv[1], "w", encoding="utf-8").write("".join(sorted(characters)))
PY
pyftsubset "$font" --text-file="$build/font-characters.txt" --output-file="$media/font.ttf"

emcmake cmake -S . -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DSHOOTING3D_TESTS=OFF -DSHOOTING3D_WERROR=ON \
  -DSHOOTING3D_WEB_MEDIA="$media" >/dev/null
nice -n 10 cmake --build "$build/cmake" -j "$jobs" --target shooting3d

rm -rf "$page"
mkdir -p "$page"
cp web/index.html web/page.js web/page.css "$page/"
cp "$build/cmake"/shooting3d.{js,wasm,data} "$page/"
echo "build-web: built in $((SECONDS - started)) s: $page" >&2
(cd "$page" && du -b -- * | sort -k2 && du -cb -- * | tail -1 | sed 's/total$/all/') |
  awk '{ printf "  %-18s %9.1f KB\n", $2, $1 / 1024 }'
