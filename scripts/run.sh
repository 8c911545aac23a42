#!/usr/bin/env bash
# Runs Tilary. Builds it first when needed (scripts/setup.sh), then starts it on your X session.
# Without a working X session it starts a private virtual desktop (Xvfb, openbox, a panel with a
# tray, a compositor and three sample xterms), runs Tilary there and says how to look at it.
# Ctrl+C stops Tilary, and the private desktop with it. Arguments are passed on to tilary.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${TILARY_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
exe="$build_dir/bin/tilary"
[ -x "$exe" ] || { echo "run: $exe was not built (is qt6-base-dev installed?)" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "run: starting Tilary on your X session $DISPLAY (Ctrl+C or \"Quit Tilary\" in its tray menu stops it)"
  exec "$exe" "$@"
fi

echo "run: no usable X session${DISPLAY:+ on $DISPLAY}; starting a private virtual desktop"
session_dir=""
while IFS='=' read -r key value; do
  case "$key" in
    DISPLAY) export DISPLAY=$value ;;
    TILARY_XSESSION_DIR) session_dir=$value ;;
  esac
done < <("$root/scripts/xsession.sh" start --panel --compositor)
[ -n "$session_dir" ] && [ -n "${DISPLAY:-}" ] || { echo "run: the private desktop did not start" >&2; exit 1; }

samples=()
tilary_pid=""
cleanup() {
  local pid
  # Tilary first, so that it quits while its desktop still exists.
  if [ -n "$tilary_pid" ]; then
    kill -TERM "$tilary_pid" 2>/dev/null || true
    wait "$tilary_pid" 2>/dev/null || true
  fi
  for pid in "${samples[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  "$root/scripts/xsession.sh" stop "$session_dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for i in 1 2 3; do
  xterm -title "Sample $i" -geometry "80x24+$((120 * i))+$((90 * i))" >/dev/null 2>&1 </dev/null &
  samples+=($!)
done

cat <<INFO
run: Tilary runs on the private X display $DISPLAY (session files in $session_dir)
  Shortcuts:   Control+Alt+Left/Right/Up/Down, +M tiles, +Z undoes, ... (try: DISPLAY=$DISPLAY xdotool key ctrl+alt+Left)
INFO
if command -v scrot >/dev/null; then
  echo "  Look at it:  DISPLAY=$DISPLAY scrot /tmp/tilary-screen.png"
elif command -v import >/dev/null; then
  echo "  Look at it:  DISPLAY=$DISPLAY import -window root /tmp/tilary-screen.png"
elif command -v xwd >/dev/null; then
  echo "  Look at it:  DISPLAY=$DISPLAY xwd -root -silent -out /tmp/tilary-screen.xwd"
fi
if command -v x11vnc >/dev/null; then
  echo "  Live view:   x11vnc -display $DISPLAY -localhost -nopw, then a VNC viewer on localhost:5900"
fi
echo "  Stop:        Ctrl+C here stops Tilary and the private desktop"

# In the background so that a signal to this script is handled at once (cleanup stops Tilary).
"$exe" "$@" &
tilary_pid=$!
set +e
wait "$tilary_pid"
status=$?
set -e
tilary_pid=""
exit $status
