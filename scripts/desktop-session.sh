#!/usr/bin/env bash
# Runs a command inside a desktop session: a D-Bus session with an unlocked
# secret service, and the current display if there is one, otherwise a
# virtual display (Xvfb) with a window manager. Stops what it started.
# Usage: scripts/desktop-session.sh <command...>
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# TERVOX_KEYRING_DIR keeps this session's keyring apart from others running at once.
if command -v gnome-keyring-daemon >/dev/null; then
  keyring_env=()
  if [ -n "${TERVOX_KEYRING_DIR:-}" ]; then
    mkdir -p "$TERVOX_KEYRING_DIR"
    keyring_env=(XDG_DATA_HOME="$TERVOX_KEYRING_DIR")
  fi
  eval "$(printf 'test' | env "${keyring_env[@]}" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  # The daemon takes its bus name a moment later; a request before that would
  # have the bus start a second, locked daemon that waits for a password prompt.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
fi

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  # Xvfb picks a free display itself and writes its number once it serves it,
  # so sessions started at once never race for one.
  numfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do grep -q '^[0-9]' "$numfile" 2>/dev/null && break; sleep 0.1; done
  DISP=":$(head -n1 "$numfile")"
  rm -f "$numfile"
  [ "$DISP" != ":" ] || { echo "the virtual display did not start" >&2; exit 1; }
  echo "No display: started a virtual one on $DISP" >&2
  export DISPLAY="$DISP"
  # Ready once it announces what it supports: tools such as xdotool read
  # _NET_SUPPORTED, which a loaded machine can leave unset for seconds. A
  # window manager that exits before that (it can fail to open a display that
  # has just come up) is started again.
  wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window &&
      xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW
  }
  ready=""
  for attempt in 1 2 3; do
    openbox >/dev/null 2>&1 &
    wm=$!
    pids+=($wm)
    for _ in $(seq 300); do
      wm_ready && { ready=1; break; }
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$ready" ] && break
    echo "the window manager did not come up on $DISP (try $attempt)" >&2
    kill "$wm" 2>/dev/null || true
    sleep 1
  done
  [ -n "$ready" ] || { echo "no window manager on $DISP" >&2; exit 1; }
fi
export GDK_BACKEND=x11 LIBGL_ALWAYS_SOFTWARE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 WEBKIT_DISABLE_COMPOSITING_MODE=1
"$@"
