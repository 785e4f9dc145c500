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
#   README.md, VERSION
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
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/VERSION DESTINATION .)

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
