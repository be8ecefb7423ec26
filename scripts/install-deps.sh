#!/usr/bin/env bash
# Installs the Debian 12 packages the station needs to build, run and test.
# Only what is missing is installed; a machine that has everything is left as it is.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  qt6-base-dev qt6-serialport-dev qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql postgresql
  libboost-dev libboost-serialization-dev libboost-thread-dev libboost-chrono-dev libboost-regex-dev libboost-locale-dev
  libusb-1.0-0-dev libhidapi-dev libudev-dev libevdev-dev libxkbcommon-dev libcurl4-openssl-dev libasound2-dev
  nlohmann-json3-dev umockdev libumockdev-dev
  fonts-noto-cjk fonts-liberation xvfb xauth socat jq
  dpkg-dev file desktop-file-utils
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
