# corvane_ode_target(PREFIX LIBRARY HINT): the target corvane_ode for ODE as
# the engine builds it (cmake/OdeOptions.cmake: static, single precision),
# installed in PREFIX as the static library LIBRARY. HINT ends the error
# when PREFIX holds none: what to do about it.
function(corvane_ode_target prefix library hint)
  # Looked up afresh every time, so that another PREFIX is followed.
  unset(CORVANE_ODE_LIBRARY CACHE)
  unset(CORVANE_ODE_INCLUDE_DIR CACHE)
  find_library(CORVANE_ODE_LIBRARY NAMES ${library} PATHS ${prefix}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_path(CORVANE_ODE_INCLUDE_DIR ode/ode.h PATHS ${prefix}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT CORVANE_ODE_LIBRARY OR NOT CORVANE_ODE_INCLUDE_DIR)
    message(FATAL_ERROR "\"${prefix}\" holds no ODE built for the engine: ${hint}")
  endif()
  file(READ ${CORVANE_ODE_INCLUDE_DIR}/ode/precision.h ode_precision)
  if(NOT ode_precision MATCHES "#define dSINGLE")
    message(FATAL_ERROR "${CORVANE_ODE_INCLUDE_DIR} is not a single-precision ODE")
  endif()
  add_library(corvane_ode INTERFACE)
  target_include_directories(corvane_ode SYSTEM INTERFACE ${CORVANE_ODE_INCLUDE_DIR})
  target_link_libraries(corvane_ode INTERFACE ${CORVANE_ODE_LIBRARY})
endfunction()
