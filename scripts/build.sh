#!/usr/bin/env bash
# Configures (once) and builds into build/.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVARO_BUILD_DIR:-$top/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
