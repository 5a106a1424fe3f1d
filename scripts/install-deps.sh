#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Zorvik need, skipping those
# already present. Safe to run again; runs apt only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-format git mold
  # libraries
  libcurl4-openssl-dev nlohmann-json3-dev libboost-dev libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev libre2-dev libicu-dev libzip-dev
  zlib1g-dev libbrotli-dev libwoff-dev libsecret-1-dev libglib2.0-dev uuid-dev libidn2-dev
  libpugixml-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev
  # programs the app drives and the tests run
  ffmpeg libheif-examples gnome-keyring dbus dbus-x11 libsecret-tools xvfb xauth openssl xdotool
  chromium procps
  # checks the desktop entry that `cmake --install` puts in place
  desktop-file-utils
  # a Thai system font: the page carries its own faces, GTK's dialogs and tooltips do not
  fonts-thai-tlwg
)
# Node.js may come from another packaging that bundles npm; ask apt only when npm is absent.
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
