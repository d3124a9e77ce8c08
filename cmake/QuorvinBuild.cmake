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

# Atomics wider than their type's alignment (a std::atomic_ref of a two-int struct, as the debug
# statistics keep) are calls into libatomic under clang, which gcc makes inline. A module that uses
# them links QV_ATOMIC_LIBRARIES (empty where none is needed).
include(CheckCXXSourceCompiles)
set(_qv_wide_atomic_probe [=[
#include <atomic>
#include <cstdint>
struct FPair { std::int32_t X = 0; std::int32_t Y = 0; };
int main()
{
    alignas(8) FPair Pair;
    std::atomic_ref<FPair> Ref(Pair);
    Ref.store(FPair{1, 2});
    return Ref.load().X;
}
]=])
check_cxx_source_compiles("${_qv_wide_atomic_probe}" QV_WIDE_ATOMICS_INLINE)
set(QV_ATOMIC_LIBRARIES)
if(NOT QV_WIDE_ATOMICS_INLINE)
  set(CMAKE_REQUIRED_LIBRARIES atomic)
  check_cxx_source_compiles("${_qv_wide_atomic_probe}" QV_WIDE_ATOMICS_WITH_LIBATOMIC)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(NOT QV_WIDE_ATOMICS_WITH_LIBATOMIC)
    message(FATAL_ERROR "Wide atomics need libatomic with ${CMAKE_CXX_COMPILER_ID}, and it cannot be linked")
  endif()
  set(QV_ATOMIC_LIBRARIES atomic)
endif()

# A faster linker when there is one: the test executables are many and large.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QV_HAS_LLD)
if(QV_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Start-up of the programs: the dynamic loader's work before main grows with every library and
# every symbol it must look up.
# - All shared libraries of the build go to one folder, so a program's run path names one folder
#   and each library is found at the first try rather than after a search of every module's folder.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# - A module's calls and function pointers to its own functions (its vtables above all) are bound
#   when it is linked instead of being looked up by name at every start.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")

set(QV_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
# Under AddressSanitizer the programs that run in the tests take its defaults from this file.
if("address" IN_LIST QV_SANITIZE)
  set(QV_ASAN_DEFAULTS_SOURCE ${QV_ROOT}/Tests/Common/QvAsanDefaults.cpp)
endif()
set(QV_CONTENT_DIR ${QV_ROOT}/Content)

# A module's sources are compiled a few to an object in the sanitizer trees: every source parses
# the same engine headers and emits the same inline and template code, which costs far more than
# its own lines. (Test sources stay one to an object: each keeps helpers of common names such as
# colour constants in its own anonymous namespace.) Each batch file includes its sources by a path relative to an include folder of
# the target, so the batch files (and the cache keys of their objects) do not name the checkout.
if(QV_SANITIZE)
  set(_qv_batch_default 6)
else()
  set(_qv_batch_default 1)
endif()
set(QV_SOURCE_BATCH ${_qv_batch_default} CACHE STRING "Hand-written sources compiled per object (1: one each)")

# quorvin_batch_sources(<target> <include folder> <sources>...): the sources under the folder are
# compiled QV_SOURCE_BATCH to an object; others, any marked QV_OWN_OBJECT and any with compile
# settings of their own (set before the target is made) are compiled alone.
function(quorvin_batch_sources TARGET BASE_DIR)
  if(QV_SOURCE_BATCH LESS_EQUAL 1)
    return()
  endif()
  set(_batched)
  foreach(_src IN LISTS ARGN)
    get_filename_component(_abs ${_src} ABSOLUTE)
    get_source_file_property(_own ${_abs} QV_OWN_OBJECT)
    # A source with settings of its own keeps them by compiling alone.
    foreach(_setting COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
      get_source_file_property(_value ${_abs} ${_setting})
      if(_value)
        set(_own ON)
      endif()
    endforeach()
    file(RELATIVE_PATH _rel ${BASE_DIR} ${_abs})
    if(_abs MATCHES "\\.cpp$" AND NOT _rel MATCHES "^\\.\\." AND NOT _own)
      list(APPEND _batched ${_rel})
    endif()
  endforeach()
  list(SORT _batched)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC reads every included source as a header and warns of types kept in an anonymous
    # namespace, which is where each source keeps them on purpose.
    target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
  endif()
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.batches)
  set(_index 0)
  set(_count 0)
  set(_lines)
  list(LENGTH _batched _left)
  foreach(_rel IN LISTS _batched)
    set_source_files_properties(${BASE_DIR}/${_rel} TARGET_DIRECTORY ${TARGET} PROPERTIES HEADER_FILE_ONLY ON)
    string(APPEND _lines "#include \"${_rel}\"\n")
    math(EXPR _left "${_left} - 1")
    math(EXPR _count "${_count} + 1")
    if(_count EQUAL QV_SOURCE_BATCH OR _left EQUAL 0)
      math(EXPR _index "${_index} + 1")
      file(CONFIGURE OUTPUT ${_dir}/Batch.${_index}.cpp
           CONTENT "// Sources of ${TARGET} compiled together.\n${_lines}")
      target_sources(${TARGET} PRIVATE ${_dir}/Batch.${_index}.cpp)
      set(_lines)
      set(_count 0)
    endif()
  endforeach()
endfunction()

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
  quorvin_batch_sources(${NAME} ${CMAKE_CURRENT_SOURCE_DIR}/Private ${_srcs})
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

# quorvin_test_temp(<test>...): the tests write their temporary files into a folder of the build
# tree, given as TMPDIR and TEST_TMPDIR (which GoogleTest's TempDir reads first), never into the
# machine's: the fixture QvTestTemp (Tests/CMakeLists.txt, cmake/QuorvinTestTemp.cmake) empties it
# before them and fails the run when they left anything in it. Their sound goes to SDL's dummy
# driver: the system's driver talks to a sound server whose client library makes a runtime folder
# (pulse-*) in TMPDIR on a machine that has none yet, or whose last one is gone, and leaves it there.
set(QV_TEST_TEMP_DIR ${CMAKE_BINARY_DIR}/TestTemp)
function(quorvin_test_temp)
  foreach(_test IN LISTS ARGN)
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT "TMPDIR=${QV_TEST_TEMP_DIR}" "TEST_TMPDIR=${QV_TEST_TEMP_DIR}"
                                                          "SDL_AUDIODRIVER=dummy")
    set_property(TEST ${_test} APPEND PROPERTY FIXTURES_REQUIRED QvTestTemp)
  endforeach()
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
  add_executable(${NAME} ${ARG_SOURCES} ${QV_ASAN_DEFAULTS_SOURCE})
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
  # One executable runs a whole module's suites: the limit only catches a hang, and must leave room
  # for the largest suites under the sanitizers on a small or busy machine.
  set_tests_properties(${NAME} PROPERTIES LABELS "${_labels}" TIMEOUT 1800)
  quorvin_test_temp(${NAME})
  if(ARG_THREADED)
    add_dependencies(qv_threaded_tests ${NAME})
  endif()
  add_dependencies(qv_all_tests ${NAME})
endfunction()

if(NOT TARGET qv_threaded_tests)
  add_custom_target(qv_threaded_tests)
  add_custom_target(qv_all_tests)
endif()
