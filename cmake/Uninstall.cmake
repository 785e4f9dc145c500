# The uninstall target: removes every file that the last `cmake --install` of
# this build folder installed, as listed in its install_manifest.txt (under
# DESTDIR when that is set), and the project's own folders left empty.
#
#   cmake -DMANIFEST=<build>/install_manifest.txt -P Uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (it is written by cmake --install)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders)
foreach(path IN LISTS installed)
  set(file "$ENV{DESTDIR}${path}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
# The bytecode that importing the Python package wrote beside it (by Python
# itself, or by an import as the installing user): no file of the install,
# but it would keep the package's folder, and `import corvane` would then
# find an empty namespace package.
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "corvane" AND IS_DIRECTORY "${folder}/__pycache__")
    message(STATUS "Removing ${folder}/__pycache__")
    file(REMOVE_RECURSE "${folder}/__pycache__")
  endif()
endforeach()
# The project's own folders (the Python package's, the CMake package's) once
# they are empty; shared folders such as bin/ or include/ stay.
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left AND name MATCHES "^(CorvaneEngine|corvane)$")
    message(STATUS "Removing the empty folder ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
