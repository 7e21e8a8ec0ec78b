#!/usr/bin/env bash
# GTK and WebKit are loaded by window mode alone: the program does not link them, a browser-mode run
# never maps them, and a window-mode run maps them from the module compiled into the program.
set -euo pipefail
app=$1

WINDOW_LIBRARIES='/lib(gtk-3|webkit2gtk-4\.1)\.so'

fail() { echo "failed: $*" >&2; exit 1; }

# Polls a condition ten times a second for at most the given seconds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  for ((i = 0; i < seconds * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  fail "timed out after ${seconds}s waiting for $what"
}

exited() { [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }
printed_url() { grep -q '^ORVANE_URL=http://127\.0\.0\.1:' "$1"; }
maps_library() { grep -qE "$2" "/proc/$1/maps"; }
# SIGTERM (15) is bit 14 of the caught-signals mask.
catches_sigterm() { (( 0x$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status") & (1 << 14) )); }

fresh_home() {
  home=$(mktemp -d)
  export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
}

stop() {
  kill -TERM "$1"
  wait_for 30 "the program to stop after SIGTERM" exited "$1"
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status after SIGTERM; its errors: $(cat "$home/stderr")"
}

# Window mode, under the virtual display this script started itself in.
if [ "${2:-}" = --window ]; then
  fresh_home
  trap 'rm -rf "$home"' EXIT
  unset ORVANE_BROWSER WAYLAND_DISPLAY
  "$app" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
  wait_for 60 "the window-mode run to map WebKit" maps_library "$pid" "$WINDOW_LIBRARIES"
  # Stopped only once the window has taken over SIGTERM, so the stop is the window's own.
  wait_for 60 "the window to catch SIGTERM" catches_sigterm "$pid"
  stop "$pid"
  exit 0
fi

if ldd "$app" | grep -E "$WINDOW_LIBRARIES"; then
  fail "$app links GTK or WebKit"
fi

# Browser mode, chosen by the missing display and by ORVANE_BROWSER=1 beside a display.
for display in "" ":99"; do
  echo "browser mode with DISPLAY='$display'"
  fresh_home
  export ORVANE_BROWSER=1 DISPLAY=$display
  unset WAYLAND_DISPLAY
  "$app" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
  wait_for 60 "the ORVANE_URL line" printed_url "$home/stdout"
  maps=$(cat "/proc/$pid/maps")
  # The maps were read for real: a library the program links is in them.
  grep -q '/libsqlite3\.so' <<<"$maps" || fail "no libsqlite3 in the maps of $pid"
  if grep -E "$WINDOW_LIBRARIES" <<<"$maps"; then
    fail "browser mode mapped GTK or WebKit"
  fi
  stop "$pid"
  rm -rf "$home"
done

# Window mode where no display opens: a clear fatal error.
echo "window mode without a display"
fresh_home
unset ORVANE_BROWSER WAYLAND_DISPLAY
status=0
DISPLAY=:no-such-display timeout 60 "$app" >"$home/stdout" 2>"$home/stderr" || status=$?
[ "$status" -eq 101 ] || fail "window mode without a display ended with status $status, not 101: $(cat "$home/stderr")"
grep -q '^running the application failed: cannot open the display$' "$home/stderr" || fail "unclear error: $(cat "$home/stderr")"
rm -rf "$home"

echo "window mode under a virtual display"
timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$app" --window
