#!/bin/sh
# Installs a build into a scratch DESTDIR with prefix /usr, checks that the
# desktop files land where desktops look for them, then runs the installed
# simulator from a folder with no media/: it must find the game's media in
# share/shooting3d/ and say nothing about a missing file. Without share/ it
# must complain, so the run above really loaded media.
#   install_and_run.sh <cmake> <build dir> <application id>
set -eu
cmake=$1
build=$2
id=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/shooting3d_install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

fail() {
  echo "install_and_run: $*" >&2
  exit 1
}

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

for file in bin/shooting3d bin/shooting3d-sim \
            share/shooting3d/media/fighter1.mqo \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/32x32/apps/$id.png \
            share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/64x64/apps/$id.png \
            share/icons/hicolor/128x128/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
  [ -f "$root/usr/$file" ] || fail "not installed: /usr/$file"
done
[ -x "$root/usr/bin/shooting3d" ] || fail "/usr/bin/shooting3d is not executable"
[ ! -e "$root/usr/bin/media" ] || fail "media installed beside the program, so share/ goes untested"

# A working directory of its own, with no media/ in it.
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"

status=0
"$root/usr/bin/shooting3d-sim" --frames 120 >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/err" >&2; fail "the installed simulator exited with $status"; }
[ -s "$scratch/out" ] || fail "the installed simulator printed nothing"
if grep -i -e 'not found' -e 'media' -e 'cannot' "$scratch/err" >&2; then
  fail "the installed simulator missed a file"
fi

mv "$root/usr/share/shooting3d" "$root/usr/share/moved_away"
"$root/usr/bin/shooting3d-sim" --frames 120 >/dev/null 2>"$scratch/err" || true
grep -q 'not found' "$scratch/err" || fail "without share/shooting3d the simulator did not miss its media"
echo "install_and_run: installed and ran from share/"
