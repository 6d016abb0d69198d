#!/usr/bin/env bash
# Instructions to compile the thousand-line program of script_codegen_bench
# (every phase, as a level's scripts are compiled) beside Lua 5.4's load of
# its Lua twin, counted by callgrind inside each side's function only, and
# the compile's split by pass.
#
#   bench/compile_instructions.sh [-b BUILD]
#
#   -b BUILD   the build folder with bench/script_codegen_bench (default
#              build-rel, configured with -DCMAKE_BUILD_TYPE=Release and
#              Lua 5.4 found: BENCH_PEERS=1 scripts/setup.sh)
#
# Prints millions of instructions per 1,000 lines of each side (one call
# of each, after a warm-up compile and load), their ratio, and the compile's
# passes: preprocessor, scanner, parser (its own work, without the scanner),
# the two semantic passes and the code generator.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-rel
while getopts "b:" o; do
    case $o in
    b) build=$OPTARG ;;
    *) exit 2 ;;
    esac
done
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
bench=$build/bench/script_codegen_bench
[ -x "$bench" ] || { echo "$bench is missing: build the target script_codegen_bench" >&2; exit 1; }

out=$(mktemp -d)
# One run a side, each counting inside its own function only: the benchmark
# runs one iteration (a warm-up compile and load come before it, uncounted).
run() {
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect="*$1*" \
        --callgrind-out-file="$out/$2.cg" \
        "$bench" --benchmark_filter=BM_CompileBesideLuaLoad --benchmark_min_time=0.01 >"$out/$2.log" 2>&1 ||
        { echo "the run failed, see $out/$2.log" >&2; exit 1; }
}
run compileOnce engine
run luaLoadOnce lua

lines=$(sed -n 's/.* lines=\([0-9.k]*\).*/\1/p' "$out/engine.log" | head -1)
lualines=$(sed -n 's/.*lua_lines=\([0-9.k]*\).*/\1/p' "$out/engine.log" | head -1)
# The benchmark prints counters with a "k" for thousands.
number() { awk -v v="$1" 'BEGIN { if (v ~ /k$/) { sub(/k$/, "", v); v *= 1000 } print v }'; }
lines=$(number "${lines:-0}")
lualines=$(number "${lualines:-0}")
[ "$lines" != 0 ] || { echo "no line count in $out/engine.log" >&2; exit 1; }
grep -Eq 'BM_CompileBesideLuaLoad +[0-9.]+ [a-z]+ +[0-9.]+ [a-z]+ +1 ' "$out/engine.log" ||
    { echo "the benchmark ran more than one iteration: the counts are not one call's" >&2; exit 1; }
engine=$out/engine.cg
lua=$out/lua.cg
[ "$lualines" != 0 ] || lua=
total() { sed -n 's/^\(totals\|summary\): *//p' "$1" | head -1 | awk '{ print $1 }'; }
e=$(total "$engine")
awk -v e="$e" -v n="$lines" 'BEGIN { printf "compile     %8.2f M instructions per 1,000 lines (%d lines)\n", e / n / 1000, n }'
if [ -n "$lua" ]; then
    l=$(total "$lua")
    awk -v l="$l" -v n="$lualines" 'BEGIN { printf "lua load    %8.2f M instructions per 1,000 lines (%d lines)\n", l / n / 1000, n }'
    awk -v e="$e" -v n="$lines" -v l="$l" -v m="$lualines" 'BEGIN { printf "ratio       %8.2f\n", (e / n) / (l / m) }'
fi

# Inclusive counts of each pass's entry, from the compile's dump.
callgrind_annotate --inclusive=yes --threshold=100 "$engine" >"$out/annotate" 2>/dev/null
incl() { { grep -E "$1" "$out/annotate" || true; } | head -1 | awk '{ gsub(",", "", $1); print $1 + 0 }'; }
lex=$(incl ':yylex\(\)')
scan=$(incl ':Scanner::getToken0\(')
parse=$(incl ':parserParseText\(')
c1=$(incl ':check1Semantic\(')
c2=$(incl ':check2Semantic\(')
cg=$(incl ':compile\(Context\*')
awk -v e="$e" -v n="$lines" -v lex="${lex:-0}" -v scan="${scan:-0}" -v parse="${parse:-0}" \
    -v c1="${c1:-0}" -v c2="${c2:-0}" -v cg="${cg:-0}" 'BEGIN {
    split("preprocessor scanner parser checks-1 checks-2 codegen other", name, " ")
    # The parser calls yylex, which is the preprocessor, which calls the
    # scanner for every token.
    v[1] = lex - scan; v[2] = scan; v[3] = parse - lex; v[4] = c1; v[5] = c2; v[6] = cg
    v[7] = e - parse - c1 - c2 - cg
    for (i = 1; i <= 7; ++i)
        printf "  %-13s %8.2f M per 1,000 lines  %5.1f%%\n", name[i], v[i] / n / 1000, 100 * v[i] / e
}'
echo "dumps and log in $out"
