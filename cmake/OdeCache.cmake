# corvane_prepared_ode(TARGET OUT_VAR): the install folder of ODE as
# scripts/prepare-ode.sh builds it for TARGET (linux, mingw-i686,
# mingw-x86_64) into the engine's cache, which configuring only reads. When
# that build is missing (never prepared, or made from another pin, other
# options or another toolchain), configuring stops with one line naming the
# command that makes it.
#
# The cache: CORVANE_CACHE_DIR (a CMake variable, or the environment's), else
# $XDG_CACHE_HOME/corvane-engine, else ~/.cache/corvane-engine: the
# script's reckoning, as is the key below.
get_filename_component(corvane_ode_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(corvane_prepared_ode target out_var)
  if(CORVANE_CACHE_DIR)
    set(cache ${CORVANE_CACHE_DIR})
  elseif(DEFINED ENV{CORVANE_CACHE_DIR} AND NOT "$ENV{CORVANE_CACHE_DIR}" STREQUAL "")
    set(cache $ENV{CORVANE_CACHE_DIR})
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache $ENV{XDG_CACHE_HOME}/corvane-engine)
  else()
    set(cache $ENV{HOME}/.cache/corvane-engine)
  endif()
  # The key: the pin, the options and the target's toolchain files, read one
  # after the other.
  set(files ${corvane_ode_root}/scripts/ode-source.sha256 ${corvane_ode_root}/cmake/OdeOptions.cmake)
  if(NOT target STREQUAL "linux")
    list(APPEND files ${corvane_ode_root}/cmake/toolchains/mingw-common.cmake
         ${corvane_ode_root}/cmake/toolchains/${target}.cmake)
  endif()
  set(text "")
  foreach(file IN LISTS files)
    file(READ ${file} part)
    string(APPEND text "${part}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  string(SHA256 key "${text}")
  string(SUBSTRING ${key} 0 16 key)
  set(prefix ${cache}/ode/${target}-${key})
  if(NOT EXISTS ${prefix}/.prepared)
    message(FATAL_ERROR "ODE for ${target} is not prepared (no ${prefix}): run scripts/prepare-ode.sh ${target}, "
                        "which fetches Debian's source package and builds it once for every build folder")
  endif()
  set(${out_var} ${prefix}/install PARENT_SCOPE)
endfunction()
