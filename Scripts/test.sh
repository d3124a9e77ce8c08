#!/usr/bin/env bash
# Builds every test and runs them: all suites under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the threaded suites again under ThreadSanitizer.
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

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

status=0
echo "== Tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ctest --test-dir build/asan --output-on-failure -j "$JOBS" || status=1
echo "== Threaded tests (ThreadSanitizer)"
ctest --test-dir build/tsan --output-on-failure -L threaded -j "$JOBS" || status=1
exit $status
