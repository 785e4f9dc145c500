# Runs the call-sequence fuzzer: first every kept regression input once, then
# fuzzing for SECONDS seconds from the seed corpus. New inputs go to a
# scratch corpus under WORK, crashing ones to WORK/crashes/ (keep those in
# regressions/ once the fault is fixed). Prints the figures of the run.
foreach(var FUZZER REGRESSIONS CORPUS WORK SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunFuzzer.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB regressions LIST_DIRECTORIES false ${REGRESSIONS}/*)
list(FILTER regressions EXCLUDE REGEX "/README[^/]*$")
list(LENGTH regressions regression_count)
if(regression_count GREATER 0)
  execute_process(COMMAND ${FUZZER} ${regressions}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message("${output}")
    message(FATAL_ERROR "a kept regression input fails again (${result})")
  endif()
endif()
message("regression inputs replayed: ${regression_count}")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/crashes)
set(ENV{CORVANE_FUZZ_FIGURES} ${WORK}/figures.txt)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -max_len=4096 -timeout=60 -rss_limit_mb=4096
          -close_fd_mask=3 -print_final_stats=1 -artifact_prefix=${WORK}/crashes/
          ${WORK}/corpus ${CORPUS}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" runs "${output}")
string(REGEX MATCHALL "cov: [0-9]+ ft: [0-9]+ corp: [0-9]+" coverage "${output}")
list(POP_BACK coverage last_coverage)
message("fuzzed for ${SECONDS} s: ${runs}; last ${last_coverage}")
if(EXISTS ${WORK}/figures.txt)
  file(READ ${WORK}/figures.txt figures)
  string(STRIP "${figures}" figures)
  message("${figures}")
endif()
if(NOT result EQUAL 0)
  message("${output}")
  file(GLOB crashes ${WORK}/crashes/*)
  message(FATAL_ERROR "the fuzzer found a failing input (${result}): ${crashes}")
endif()
