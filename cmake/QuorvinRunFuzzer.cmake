# Runs one libFuzzer executable from its seed corpus for a fixed number of inputs (the test of a
# fuzz target in a -DQV_BUILD_FUZZERS=ON tree; see QuorvinFuzz.cmake):
#   cmake -DFUZZER=<executable> -DRUNS=<inputs> -DSCRATCH=<folder> -DCORPUS=<folder>|<folder>... -P QuorvinRunFuzzer.cmake
# The inputs it finds go to SCRATCH, emptied first and removed after a run that passed; a crash, a
# leak or a failed check is written there too, fails the run and stays for a look.

foreach(_required FUZZER RUNS SCRATCH CORPUS)
  if(NOT DEFINED ${_required} OR "${${_required}}" STREQUAL "")
    message(FATAL_ERROR "QuorvinRunFuzzer: ${_required} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" _corpus "${CORPUS}")
foreach(_entry IN LISTS _corpus)
  if(NOT IS_DIRECTORY "${_entry}")
    message(FATAL_ERROR "QuorvinRunFuzzer: the seed corpus ${_entry} is not a folder")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
# The first folder receives what libFuzzer finds; the seed folders are only read.
execute_process(COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -artifact_prefix=${SCRATCH}/ "${SCRATCH}" ${_corpus}
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "QuorvinRunFuzzer: ${FUZZER} failed (${_result}); the input that failed is in ${SCRATCH}")
endif()
# Passed: what it found is the fuzzer's working material only, kept nowhere.
file(REMOVE_RECURSE "${SCRATCH}")
