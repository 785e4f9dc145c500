# ODE for the Linux build: the pinned Debian source package built static and
# single precision (cmake/OdeOptions.cmake) by scripts/prepare-ode.sh into
# the engine's cache, shared by every build folder; configuring only reads
# it (cmake/OdeCache.cmake). CORVANE_ODE_PREFIX names another install folder
# of an ODE built that way to use instead.
#
# Gives the target corvane_ode.
set(CORVANE_ODE_PREFIX "" CACHE PATH "An install folder of ODE built by scripts/prepare-ode.sh (empty: the cache's)")

if(CORVANE_ODE_PREFIX)
  set(ode_prefix ${CORVANE_ODE_PREFIX})
else()
  include(${CMAKE_CURRENT_LIST_DIR}/OdeCache.cmake)
  corvane_prepared_ode(linux ode_prefix)
endif()

# The folder used, for the projects built beside this one (the fuzzer).
set(CORVANE_ODE_INSTALL ${ode_prefix})

include(${CMAKE_CURRENT_LIST_DIR}/OdeTarget.cmake)
corvane_ode_target(${ode_prefix} libode.a "run scripts/prepare-ode.sh, or empty CORVANE_ODE_PREFIX to use the cache's")
find_package(Threads REQUIRED)
target_link_libraries(corvane_ode INTERFACE Threads::Threads)
