#!/usr/bin/env bash
# Runs a command inside a private headless desktop session:
#   - a fresh 0700 XDG_RUNTIME_DIR in a temporary folder,
#   - Xvfb on a free display (640x480, 24 bit, -noreset),
#   - a D-Bus session bus (which starts the accessibility bus on first use),
#   - a PulseAudio server whose default sink is a null sink named "test"
#     (record it from "test.monitor"),
# then stops every process it started, by PID, and exits with the command's status.
#
#   scripts/headless-session.sh CMD [ARGS...]
#
# HEADLESS_SESSION_VERBOSE=1 prints what is started and stopped on stderr.
# HEADLESS_SESSION_KEEP_LOGS=DIR copies the servers' logs into DIR at the end.
# HEADLESS_SESSION_SCREEN=WxHxD sets the virtual screen (default 640x480x24).
set -u

if [ $# -eq 0 ]; then
  echo "usage: $0 CMD [ARGS...]" >&2
  exit 2
fi

# The machine's first process does not reap orphans. Become a child subreaper (the setting survives
# exec) so that whatever the command or the servers leave behind is re-parented to this shell, which
# can then stop it and reap it. SIGINT is set back to its default too: a shell that starts this script
# in the background ignores it there, and then the INT trap below could not be set.
if [ -z "${_HEADLESS_SESSION_REAPER:-}" ] && [ -x /usr/bin/python3 ]; then
  export _HEADLESS_SESSION_REAPER=1
  exec /usr/bin/python3 -c '
import ctypes, os, signal, sys
PR_SET_CHILD_SUBREAPER = 36
signal.signal(signal.SIGINT, signal.SIG_DFL)
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
os.execv("/bin/bash", ["bash"] + sys.argv[1:])
' "$0" "$@"
fi
unset _HEADLESS_SESSION_REAPER

verbose=${HEADLESS_SESSION_VERBOSE:-0}
log() { if [ "$verbose" = 1 ]; then printf 'headless-session: %s\n' "$*" >&2; fi; }
fail() { printf 'headless-session: %s\n' "$*" >&2; exit 70; }

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/headless-session.XXXXXX") || fail "cannot create a temp dir"
runtime_dir=$session_dir/run
mkdir -m 0700 "$runtime_dir"

xvfb_pid=""
dbus_pid=""
pulse_pid=""
pacat_pid=""
cmd_pid=""
cleaning=0

# --- process helpers -------------------------------------------------------------------------

proc_state() { # prints "STATE PPID" of PID, or fails when it is gone
  local line
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  set -- ${line##*) }
  echo "$1 $2"
}

alive() { # true while PID exists and is not a zombie
  local st
  st=$(proc_state "$1") || return 1
  [ "${st%% *}" != Z ]
}

exists() { [ -e "/proc/$1" ]; }

declare -A ppid_of=()
scan_processes() { # fills ppid_of[PID]=PPID for every process
  local f line pid
  ppid_of=()
  for f in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$f" || continue
    pid=${f#/proc/}
    pid=${pid%/stat}
    set -- ${line##*) }
    ppid_of[$pid]=$2
  done
}

children_of() { # direct children of PID, one per line (uses the last scan)
  local p
  for p in "${!ppid_of[@]}"; do
    [ "${ppid_of[$p]}" = "$1" ] && echo "$p"
  done
}

descendants_of() { # all descendants of PID, deepest first (uses the last scan)
  local k
  for k in $(children_of "$1"); do
    descendants_of "$k"
    echo "$k"
  done
}

# Stops PID (TERM, then KILL after a grace period) and waits until it is gone. A direct child is
# reaped with `wait`; anything else is reaped by its own parent or, as an orphan, by this shell.
stop_pid() {
  local pid=$1 name=$2 i
  [ -n "$pid" ] || return 0
  exists "$pid" || return 0
  log "stopping $name ($pid)"
  kill -TERM "$pid" 2>/dev/null
  for i in $(seq 1 50); do # 5 s
    alive "$pid" || break
    sleep 0.1
  done
  if alive "$pid"; then
    log "$name ($pid) ignored TERM; killing it"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  for i in $(seq 1 50); do
    exists "$pid" || return 0
    wait "$pid" 2>/dev/null # reaps a re-parented orphan too
    sleep 0.1
  done
  echo "headless-session: $name ($pid) did not go away" >&2
}

# Stops PID's descendants leaves first (so each parent can reap its children), then PID itself.
stop_tree() {
  local pid=$1 name=$2 d
  [ -n "$pid" ] || return 0
  scan_processes
  for d in $(descendants_of "$pid"); do
    stop_pid "$d" "$name child $(tr '\0' ' ' 2>/dev/null <"/proc/$d/cmdline" | cut -c1-60)"
  done
  stop_pid "$pid" "$name"
}

cleanup() {
  local status=$? d
  [ "$cleaning" = 1 ] && return
  cleaning=1
  trap '' INT TERM HUP
  stop_tree "$cmd_pid" "command"
  # Whatever the command left behind was re-parented to this shell; the servers are stopped below.
  scan_processes
  for d in $(children_of $$); do
    case " $xvfb_pid $dbus_pid $pulse_pid $pacat_pid " in
      *" $d "*) ;;
      *) stop_tree "$d" "leftover $(tr '\0' ' ' 2>/dev/null <"/proc/$d/cmdline" | cut -c1-60)" ;;
    esac
  done
  stop_pid "$pacat_pid" "pacat"
  stop_tree "$pulse_pid" "pulseaudio"
  stop_tree "$dbus_pid" "dbus-daemon" # with the accessibility bus it may have started
  stop_tree "$xvfb_pid" "Xvfb"
  # A last sweep for anything that was re-parented here meanwhile.
  scan_processes
  for d in $(children_of $$); do
    stop_tree "$d" "leftover"
  done
  if [ -n "${HEADLESS_SESSION_KEEP_LOGS:-}" ]; then
    mkdir -p "$HEADLESS_SESSION_KEEP_LOGS" && cp "$session_dir"/*.log "$HEADLESS_SESSION_KEEP_LOGS"/ 2>/dev/null
  fi
  rm -rf "$session_dir"
  exit "$status"
}

on_signal() {
  local code=$1
  log "caught signal; exiting with $code"
  exit "$code" # runs cleanup through the EXIT trap with this status
}

trap cleanup EXIT
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

wait_until() { # TIMEOUT_SECONDS COMMAND...: polls COMMAND every 0.1 s
  local deadline=$(( $(date +%s%N) / 1000000 + $1 * 1000 ))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(( $(date +%s%N) / 1000000 ))" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

show_log() { echo "--- $1 ---" >&2; tail -n 20 "$1" >&2 2>/dev/null; }

# --- X server ----------------------------------------------------------------------------------

our_display_ready() { # the server answering on :$n is ours and still alive
  alive "$xvfb_pid" || return 1
  [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ] || return 1
  DISPLAY=:$n xdpyinfo >/dev/null 2>&1
}

n=$(( 90 + RANDOM % 100 ))
started_x=0
for attempt in $(seq 1 40); do
  n=$(( n + 1 ))
  [ -e "/tmp/.X$n-lock" ] && continue
  [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -noreset -nolisten tcp -screen 0 "${HEADLESS_SESSION_SCREEN:-640x480x24}" >"$session_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  log "started Xvfb :$n ($xvfb_pid)"
  deadline=$(( $(date +%s) + 15 ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    alive "$xvfb_pid" && our_display_ready && { started_x=1; break; }
    alive "$xvfb_pid" || break
    sleep 0.1
  done
  [ "$started_x" = 1 ] && break
  # Display taken meanwhile or the server did not come up: try the next number.
  stop_pid "$xvfb_pid" "Xvfb"
  xvfb_pid=""
done
[ "$started_x" = 1 ] || { show_log "$session_dir/xvfb.log"; fail "could not start Xvfb"; }

export DISPLAY=":$n"
export XDG_RUNTIME_DIR="$runtime_dir"
unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER NO_AT_BRIDGE AT_SPI_BUS_ADDRESS

# --- D-Bus session bus -------------------------------------------------------------------------
# Started without --fork so that it stays this shell's child. Activated services (the accessibility
# bus launcher and the registry) inherit its environment, DISPLAY included.

export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime_dir/bus"
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
  >"$session_dir/dbus.log" 2>&1 &
dbus_pid=$!
log "started dbus-daemon ($dbus_pid) at $DBUS_SESSION_BUS_ADDRESS"
wait_until 15 dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
  /org/freedesktop/DBus org.freedesktop.DBus.GetId \
  || { show_log "$session_dir/dbus.log"; fail "the D-Bus session bus did not come up"; }

# --- PulseAudio with a null sink -----------------------------------------------------------------
# Its own HOME keeps the caller's ~/.config/pulse untouched.

export PULSE_SERVER="unix:$runtime_dir/pulse.sock"
mkdir -p "$session_dir/pulse-home"
HOME="$session_dir/pulse-home" XDG_CONFIG_HOME="$session_dir/pulse-home/.config" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix socket=$runtime_dir/pulse.sock auth-anonymous=1" \
  -L "module-null-sink sink_name=test" \
  >"$session_dir/pulse.log" 2>&1 &
pulse_pid=$!
log "started pulseaudio ($pulse_pid) at $PULSE_SERVER"
wait_until 15 pactl info \
  || { show_log "$session_dir/pulse.log"; fail "the PulseAudio server did not come up"; }
pactl set-default-sink test || { show_log "$session_dir/pulse.log"; fail "no sink named test"; }
# Something must play into the sink all the time, or its monitor records nothing.
pacat -p --raw -d test </dev/zero >"$session_dir/pacat.log" 2>&1 &
pacat_pid=$!
log "started pacat ($pacat_pid)"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb

# --- what a screen reader needs ------------------------------------------------------------------
# Orca (which the end-to-end tests start with a home of their own) finds the accessibility bus and
# the settings service (dconf) through this D-Bus session, and starts speech-dispatcher itself in
# this runtime folder. Whatever of them outlives the command is stopped with the leftovers below.

# --- the command ---------------------------------------------------------------------------------
# Run in the background so that a TERM for this script is handled at once; keep stdin and give the
# command default SIGINT/SIGQUIT handling, which bash would otherwise ignore for background jobs.

log "running: $*"
if (exec 9<&0) 2>/dev/null; then
  env --default-signal=INT,QUIT "$@" 0<&0 &
else
  env --default-signal=INT,QUIT "$@" </dev/null &
fi
cmd_pid=$!
while :; do
  wait "$cmd_pid"
  status=$?
  # `wait` also returns when an unrelated re-parented orphan is reaped; only stop when the
  # command itself is done.
  exists "$cmd_pid" && alive "$cmd_pid" && continue
  break
done
cmd_pid=""
log "command exited with $status"
exit "$status"
