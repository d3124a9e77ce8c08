# Build-wide settings and the helper functions every module and test uses.

option(QV_BUILD_TESTS "Build the GoogleTest suites" ON)
option(QV_BUILD_BENCHMARKS "Build the Google Benchmark programs" OFF)
# Comma-free list: "address;undefined" for the normal test build, "thread" for the threaded build.
set(QV_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined or thread)")
# In the ThreadSanitizer tree only the tests marked THREADED (and what they link) are built.
option(QV_THREADED_TESTS_ONLY "Only add test executables marked THREADED" OFF)

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
endif()

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

set(QV_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(QV_WERROR)
  list(APPEND QV_WARNINGS -Werror)
endif()

if(QV_SANITIZE)
  # The sanitizer trees are for running the tests: line tables (-g1) are all their reports need
  # to name file and line, and -O1 is the level the sanitizers are tuned for. Both roughly halve
  # the compile time of -O2 with full debug information.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endif()
  list(JOIN QV_SANITIZE "," _qv_san)
  add_compile_options(-fsanitize=${_qv_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_qv_san})
  if("thread" IN_LIST QV_SANITIZE)
    # Optimised code keeps ThreadSanitizer runs short.
    add_compile_options(-O1)
  endif()
endif()

# The test code itself (not the code under test) is compiled without optimisation in the
# AddressSanitizer tree: GoogleTest's macros make large functions whose optimisation costs more
# compile time than the tests ever take to run. The ThreadSanitizer tree keeps -O1 throughout so
# that its runs stay short.
set(QV_TEST_CODE_OPTIONS)
if(QV_SANITIZE AND NOT "thread" IN_LIST QV_SANITIZE)
  set(QV_TEST_CODE_OPTIONS -O0)
endif()

# A faster linker when there is one: the test executables are many and large.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QV_HAS_LLD)
if(QV_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(QV_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
set(QV_CONTENT_DIR ${QV_ROOT}/Content)

# quorvin_add_module(<Name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [REFLECTED])
# One shared library per module: Public/ is its include path, Private/**.cpp its sources.
# Shared libraries keep every static registration object alive without linker tricks.
function(quorvin_add_module NAME)
  cmake_parse_arguments(ARG "REFLECTED" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/Private/*.cpp)
  file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/Public/*.h ${CMAKE_CURRENT_SOURCE_DIR}/Private/*.h)
  if(NOT _srcs)
    # A module with no sources yet is only its headers.
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/Public)
    if(ARG_DEPS)
      target_link_libraries(${NAME} INTERFACE ${ARG_DEPS})
    endif()
    return()
  endif()
  add_library(${NAME} SHARED ${_srcs} ${_hdrs})
  target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Public
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Private)
  target_compile_options(${NAME} PRIVATE ${QV_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${NAME} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  if(ARG_REFLECTED)
    quorvin_reflect(${NAME})
  endif()
endfunction()

# quorvin_test_paths(<target>): QV_CONTENT_DIR and QV_TEST_SOURCE_DIR for a test executable, as
# calls into a file written for it alone; every other object of the target keeps a command line
# free of the checkout's location, and so shareable through the compiler cache across checkouts.
function(quorvin_test_paths NAME)
  set(_paths_cpp ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.paths.cpp)
  set(_content_dir ${QV_CONTENT_DIR})
  set(_source_dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(CONFIGURE OUTPUT ${_paths_cpp} CONTENT [=[
#include "Common/QvTestPaths.h"

const char* QvTestContentDir() { return R"qvpath(@_content_dir@)qvpath"; }
const char* QvTestSourceDir() { return R"qvpath(@_source_dir@)qvpath"; }
]=] @ONLY)
  target_sources(${NAME} PRIVATE ${_paths_cpp})
  target_compile_options(${NAME} PRIVATE "SHELL:-include ${QV_ROOT}/Tests/Common/QvTestPaths.h")
  target_compile_definitions(${NAME} PRIVATE "QV_CONTENT_DIR=QvTestContentDir()"
                                             "QV_TEST_SOURCE_DIR=QvTestSourceDir()")
endfunction()

# quorvin_add_test(<Name> SOURCES <files>... DEPS <targets>... [THREADED] [REFLECTED] [LABELS ...])
# A GoogleTest executable registered with CTest. THREADED tests are also built and run under
# ThreadSanitizer (label "threaded").
function(quorvin_add_test NAME)
  cmake_parse_arguments(ARG "THREADED;REFLECTED" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if((QV_THREADED_TESTS_ONLY AND NOT ARG_THREADED) OR QV_BUILD_FUZZERS)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_options(${NAME} PRIVATE ${QV_WARNINGS} ${QV_TEST_CODE_OPTIONS})
  # Tests/Common holds helpers shared by the suites of several modules.
  target_include_directories(${NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${QV_ROOT}/Tests)
  quorvin_test_paths(${NAME})
  if(ARG_REFLECTED)
    quorvin_reflect(${NAME})
  endif()
  set(_labels ${ARG_LABELS})
  if(ARG_THREADED)
    list(APPEND _labels threaded)
  endif()
  add_test(NAME ${NAME} COMMAND ${NAME} --gtest_brief=1)
  set_tests_properties(${NAME} PROPERTIES LABELS "${_labels}" TIMEOUT 600)
  if(ARG_THREADED)
    add_dependencies(qv_threaded_tests ${NAME})
  endif()
  add_dependencies(qv_all_tests ${NAME})
endfunction()

if(NOT TARGET qv_threaded_tests)
  add_custom_target(qv_threaded_tests)
  add_custom_target(qv_all_tests)
endif()
