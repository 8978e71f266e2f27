#!/usr/bin/env bash
# Takes the screenshots of the README from the real program on a virtual X
# screen: docs/main-window.png (text and the lighting panel),
# docs/menu-window.png (Esc) and docs/help-window.png (F1).
# Usage: scripts/screenshots.sh [build-folder]   (default: build)
# Needs xvfb, xauth and xdotool; the pictures are taken by the test suite's
# screen probe (built with the tests), or by imagemagick's import without it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --on-screen ]; then
  # Runs inside xvfb-run: drive the program and take the pictures.
  folder=$2
  shot() {
    if [ -x "$folder/nivra_screen_probe" ]; then
      QT_QPA_PLATFORM=xcb "$folder/nivra_screen_probe" grab "$1" 0 0 1280 800
    else
      import -window root "$1"
    fi
  }
  windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
  "$folder/nivra" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
  win=$(xdotool search --sync --onlyvisible --name '^Nivra!$' | head -n1)
  xdotool windowfocus --sync "$win"
  sleep 1
  xdotool type --delay 40 'Nivra: psaní přes celou obrazovku.'
  xdotool key Return Return F9
  xdotool type --delay 40 'Nadpis'
  xdotool key F9 Return
  xdotool type --delay 40 'F12 rozsvítí klávesnici.'
  xdotool key F12
  sleep 1
  shot docs/main-window.png

  # Esc opens the menu, a window of its own; without one the old picture stays.
  before=$(windows)
  xdotool key Escape
  sleep 1
  if [ "$(windows)" -gt "$before" ]; then
    shot docs/menu-window.png
    xdotool key Escape
    sleep 1
  else
    echo "Esc opened no window; docs/menu-window.png left as it was" >&2
  fi

  xdotool windowfocus --sync "$win"
  xdotool key F1
  sleep 1
  shot docs/help-window.png
  exit 0
fi

build=${1:-build}
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb xauth xdotool)" >&2; exit 1; }
done
cmake --build "$build" --target nivra
probe=$build/tests/smoke/nivra_screen_probe
if cmake --build "$build" --target nivra_screen_probe 2>/dev/null && [ -x "$probe" ]; then
  :
elif ! command -v import >/dev/null; then
  echo "neither the screen probe (a build with the tests) nor import (imagemagick) is there" >&2
  exit 1
fi
# The program runs from a folder of its own, so that its set.ini lands there.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$build/src/nivra" "$tmp/"
[ -x "$probe" ] && cp "$probe" "$tmp/"
mkdir -p docs "$tmp/home" "$tmp/config" "$tmp/state"
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_STATE_HOME=$tmp/state \
  xvfb-run -a -s "-screen 0 1280x800x24" "$0" --on-screen "$tmp"
ls -l docs/*.png
