#!/usr/bin/env bash
# Pictures of the studio window for the documentation: the real application on a private desktop
# (Xvfb, openbox, a panel with a tray, a compositor, three sample terminals), every tab in English
# and in Turkish, written to docs/screenshots/studio-<tab>-<language>.png, and the desktop after a
# shortcut snapped a terminal to the left half (desktop-left-half-en.png, with the result banner).
#
#   scripts/screenshots.sh [OUTPUT_DIR]
#
# Needs the build (scripts/setup.sh), xdotool, xwininfo and ImageMagick's import. The tab buttons
# are clicked at the positions of src/Tilary/Studio/StudioMetrics.h.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${TILARY_BUILD_DIR:-$root/build}
out=${1:-$root/docs/screenshots}
exe="$build_dir/src/Tilary/Qt/tilary"
[ -x "$exe" ] || { echo "screenshots: $exe was not built (scripts/setup.sh)" >&2; exit 1; }
for tool in xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
mkdir -p "$out"

home=$(mktemp -d /tmp/tilary-shots.XXXXXX)
session_dir=""
tilary_pid=""
samples=()
cleanup() {
  local pid
  if [ -n "$tilary_pid" ]; then kill -TERM "$tilary_pid" 2>/dev/null || true; wait "$tilary_pid" 2>/dev/null || true; fi
  for pid in "${samples[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  [ -n "$session_dir" ] && "$root/scripts/xsession.sh" stop "$session_dir"
  rm -rf "$home"
}
trap cleanup EXIT

while IFS='=' read -r key value; do
  case "$key" in
    DISPLAY) export DISPLAY=$value ;;
    TILARY_XSESSION_DIR) session_dir=$value ;;
  esac
done < <("$root/scripts/xsession.sh" start --size 1920x1200 --panel --compositor)
[ -n "$session_dir" ] && [ -n "${DISPLAY:-}" ] || { echo "screenshots: the private desktop did not start" >&2; exit 1; }

mkdir -p "$home/data" "$home/config/Kelvanor" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run

for geometry in 90x28+40+40 80x24+700+120 100x20+300+560; do
  xterm -geometry "$geometry" -title "sample $geometry" >/dev/null 2>&1 &
  samples+=("$!")
done

# Metrics of the studio (logical pixels; the private desktop has a device pixel ratio of 1).
header=52
sidebar_top=14
tab_height=36
tab_spacing=4
tab_x=107
tabs=(snapGrid smartTileAndRules workspaces windows menuBarSettings versionLogs)

# Polls "$@" for at most $1 seconds.
wait_for() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit * 10; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
studio_shown() { [ -n "$(studio_window)" ]; }
studio_window() { xdotool search --onlyvisible --name "^Tilary\$" 2>/dev/null | head -n 1; }

for language in en tr; do
  printf '{"com.kelvanor.preferredLanguage":"%s"}\n' "$language" >"$home/config/Kelvanor/defaults.json"
  "$exe" >"$home/tilary-$language.out" 2>&1 &
  tilary_pid=$!
  wait_for 10 grep -q 'launched (accessibility=' "$home/data/Kelvanor/Tilary/logs/tilary.log" ||
    { echo "screenshots: tilary did not start" >&2; exit 1; }
  "$exe" >/dev/null # a second start shows the studio
  wait_for 10 studio_shown || { echo "screenshots: the studio did not open" >&2; exit 1; }
  window=$(studio_window)
  sleep 0.5
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
                                           /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
  for i in "${!tabs[@]}"; do
    xdotool mousemove $((x + tab_x)) $((y + header + 1 + sidebar_top + i * (tab_height + tab_spacing) + tab_height / 2)) click 1
    xdotool mousemove $((x + w + 40)) $((y + 20)) # no hover highlight in the picture
    sleep 0.6
    import -window root -crop "${w}x${h}+${x}+${y}" "$out/studio-${tabs[$i]}-$language.png"
    echo "screenshots: $out/studio-${tabs[$i]}-$language.png"
  done
  if [ "$language" = en ]; then
    # With the studio out of sight, a shortcut's result shows as the desktop banner.
    xdotool windowminimize "$window"
    term=$(xdotool search --onlyvisible --name '^sample 80x24' | head -n 1)
    xdotool windowactivate --sync "$term"
    xdotool key ctrl+alt+Left
    sleep 0.6
    import -window root "$out/desktop-left-half-$language.png"
    echo "screenshots: $out/desktop-left-half-$language.png"
  fi
  kill -TERM "$tilary_pid"
  wait "$tilary_pid" 2>/dev/null || true
  tilary_pid=""
  rm -f "$home/data/Kelvanor/Tilary/logs/tilary.log"
done
