# How the engine builds ODE, on every system (cmake -C with this file): a
# static single-precision library without the triangle-mesh colliders
# (OPCODE, GIMPACT), which the engine never uses and which are most of ODE's
# build time, and without its demos, tests and built-in threads. Its argument
# checks and internal assertions stay in, as in Debian's own build (ODE's
# build defines dNODEBUG outside Debug builds; -UdNODEBUG, which comes after
# it on the command line, takes it back): the engine presents their reports.
# The compiler's flags are the toolchain file's (the 32-bit Windows build:
# SSE2 arithmetic and 4-byte stack alignment on entry, as the engine's own);
# scripts/prepare-ode.sh adds only its folder maps.
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(ODE_DOUBLE_PRECISION OFF CACHE BOOL "")
set(BUILD_SHARED_LIBS OFF CACHE BOOL "")
set(ODE_WITH_DEMOS OFF CACHE BOOL "")
set(ODE_WITH_TESTS OFF CACHE BOOL "")
set(ODE_NO_BUILTIN_THREADING_IMPL ON CACHE BOOL "")
set(ODE_WITH_OPCODE OFF CACHE BOOL "")
set(ODE_WITH_GIMPACT OFF CACHE BOOL "")
set(CMAKE_C_FLAGS_RELEASE "-O2 -UdNODEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -UdNODEBUG" CACHE STRING "")
