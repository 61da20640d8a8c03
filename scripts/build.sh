#!/usr/bin/env bash
# Configures (once) and builds into build/: everything, or only the targets named in
# KELVARO_TARGETS (./run builds just the programs it starts).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVARO_BUILD_DIR:-$top/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja "$@"
fi
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" ${KELVARO_TARGETS:+--target $KELVARO_TARGETS}
