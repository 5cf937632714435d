#!/usr/bin/env bash
# Builds the libraries the game links for another platform, static, from
# Debian's own source packages, and prints the prefix they are installed in
# (the last line on stdout).
#
#   tools/build-deps.sh windows    SDL2, SDL2_mixer and FreeType for
#                                  x86_64-w64-mingw32 (cmake/mingw-w64-x86_64.cmake)
#   tools/build-deps.sh emscripten the same for WebAssembly, configured with
#                                  emcmake (Emscripten's own toolchain file)
#
# The sources come through `apt-get source` from a deb-src list kept in a
# folder of its own, so the system's package lists stay as they are. The
# result is cached outside the checkout, in
#   ${XDG_CACHE_HOME:-~/.cache}/shooting3d/deps/<target>-<versions>-<recipe>/
# keyed by the target, the source packages' versions and a digest of this
# recipe (this script and the toolchain file), so clean clones reuse it and a
# new version or recipe builds anew. A target is another `case` below with
# its configure command and toolchain file.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

target=${1:-}
case "$target" in
  windows)
    toolchain=$repo/cmake/mingw-w64-x86_64.cmake
    configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain")
    target_options=()
    ;;
  emscripten)
    # Emscripten's optimiser (-O2 and above) loads Debian's acorn from here.
    export NODE_PATH=/usr/share/nodejs
    toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    configure=(emcmake cmake)
    # The browser's main thread may not block, and the game needs no
    # threads of SDL's own: no pthreads (and so no SharedArrayBuffer).
    target_options=(-DSDL_PTHREADS=OFF)
    ;;
  *) echo "usage: $0 windows|emscripten" >&2; exit 2 ;;
esac
sources=(libsdl2 libsdl2-mixer freetype)
# Header-only libraries, taken from the host's Debian packages: the same
# headers the Linux build uses.
headers=(libglm-dev:glm libtomlplusplus-dev:toml++)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/shooting3d/deps
apt_dir=$cache/apt
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

log() { echo "build-deps: $*" >&2; }

# apt with a deb-src list of its own: Debian's archive and its security
# updates, bookworm, main.
apt_private=(-o Dir::Etc::sourceparts="$apt_dir/sources.list.d" -o Dir::Etc::sourcelist=/dev/null
             -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
             -o Debug::NoLocking=true -o APT::Sandbox::User="$(id -un)")
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat > "$apt_dir/sources.list.d/debian-src.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
# The lists are fetched when missing or older than a day: a cached build is
# then found without the network.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 -print -quit)" ]; then
  log "updating the source lists"
  apt-get "${apt_private[@]}" update -qq
fi

# <package>_<version> of each source package, as apt would fetch it now.
versions=()
for package in "${sources[@]}"; do
  dsc=$(apt-get "${apt_private[@]}" source --print-uris "$package" | awk '$2 ~ /\.dsc$/ { print $2; exit }')
  [ -n "$dsc" ] || { log "no source package $package in the lists"; exit 1; }
  versions+=("${dsc%.dsc}")
done
for entry in "${headers[@]}"; do
  versions+=("${entry%%:*}_$(dpkg-query -W -f='${Version}' "${entry%%:*}")")
done
# The compiler's version matters where it comes with its own C library.
[ "$target" != emscripten ] || versions+=("emscripten_$(dpkg-query -W -f='${Version}' emscripten)")
recipe=$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)
prefix=$cache/$target-$(IFS=-; echo "${versions[*]}" | tr -c 'A-Za-z0-9.+_\n-' '_')-$recipe

if [ -f "$prefix/.complete" ]; then
  log "cached: $prefix"
  echo "$prefix"
  exit 0
fi

started=$SECONDS
work=$cache/work-$target
rm -rf "$work" "$prefix"
mkdir -p "$work"

# Unpacks source package number $1 of `sources` (Debian's patches applied)
# and prints its folder, <package>-<upstream version>.
unpack() {
  local package=${sources[$1]} version=${versions[$1]#*_}
  (cd "$work" && apt-get "${apt_private[@]}" source -qq "$package=$version" >"$work/$package.source.log" 2>&1) ||
    { log "apt-get source $package failed (log: $work/$package.source.log)"; exit 1; }
  version=${version#*:}
  echo "$work/$package-${version%-*}"
}

# Configures, builds and installs one CMake project into the prefix.
build() {
  local name=$1 src=$2
  shift 2
  log "building $name"
  "${configure[@]}" -S "$src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log"
  nice -n 10 cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log"
  cmake --install "$work/build-$name" >>"$work/$name.log"
}

trap 'log "failed; the logs are in $work"' ERR

sdl=$(unpack 0)
build SDL2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ${target_options[@]+"${target_options[@]}"}

mixer=$(unpack 1)
# WAV and, through the stb_vorbis it carries, Ogg Vorbis: what media/ holds.
build SDL2_mixer "$mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF

freetype=$(unpack 2)
# The game's fonts are plain TrueType: no compressed or colour glyphs.
build freetype "$freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

for entry in "${headers[@]}"; do
  cp -r "/usr/include/${entry#*:}" "$prefix/include/"
done

touch "$prefix/.complete"
rm -rf "$work"
log "built in $((SECONDS - started)) s: $prefix"
echo "$prefix"
