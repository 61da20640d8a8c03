#!/usr/bin/env bash
# The time from closing the app's window to the end of its process while the watch check waits on
# a stream server that accepts and never answers: the real app (build/bin/kelvaro, or the program
# named by KELVARO_START_PROGRAM) in a window under Xvfb, against kelvaro-receiver started with
# --stream-fault no-answer. The window is closed as a window manager closes it (WM_DELETE_WINDOW).
# Run it inside scripts/with-keyring.sh (a throw-away HOME and keyring). Needs xvfb and xdotool.
#   scripts/with-keyring.sh bench/app/close_during_watch.sh [runs]
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
app="${KELVARO_START_PROGRAM:-$top/build/bin/kelvaro}"
receiver="$top/build/bin/kelvaro-receiver"
runs="${1:-5}"
scratch="$(mktemp -d /tmp/kelvaro-close.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own.
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 600x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$receiver" --port 0 --stream-fault no-answer --log "$scratch/requests.log" >"$scratch/receiver.out" &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on" "$scratch/receiver.out" 2>/dev/null && break; sleep 0.05; done
host="$(sed -n 's|^listening on http://||p' "$scratch/receiver.out")"

# The active receiver, as the settings screen stores it.
mkdir -p "$HOME/.config/Kelvaro"
printf '[General]\nhost_preference=%s\nusername_preference=root\nisEnigma2_preference=true\n' "$host" \
  >"$HOME/.config/Kelvaro/Kelvaro.conf"

# Sends WM_DELETE_WINDOW to a window, as a window manager's close button does.
closer="$scratch/close-window"
cat >"$scratch/close-window.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char **argv)
{
    Display *d = XOpenDisplay(NULL);
    if (!d || argc < 2)
        return 1;
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window)strtoul(argv[1], NULL, 0);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}
EOF
cc -O1 -o "$closer" "$scratch/close-window.c" -lX11

now_ms() { date +%s%3N; }
for run in $(seq "$runs"); do
  QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu "$app" >"$scratch/app.out" 2>&1 &
  app_pid=$!
  window="$(xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -1)"
  sleep 2 # the main screen has asked for the current channel and shows it
  # The Watch button of the main screen, at its place in the 390 x 844 window.
  xdotool mousemove --window "$window" 315 137 click 1
  sleep 1.5 # the check now waits on the silent stream server
  if ! grep -q "^/web/stream.m3u" "$scratch/requests.log"; then
    echo "run $run: the watch check did not start" >&2
    kill "$app_pid"
    exit 1
  fi
  : >"$scratch/requests.log"
  start=$(now_ms)
  "$closer" "$window"
  wait "$app_pid" || true
  echo "run $run: close to exit $(( $(now_ms) - start )) ms"
done
