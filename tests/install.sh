#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts the programs, the desktop entry (with its
# categories, keywords and icon name) and the icon in every size where a launcher looks.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/kelvaro bin/kelvaro-receiver; do [ -x "$prefix/$f" ] || fail "$f not installed"; done
desktop="$prefix/share/applications/kelvaro.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -q '^Exec=kelvaro$' "$desktop" || fail "desktop entry does not start kelvaro"
grep -q '^Icon=kelvaro$' "$desktop" || fail "desktop entry names no icon"
grep -Eq '^Categories=.*AudioVideo;' "$desktop" || fail "desktop entry has no categories"
grep -Eq '^Keywords=.*remote;' "$desktop" || fail "desktop entry has no keywords"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
[ -f "$prefix/share/icons/hicolor/scalable/apps/kelvaro.svg" ] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/kelvaro.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  # PNG header: width and height as big-endian words at bytes 16 and 20.
  dims="$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$dims"
  w=$(( (w1<<24)|(w2<<16)|(w3<<8)|w4 )); h=$(( (h1<<24)|(h2<<16)|(h3<<8)|h4 ))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}px icon is ${w}x${h}"
done
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
