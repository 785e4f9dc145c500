# The Python binding (python/corvane) in the installed tree, under
# lib/python3/dist-packages: where Debian's Python looks for packages
# installed under /usr/local. Beside the package's modules goes one more,
# installed_location.py, that says where the library lies relative to the
# package, so that the installed package loads the library installed with it
# wherever the tree was put.
set(CORVANE_INSTALL_PYTHONDIR "lib/python3/dist-packages" CACHE STRING
  "Where cmake --install puts the Python package corvane (relative to the prefix, or absolute)")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/corvane
  DESTINATION ${CORVANE_INSTALL_PYTHONDIR}
  COMPONENT python
  FILES_MATCHING PATTERN "*.py"
  PATTERN "__pycache__" EXCLUDE)

set(corvane_library_file libCorvaneEngine.so.${PROJECT_VERSION_MAJOR})
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CORVANE_INSTALL_PYTHONDIR}")
  set(CORVANE_PYTHON_LIBRARY "${CMAKE_INSTALL_FULL_LIBDIR}/${corvane_library_file}")
else()
  file(RELATIVE_PATH CORVANE_PYTHON_LIBRARY /prefix/${CORVANE_INSTALL_PYTHONDIR}/corvane
    /prefix/${CMAKE_INSTALL_LIBDIR}/${corvane_library_file})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/installed_location.py.in
  ${CMAKE_CURRENT_BINARY_DIR}/python/installed_location.py @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/python/installed_location.py
  DESTINATION ${CORVANE_INSTALL_PYTHONDIR}/corvane
  COMPONENT python)
