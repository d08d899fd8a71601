# Runs one fuzzer for a bounded time from its seed corpus and fails on any finding. What the run
# finds goes to WORK: the new inputs to WORK/corpus (emptied first, so every run starts from the
# seeds alone), a failing input to WORK/findings, where the failure's message names it.
#
#   cmake -DFUZZER=path/to/fuzz-NAME -DSEEDS=corpus/NAME -DWORK=build/fuzz/NAME -DSECONDS=5
#         [-DDICTIONARY=NAME.dict] -P RunFuzzer.cmake
if(NOT FUZZER OR NOT SEEDS OR NOT WORK OR NOT SECONDS)
  message(FATAL_ERROR "RunFuzzer.cmake needs -DFUZZER=... -DSEEDS=... -DWORK=... -DSECONDS=...")
endif()
file(REMOVE_RECURSE ${WORK}/corpus)
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
set(options -max_total_time=${SECONDS} -timeout=20 -print_final_stats=1 -artifact_prefix=${WORK}/findings/)
if(DICTIONARY)
  list(APPEND options -dict=${DICTIONARY})
endif()
execute_process(
  COMMAND ${FUZZER} ${options} ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE log)
# libFuzzer reports on standard error; only its summary and any finding are worth showing.
string(REGEX MATCHALL "(stat::[a-z_]+:[^\n]*|Done [0-9]+ runs[^\n]*)" summary "${log}")
list(JOIN summary "\n" summary)
if(NOT status EQUAL 0)
  message("${log}")
  message(FATAL_ERROR "${FUZZER} found a fault (status ${status}); the input is in ${WORK}/findings")
endif()
message("${summary}")
