#!/usr/bin/env bash
# The Wine test desk: a private Xvfb display, a private Wine prefix and one
# persistent wineserver, shared by every Windows test of a run.
#   wine-desk.sh start DIR   start (or reuse) the desk whose state lives in DIR
#   wine-desk.sh stop DIR    shut it down
#   wine-desk.sh env DIR     print the environment a program on the desk needs
#   wine-desk.sh fonts PREFIX  give an existing Wine prefix the fonts Wine draws with
set -euo pipefail

action=${1:?usage: wine-desk.sh start|stop|env|fonts DIR}
dir=${2:?usage: wine-desk.sh start|stop|env DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

desk_env() {
  local display
  display=$(cat "$dir/display" 2>/dev/null || echo ":0")
  echo "export DISPLAY=$display"
  echo "export WINEPREFIX=$dir/prefix"
  echo "export WINEDEBUG=-all"
  echo "export WINEDLLOVERRIDES=mscoree="
  echo "export LANG=C.UTF-8"
  echo "export TZ=UTC"
}

# Wine draws the caption buttons, check marks and scroll arrows with its
# Marlett font; without it they come out as letters ("0 1 r"). Debian's
# fonts-wine ships the font outside the places this Wine looks in, so the
# prefix gets a copy in its own Fonts folder, where every Wine finds it.
provide_fonts() {
  local prefix=$1 fonts font
  fonts="$prefix/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for font in marlett.ttf; do
    if [ ! -f "$fonts/$font" ]; then
      if [ -f "/usr/share/wine/fonts/$font" ]; then
        cp "/usr/share/wine/fonts/$font" "$fonts/$font"
      else
        echo "wine-desk: /usr/share/wine/fonts/$font is missing (Debian package fonts-wine)" >&2
      fi
    fi
  done
}

xvfb_alive() {
  [ -f "$dir/xvfb.pid" ] && kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null
}

start() {
  if ! xvfb_alive; then
    local n
    for n in $(seq 90 189); do
      [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -ac >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    echo ":$n" >"$dir/display"
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    [ -e "/tmp/.X11-unix/X$n" ] || { echo "wine-desk: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
  fi
  eval "$(desk_env)"
  mkdir -p "$WINEPREFIX"
  # A persistent server keeps the prefix warm between test programs.
  # Its output must not hold the caller's pipes open (CTest waits for them).
  # A server left running by an earlier run serves as well: -p then refuses.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$dir/booted" ]; then
    echo "wine-desk: preparing the Wine prefix (first start takes a while)"
    wine wineboot -i >"$dir/wineboot.log" 2>&1 || { cat "$dir/wineboot.log" >&2; exit 1; }
    # No window manager runs on the desk: Wine then draws the frames itself,
    # as Windows does, instead of leaving them to a manager that is not there.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$dir/wineboot.log" 2>&1
    touch "$dir/booted"
    # The first boot leaves a service manager that is shutting down while the
    # next program starts another; services installed then are seen by one of
    # them only. A fresh server after the boot starts with a single one.
    wineserver -k 2>/dev/null || true
    timeout 20 wineserver -w 2>/dev/null || true
    wineserver -p </dev/null >/dev/null 2>&1 || true
  fi
  provide_fonts "$WINEPREFIX"
  keeper="$dir/../bin/desk_keeper.exe"
  if [ -f "$keeper" ] && ! { [ -f "$dir/keeper.pid" ] && kill -0 "$(cat "$dir/keeper.pid")" 2>/dev/null; }; then
    rm -f "$dir/keeper.ready"
    setsid wine "$keeper" "Z:$dir/keeper.ready" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/keeper.pid"
    # The keeper's window makes the desktop; a program started before that
    # would start Wine's desktop process itself, on our caller's pipes.
    for _ in $(seq 1 300); do
      [ -f "$dir/keeper.ready" ] && break
      sleep 0.1
    done
  fi
  echo "wine-desk: running on $DISPLAY with prefix $WINEPREFIX"
}

stop() {
  if [ -d "$dir/prefix" ]; then
    eval "$(desk_env)"
    wineserver -k 2>/dev/null || true
    timeout 20 wineserver -w 2>/dev/null || true
  fi
  if xvfb_alive; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  fi
  rm -f "$dir/xvfb.pid" "$dir/keeper.pid"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  env) desk_env ;;
  fonts) provide_fonts "$dir" ;;
  *) echo "usage: wine-desk.sh start|stop|env|fonts DIR" >&2; exit 1 ;;
esac
