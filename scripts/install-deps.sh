#!/usr/bin/env bash
# Installs the Debian packages that the project needs. Only what is missing
# is installed; nothing is downloaded from anywhere but the distribution's
# own archive.
#
#   scripts/install-deps.sh demo   what building the engine and CV01 needs
#   scripts/install-deps.sh [all]  that, and what the tests, the picture and
#                                  the benchmarks need
#   scripts/install-deps.sh NAME...  those packages (the Windows build names its
#                                  own: scripts/build-windows.sh)
set -euo pipefail

set_name="${1:-all}"

# The engine (SDL2, GL with Mesa's EGL for drawing offscreen, libpng for its
# PNG files; ODE is built from Debian's source package, which dpkg-dev
# unpacks) and CV01 (FLTK).
demo_packages=(
  build-essential cmake pkg-config dpkg-dev
  libsdl2-dev libgl-dev libglu1-mesa-dev libegl-dev libpng-dev
  libgl1-mesa-dri libegl-mesa0
  libfltk1.3-dev
)
# The tests (GoogleTest, an X server of their own and its tools, Python with
# venv and the wheels that pip installs offline, clang's sanitizer runtimes
# for the fuzzer, ccache for the second and later builds), the benchmarks (with Debian's double-precision ODE, which
# the benchmark compares with the engine's single-precision one, and Bullet, the
# library users would compare the engine with), the Debian
# package (file for CPack's dpkg-shlibdeps, lintian to check it) and Mono for
# the C# binding; debootstrap for a minimal Debian to install the package
# into. The README picture's libpng and dpkg-shlibdeps come with
# the engine's packages above.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libode-dev libbullet-dev
  xvfb xdotool x11-utils xfonts-base xrestop
  python3 python3-venv python3-pip-whl python3-setuptools-whl python3-wheel-whl
  clang libclang-rt-14-dev ccache
  file lintian debootstrap
  mono-mcs mono-runtime
)
case "$set_name" in
  demo) packages=("${demo_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  -*)
    echo "usage: scripts/install-deps.sh [demo|all|PACKAGE...]" >&2
    exit 2
    ;;
  *) packages=("$@") ;;
esac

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
# Another install running at the same time (a second build, a package
# manager) holds dpkg's lock: wait for it instead of failing at once.
apt_wait=(-o DPkg::Lock::Timeout=900)
"${sudo_cmd[@]}" apt-get "${apt_wait[@]}" update -qq
"${sudo_cmd[@]}" apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
