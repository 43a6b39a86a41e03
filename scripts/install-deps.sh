#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the client and the tests need.
# Idempotent and non-interactive; does nothing when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6network6 libqt6test6 libqt6widgets6
  qt6-qpa-plugins libgl-dev libfontconfig-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  dbus dbus-x11 dbus-bin xdg-utils
  clang-format
  clang-14 libclang-rt-14-dev
  xvfb openbox x11-utils libx11-dev libxtst-dev fonts-dejavu-core
  xdotool imagemagick at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
