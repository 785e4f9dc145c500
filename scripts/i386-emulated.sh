#!/usr/bin/env bash
# Runs a command in which 32-bit x86 programs (i386 ELF) run under qemu-i386,
# user-mode emulation, for a machine whose kernel does not execute them
# ("Exec format error"). The handler is registered in a binfmt_misc instance
# of the command's own (a user namespace mounts one of its own since Linux
# 6.7): nothing changes for the rest of the machine, and it is gone when the
# command and its children have ended. The command runs as the calling user
# (the files it makes, the sockets it finds in /tmp are the user's, as
# outside), in the same process: a signal sent to it reaches the command.
#
# Usage: scripts/i386-emulated.sh COMMAND [ARGUMENT...]
# Needs qemu-user 10 or later (Debian 12's backports: scripts/test-windows.sh
# installs it; Debian 12's own 7.2 starts every 32-bit Wine process in
# minutes). Exits 125 with one line saying why when the handler cannot be
# registered.
set -euo pipefail
me="i386-emulated"
qemu="${CORVANE_QEMU_I386:-/usr/bin/qemu-i386}"
# The magic and mask of i386 ELF programs, as qemu's own binfmt.d entry gives them.
qemu_entry=/usr/share/qemu/binfmt.d/qemu-i386.conf

if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi

case "${CORVANE_I386_EMULATED_STAGE:-}" in
  "")
    # In a user namespace as its root (needed to mount), with a mount
    # namespace of its own; the next stage maps the caller back.
    if [ ! -x "$qemu" ] || [ ! -f "$qemu_entry" ]; then
      echo "$me: no qemu-i386 ($qemu, $qemu_entry): install qemu-user" >&2
      exit 125
    fi
    export CORVANE_I386_EMULATED_STAGE=register
    export CORVANE_I386_EMULATED_USER
    CORVANE_I386_EMULATED_USER="$(id -u):$(id -g)"
    exec unshare --user --map-root-user --mount -- "$0" "$@"
    ;;
  register)
    if ! answer="$(mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>&1)"; then
      echo "$me: this kernel gives a user namespace no binfmt_misc of its own (Linux 6.7 or later): $answer" >&2
      exit 125
    fi
    IFS=: read -r _ name type offset magic mask _ _ <"$qemu_entry"
    # F: qemu opened now (the command may change its mount namespace),
    # O: the program handed over open (it may be unreadable), C: its own
    # credentials.
    if ! printf ':%s:%s:%s:%s:%s:%s:FOC' "$name" "$type" "$offset" "$magic" "$mask" "$qemu" \
      >/proc/sys/fs/binfmt_misc/register 2>/dev/null; then
      echo "$me: registering $qemu as the handler of i386 programs failed" >&2
      exit 125
    fi
    user="$CORVANE_I386_EMULATED_USER"
    unset CORVANE_I386_EMULATED_STAGE CORVANE_I386_EMULATED_USER
    if [ "$user" = "0:0" ]; then
      exec "$@"
    fi
    # A nested user namespace in which the caller is themself again (the
    # handler is found through the parent namespace's instance).
    exec unshare --user --map-user="${user%%:*}" --map-group="${user##*:}" -- "$@"
    ;;
  *)
    echo "$me: unknown stage $CORVANE_I386_EMULATED_STAGE" >&2
    exit 2
    ;;
esac
