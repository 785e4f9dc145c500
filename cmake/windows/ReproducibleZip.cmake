# Run by CPack after it made the zip: cmake/windows/ReproducibleZip.py
# rewrites it with fixed entry times, order and attributes, so that the same
# files give the same zip on every build (CPack's zip carries each file's
# access and change times and its owner).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND "${CPACK_CORVANE_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/ReproducibleZip.py" "${package}"
            "${CPACK_CORVANE_SOURCE_DATE_EPOCH}"
    RESULT_VARIABLE rewritten)
  if(NOT rewritten EQUAL 0)
    message(FATAL_ERROR "could not make ${package} reproducible")
  endif()
endforeach()
