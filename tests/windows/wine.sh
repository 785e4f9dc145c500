#!/usr/bin/env bash
# Wine for the Windows build's tests. The build folder's `wine-run` (made by
# tests/windows/Checks.cmake, the build's CMAKE_CROSSCOMPILING_EMULATOR)
# names the build in CORVANE_WINE_ARCH, CORVANE_WINE_PREFIX and
# CORVANE_WINE_SESSION_DIR and runs this script:
#
#   wine-run PROGRAM [ARGUMENT...]     the program under Wine, from its own
#                                      folder (the DLL's), in the session
#   wine-run --with-session COMMAND... a command (a test driver) in the
#                                      session's environment
#   wine-run --start DESKTOP_KEEPER    the session (ctest's fixture): the
#                                      i386 route (i686), a private Xvfb, the
#                                      Wine prefix, one persistent
#                                      wineserver, the prefix's desktop
#   wine-run --stop                    ends the session's wineserver and Xvfb
#
# The 64-bit build runs under wine64; the 32-bit one under 32-bit Wine,
# natively or emulated as scripts/i386-route.sh finds (once per session; its
# line is printed then).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
arch="${CORVANE_WINE_ARCH:?wine.sh runs from the wine-run of a Windows build folder}"
session="${CORVANE_WINE_SESSION_DIR:?}"
export WINEPREFIX="${CORVANE_WINE_PREFIX:?}"
export WINEDEBUG=-all
export WINESERVER=/usr/lib/wine/wineserver
# No Mono or Gecko installer questions while the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
case "$arch" in
  x86_64) export WINELOADER=/usr/lib/wine/wine64 ;;
  i686) export WINELOADER=/usr/lib/wine/wine ;;
  *) echo "wine.sh: unknown architecture $arch" >&2; exit 2 ;;
esac

# What starts a program: the loader, or on the emulated route the loader
# through scripts/i386-emulated.sh (WINELOADER stays the loader, which Wine
# runs for each new process inside the same emulated namespace).
starter() {
  starting=("$WINELOADER")
  if [ "$arch" = i686 ] && [ "$(cat "$session/route" 2>/dev/null)" = emulated ]; then
    starting=("$root/scripts/i386-emulated.sh" "$WINELOADER")
  fi
}

# The session's display, unless a caller already in the session chose one
# (the held-key test's own X server).
enter_session() {
  if [ -n "${CORVANE_WINE_IN_SESSION:-}" ]; then
    return 0
  fi
  if [ ! -s "$session/display" ] || [ ! -s "$session/started" ]; then
    echo "wine.sh: no Wine session in $session: run the check through ctest, whose fixture starts it" >&2
    exit 1
  fi
  DISPLAY=":$(head -n 1 "$session/display")"
  export DISPLAY
  export CORVANE_WINE_IN_SESSION=1
}

# Ends what an earlier session of this build left, by the ids it recorded.
stop_session() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  if [ -s "$session/xvfb.pid" ]; then
    local pid
    pid="$(cat "$session/xvfb.pid")"
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then
      kill "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$session/display" "$session/xvfb.pid" "$session/started" "$session/route"
}

start_session() {
  local keeper="$1" route_answer route
  mkdir -p "$session"
  stop_session
  if [ "$arch" = i686 ]; then
    if ! route_answer="$("$root/scripts/i386-route.sh" "$session")"; then
      sed -n 2p <<<"$route_answer" >&2
      return 1
    fi
    route="$(head -n 1 <<<"$route_answer")"
    echo "$route" >"$session/route"
    sed -n 2p <<<"$route_answer"
  fi
  starter

  # Out of ctest's pipes (setsid, streams to files): the server outlives
  # this fixture and serves every check of the pass.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp \
    3>"$session/display" </dev/null >/dev/null 2>"$session/xvfb.log" &
  echo $! >"$session/xvfb.pid"
  for _ in $(seq 100); do
    [ -s "$session/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$session/display" ]; then
    echo "wine.sh: Xvfb did not start" >&2
    cat "$session/xvfb.log" >&2
    return 1
  fi
  DISPLAY=":$(head -n 1 "$session/display")"
  export DISPLAY
  echo "wine.sh: $arch session on display $DISPLAY, prefix $WINEPREFIX"

  # A prefix made before 32-bit Wine was installed cannot run 32-bit programs
  # (and wineboot -u does not mend it): it is made again.
  if [ "$arch" = i686 ] && [ -f "$WINEPREFIX/system.reg" ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    echo "wine.sh: the Wine prefix predates 32-bit Wine; making it again"
    rm -rf "$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  # One persistent server for the whole pass: every later program starts in
  # a fraction of a second.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine.sh: making the Wine prefix $WINEPREFIX"
    # Its 32-bit half too (under emulation: 64-bit programs run as they are).
    local making=(/usr/lib/wine/wine64)
    if [ "${starting[0]}" != "$WINELOADER" ]; then
      making=("${starting[0]}" /usr/lib/wine/wine64)
    fi
    WINELOADER=/usr/lib/wine/wine64 timeout 600 "${making[@]}" wineboot -i </dev/null >/dev/null 2>&1 || true
  fi
  # The prefix's own processes (services, devices; started by the first
  # program and handed its standard streams) and its desktop (started by the
  # first window), up before any check: started by a check, they would hold
  # its output open to the end of the session.
  "${starting[@]}" cmd /c exit </dev/null >/dev/null 2>&1 || true
  # The desktop stays up for the whole session (ended with the server): a
  # prefix whose desktop is not running takes seconds to show a window.
  (cd "$(dirname "$keeper")" && exec setsid "${starting[@]}" "$(basename "$keeper")") </dev/null >/dev/null 2>&1 &
  for _ in $(seq 300); do
    if desktop_is_up; then
      date +%s >"$session/started"
      return 0
    fi
    sleep 0.1
  done
  echo "wine.sh: the prefix's desktop did not start within 30 s" >&2
  return 1
}

# Whether the desktop process of this prefix runs (explorer.exe /desktop).
desktop_is_up() {
  local process
  for process in /proc/[0-9]*; do
    if tr '\0' ' ' <"$process/cmdline" 2>/dev/null | grep -q 'explorer.exe /desktop' &&
      tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      return 0
    fi
  done
  return 1
}

case "${1:-}" in
  --start)
    start_session "${2:?usage: wine-run --start DESKTOP_KEEPER}"
    ;;
  --stop)
    stop_session
    ;;
  --with-session)
    shift
    enter_session
    exec "$@"
    ;;
  "")
    echo "usage: wine-run PROGRAM [ARGUMENT...] | --with-session COMMAND... | --start DESKTOP_KEEPER | --stop" >&2
    exit 2
    ;;
  *)
    enter_session
    starter
    # From the program's folder, which holds the DLL, as a user starts it.
    if [ -f "$1" ] && [[ $1 == */* ]]; then
      cd "$(dirname "$1")"
      set -- "$(basename "$1")" "${@:2}"
    fi
    exec "${starting[@]}" "$@"
    ;;
esac
