#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent:
# apt-get update runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpixman-1-dev libpng-dev zlib1g-dev
  libxerces-c-dev libtinyxml2-dev libxml2-dev libssl-dev libcpp-httplib-dev
  libantlr3c-dev antlr3
  angelscript-dev
  libboost-dev libeigen3-dev libutfcpp-dev
  libwavpack-dev libsamplerate0-dev libminiupnpc-dev
  libosmesa6-dev libglu1-mesa-dev
  fonts-dejavu-core
  libsndfile1-dev libsmf-dev sox locales-all
  fst-dev juce-modules-source-data
  libcli11-dev libmuparser-dev librsvg2-bin clang
  dpf-plugins-vst zam-plugins
  libxbyak-dev
  libx11-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxkbcommon-x11-dev libxcb-xkb-dev libxcb-xtest0-dev xvfb xauth openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
