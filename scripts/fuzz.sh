#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, a few at a time, with
# the leak checker on, each from a copy of its seed corpus (and the inputs
# kept under fuzz/corpus/), and prints each target's executions per second,
# coverage and outcome.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS_EACH] [AT_ONCE] [TARGET...]
#
# BUILD_DIR is configured with clang, -DENGINE_FUZZ=ON -DENGINE_SANITIZE=ON.
# Findings (crash-*, leak-*, timeout-*) and logs go to BUILD_DIR/fuzz-run/.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-300}
atOnce=${3:-3}
shift $(( $# < 3 ? $# : 3 ))
src=$(cd "$(dirname "$0")/.." && pwd)
out="$build/fuzz-run"
mkdir -p "$out"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$t")"); done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

runOne() {
  local t=$1 reader=${1%_fuzz}
  local corpus="$out/corpus-$reader" dir="$out/$reader"
  rm -rf "$corpus" "$dir"
  mkdir -p "$corpus" "$dir"
  [ -d "$build/fuzz/seeds/$reader" ] && cp -r "$build/fuzz/seeds/$reader/." "$corpus/"
  [ -d "$src/fuzz/corpus/$reader" ] && cp -r "$src/fuzz/corpus/$reader/." "$corpus/"
  local extra=()
  [ "$reader" = compile ] && extra+=(-max_len=262144)
  [ -f "$src/fuzz/xml.dict" ] && case $reader in xml_*|ui_layout) extra+=(-dict="$src/fuzz/xml.dict");; esac
  (cd "$dir" && "$build/fuzz/$t" "$corpus" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 \
     "${extra[@]}" > "$dir/log.txt" 2>&1) && status=0 || status=$?
  local runs execs cov
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' || true)
  execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$dir/log.txt" | tail -1 | grep -o '[0-9]*' || true)
  local found
  found=$(cd "$dir" && ls crash-* leak-* timeout-* oom-* 2>/dev/null | tr '\n' ' ' || true)
  printf '%-26s status %-3s runs %-10s exec/s %-7s cov %-6s %s\n' "$t" "$status" "${runs:-?}" "${execs:-?}" \
    "${cov:-?}" "$found"
}
export -f runOne
export build out src seconds
printf '%s\n' "${targets[@]}" | xargs -P "$atOnce" -I{} bash -c 'runOne {}' | tee "$out/summary.txt"
