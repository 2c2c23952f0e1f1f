#!/usr/bin/env bash
# Installs the Debian packages Tessaly needs to build, test and run, where they
# are missing. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-translations-l10n libjpeg-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts metric-compatible with Arial, Times New Roman and Courier New
  fonts-liberation2 fontconfig
  # real windows, clipboard and print checks
  xvfb xauth xdotool xclip poppler-utils libjpeg-turbo-progs python3 imagemagick
  # installing: entry and metadata validators, packaging checks, Wayland session
  desktop-file-utils appstream man-db dpkg-dev lintian weston qt6-wayland
  # screen-reader check: session bus, AT-SPI registry and its Python client
  dbus-daemon at-spi2-core python3-pyatspi
  # the second compiler (the warnings check in tools/test.sh, fuzzing) and the formatter
  clang libclang-rt-dev clang-format
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
