#!/usr/bin/env bash
# CPU time a frame of the game, two kinds of run side by side (two builds, or
# one build with two sets of options), one level at a time, in alternating
# pairs on the cores given.
#
#   bench/frame_cpu.sh [-c CPUS] [-C CPUS] [-f FRAMES] [-r PAIRS] [-m main|all] [-t CPU_TIME]
#                      -a "BUILD [OPTIONS]" [-b "BUILD [OPTIONS]"] LEVEL...
#
#   -a, -b     the two kinds: a build folder (with main/game and disc/) and
#              options for the game; -b defaults to -a's build with no options
#   -c CPUS    the cores kind a runs on, for taskset (default 2)
#   -C CPUS    the cores kind b runs on (default: -c's)
#   -f FRAMES  frames a run measures (default 300)
#   -r PAIRS   pairs of runs, a then b, b then a, ... (default 5)
#   -m WHAT    main: the CPU time of the game's main thread (which draws and
#              runs the game); all: of all its threads together (default)
#   -t PATH    the cpu_time program (default: a's build's bench/cpu_time, else b's)
#
# A level is a folder name under levels\ (pond, orchard...), or "title" for a
# run with no level named (the start-up pictures). Start-up and the level load
# are taken out: each run is also made for 5 frames, and a frame's time is
# (run of 5 + FRAMES less run of 5) / FRAMES. Prints per level the minimum and
# median milliseconds of CPU a frame of each kind, the frames a second of CPU
# time those medians make, and the minimum and median of the ratio b / a
# taken pair by pair.
set -euo pipefail
cd "$(dirname "$0")/.."

cpusA=2
cpusB=
frames=300
pairs=5
what=all
tool=
kindA=
kindB=
while getopts "c:C:f:r:m:t:a:b:" o; do
    case $o in
    c) cpusA=$OPTARG ;;
    C) cpusB=$OPTARG ;;
    f) frames=$OPTARG ;;
    r) pairs=$OPTARG ;;
    m) what=$OPTARG ;;
    t) tool=$OPTARG ;;
    a) kindA=$OPTARG ;;
    b) kindB=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] && [ -n "$kindA" ] || { sed -n "4,25p" "$0"; exit 2; }
cpusB=${cpusB:-$cpusA}
read -ra a <<<"$kindA"
[ -n "$kindB" ] || kindB=${a[0]}
read -ra b <<<"$kindB"
if [ -z "$tool" ]; then
    tool=${a[0]}/bench/cpu_time
    [ -x "$tool" ] || tool=${b[0]}/bench/cpu_time
fi
[ -x "$tool" ] || { echo "$tool is missing: build the target cpu_time" >&2; exit 1; }
case $what in main) field=1 ;; all) field=2 ;; *) echo "-m main or all" >&2; exit 2 ;; esac
for build in "${a[0]}" "${b[0]}"; do
    [ -x "$build/main/game" ] && [ -d "$build/disc" ] ||
        { echo "$build/main/game or $build/disc is missing: build the targets game and demo_disc" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Nanoseconds of CPU of one run: CPUS N LEVEL BUILD OPTIONS...
run() {
    local cpus=$1 n=$2 level=$3 build=$4
    shift 4
    local where=()
    [ "$level" = title ] || where=("levels\\$level")
    local out
    out=$(taskset -c "$cpus" "$tool" "$build/main/game" -disc="$build/disc" -frames="$n" "$@" ${where[@]+"${where[@]}"} \
        2>/dev/null | tail -1) || { echo "$level: the run failed ($build $*)" >&2; exit 1; }
    echo "$out" | awk -v f=$field '{ print $f }'
}

# Milliseconds of CPU a frame: CPUS LEVEL BUILD OPTIONS...
perFrame() {
    local cpus=$1 level=$2
    shift 2
    local short long
    short=$(run "$cpus" 5 "$level" "$@")
    long=$(run "$cpus" $((5 + frames)) "$level" "$@")
    awk -v s="$short" -v l="$long" -v f="$frames" 'BEGIN { printf "%.4f\n", (l - s) / f / 1e6 }'
}

printf '%-12s %15s %15s %11s %15s\n' level "a ms min/med" "b ms min/med" "fps a/b" "b/a min/med"
for level in "$@"; do
    : >"$scratch/a"
    : >"$scratch/b"
    for ((k = 0; k < pairs; k++)); do
        if ((k % 2 == 0)); then
            perFrame "$cpusA" "$level" "${a[@]}" >>"$scratch/a"
            perFrame "$cpusB" "$level" "${b[@]}" >>"$scratch/b"
        else
            perFrame "$cpusB" "$level" "${b[@]}" >>"$scratch/b"
            perFrame "$cpusA" "$level" "${a[@]}" >>"$scratch/a"
        fi
    done
    paste "$scratch/a" "$scratch/b" | awk -v lv="$level" '
        function sortv(v, n,   i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t } }
        { n++; x[n] = $1; y[n] = $2; r[n] = $2 / $1 }
        END {
            sortv(x, n); sortv(y, n); sortv(r, n); m = int((n + 1) / 2)
            printf "%-12s %7.3f/%7.3f %7.3f/%7.3f %5.0f/%5.0f %7.3f/%7.3f\n", lv, x[1], x[m], y[1], y[m], 1000 / x[m], 1000 / y[m], r[1], r[m]
        }'
done
