# The Debian package: `cpack -G DEB` in the build folder (or
# `cmake --build build --target package`) makes
# corvane-engine_<version>_amd64.deb with everything `cmake --install` puts in
# place, installed under /usr: the library with its soname, the header, the
# pkg-config file and the CMake package, the Python package where Debian's
# python3 looks (/usr/lib/python3/dist-packages) and CV01. Its dependencies
# come from dpkg-shlibdeps, which reads the libraries that the programs and
# the library link; python3 is added for the Python package, and the GL
# runtime that SDL loads when it makes a window (libGL.so.1 for X11's GLX,
# libEGL.so.1 for drawing offscreen), which dpkg-shlibdeps cannot see: with
# Mesa's vendor libraries and drivers through their dependencies.
set(CORVANE_DEB_MAINTAINER "CorvaneEngine maintainers <maintainers@users.noreply.c-seed-cd3a678a.example>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane-engine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "CorvaneEngine")
set(CPACK_PACKAGE_CONTACT "${CORVANE_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rigid-body scene (ODE) drawn in one OpenGL window, behind a flat C interface")
set(CPACK_PACKAGE_DESCRIPTION
  "libCorvaneEngine.so is a shared library with a flat C interface (24\n"
  "functions, and 16 extensions that read the world and the frame back)\n"
  "behind which one engine per process keeps a rigid-body physics world (ODE)\n"
  "with a ground plane and up to 10000 boxes, spheres and capsules, and one\n"
  "OpenGL window that draws them lit, with flat shadows on the ground.\n"
  "\n"
  "This package holds the library, its header, pkg-config file and CMake\n"
  "package, the Python binding corvane and CV01, the demo program.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# Installed under /usr through DESTDIR, so that the install of the Python
# package asks Debian's python3 for its folder of /usr.
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
# Every install component (library, header and package files, Python package,
# CV01) in the one package. Installed one component at a time, so that the
# build folder's install_manifest.txt (which the uninstall target reads) stays
# that of the last `cmake --install`.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, libgl1, libegl1")
# ldconfig runs through dpkg's trigger; postinst byte-compiles the Python
# package and prerm removes its bytecode (cmake/debian/).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The copyright file and the changelog that every Debian package carries in
# /usr/share/doc/corvane-engine/ (the changelog compressed as Debian wants
# it), as a component of their own that only the package installs.
set(CORVANE_DEB_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/package/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package)
execute_process(COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  OUTPUT_FILE ${CORVANE_DEB_CHANGELOG} RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${CMAKE_CURRENT_LIST_DIR}/debian/changelog")
endif()
# The copyright file carries the engine's licence and ODE's, which is linked
# in (from the source package scripts/prepare-ode.sh built it from), each
# text in the copyright format's indented form.
function(corvane_debian_licence_text file out_var)
  file(READ ${file} text)
  string(STRIP "${text}" text)
  # Its semicolons kept apart from the list's.
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(indented "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" stripped)
    if(stripped STREQUAL "")
      list(APPEND indented " .")
    else()
      list(APPEND indented " ${line}")
    endif()
  endforeach()
  string(JOIN "\n" joined ${indented})
  string(REPLACE "@SEMICOLON@" ";" joined "${joined}")
  set(${out_var} "${joined}" PARENT_SCOPE)
endfunction()
set(CORVANE_ODE_LICENCE ${CORVANE_ODE_INSTALL}/share/doc/ode/LICENSE-BSD.TXT)
if(NOT EXISTS ${CORVANE_ODE_LICENCE})
  message(FATAL_ERROR "ODE's licence is missing (${CORVANE_ODE_LICENCE}): run scripts/prepare-ode.sh linux")
endif()
file(STRINGS ${CORVANE_ODE_LICENCE} CORVANE_ODE_COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) *" "" CORVANE_ODE_COPYRIGHT "${CORVANE_ODE_COPYRIGHT}")
corvane_debian_licence_text(${PROJECT_SOURCE_DIR}/LICENSE CORVANE_LICENSE_TEXT)
corvane_debian_licence_text(${CORVANE_ODE_LICENCE} CORVANE_ODE_LICENSE_TEXT)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/package/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/copyright ${CORVANE_DEB_CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane-engine
  COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
