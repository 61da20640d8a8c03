#!/usr/bin/env bash
# Lints every QML file of the source tree against the built modules; any warning fails.
# Usage: qmllint.sh <qmllint> <source dir> <build dir>
# Every category is at its default. The deferred-property one matters: an id inside a control's
# contentItem or background builds that item at once instead of on demand; such a part reaches its
# neighbours through the control (implicitContentWidth, a property of the control).
set -euo pipefail
lint="$1"; src="$2"; build="$3"
mapfile -t files < <(cd "$src" && find src tests -name '*.qml' | sort)
resources=()
while IFS= read -r qrc; do resources+=(--resource "$qrc"); done < <(find "$build/src" -path '*/.rcc/qmake_*.qrc' | sort)
cd "$src"
out="$("$lint" -I "$build/qml" "${resources[@]}" "${files[@]}" 2>&1)" || true
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  exit 1
fi
echo "qmllint: ${#files[@]} files clean"
