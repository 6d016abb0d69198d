#!/usr/bin/env bash
# Sets up, configures and builds the project with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=${BUILD_DIR:-build-asan}
jobs=${JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD"
# Debug information names the build folder; without hashing it, a clone in
# another folder (CI's, a second work tree) reuses what this one compiled.
export CCACHE_NOHASHDIR=true
# The leak checker is on: a leak in any test program fails it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The benchmarks are not tests: they are built and run in a Release build of
# their own (README, Tests), not compiled here with the sanitizers.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=ON -DENGINE_BENCH=OFF
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
