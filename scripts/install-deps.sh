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
#
# A NAME written NAME/<release>-backports (qemu-user/bookworm-backports) is
# that package from the release's backports: their source is added to apt's
# (in the format of the machine's own sources) where it is missing, and
# pinned so that only the packages named so come from there.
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
# into; clang-format and shellcheck for the style checks. The README
# picture's libpng and dpkg-shlibdeps come with the engine's packages above.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libode-dev libbullet-dev
  xvfb xdotool x11-utils xfonts-base xrestop
  python3 python3-venv python3-pip-whl python3-setuptools-whl python3-wheel-whl
  clang libclang-rt-14-dev ccache clang-format shellcheck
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

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time (a second build, a package
# manager) holds dpkg's lock: wait for it instead of failing at once.
apt_wait=(-o DPkg::Lock::Timeout=900)
updated=0
apt_update() {
  if [ "$updated" = 0 ]; then
    "${sudo_cmd[@]}" apt-get "${apt_wait[@]}" update -qq
    updated=1
  fi
}

# use_backports SUITE NAME: SUITE (bookworm-backports) among apt's sources,
# NAME pinned to it and nothing else of it taken unless asked for.
use_backports() {
  local suite="$1" name="$2" release uri sources_file
  release="${suite%-backports}"
  if ! grep -rqsw -- "$suite" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # The mirror of the release's own packages, in the format its source
    # is written in: deb822 (.sources) or one line (.list).
    sources_file="$(grep -rlsw -- "$release" /etc/apt/sources.list.d/*.sources | head -n 1 || true)"
    if [ -n "$sources_file" ]; then
      uri="$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' "$sources_file" | head -n 1)"
      printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
        "$uri" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg |
        "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/corvane-backports.sources >/dev/null
    else
      uri="$(grep -hsE "^deb +(\[[^]]*\] +)?[^ ]+ +$release " /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
        head -n 1 | sed -E 's/^deb +(\[[^]]*\] +)?([^ ]+).*/\2/')"
      uri="${uri:-http://deb.debian.org/debian}"
      echo "deb $uri $suite main" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/corvane-backports.list >/dev/null
    fi
    printf 'Package: *\nPin: release n=%s\nPin-Priority: 1\n' "$suite" |
      "${sudo_cmd[@]}" tee /etc/apt/preferences.d/corvane-backports >/dev/null
    echo "install-deps: added $suite to apt's sources (only the packages named from it are taken)" >&2
    updated=0
  fi
  if [ ! -f "/etc/apt/preferences.d/corvane-backports-$name" ]; then
    printf 'Package: %s\nPin: release n=%s\nPin-Priority: 500\n' "$name" "$suite" |
      "${sudo_cmd[@]}" tee "/etc/apt/preferences.d/corvane-backports-$name" >/dev/null
  fi
  apt_update
}

missing=()
for p in "${packages[@]}"; do
  case "$p" in
    */*-backports)
      name="${p%%/*}"
      suite="${p#*/}"
      use_backports "$suite" "$name"
      # Installed from there, not the release's own older version.
      wanted="$(apt-cache madison "$name" | awk -F' *[|] *' -v s="$suite" '$3 ~ s {print $2; exit}')"
      if [ -z "$wanted" ]; then
        echo "install-deps: $name is not in $suite" >&2
        exit 1
      fi
      if [ "$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null)" != "install ok installed $wanted" ]; then
        missing+=("$p")
      fi
      ;;
    *)
      if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
      fi
      ;;
  esac
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}" >&2
apt_update
"${sudo_cmd[@]}" apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
