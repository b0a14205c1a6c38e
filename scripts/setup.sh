#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Works as root and through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev libx11-dev libxcb1-dev xvfb xauth x11-utils openbox
  libxrandr-dev libxtst-dev libxfixes-dev libxext-dev xdotool x11-xserver-utils
  libsqlite3-dev libcurl4-openssl-dev libjpeg-dev
  tcl8.6 lua5.4 gzip time
  desktop-file-utils shared-mime-info libglib2.0-bin
  qt6-webengine-dev
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good pulseaudio pulseaudio-utils
  python3-pyftpdlib openssl iproute2 util-linux curl
  imagemagick xclip python3-pil
  picom trayer python3-xlib
  libqscintilla2-qt6-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
