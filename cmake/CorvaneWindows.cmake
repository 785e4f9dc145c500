# The Windows build's dependencies: ODE as built by scripts/build-windows.sh
# (static, single precision) and the system's OpenGL and GLU.
set(CORVANE_WINDOWS_ODE_PREFIX "" CACHE PATH "Install folder of the static single-precision ODE")
find_library(CORVANE_WINDOWS_ODE_LIBRARY NAMES ode_singles
  PATHS ${CORVANE_WINDOWS_ODE_PREFIX}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(CORVANE_WINDOWS_ODE_INCLUDE_DIR ode/ode.h
  PATHS ${CORVANE_WINDOWS_ODE_PREFIX}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT CORVANE_WINDOWS_ODE_LIBRARY OR NOT CORVANE_WINDOWS_ODE_INCLUDE_DIR)
  message(FATAL_ERROR "The Windows build needs ODE built by scripts/build-windows.sh; "
                      "CORVANE_WINDOWS_ODE_PREFIX=\"${CORVANE_WINDOWS_ODE_PREFIX}\" holds none")
endif()
file(READ ${CORVANE_WINDOWS_ODE_INCLUDE_DIR}/ode/precision.h ode_precision)
if(NOT ode_precision MATCHES "#define dSINGLE")
  message(FATAL_ERROR "${CORVANE_WINDOWS_ODE_INCLUDE_DIR} is not a single-precision ODE")
endif()

add_library(corvane_ode INTERFACE)
target_include_directories(corvane_ode SYSTEM INTERFACE ${CORVANE_WINDOWS_ODE_INCLUDE_DIR})
target_link_libraries(corvane_ode INTERFACE ${CORVANE_WINDOWS_ODE_LIBRARY})
add_library(corvane_gl INTERFACE)
target_link_libraries(corvane_gl INTERFACE glu32 opengl32)

# No DLL of the compiler's runtime beside ours: libgcc and libstdc++ are
# linked in.
add_link_options(-static-libgcc -static-libstdc++ -static)

# The toolchain's statement about the stack on entry (32-bit: 4 bytes), for a
# build folder whose flags were cached before the toolchain made it (once:
# the compiler records its options in the debug information).
foreach(option IN LISTS CORVANE_MINGW_STACK_OPTIONS)
  if(NOT " ${CMAKE_CXX_FLAGS} " MATCHES " ${option} ")
    add_compile_options(${option})
  endif()
endforeach()
