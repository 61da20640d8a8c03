#!/usr/bin/env bash
# Runs a command on a private session bus with an unlocked Secret Service (gnome-keyring) and a
# throw-away HOME, so tests never touch the user's own keyring, preferences or caches.
set -euo pipefail
scratch="$(mktemp -d /tmp/kelvaro-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
status=0
dbus-run-session -- bash -c '
  printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  secrets_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null \
      | awk "/uint32/ {print \$2}"
  }
  for _ in $(seq 50); do [ -n "$(secrets_pid)" ] && break; sleep 0.1; done
  export KELVARO_SECRET_SERVICE=1
  status=0
  "$@" || status=$?
  # End the keyring daemon we started, found by the bus name it owns.
  pid=$(secrets_pid)
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  exit $status
' bash "$@" 2> >(grep -v "Failed to set fd limit" >&2) || status=$?
exit $status
