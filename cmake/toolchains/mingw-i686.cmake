# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 (win32 threads).
# SSE2 arithmetic, so that float results do not depend on where the x87
# registers spill.
#
# Stack alignment: 32-bit Windows promises a called function only a 4-byte
# aligned stack, and VB6, Delphi and MSVC callers do call with any multiple
# of 4, while SSE2 code keeps 16-byte aligned values on the stack. So every
# function assumes only 4 bytes on entry and realigns its own frame where it
# needs more (-mincoming-stack-boundary=2), whatever the compiler's default
# (tests/windows/host_callers.c calls every export misaligned by 4, 8, 12).
# CORVANE_MINGW_STACK_OPTIONS: the same again for the engine's own targets
# (cmake/CorvaneWindows.cmake), which a build folder configured before this
# line was written would otherwise miss.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CORVANE_MINGW_TRIPLE i686-w64-mingw32)
set(CORVANE_MINGW_STACK_OPTIONS -mincoming-stack-boundary=2)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
