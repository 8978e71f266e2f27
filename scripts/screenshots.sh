#!/usr/bin/env bash
# Takes the screenshots of the README from the real program on a virtual X
# screen: docs/main-window.png (text and the lighting panel),
# docs/menu-window.png (Esc) and docs/help-window.png (F1).
# Usage: scripts/screenshots.sh [build-folder]   (default: build)
# Needs xvfb, xauth, xdotool and imagemagick (import).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --on-screen ]; then
  # Runs inside xvfb-run: drive the program and take the pictures.
  folder=$2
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
  import -window root docs/main-window.png

  # Esc opens the menu, a window of its own; without one the old picture stays.
  before=$(windows)
  xdotool key Escape
  sleep 1
  if [ "$(windows)" -gt "$before" ]; then
    import -window root docs/menu-window.png
    xdotool key Escape
    sleep 1
  else
    echo "Esc opened no window; docs/menu-window.png left as it was" >&2
  fi

  xdotool windowfocus --sync "$win"
  xdotool key F1
  sleep 1
  import -window root docs/help-window.png
  exit 0
fi

build=${1:-build}
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb xauth xdotool imagemagick)" >&2; exit 1; }
done
cmake --build "$build" --target nivra
# The program runs from a folder of its own, so that its set.ini lands there.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$build/src/nivra" "$tmp/"
mkdir -p docs "$tmp/home" "$tmp/config"
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config \
  xvfb-run -a -s "-screen 0 1280x800x24" "$0" --on-screen "$tmp"
ls -l docs/*.png
