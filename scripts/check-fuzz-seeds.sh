#!/usr/bin/env bash
# Writes the fuzz targets' seed corpus and holds it to the targets: every
# fuzz/<reader>_fuzz.cpp has a folder <reader>/ with at least one seed in it
# (or inputs kept under fuzz/corpus/<reader>/), and every folder the seed
# writer makes names a target. scripts/fuzz.sh and the README read the
# seeds by the reader's name, so a folder of another name is never used.
#
#   scripts/check-fuzz-seeds.sh FUZZ_SEEDS_PROGRAM SOURCE_DIR OUTPUT_DIR
set -euo pipefail
program=$1
src=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
"$program" "$out" "$src" > "$out.log" 2>&1 || { cat "$out.log"; echo "the seed writer failed"; exit 1; }
bad=0
for t in "$src"/fuzz/*_fuzz.cpp; do
  reader=$(basename "$t" _fuzz.cpp)
  n=0
  [ -d "$out/$reader" ] && n=$(find "$out/$reader" -type f | wc -l)
  [ -d "$src/fuzz/corpus/$reader" ] && n=$((n + $(find "$src/fuzz/corpus/$reader" -type f | wc -l)))
  if [ "$n" -eq 0 ]; then
    echo "fuzz/${reader}_fuzz.cpp has no seeds (expected in $out/$reader/ or fuzz/corpus/$reader/)"
    bad=1
  fi
done
for d in "$out"/*/; do
  reader=$(basename "$d")
  if [ ! -f "$src/fuzz/${reader}_fuzz.cpp" ]; then
    echo "seeds written to $reader/, which names no target (fuzz/${reader}_fuzz.cpp)"
    bad=1
  fi
done
[ "$bad" -eq 0 ] && echo "every fuzz target has seeds"
exit "$bad"
