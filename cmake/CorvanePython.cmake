# The Python binding (python/corvane) in the installed tree, in the folder
# where the target interpreter looks for packages of the install prefix: that
# interpreter (CORVANE_PYTHON) is asked at install time, with the prefix of
# that install (cmake/python_site.py), so `cmake --install --prefix DIR` is
# followed too. For /usr/local and Debian's /usr/bin/python3 that is
# /usr/local/lib/python3.X/dist-packages. Beside the package's modules goes
# installed_location.py, which says where the library lies relative to the
# package, so that the installed package loads the library installed with it
# wherever the tree was put.
#
# The target interpreter: the python3 of the install prefix, else the
# system's /usr/bin/python3, else the Python 3 on the PATH.
find_program(CORVANE_PYTHON NAMES python3
  PATHS "${CMAKE_INSTALL_PREFIX}/bin" /usr/bin NO_DEFAULT_PATH
  DOC "The Python interpreter whose package folder cmake --install puts the package corvane into")
if(NOT CORVANE_PYTHON)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    set(CORVANE_PYTHON "${Python3_EXECUTABLE}" CACHE FILEPATH
      "The Python interpreter whose package folder cmake --install puts the package corvane into" FORCE)
  endif()
endif()
set(CORVANE_INSTALL_PYTHONDIR "" CACHE STRING
  "Where cmake --install puts the Python package corvane (relative to the prefix, or absolute); empty: ask CORVANE_PYTHON")

if(NOT CORVANE_PYTHON AND CORVANE_INSTALL_PYTHONDIR STREQUAL "")
  message(STATUS "No Python 3 interpreter: the Python package is not installed (set CORVANE_INSTALL_PYTHONDIR)")
  return()
endif()

# The modules, the typed stub and its marker.
file(GLOB corvane_python_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/corvane/*.py
     ${PROJECT_SOURCE_DIR}/python/corvane/*.pyi ${PROJECT_SOURCE_DIR}/python/corvane/py.typed)
set(corvane_python_modules_quoted "")
foreach(module ${corvane_python_modules})
  string(APPEND corvane_python_modules_quoted " \"${module}\"")
endforeach()
set(corvane_library_file libCorvaneEngine.so.${PROJECT_VERSION_MAJOR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/CorvanePythonInstall.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/python/CorvanePythonInstall.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/python/CorvanePythonInstall.cmake COMPONENT python)
