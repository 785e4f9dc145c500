# The Windows build's dependencies: ODE as built by scripts/build-windows.sh
# (static, single precision) and the system's OpenGL and GLU.
set(CORVANE_WINDOWS_ODE_PREFIX "" CACHE PATH "Install folder of the static single-precision ODE")
include(${CMAKE_CURRENT_LIST_DIR}/OdeTarget.cmake)
corvane_ode_target("${CORVANE_WINDOWS_ODE_PREFIX}" ode_singles
                   "set CORVANE_WINDOWS_ODE_PREFIX to ODE built by scripts/build-windows.sh")
add_library(corvane_gl INTERFACE)
target_link_libraries(corvane_gl INTERFACE glu32 opengl32)

# No DLL of the compiler's runtime beside ours: libgcc and libstdc++ are
# linked in.
add_link_options(-static-libgcc -static-libstdc++ -static)
