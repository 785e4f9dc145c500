# The Windows release. `cmake --install` of a Windows build gives this tree,
# and `cpack` (ZIP) packs it into CorvaneEngine-<version>-win32.zip (32-bit)
# or -win64.zip (64-bit):
#
#   bin/       CorvaneEngine.dll, CV01.exe and their debug information
#              (CorvaneEngine.dll.debug, CV01.exe.debug)
#   include/   CorvaneEngine.h
#   lib/       CorvaneEngine.lib (MSVC), CorvaneEngine.dll.a (MinGW),
#              CorvaneEngine.def (the exports at their ordinals),
#              cmake/CorvaneEngine/ (find_package(CorvaneEngine))
#   bindings/  python/corvane, csharp/CorvaneEngine.cs, vb/CorvaneEngine.bas
#   examples/c/ drop_boxes.c and its CMakeLists.txt
#   README.txt (a Windows user's, CRLF), LICENSE.txt (the engine's, zlib),
#   licenses/  ODE-LICENSE-BSD.txt, zlib.txt: what the DLL links in
#   VERSION
#
# The zip is the same, byte for byte, from every build of the same sources:
# its entries in name order, each dated SOURCE_DATE_EPOCH (from the
# environment when configured, else the time of the last commit), with
# nothing else of the machine that packed it (cmake/windows/ReproducibleZip.py).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CORVANE_WINDOWS_FLAVOUR win32)
else()
  set(CORVANE_WINDOWS_FLAVOUR win64)
endif()

install(TARGETS CorvaneEngine RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(FILES $<TARGET_FILE:CorvaneEngine>.debug DESTINATION bin)
install(FILES $<TARGET_LINKER_FILE_DIR:CorvaneEngine>/CorvaneEngine.lib
              ${PROJECT_SOURCE_DIR}/engine/interface/CorvaneEngine.def
        DESTINATION lib)
if(TARGET CV01)
  install(TARGETS CV01 RUNTIME DESTINATION bin)
  install(FILES $<TARGET_FILE:CV01>.debug DESTINATION bin)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/CorvaneEngine.h DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/VERSION DESTINATION .)

# The readme of a Windows user, with CRLF line ends, and the C example it
# builds.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CORVANE_README_WIDTH 32-bit)
else()
  set(CORVANE_README_WIDTH 64-bit)
endif()
set(CORVANE_README_ZIP CorvaneEngine-${PROJECT_VERSION}-${CORVANE_WINDOWS_FLAVOUR}.zip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README-Windows.txt ${PROJECT_BINARY_DIR}/windows-package/README.lf
  @ONLY)
file(READ ${PROJECT_BINARY_DIR}/windows-package/README.lf corvane_readme)
string(REPLACE "\n" "\r\n" corvane_readme "${corvane_readme}")
file(WRITE ${PROJECT_BINARY_DIR}/windows-package/README.txt "${corvane_readme}")
install(FILES ${PROJECT_BINARY_DIR}/windows-package/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/c/drop_boxes.c ${PROJECT_SOURCE_DIR}/examples/c/CMakeLists.txt
        DESTINATION examples/c)

# The licences: the engine's, and those of what is linked into the DLL:
# ODE's BSD-style licence from the pinned source package it was built from
# (scripts/prepare-ode.sh keeps it beside the build) and zlib's, as Debian's
# MinGW build of it (libz-mingw-w64-dev) states it.
set(CORVANE_ODE_LICENCE ${CORVANE_ODE_INSTALL}/share/doc/ode/LICENSE-BSD.TXT)
if(NOT EXISTS ${CORVANE_ODE_LICENCE})
  message(FATAL_ERROR "ODE's licence is missing (${CORVANE_ODE_LICENCE}): run scripts/prepare-ode.sh "
                      "mingw-${CMAKE_SYSTEM_PROCESSOR}")
endif()
find_file(CORVANE_WINDOWS_ZLIB_COPYRIGHT copyright PATHS /usr/share/doc/libz-mingw-w64-dev NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT CORVANE_WINDOWS_ZLIB_COPYRIGHT)
  message(FATAL_ERROR "zlib's licence is missing: install libz-mingw-w64-dev")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CORVANE_ODE_LICENCE} DESTINATION licenses RENAME ODE-LICENSE-BSD.txt)
install(FILES ${CORVANE_WINDOWS_ZLIB_COPYRIGHT} DESTINATION licenses RENAME zlib.txt)

# find_package(CorvaneEngine) for MSVC and MinGW builds on Windows.
include(CMakePackageConfigHelpers)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/CorvaneEngineConfig.cmake.in
  ${PROJECT_BINARY_DIR}/windows-package/CorvaneEngineConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/windows-package/CorvaneEngineConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/windows-package/CorvaneEngineConfig.cmake
              ${PROJECT_BINARY_DIR}/windows-package/CorvaneEngineConfigVersion.cmake
        DESTINATION lib/cmake/CorvaneEngine)

# The bindings. The Python package finds the DLL in bin/ of this tree.
file(WRITE ${PROJECT_BINARY_DIR}/windows-package/installed_location.py
  "\"\"\"Where the engine library lies in the release tree: relative to this\n"
  "package's folder.\"\"\"\n"
  "LIBRARY = \"../../../bin/CorvaneEngine.dll\"\n")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/corvane/ DESTINATION bindings/python/corvane
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/windows-package/installed_location.py ${PROJECT_SOURCE_DIR}/VERSION
        DESTINATION bindings/python/corvane)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/csharp/CorvaneEngine.cs DESTINATION bindings/csharp)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/vb/CorvaneEngine.bas DESTINATION bindings/vb)

# The zip.
set(CORVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(CORVANE_SOURCE_DATE_EPOCH STREQUAL "")
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE CORVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT CORVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  set(CORVANE_SOURCE_DATE_EPOCH 315532800)  # 1980-01-01, the earliest time a zip holds
endif()
set(CPACK_CORVANE_SOURCE_DATE_EPOCH ${CORVANE_SOURCE_DATE_EPOCH})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME CorvaneEngine)
set(CPACK_PACKAGE_VENDOR CorvaneEngine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME CorvaneEngine-${PROJECT_VERSION}-${CORVANE_WINDOWS_FLAVOUR})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CPACK_CORVANE_PYTHON ${Python3_EXECUTABLE})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/ReproducibleZip.cmake)
include(CPack)
