#!/usr/bin/env bash
# Installs the Debian packages that the engine, the demo, the tests and the
# benchmarks need. Only what is missing is installed; nothing is downloaded
# from anywhere but the distribution's own archive.
#
# With package names as arguments, installs those instead (the Windows build
# names its own: scripts/build-windows.sh).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libode-dev libsdl2-dev libgl-dev libglu1-mesa-dev libegl-dev
  libgl1-mesa-dri libegl-mesa0
  libfltk1.3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils xfonts-base xrestop
  python3 libpng-dev
  clang libclang-rt-14-dev
)
if [ "$#" -gt 0 ]; then
  packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
