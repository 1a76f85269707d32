#!/usr/bin/env bash
# Runs a Windows program on the Wine test desk (CTest uses this as the
# emulator for every Windows test). The desk is started when it is not running.
set -euo pipefail
exe=${1:?usage: wine-run.sh PROGRAM.exe [ARGS...]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
desk=${QUILBO_WINE_DESK:-$(cd "$(dirname "$exe")/.." && pwd)/wine-desk}
if [ ! -f "$desk/xvfb.pid" ] || ! kill -0 "$(cat "$desk/xvfb.pid")" 2>/dev/null; then
  "$here/wine-desk.sh" start "$desk" >&2
fi
eval "$("$here/wine-desk.sh" env "$desk")"
exec wine "$@"
