#!/usr/bin/env bash
# Finds how this machine runs the 32-bit Windows build's programs (32-bit
# Wine is an i386 ELF program): natively where it executes 32-bit x86 code
# (a tiny static i386 program must run), else emulated: qemu-i386 (qemu-user
# from Debian 12's backports) registered as the handler of i386 programs for
# one command alone (scripts/i386-emulated.sh).
#
# Usage: scripts/i386-route.sh FOLDER [--install]
#   FOLDER     where the probe program is written (not /tmp: it may be
#              mounted noexec)
#   --install  installs qemu-user when the emulated route is tried
# Environment: CORVANE_I386_ROUTE=emulated takes the emulated route on a
# machine that runs i386 natively too (=native: that route only).
#
# Prints two lines on standard output: the route (native, emulated or none)
# and the one line that says it ("wine32 route: ..."); exits 1 when there is
# none.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "$#" -lt 1 ] || [ "$#" -gt 2 ] || { [ "$#" -eq 2 ] && [ "$2" != --install ]; }; then
  echo "usage: $0 FOLDER [--install]" >&2
  exit 2
fi
folder="$1"
install="${2:-}"

# A static i386 program of 93 bytes that only exits 0 (mov eax,1; xor ebx,ebx;
# int 0x80), written here so that nothing needs building.
mkdir -p "$folder"
probe="$folder/i386-probe"
printf '%b' '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
  '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
  '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
  '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08' \
  '\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00' \
  '\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
chmod +x "$probe"

# Emulated: qemu-user 10 from the backports (Debian 12's own 7.2 takes
# minutes to start each 32-bit Wine process).
wanted="${CORVANE_I386_ROUTE:-}"
native_answer="not tried (CORVANE_I386_ROUTE=emulated)"
if [ "$wanted" != emulated ]; then
  if native_answer="$("$probe" 2>&1)"; then
    echo native
    echo "wine32 route: native (this machine executes 32-bit x86 programs)"
    exit 0
  fi
  native_answer="${native_answer##*: }"
fi
if [ "$wanted" = native ]; then
  failure="not natively ($native_answer; CORVANE_I386_ROUTE=native)"
else
  if [ "$install" = --install ]; then
    "$root/scripts/install-deps.sh" qemu-user/bookworm-backports >&2
  fi
  if emulated_answer="$("$root/scripts/i386-emulated.sh" "$probe" 2>&1)"; then
    echo emulated
    echo "wine32 route: emulated, $(qemu-i386 --version | head -n 1) as the i386 handler of the run's own" \
      "binfmt_misc (natively: $native_answer)"
    exit 0
  fi
  failure="neither natively ($native_answer) nor emulated (${emulated_answer:-the probe failed})"
fi
echo none
echo "wine32 route: none: this machine runs 32-bit x86 programs $failure"
exit 1
