#!/usr/bin/env bash
# Installs the Debian 12 packages KORU42 needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qttest qt6-shadertools-dev
  qcoro-qt6-dev libsqlite3-dev libmpv-dev libsimdjson-dev libcpp-httplib-dev libqrencode-dev
  zlib1g-dev libisal-dev liblzma-dev libexpat1-dev libxml2-dev
  libgl-dev libgl1-mesa-dri fonts-inter ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth openssl
  g++-mingw-w64-x86-64-posix wine64 nsis googletest
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
