# Fuzz targets: files named <Name>Fuzz.cpp defining LLVMFuzzerTestOneInput.
#
# With -DQV_BUILD_FUZZERS=ON and clang (e.g. CC=clang CXX=clang++ -DQV_SANITIZE="address;undefined"
# -DQV_BUILD_FUZZERS=ON) every library is built with coverage for libFuzzer and each target is a
# libFuzzer executable: run it with its corpus folder as the argument.
# In the normal test build each target is instead linked with a replay driver and registered as a
# test that runs it over its seed corpus under the sanitizers.

option(QV_BUILD_FUZZERS "Build libFuzzer executables (clang only)" OFF)

if(QV_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_BUILD_FUZZERS needs clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# quorvin_add_fuzzer(<Name> SOURCE <file> DEPS <targets>... CORPUS <files or folders>...)
function(quorvin_add_fuzzer NAME)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS;CORPUS" ${ARGN})
  if(QV_BUILD_FUZZERS)
    add_executable(${NAME} ${ARG_SOURCE})
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPS})
    target_link_options(${NAME} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  if(QV_THREADED_TESTS_ONLY OR NOT QV_BUILD_TESTS)
    return()
  endif()
  add_executable(${NAME}Replay ${ARG_SOURCE} ${QV_ROOT}/Tests/FuzzSupport/FuzzReplayMain.cpp)
  target_link_libraries(${NAME}Replay PRIVATE ${ARG_DEPS})
  target_compile_options(${NAME}Replay PRIVATE ${QV_WARNINGS} ${QV_TEST_CODE_OPTIONS})
  add_test(NAME ${NAME}Replay COMMAND ${NAME}Replay ${ARG_CORPUS})
  set_tests_properties(${NAME}Replay PROPERTIES LABELS fuzz TIMEOUT 600)
  add_dependencies(qv_all_tests ${NAME}Replay)
endfunction()
