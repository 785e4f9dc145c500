# How an installed tree is found by other builds: a CMake package
# (find_package(CorvaneEngine) gives the target CorvaneEngine::CorvaneEngine)
# and a pkg-config file (pkg-config corvane-engine). Both are relocatable: they
# locate the tree from where they lie, so `cmake --install --prefix DIR`
# gives a usable tree anywhere.
include(CMakePackageConfigHelpers)

set(CORVANE_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/CorvaneEngine)

install(EXPORT CorvaneEngineTargets
  NAMESPACE CorvaneEngine::
  FILE CorvaneEngineTargets.cmake
  DESTINATION ${CORVANE_CMAKE_PACKAGE_DIR}
  COMPONENT development)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/CorvaneEngineConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/package/CorvaneEngineConfig.cmake
  INSTALL_DESTINATION ${CORVANE_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/CorvaneEngineConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/package/CorvaneEngineConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/CorvaneEngineConfigVersion.cmake
  DESTINATION ${CORVANE_CMAKE_PACKAGE_DIR}
  COMPONENT development)

# The same package for the build tree, in the build folder's top: another
# project finds the library built here, without installing it, with
# -DCMAKE_PREFIX_PATH=<this build folder> (or CorvaneEngine_DIR). Its target
# takes the header from the source tree and the library from engine/.
export(EXPORT CorvaneEngineTargets
  NAMESPACE CorvaneEngine::
  FILE ${CMAKE_CURRENT_BINARY_DIR}/CorvaneEngineTargets.cmake)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/CorvaneEngineConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/CorvaneEngineConfig.cmake
  INSTALL_DESTINATION ${CMAKE_CURRENT_BINARY_DIR}
  INSTALL_PREFIX ${CMAKE_CURRENT_BINARY_DIR})

# pkg-config: the prefix is taken relative to the .pc file's own folder when
# the library and header folders lie inside the prefix.
set(CORVANE_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(CORVANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(CORVANE_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(CORVANE_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH pc_dir_to_prefix /prefix/${CORVANE_PC_DIR} /prefix)
  string(REGEX REPLACE "/$" "" pc_dir_to_prefix "${pc_dir_to_prefix}")
  set(CORVANE_PC_PREFIX "\${pcfiledir}/${pc_dir_to_prefix}")
  set(CORVANE_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(CORVANE_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
set(CORVANE_PC_RPATH "")
configure_file(${CMAKE_CURRENT_LIST_DIR}/corvane-engine.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/package/corvane-engine.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/corvane-engine.pc
  DESTINATION ${CORVANE_PC_DIR}
  COMPONENT development)

# The same pkg-config file for the build tree, in the build folder's top, as
# for the CMake package: with PKG_CONFIG_PATH=<this build folder>, a program
# builds against the header of the source tree and the library in engine/,
# and finds that library by its run path, without installing anything.
set(CORVANE_PC_PREFIX "${CMAKE_CURRENT_BINARY_DIR}")
set(CORVANE_PC_LIBDIR "\${prefix}/engine")
set(CORVANE_PC_INCLUDEDIR "${PROJECT_SOURCE_DIR}/include")
set(CORVANE_PC_RPATH "-Wl,-rpath,\${libdir} ")
configure_file(${CMAKE_CURRENT_LIST_DIR}/corvane-engine.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/corvane-engine.pc @ONLY)

# `cmake --build build --target uninstall` undoes the last `cmake --install`
# of this build folder (sudo for a system prefix, as for the install).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  COMMENT "Removing the files of the last install"
  VERBATIM)
