#!/usr/bin/env bash
# Installs the Debian packages that Nivra needs and that are not there yet.
# Usage: deps.sh run|test   (test adds what the test suite needs)
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          qt6-translations-l10n fonts-liberation2 libhunspell-dev hunspell-cs)
if [ "${1:-run}" = test ]; then
  packages+=(clang clang-format libclang-rt-14-dev xvfb xauth xdotool x11-utils
             desktop-file-utils appstream dpkg-dev file libglib2.0-bin locales
             libreoffice-writer openbox weston qt6-wayland x11-xkb-utils poppler-utils python3)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
