# Fuzz targets: files named <Name>Fuzz.cpp defining LLVMFuzzerTestOneInput.
#
# With -DQV_BUILD_FUZZERS=ON and clang (e.g. CC=clang CXX=clang++ -DQV_SANITIZE="address;undefined"
# -DQV_BUILD_FUZZERS=ON) every library is built with coverage for libFuzzer and each target is a
# libFuzzer executable: run it with its corpus folder as the argument. Target qv_fuzzers builds
# them all, and each is a test (label "fuzz") that fuzzes from its seed corpus for a fixed number
# of runs (QV_FUZZ_RUNS).
# In the normal test build each target is instead linked with a replay driver and registered as a
# test that runs it over its seed corpus under the sanitizers.

option(QV_BUILD_FUZZERS "Build libFuzzer executables (clang only)" OFF)
set(QV_FUZZ_RUNS 1000 CACHE STRING "Inputs each fuzz target's test runs, its seed corpus included")

if(QV_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_BUILD_FUZZERS needs clang (configure with CXX=clang++)")
  endif()
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  check_cxx_source_compiles([=[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
]=] QV_HAS_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT QV_HAS_LIBFUZZER)
    message(FATAL_ERROR "clang cannot link libFuzzer: its runtime is missing (Debian: libclang-rt-dev)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(NOT TARGET qv_fuzzers)
    add_custom_target(qv_fuzzers)
  endif()
endif()

# quorvin_add_fuzzer(<Name> SOURCE <file> DEPS <targets>... CORPUS <folders>...)
function(quorvin_add_fuzzer NAME)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS;CORPUS" ${ARGN})
  if(QV_BUILD_FUZZERS)
    add_executable(${NAME} ${ARG_SOURCE})
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPS})
    target_link_options(${NAME} PRIVATE -fsanitize=fuzzer)
    add_dependencies(qv_fuzzers ${NAME})
    # New inputs go to a scratch folder emptied before each run, never into the seed corpus; a fixed
    # seed makes the runs the same each time. The corpus is passed as one argument, '|' between
    # its entries (a list would be split on its way to the script).
    list(JOIN ARG_CORPUS "|" _corpus)
    add_test(NAME ${NAME}
             COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${NAME}> -DRUNS=${QV_FUZZ_RUNS}
                     -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${NAME}.scratch "-DCORPUS=${_corpus}"
                     -P ${QV_ROOT}/cmake/QuorvinRunFuzzer.cmake)
    # Every symbol of every library is bound at start: one that no library defines (a runtime the
    # build forgot to link) fails the test at once instead of at the first call, in whatever run
    # happens to make it.
    set_tests_properties(${NAME} PROPERTIES LABELS fuzz TIMEOUT 1800 ENVIRONMENT LD_BIND_NOW=1)
    quorvin_test_temp(${NAME})
    return()
  endif()
  if(QV_THREADED_TESTS_ONLY OR NOT QV_BUILD_TESTS)
    return()
  endif()
  add_executable(${NAME}Replay ${ARG_SOURCE} ${QV_ROOT}/Tests/FuzzSupport/FuzzReplayMain.cpp ${QV_ASAN_DEFAULTS_SOURCE})
  target_link_libraries(${NAME}Replay PRIVATE ${ARG_DEPS})
  target_compile_options(${NAME}Replay PRIVATE ${QV_WARNINGS} ${QV_TEST_CODE_OPTIONS})
  add_test(NAME ${NAME}Replay COMMAND ${NAME}Replay ${ARG_CORPUS})
  set_tests_properties(${NAME}Replay PROPERTIES LABELS fuzz TIMEOUT 600)
  quorvin_test_temp(${NAME}Replay)
  add_dependencies(qv_all_tests ${NAME}Replay)
endfunction()
