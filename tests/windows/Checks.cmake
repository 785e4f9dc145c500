# The Windows checks, one ctest test each, named as the pass names them:
# static.* (the files themselves), wine.* (the 64-bit twin under wine64),
# wine32.* (the 32-bit build under 32-bit Wine, natively or emulated).
# Labels: windows; static, wine64 or wine32; and the group of the Linux
# suite each belongs to (library, unit, platform, gl, e2e, demo, hardening,
# readme, bindings, install).
#
#   ctest --preset mingw-x86_64 -R wine.cv01_session --output-on-failure
#
# The Wine checks run in one session per build (the fixture wine_session:
# a private Xvfb, the Wine prefix, one persistent wineserver, the prefix's
# desktop) started by the build's wine-run (tests/windows/CMakeLists.txt),
# which also starts every program. Checks that use the session's display hold
# the lock wine-display; the rest run beside them.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(wine wine)
  set(wine_label wine64)
else()
  set(wine wine32)
  set(wine_label wine32)
endif()
set(arch ${CMAKE_SYSTEM_PROCESSOR})
set(objdump ${CORVANE_MINGW_TRIPLE}-objdump)
set(python ${Python3_EXECUTABLE})
set(checks ${CMAKE_CURRENT_SOURCE_DIR})
set(bin $<TARGET_FILE_DIR:CorvaneEngine>)
set(zip ${CPACK_PACKAGE_DIRECTORY}/${CORVANE_README_ZIP})
set(CORVANE_LINUX_BUILD_DIR ${PROJECT_SOURCE_DIR}/build CACHE PATH
    "The Linux build (with its tests) whose pile wine*.same_piles_as_linux compares with (CORVANE_BUILD_DIR overrides)")

# ---- The files themselves --------------------------------------------------------
add_test(NAME static.quick_start_links_${arch}
         COMMAND ${python} ${checks}/quick_start.py --arch ${arch} --build ${PROJECT_BINARY_DIR} --bin ${bin})
add_test(NAME static.release_zip_${arch} COMMAND ${python} ${checks}/check_package.py ${zip} ${objdump})
set_tests_properties(static.quick_start_links_${arch} PROPERTIES LABELS "windows;static;readme" TIMEOUT 300
                     RESOURCE_LOCK quick-start-programs)
set_tests_properties(static.release_zip_${arch} PROPERTIES LABELS "windows;static;install" TIMEOUT 120)
if(arch STREQUAL "i686")
  # The deliverable's names, ordinals, stdcall returns and imports.
  add_test(NAME static.dll_exports_ordinals_stdcall_imports
           COMMAND ${python} ${checks}/check_dll.py $<TARGET_FILE:CorvaneEngine> ${objdump})
  add_test(NAME static.cv01_imports_system_dlls_only
           COMMAND ${python} ${checks}/check_dll.py --imports-only $<TARGET_FILE:CV01> ${objdump})
  add_test(NAME static.bindings_agree_with_dll
           COMMAND ${python} ${PROJECT_SOURCE_DIR}/tests/bindings/check_bindings.py
                   --dll $<TARGET_FILE:CorvaneEngine> --objdump ${objdump})
  # The release built again from a copy of the sources, ODE included, and
  # compared with this build's zip byte for byte.
  add_test(NAME static.release_zip_reproducible
           COMMAND ${checks}/release_zip_again.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                   ${PROJECT_BINARY_DIR}/again)
  set_tests_properties(static.dll_exports_ordinals_stdcall_imports PROPERTIES LABELS "windows;static;library"
                       TIMEOUT 120)
  set_tests_properties(static.cv01_imports_system_dlls_only PROPERTIES LABELS "windows;static;demo" TIMEOUT 120)
  set_tests_properties(static.bindings_agree_with_dll PROPERTIES LABELS "windows;static;bindings" TIMEOUT 120)
  set_tests_properties(static.release_zip_reproducible PROPERTIES LABELS "windows;static;install" TIMEOUT 1800
                       COST 1000)
endif()

# ---- Under Wine ----------------------------------------------------------------------
add_test(NAME ${wine}.session.start COMMAND ${wine_run} --start $<TARGET_FILE:corvane_desktop_keeper>)
add_test(NAME ${wine}.session.stop COMMAND ${wine_run} --stop)
set_tests_properties(${wine}.session.start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 900
                     LABELS "windows;${wine_label}" RESOURCE_LOCK wine-display)
set_tests_properties(${wine}.session.stop PROPERTIES FIXTURES_CLEANUP wine_session TIMEOUT 60
                     LABELS "windows;${wine_label}" RESOURCE_LOCK wine-display)

# corvane_wine_check(NAME GROUP_LABELS COMMAND...): a check under Wine, from
# the DLL's folder, on the session's display.
function(corvane_wine_check name labels)
  add_test(NAME ${wine}.${name} COMMAND ${ARGN} WORKING_DIRECTORY ${bin})
  set_tests_properties(${wine}.${name} PROPERTIES LABELS "windows;${wine_label};${labels}" TIMEOUT 300
                       FIXTURES_REQUIRED wine_session RESOURCE_LOCK wine-display)
endfunction()

corvane_wine_check(exports_by_ordinal library corvane_exports_by_ordinal)
corvane_wine_check(frame_census_windowed gl corvane_frame_census)
# Plain Xvfb refuses the 640x480 fullscreen mode, so there the census runs
# windowed; inside a Wine virtual desktop the mode is set and the engine
# opens its borderless fullscreen window. A program started by the virtual
# desktop's explorer does not hand its exit code back: its own last line says.
corvane_wine_check(frame_census_fullscreen gl
                   ${wine_run} explorer /desktop=corvane,1024x768 corvane_frame_census.exe fullscreen)
set_tests_properties(${wine}.frame_census_fullscreen PROPERTIES PASS_REGULAR_EXPRESSION "(^|\n)frame_census: passed")
# As on Linux, every box of the unit tests is answered No. One test is left
# out: its death pattern needs POSIX regular expressions, which GoogleTest
# has no support for on Windows; the Windows test FatalReportDeathTest
# checks the same report (and its exit code 3) with simple patterns.
corvane_wine_check(unit_tests unit corvane_unit_tests --gtest_brief=1
                   --gtest_filter=-PhysicsWorldDeathTest.FatalReportShowsItsBoxAndAborts)
set_tests_properties(${wine}.unit_tests PROPERTIES TIMEOUT 600 ENVIRONMENT CORVANE_DIALOG_ANSWER=no)
corvane_wine_check(platform_win32_tests platform corvane_platform_win32_tests --gtest_brief=1)
# One whole CV01.exe session driven with xdotool.
corvane_wine_check(cv01_session "demo;e2e"
                   ${wine_run} --with-session ${python} ${checks}/cv01_session.py --bin ${bin} --wine ${wine_run})
corvane_wine_check(quick_start "readme;e2e" ${wine_run} --with-session ${python} ${checks}/quick_start.py
                   --arch ${arch} --build ${PROJECT_BINARY_DIR} --bin ${bin} --run ${wine_run})
set_tests_properties(${wine}.quick_start PROPERTIES RESOURCE_LOCK "wine-display;quick-start-programs")
# On an X server of its own, with a fast key repeat.
corvane_wine_check(held_key_at_low_frame_rate e2e ${wine_run} --with-session ${python}
                   ${PROJECT_SOURCE_DIR}/tests/e2e/held_key_test.py $<TARGET_FILE:corvane_held_key_driver>
                   --wine ${wine_run})
corvane_wine_check(extensions library corvane_extensions_check)
# The thread test's boxes (a window left behind by an ended thread) answered No.
corvane_wine_check(thread_owner hardening corvane_thread_owner)
set_tests_properties(${wine}.thread_owner PROPERTIES ENVIRONMENT CORVANE_DIALOG_ANSWER=no)
corvane_wine_check(host_fp_state hardening corvane_host_fp_state)
# The demo's schedule for 200 boxes gives the same pile, bit for bit, as the
# Linux build of the same program. No window: it runs beside the other
# checks (emulated, it takes minutes of one processor).
add_test(NAME ${wine}.same_piles_as_linux
         COMMAND ${checks}/same_piles_as_linux.sh ${CORVANE_LINUX_BUILD_DIR} ${wine_run}
                 $<TARGET_FILE:corvane_same_piles> 200 ${CMAKE_CURRENT_BINARY_DIR}/same_piles)
set_tests_properties(${wine}.same_piles_as_linux PROPERTIES LABELS "windows;${wine_label};hardening" TIMEOUT 1200
                     COST 1000 FIXTURES_REQUIRED wine_session)
# CV01.exe started from a console and from a folder without the DLL, without
# unix standard streams: Wine hands them to every child otherwise.
# (The shell's lines without semicolons, which would split the command.)
corvane_wine_check(cv01_console demo sh -c [=["$1" corvane_cv01_console.exe cv01_console.txt >&- 2>&-
rc=$?
cat cv01_console.txt
rm -f cv01_console.txt
exit $rc]=] sh ${wine_run})
# Calls as other languages' hosts make them: VB6's and Delphi's x87 control
# words, and (32-bit) the stack misaligned by 4, 8 and 12 bytes.
if(arch STREQUAL "x86_64")
  corvane_wine_check(host_callers_x87 hardening corvane_host_callers x87)
else()
  corvane_wine_check(host_callers_stack_and_x87 hardening corvane_host_callers stack x87)
endif()
