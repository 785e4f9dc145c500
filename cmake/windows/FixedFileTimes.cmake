# Run by CPack between the install into its staging folder and the zip: every
# file and folder gets the time SOURCE_DATE_EPOCH, so that the zip's entries
# carry the same times on every build.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
list(SORT staged)
execute_process(COMMAND touch -h -d "@${CPACK_CORVANE_SOURCE_DATE_EPOCH}" ${staged}
  RESULT_VARIABLE touched)
if(NOT touched EQUAL 0)
  message(FATAL_ERROR "could not set the time of the files in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
