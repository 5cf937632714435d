#!/usr/bin/env bash
# Checks the Windows package (tools/build-windows.sh) under Wine, unzipped as
# a player would:
#   tools/check-windows.sh [ZIP]
# - the simulator plays the golden games to the same digests as on Linux,
#   verifies the committed replays and the demo (its path named from a
#   folder called ゲーム), and records the demo again byte for byte;
# - the game opens its window under Xvfb, draws the title (a screenshot with
#   more than a few colours), says nothing on stderr (every media file, the
#   font and the sound loaded), takes F11 (fullscreen, which writes
#   settings.toml into the prefix's AppData\Roaming\shooting3d\) and quits on
#   Esc with exit status 0; then again for a user named 山田 with the game
#   unzipped into a folder named ゲーム, the paths SDL gives being UTF-8.
# Each run has a Wine prefix of its own under build/windows/check/, kept
# with the screenshots, outputs and stderr for a look afterwards. Exit 1 when
# anything failed, after every check has run.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
tools/install-deps windows || exit 1

version=$(sed -n 's/^project(shooting3d VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=shooting3d-$version-win64
zip=$(realpath "${1:-build/windows/$name.zip}")
scratch=$repo/build/windows/check
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# No prompts to install Wine's Mono or Gecko, which the game does not use.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

source tools/check-sim-games.sh

rm -rf "$scratch"
mkdir -p "$scratch"
unzip -q "$zip" -d "$scratch/plain" || { fail "cannot unzip $zip"; exit 1; }
unzip -q "$zip" -d "$scratch/ゲーム"
game=$scratch/plain/$name
japanese=$scratch/ゲーム/$name

# A prefix made once, before anything is timed or watched.
new_prefix() {
  WINEPREFIX=$1 "$wine" wineboot.exe --init >/dev/null 2>&1
  WINEPREFIX=$1 "$wineserver" -w
}

# ---- the simulator ----------------------------------------------------------

export WINEPREFIX=$scratch/prefix-sim
new_prefix "$WINEPREFIX"
sim=$scratch/shooting3d-sim
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$game/shooting3d-sim.exe" > "$sim"
chmod +x "$sim"

check_sim_games "$sim" "$scratch" "$japanese/media/demo.replay"
# With the sound mixed (SDL's dummy device), play is the same.
SDL_AUDIODRIVER=dummy golden "$sim" "$scratch" normal_with_audio normal --invincible --bullets --dump-every 1 --audio
"$wineserver" -k 2>/dev/null

# ---- the game's window ------------------------------------------------------

# window_run LABEL DISPLAY-NUMBER USER GAME-FOLDER
window_run() {
  local label=$1 display=:$2 user=$3 folder=$4
  local prefix=$scratch/prefix-$label shot=$scratch/$label-title.png log=$scratch/$label.stderr
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  (
    failures=0
    # SDL's dummy sound device: the effects and music are decoded and mixed
    # as on a machine with speakers, where Xvfb's machine has none.
    export DISPLAY=$display WINEPREFIX=$prefix USER=$user SDL_AUDIODRIVER=dummy
    new_prefix "$prefix"
    "$wine" "$folder/shooting3d.exe" 2>"$log" &
    local pid=$!
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --class 'shooting3d' 2>/dev/null | head -1)
    if [ -z "$window" ]; then
      fail "$label: no game window within 60 s (stderr: $log)"
      kill "$pid" 2>/dev/null
      "$wineserver" -k
      exit
    fi
    # The title fades in over its first seconds.
    sleep 6
    import -window root "$shot"
    local colours
    colours=$(convert "$shot" -format %k info:)
    if [ "$colours" -gt 16 ]; then ok "$label: the title is drawn ($colours colours, $shot)"; else fail "$label: the screen is nearly uniform ($colours colours, $shot)"; fi
    xdotool windowfocus --sync "$window" 2>/dev/null
    key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.5; }
    key F11
    sleep 2
    key Escape
    local status=0
    timeout 30 tail --pid="$pid" -f /dev/null || { fail "$label: still running 30 s after Esc"; kill "$pid"; }
    wait "$pid"
    status=$?
    if [ "$status" -eq 0 ]; then ok "$label: Esc on the title quits with status 0"; else fail "$label: exit status $status after Esc (stderr: $log)"; fi
    local settings="$prefix/drive_c/users/$user/AppData/Roaming/shooting3d/settings.toml"
    if grep -qx 'fullscreen = true' "$settings" 2>/dev/null; then
      ok "$label: F11 saved fullscreen in ${settings#"$prefix/"}"
    else
      fail "$label: no settings.toml with fullscreen = true at $settings"
    fi
    # A media file, the font or the sound that could not be used says so on
    # stderr.
    if [ -s "$log" ]; then fail "$label: the game wrote to stderr:"; sed 's/^/  /' "$log"; fi
    "$wineserver" -k 2>/dev/null
    exit "$failures"
  )
  failures=$((failures + $?))
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}

window_run window 91 "${USER:-player}" "$game"
window_run japanese 92 山田 "$japanese"

if [ "$failures" -ne 0 ]; then
  echo "check-windows: $failures failed"
  exit 1
fi
echo "check-windows: all passed"
