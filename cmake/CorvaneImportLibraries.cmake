# The import libraries of CorvaneEngine.dll, made after every link from the
# export lists that scripts/generate-bindings.py writes from the one
# description of the functions (include/CorvaneEngine.toml):
#
#   CorvaneEngine.dll.a  MinGW (GNU ld), in place of the one the linker writes
#   CorvaneEngine.lib    MSVC (link.exe, lld-link), made with llvm-dlltool
#
# On 32-bit x86 the header's stdcall declarations make callers reference
# decorated names (_cvSetObjPos@12): CorvaneEngine-stdcall.def lists them,
# and each library maps them to the DLL's undecorated export (cvSetObjPos)
# with its ordinal as the hint. On x86-64 the names are plain: the DLL's own
# CorvaneEngine.def serves.
find_program(CORVANE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED
  DOC "llvm-dlltool, which makes the MSVC import library (Debian: llvm)")

function(corvane_import_libraries target)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(def_file ${PROJECT_SOURCE_DIR}/engine/interface/CorvaneEngine-stdcall.def)
    set(machine i386)
    set(gnu_kill_at --kill-at)
    set(llvm_kill_at -k)
  else()
    set(def_file ${PROJECT_SOURCE_DIR}/engine/interface/CorvaneEngine.def)
    set(machine i386:x86-64)
    set(gnu_kill_at "")
    set(llvm_kill_at "")
  endif()
  # --temp-prefix, --deterministic-libraries and an output named without its
  # folder (dlltool makes symbol names of it): the same bytes on every build.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --machine ${machine} ${gnu_kill_at} --deterministic-libraries
            --temp-prefix CorvaneEngine_import --input-def ${def_file} --dllname CorvaneEngine.dll
            --output-lib $<TARGET_LINKER_FILE_NAME:${target}>
    COMMAND ${CORVANE_LLVM_DLLTOOL} -m ${machine} ${llvm_kill_at} -d ${def_file} -D CorvaneEngine.dll
            -l CorvaneEngine.lib
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${target}>
    COMMENT "Import libraries CorvaneEngine.dll.a and CorvaneEngine.lib"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${def_file})
endfunction()
