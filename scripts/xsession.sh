#!/usr/bin/env bash
# A private X session for tests and demos: an X server on a free display, openbox with a
# configuration that binds no keys, and optionally a panel with a tray (a strut at the bottom) and a
# compositor.
#
#   scripts/xsession.sh start [--size 2560x1440] [--monitors 1|2] [--panel] [--compositor]
#                             [--dir DIR] [--watch PID]
#       starts the session and prints shell assignments: DISPLAY=... TILARY_XSESSION_DIR=...
#       --monitors 2 runs Xorg with the dummy driver instead of Xvfb (real RandR outputs; needs
#       root): DUMMY0 1600x900 at 0,0 (primary) and DUMMY1 1280x1024 right of it. DUMMY1 can be
#       switched off and on again with xrandr to add and remove a monitor.
#       --watch PID stops the session by itself once process PID has ended.
#   scripts/xsession.sh stop DIR      stops every process the session started
#   scripts/xsession.sh run [options] -- COMMAND...
#       starts a session, runs COMMAND in it, stops the session, exits with COMMAND's status
#
# Readiness is checked by asking the server, never by fixed sleeps: the server reports its display
# number once it accepts clients, and the window manager is ready once it announces itself on the
# root window (_NET_SUPPORTING_WM_CHECK).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

die() { echo "xsession: $*" >&2; exit 1; }

# Polls `$@` until it succeeds, for at most $1 seconds (short naps between attempts).
wait_until() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The window manager announces itself before it has finished starting; a window mapped in that
# moment is sometimes never managed. It is ready once a probe window gets its WM_STATE. A probe
# that was missed is replaced by a new one.
wm_manages_windows() {
  local attempt probe_pid win
  for attempt in 1 2 3; do
    xterm -iconic -title "tilary-xsession-probe-$attempt" -e sleep 30 >/dev/null 2>&1 </dev/null &
    probe_pid=$!
    if wait_until 3 sh -c "w=\$(xdotool search --name '^tilary-xsession-probe-$attempt\$' | head -n 1) &&
                            [ -n \"\$w\" ] && xprop -id \"\$w\" WM_STATE | grep -q 'window state'"; then
      kill "$probe_pid" 2>/dev/null || true
      wait "$probe_pid" 2>/dev/null || true
      return 0
    fi
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  done
  return 1
}

spawn() { # spawn NAME COMMAND... — start in its own process group and remember the pid
  local name=$1; shift
  setsid "$@" >"$dir/$name.log" 2>&1 </dev/null &
  echo $! >"$dir/$name.pid"
}

# Running and not a zombie: our children are reaped by whoever adopted them, maybe much later.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) } # the state follows the command name in parentheses
  [ "${stat:0:1}" != Z ]
}

stop_session() {
  local d=$1
  [ -d "$d" ] || return 0
  local f pid name
  # The watcher is left alone when it is the one stopping the session.
  if [ -z "${TILARY_XSESSION_WATCHER:-}" ] && [ -f "$d/watch.pid" ]; then
    pid=$(cat "$d/watch.pid")
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
    rm -f "$d/watch.pid"
  fi
  for name in compositor panel wm xserver xvfb; do
    f="$d/$name.pid"
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for f in "$d"/*.pid; do
    [ -f "$f" ] || continue
    [ "$(basename "$f")" = watch.pid ] && continue
    pid=$(cat "$f")
    for _ in $(seq 100); do running "$pid" || break; sleep 0.02; done
    running "$pid" && { kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; }
    rm -f "$f"
  done
  case "$d" in /tmp/tilary-xsession.*) rm -rf "$d" ;; esac
}

write_dummy_config() { # the dummy driver: outputs DUMMY0..DUMMY15 with real RandR
  mkdir -p "$dir/xorg.conf.d"
  cat >"$dir/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 2160
  EndSubSection
EndSection
EOF
}

start_server() { # start_server xvfb|xorg SIZE — sets DISPLAY
  local kind=$1 size=$2
  # -displayfd: the server picks a free display and writes its number once it is ready.
  local fifo="$dir/displayfd"
  rm -f "$fifo"; mkfifo "$fifo"
  if [ "$kind" = xorg ]; then
    setsid Xorg -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir/xorg.conf.d" \
      -logfile "$dir/xorg.log" -nolisten tcp -noreset -novtswitch \
      3>"$fifo" >"$dir/xserver.out" 2>&1 </dev/null &
  else
    setsid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset +extension RANDR \
      3>"$fifo" >"$dir/xserver.log" 2>&1 </dev/null &
  fi
  echo $! >"$dir/xserver.pid"
  local num=""
  read -r -t 15 num <"$fifo" || true
  rm -f "$fifo"
  [ -n "$num" ] || { stop_session "$dir"; die "the X server did not start (see $dir/xserver.log or xorg.log)"; }
  export DISPLAY=":$num"
  echo "$DISPLAY" >"$dir/display"
}

two_monitors() { # the fixed two-monitor layout of the dummy server
  xrandr --output DUMMY0 --mode 1600x900 --pos 0x0 --primary \
    && { xrandr --addmode DUMMY1 1280x1024 2>/dev/null || true; } \
    && xrandr --output DUMMY1 --mode 1280x1024 --right-of DUMMY0 \
    && [ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ]
}

start_session() {
  local size=2560x1440 panel=0 compositor=0 monitors=1 watch=""
  dir=""
  while (($#)); do
    case "$1" in
      --size) size=$2; shift 2 ;;
      --monitors) monitors=$2; shift 2 ;;
      --panel) panel=1; shift ;;
      --compositor) compositor=1; shift ;;
      --dir) dir=$2; shift 2 ;;
      --watch) watch=$2; shift 2 ;;
      *) die "unknown option $1" ;;
    esac
  done
  case "$monitors" in
    1) command -v Xvfb >/dev/null || die "Xvfb is missing (scripts/setup.sh installs it)" ;;
    2) command -v Xorg >/dev/null || die "Xorg is missing (scripts/setup.sh installs xserver-xorg-core)"
       [ "$(id -u)" -eq 0 ] || die "--monitors 2 runs Xorg with the dummy driver, which needs root here" ;;
    *) die "--monitors takes 1 or 2" ;;
  esac
  command -v openbox >/dev/null || die "openbox is missing (scripts/setup.sh installs it)"
  [ -n "$dir" ] || dir=$(mktemp -d /tmp/tilary-xsession.XXXXXX)
  mkdir -p "$dir"

  if ((monitors == 2)); then
    write_dummy_config
    start_server xorg ""
    two_monitors >"$dir/xrandr.log" 2>&1 || { stop_session "$dir"; die "could not set up two monitors (see $dir/xrandr.log)"; }
  else
    start_server xvfb "$size"
  fi

  spawn wm openbox --config-file "$here/xsession/openbox-rc.xml"
  wait_until 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || { stop_session "$dir"; die "openbox did not come up (see $dir/wm.log)"; }
  wm_manages_windows || { stop_session "$dir"; die "openbox does not manage windows (see $dir/wm.log)"; }

  if ((panel)) && command -v tint2 >/dev/null; then
    spawn panel tint2 -c "$here/xsession/tint2rc"
    # The panel is ready once the window manager has taken its strut into the work area.
    local full_h
    full_h=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')
    wait_until 15 sh -c "xprop -root _NET_WORKAREA | awk -F', ' '{exit !(\$4 < $full_h)}'" \
      || echo "xsession: the panel reserved no space (see $dir/panel.log)" >&2
  fi
  if ((compositor)) && command -v xcompmgr >/dev/null; then
    spawn compositor xcompmgr -n
    wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null && xdpyinfo >/dev/null' || true
  fi
  if [ -n "$watch" ]; then
    # Stops the session when the process that asked for it ends, even if it never got to say so.
    TILARY_XSESSION_WATCHER=1 setsid sh -c 'tail --pid="$1" -f /dev/null; exec "$2" stop "$3"' \
      watcher "$watch" "$here/xsession.sh" "$dir" >/dev/null 2>&1 </dev/null &
    echo $! >"$dir/watch.pid"
  fi
  echo "DISPLAY=$DISPLAY"
  echo "TILARY_XSESSION_DIR=$dir"
}

cmd=${1:-}
shift || true
case "$cmd" in
  start) start_session "$@" ;;
  stop) stop_session "${1:?session folder}" ;;
  run)
    opts=()
    while (($#)) && [ "$1" != "--" ]; do opts+=("$1"); shift; done
    [ "${1:-}" = "--" ] && shift
    (($#)) || die "run needs a command after --"
    start_session "${opts[@]}" >/dev/null
    trap 'stop_session "$dir"' EXIT INT TERM
    set +e
    "$@"
    status=$?
    set -e
    exit $status
    ;;
  *) sed -n '2,21p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
