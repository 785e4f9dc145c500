# The Windows build's dependencies: ODE as scripts/prepare-ode.sh builds it
# for the target (static, single precision) into the engine's cache, or the
# install folder CORVANE_WINDOWS_ODE_PREFIX names, and the system's OpenGL
# and GLU.
set(CORVANE_WINDOWS_ODE_PREFIX "" CACHE PATH "Install folder of the static single-precision ODE (empty: the cache's)")
if(CORVANE_WINDOWS_ODE_PREFIX)
  set(CORVANE_ODE_INSTALL ${CORVANE_WINDOWS_ODE_PREFIX})
else()
  include(${CMAKE_CURRENT_LIST_DIR}/OdeCache.cmake)
  corvane_prepared_ode(mingw-${CMAKE_SYSTEM_PROCESSOR} CORVANE_ODE_INSTALL)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/OdeTarget.cmake)
corvane_ode_target("${CORVANE_ODE_INSTALL}" ode_singles
                   "run scripts/prepare-ode.sh mingw-${CMAKE_SYSTEM_PROCESSOR}")
# zlib for the PNG files of cvSaveFrame: Debian's MinGW build
# (libz-mingw-w64-dev), its static library, so that no zlib1.dll is needed.
find_library(CORVANE_WINDOWS_ZLIB_LIBRARY NAMES libz.a)
find_path(CORVANE_WINDOWS_ZLIB_INCLUDE_DIR zlib.h)
if(NOT CORVANE_WINDOWS_ZLIB_LIBRARY OR NOT CORVANE_WINDOWS_ZLIB_INCLUDE_DIR)
  message(FATAL_ERROR "The Windows build needs MinGW's static zlib (Debian package libz-mingw-w64-dev)")
endif()
add_library(corvane_zlib INTERFACE)
target_include_directories(corvane_zlib SYSTEM INTERFACE ${CORVANE_WINDOWS_ZLIB_INCLUDE_DIR})
target_link_libraries(corvane_zlib INTERFACE ${CORVANE_WINDOWS_ZLIB_LIBRARY})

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
