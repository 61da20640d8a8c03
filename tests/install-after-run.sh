#!/usr/bin/env bash
# After ./run alone, `cmake --install` must find everything it copies from the build folder: each
# such file is one of the programs ./run builds or is written by a command those builds run.
set -euo pipefail
src="$1"; build="$2"
targets="$(sed -n 's/^KELVARO_TARGETS="\([^"]*\)".*/\1/p' "$src/run")"
[ -n "$targets" ] || { echo "FAIL: ./run names no targets" >&2; exit 1; }
# shellcheck disable=SC2086
commands="$(ninja -C "$build" -t commands $targets)"
outputs="$(for t in $targets; do ninja -C "$build" -t query "$t" | sed -n '/input: phony/{n;s/^ *//;p}'; done)"
missing=0
while IFS= read -r file; do
  case "$file" in "$build"/*) ;; *) continue ;; esac
  rel="${file#"$build"/}"
  if ! grep -qxF "$rel" <<<"$outputs" && ! grep -qF " $file" <<<"$commands"; then
    echo "FAIL: $rel is installed but not built by ./run ($targets)" >&2
    missing=1
  fi
done < <(grep -rhoE 'FILES "[^"]+"' --include=cmake_install.cmake "$build" | sed 's/^FILES "//; s/"$//')
[ "$missing" = 0 ] && echo "./run builds every file the install step takes from $build"
exit "$missing"
