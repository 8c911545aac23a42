#!/usr/bin/env bash
# A private X session for tests and demos: Xvfb on a free display, openbox with a configuration
# that binds no keys, and optionally a panel with a tray (a strut at the bottom) and a compositor.
#
#   scripts/xsession.sh start [--size 2560x1440] [--panel] [--compositor] [--dir DIR]
#       starts the session and prints shell assignments: DISPLAY=... TILARY_XSESSION_DIR=...
#   scripts/xsession.sh stop DIR      stops every process the session started
#   scripts/xsession.sh run [options] -- COMMAND...
#       starts a session, runs COMMAND in it, stops the session, exits with COMMAND's status
#
# Readiness is checked by asking the server, never by fixed sleeps: Xvfb reports its display number
# once it accepts clients, and the window manager is ready once it announces itself on the root
# window (_NET_SUPPORTING_WM_CHECK).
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

spawn() { # spawn NAME COMMAND... — start in its own process group and remember the pid
  local name=$1; shift
  setsid "$@" >"$dir/$name.log" 2>&1 </dev/null &
  echo $! >"$dir/$name.pid"
}

stop_session() {
  local d=$1
  [ -d "$d" ] || return 0
  local f pid
  for f in "$d"/compositor.pid "$d"/panel.pid "$d"/wm.pid "$d"/xvfb.pid; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for f in "$d"/*.pid; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
    rm -f "$f"
  done
  case "$d" in /tmp/tilary-xsession.*) rm -rf "$d" ;; esac
}

start_session() {
  local size=2560x1440 panel=0 compositor=0
  dir=""
  while (($#)); do
    case "$1" in
      --size) size=$2; shift 2 ;;
      --panel) panel=1; shift ;;
      --compositor) compositor=1; shift ;;
      --dir) dir=$2; shift 2 ;;
      *) die "unknown option $1" ;;
    esac
  done
  command -v Xvfb >/dev/null || die "Xvfb is missing (scripts/setup.sh installs it)"
  command -v openbox >/dev/null || die "openbox is missing (scripts/setup.sh installs it)"
  [ -n "$dir" ] || dir=$(mktemp -d /tmp/tilary-xsession.XXXXXX)
  mkdir -p "$dir"

  # -displayfd: the server picks a free display and writes its number once it is ready.
  local fifo="$dir/displayfd"
  rm -f "$fifo"; mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset +extension RANDR \
    3>"$fifo" >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/xvfb.pid"
  local num=""
  read -r -t 15 num <"$fifo" || true
  rm -f "$fifo"
  [ -n "$num" ] || { stop_session "$dir"; die "Xvfb did not start (see $dir/xvfb.log)"; }
  export DISPLAY=":$num"
  echo "$DISPLAY" >"$dir/display"

  spawn wm openbox --config-file "$here/xsession/openbox-rc.xml"
  wait_until 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || { stop_session "$dir"; die "openbox did not come up (see $dir/wm.log)"; }

  if ((panel)) && command -v tint2 >/dev/null; then
    spawn panel tint2 -c "$here/xsession/tint2rc"
    # The panel is ready once the window manager has taken its strut into the work area.
    local full_h=${size#*x}
    wait_until 15 sh -c "xprop -root _NET_WORKAREA | awk -F', ' '{exit !(\$4 < $full_h)}'" \
      || echo "xsession: the panel reserved no space (see $dir/panel.log)" >&2
  fi
  if ((compositor)) && command -v xcompmgr >/dev/null; then
    spawn compositor xcompmgr -n
    wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null && xdpyinfo >/dev/null' || true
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
  *) sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
