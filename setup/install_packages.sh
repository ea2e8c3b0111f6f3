#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and play.
# Safe to run again: packages already present are skipped quickly.
set -euo pipefail

PACKAGES=(
  # build and test
  build-essential cmake ninja-build ccache pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  # core libraries
  libfmt-dev nlohmann-json3-dev libutf8proc-dev libglm-dev libstb-dev
  # rendering: mesh detail levels
  libmeshoptimizer-dev
  # platform: window, GL, input, audio device
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl-dev mesa-utils-bin
  # physics, navigation, network, security
  libbullet-dev librecast-dev libenet-dev libssl-dev openssl ca-certificates
  # the stand-in server: its store and password hashes
  libsqlite3-dev libsodium-dev
  # assets: models, fonts, sound
  libassimp-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-noto-core
  fonts-dejavu-core libvorbis-dev libsndfile1-dev sox
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
