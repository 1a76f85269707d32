#!/usr/bin/env bash
# Starts quilbo.exe under Wine: on the user's X display when there is one,
# otherwise on a private virtual display, of which it saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/win64/bin/quilbo.exe
desk=build/win64/run-desk
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree=
export WINEPREFIX=${WINEPREFIX:-$PWD/build/win64/run-prefix}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting Quilbo on $DISPLAY (prefix $WINEPREFIX); close it or press Ctrl+C to end."
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || true
  fi
  # Caption buttons need Wine's Marlett font in the prefix.
  tests/wine/wine-desk.sh fonts "$WINEPREFIX"
  exec wine "$exe" "$@"
fi

tests/wine/wine-desk.sh start "$desk"
trap 'kill $quilbo 2>/dev/null; tests/wine/wine-desk.sh stop "$desk"' EXIT INT TERM
eval "$(tests/wine/wine-desk.sh env "$desk")"
wine "$exe" "$@" &
quilbo=$!
sleep 5
shot=$PWD/build/quilbo-screenshot.png
if import -display "$DISPLAY" -window root "$shot" 2>/dev/null; then
  echo "Screenshot of the virtual display: $shot"
fi
echo "Quilbo runs on the virtual display $DISPLAY; press Ctrl+C to end it."
wait $quilbo || true
