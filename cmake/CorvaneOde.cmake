# ODE for the Linux build: the pinned Debian source package
# (scripts/fetch-ode-source.sh, scripts/ode-source.sha256), built with the
# same options as the Windows builds (cmake/OdeOptions.cmake: static, single
# precision) while this project is configured, once per build folder, into
# <build>/ode/install; later configure runs reuse it until the pin or the
# options change. CORVANE_ODE_PREFIX names an ODE built that way elsewhere
# (another build folder's ode/install) to use it instead.
#
# Gives the target corvane_ode.
set(CORVANE_ODE_PREFIX "" CACHE PATH "An install folder of ODE built by cmake/CorvaneOde.cmake (empty: build one here)")
get_filename_component(corvane_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ode_pin ${corvane_root}/scripts/ode-source.sha256)
set(ode_options ${corvane_root}/cmake/OdeOptions.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ode_pin} ${ode_options})

if(CORVANE_ODE_PREFIX)
  set(ode_prefix ${CORVANE_ODE_PREFIX})
else()
  set(ode_work ${CMAKE_BINARY_DIR}/ode)
  set(ode_prefix ${ode_work}/install)
  file(SHA256 ${ode_pin} pin_sum)
  file(SHA256 ${ode_options} options_sum)
  set(ode_stamp ${ode_prefix}/.built-${pin_sum}-${options_sum})
  if(NOT EXISTS ${ode_stamp})
    execute_process(COMMAND ${corvane_root}/scripts/fetch-ode-source.sh ${ode_work}/src
                    OUTPUT_VARIABLE ode_source OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "ODE's source could not be fetched: the line above says why and what to do")
    endif()
    message(STATUS "Building ODE from ${ode_source} (static, single precision), once for this build folder: "
                   "about 2 minutes on two cores")
    string(TIMESTAMP began %s)
    file(REMOVE_RECURSE ${ode_work}/build ${ode_prefix})
    set(ode_log ${ode_work}/build.log)
    include(ProcessorCount)
    ProcessorCount(ode_jobs)
    if(ode_jobs EQUAL 0 OR ode_jobs GREATER 2)
      set(ode_jobs 2)
    endif()
    foreach(step IN ITEMS configure build install)
      if(step STREQUAL configure)
        set(command ${CMAKE_COMMAND} -S ${ode_source} -B ${ode_work}/build -G ${CMAKE_GENERATOR}
                    -C ${ode_options} -DCMAKE_INSTALL_PREFIX=${ode_prefix})
        if(CMAKE_MAKE_PROGRAM)
          list(APPEND command -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM})
        endif()
      elseif(step STREQUAL build)
        set(command ${CMAKE_COMMAND} --build ${ode_work}/build --parallel ${ode_jobs})
      else()
        set(command ${CMAKE_COMMAND} --install ${ode_work}/build)
      endif()
      execute_process(COMMAND ${command} OUTPUT_FILE ${ode_log}.${step} ERROR_FILE ${ode_log}.${step} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "ODE's ${step} step failed: see ${ode_log}.${step}")
      endif()
    endforeach()
    file(TOUCH ${ode_stamp})
    string(TIMESTAMP ended %s)
    math(EXPR seconds "${ended} - ${began}")
    message(STATUS "Built ODE into ${ode_prefix} in ${seconds} s")
  endif()
endif()

# The folder used, for the projects built beside this one (the fuzzer).
set(CORVANE_ODE_INSTALL ${ode_prefix})

include(${CMAKE_CURRENT_LIST_DIR}/OdeTarget.cmake)
corvane_ode_target(${ode_prefix} libode.a "empty CORVANE_ODE_PREFIX to build one in this build folder")
find_package(Threads REQUIRED)
target_link_libraries(corvane_ode INTERFACE Threads::Threads)
