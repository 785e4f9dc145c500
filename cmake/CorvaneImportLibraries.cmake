# The import libraries of CorvaneEngine.dll, made from the one description of
# its functions (include/CorvaneEngine.functions) after every link:
#
#   CorvaneEngine.dll.a  MinGW (GNU ld), in place of the one the linker writes
#   CorvaneEngine.lib    MSVC (link.exe, lld-link), made with llvm-dlltool
#
# On 32-bit x86 the header's stdcall declarations make callers reference
# decorated names (_cvSetObjPos@12); each library maps those to the DLL's
# undecorated export (cvSetObjPos) with its ordinal as the hint. On x86-64
# the names are plain.
set(CORVANE_FUNCTIONS_FILE ${PROJECT_SOURCE_DIR}/include/CorvaneEngine.functions)
find_program(CORVANE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED
  DOC "llvm-dlltool, which makes the MSVC import library (Debian: llvm)")

function(corvane_import_libraries target)
  file(STRINGS ${CORVANE_FUNCTIONS_FILE} rows REGEX "^[0-9]+\t")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CORVANE_FUNCTIONS_FILE})
  set(def "LIBRARY CorvaneEngine.dll\nEXPORTS\n")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^([0-9]+)\t[a-z]+\t([A-Za-z0-9_]+)\t[A-Za-z0-9_]+\t[a-z0-9]+\t([^\t]*)\t")
      message(FATAL_ERROR "${CORVANE_FUNCTIONS_FILE}: cannot read the row: ${row}")
    endif()
    set(ordinal ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(arguments "${CMAKE_MATCH_3}")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # Every argument takes 4 bytes on 32-bit x86 (pointers included).
      set(bytes 0)
      if(NOT arguments STREQUAL "-")
        string(REGEX REPLACE "[^,]" "" commas "${arguments}")
        string(LENGTH "${commas}" count)
        math(EXPR bytes "4 * (${count} + 1)")
      endif()
      string(APPEND def "  ${name}@${bytes} @${ordinal}\n")
    else()
      string(APPEND def "  ${name} @${ordinal}\n")
    endif()
  endforeach()
  set(def_file ${CMAKE_CURRENT_BINARY_DIR}/CorvaneEngine.import.def)
  file(WRITE ${def_file}.new "${def}")
  file(COPY_FILE ${def_file}.new ${def_file} ONLY_IF_DIFFERENT)

  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(gnu_machine i386)
    set(llvm_machine i386)
    set(gnu_kill_at --kill-at)
    set(llvm_kill_at -k)
  else()
    set(gnu_machine i386:x86-64)
    set(llvm_machine i386:x86-64)
    set(gnu_kill_at "")
    set(llvm_kill_at "")
  endif()
  # --temp-prefix, --deterministic-libraries and an output named without its
  # folder (dlltool makes symbol names of it): the same bytes on every build.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --machine ${gnu_machine} ${gnu_kill_at} --deterministic-libraries
            --temp-prefix CorvaneEngine_import --input-def ${def_file} --dllname CorvaneEngine.dll
            --output-lib $<TARGET_LINKER_FILE_NAME:${target}>
    COMMAND ${CORVANE_LLVM_DLLTOOL} -m ${llvm_machine} ${llvm_kill_at} -d ${def_file} -D CorvaneEngine.dll
            -l CorvaneEngine.lib
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${target}>
    COMMENT "Import libraries CorvaneEngine.dll.a and CorvaneEngine.lib"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${def_file})
endfunction()
