#!/usr/bin/env bash
# Builds every test and runs them: all suites under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the threaded suites again under ThreadSanitizer, then (where clang is installed) a short
# libFuzzer run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Scripts/install-deps.sh --test

JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quorvin-ccache}"
# Clones in other folders share cached objects: paths are taken relative to the repository.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

# The benchmarks are built too (not run): a change that breaks their build fails here.
cmake -S . -B build/asan -G Ninja -DQV_SANITIZE="address;undefined" -DQV_WERROR=ON -DQV_BUILD_BENCHMARKS=ON
cmake --build build/asan -j "$JOBS" --target qv_all_tests qv_benchmarks

cmake -S . -B build/tsan -G Ninja -DQV_SANITIZE=thread -DQV_THREADED_TESTS_ONLY=ON -DQV_WERROR=ON
cmake --build build/tsan -j "$JOBS" --target qv_threaded_tests

# The fuzz targets as libFuzzer executables, in the clang tree the README documents for fuzzing
# (only the targets and the libraries they link are built): a fault that breaks that build, or one
# that a short fuzzing run from the seed corpus finds, fails the tests. Warnings do not fail it:
# clang warns of things gcc, the build's compiler, does not, and the gcc trees hold the build to
# no warnings.
FUZZ=0
if command -v clang++ >/dev/null 2>&1; then
  FUZZ=1
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_SANITIZE="address;undefined" -DQV_BUILD_FUZZERS=ON
  cmake --build build/fuzz -j "$JOBS" --target qv_fuzzers
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

status=0
echo "== Tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ctest --test-dir build/asan --output-on-failure -j "$JOBS" || status=1
echo "== Threaded tests (ThreadSanitizer)"
ctest --test-dir build/tsan --output-on-failure -L threaded -j "$JOBS" || status=1
if [ "$FUZZ" = 1 ]; then
  echo "== Fuzz targets (libFuzzer, clang)"
  ctest --test-dir build/fuzz --output-on-failure -L fuzz -j "$JOBS" || status=1
else
  echo "== Fuzz targets: skipped (clang is not installed)"
fi
exit $status
