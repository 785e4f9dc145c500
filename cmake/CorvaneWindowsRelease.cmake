# What makes the Windows build a release: a version resource in each file,
# the debug information split off into a file beside each binary (the binary
# itself stripped, with a .gnu_debuglink naming its debug file), and
# byte-identical output from every build of the same sources.
enable_language(RC)

# The same bytes from every build of the same sources, wherever they lie: no
# link time stamp, the DLL at a fixed image base (not one derived from the
# output path), and the source, build and ODE folders written as "src",
# "build" and "ode" in the debug information and in __FILE__.
add_link_options(-Wl,--no-insert-timestamp)
# The last matching map applies: the build folder and ODE's (which may lie
# inside the source folder) come after the source folder.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=src -ffile-prefix-map=${PROJECT_BINARY_DIR}=build
                    -ffile-prefix-map=${CORVANE_ODE_INSTALL}=ode)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CORVANE_DLL_IMAGE_BASE 0x10000000)
else()
  set(CORVANE_DLL_IMAGE_BASE 0x180000000)
endif()

# corvane_windows_release(TARGET DESCRIPTION [RESOURCE_LINES...]): the version
# resource (with any further resource lines), debug information, and the
# split into TARGET's file and TARGET's file.debug after each link (objcopy
# would stamp the current time, or SOURCE_DATE_EPOCH, into the PE header: 0).
function(corvane_windows_release target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(CORVANE_RC_FILE_TYPE VFT_DLL)
    set(CORVANE_RC_FILE_NAME ${target}.dll)
    target_link_options(${target} PRIVATE -Wl,--disable-auto-image-base -Wl,--image-base=${CORVANE_DLL_IMAGE_BASE})
  else()
    set(CORVANE_RC_FILE_TYPE VFT_APP)
    set(CORVANE_RC_FILE_NAME ${target}.exe)
  endif()
  set(CORVANE_RC_DESCRIPTION "${description}")
  set(CORVANE_RC_INTERNAL_NAME ${target})
  string(JOIN "\n" CORVANE_RC_EXTRA ${ARGN})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-g>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Debug information of ${target} into its .debug file"
    VERBATIM)
endfunction()
