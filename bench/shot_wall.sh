#!/usr/bin/env bash
# Wall time a frame with a PNG shot every frame against none, on the cores
# given, one level at a time.
#
#   bench/shot_wall.sh [-b BUILD] [-c CPUS] [-f FRAMES] [-r RUNS] [-o OPTIONS] LEVEL...
#
#   -b BUILD   the build folder with main/game and disc/ (default build-release)
#   -c CPUS    the cores the game runs on, for taskset (default 0,1)
#   -f FRAMES  frames a run (default 300)
#   -r RUNS    runs of each kind, taken in turn: none, shots, none, ... (default 5)
#   -o OPTIONS more options for the game, both kinds (e.g. -shotlevel=1)
#
# A run's start-up and level load are taken out: each kind is also run for one
# frame (the median of three), and a frame's time is
# (run - one-frame run) / (FRAMES - 1). Prints
# per level the minimum and median milliseconds a frame of each kind, and the
# minimum and median of the ratio shots / none taken pair by pair.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-release
cpus=0,1
frames=300
runs=5
extra=()
while getopts "b:c:f:r:o:" o; do
    case $o in
    b) build=$OPTARG ;;
    c) cpus=$OPTARG ;;
    f) frames=$OPTARG ;;
    r) runs=$OPTARG ;;
    o) read -ra extra <<<"$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n "4,16p" "$0"; exit 2; }
game=$build/main/game
[ -x "$game" ] && [ -d "$build/disc" ] || { echo "$game or $build/disc is missing: build the targets game and demo_disc" >&2; exit 1; }
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT

# Seconds of wall time of one run: LEVEL FRAMES and the extra options.
run() {
    local level=$1 n=$2
    shift 2
    local t0 t1
    t0=$(date +%s%N)
    taskset -c "$cpus" "$game" -disc="$build/disc" -frames="$n" ${extra[@]+"${extra[@]}"} "$@" "levels\\$level" >/dev/null 2>&1 ||
        { echo "$level: the run failed" >&2; exit 1; }
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}

printf '%-10s %14s %14s %14s\n' level "none min/med" "shots min/med" "ratio min/med"
for level in "$@"; do
    base=$( (run "$level" 1; run "$level" 1; run "$level" 1) | sort -n | sed -n 2p)
    baseShots=$( (run "$level" 1 -shots="$shots"; run "$level" 1 -shots="$shots"; run "$level" 1 -shots="$shots") | sort -n | sed -n 2p)
    none=() with=()
    for ((k = 0; k < runs; k++)); do
        none+=($(run "$level" "$frames"))
        with+=($(run "$level" "$frames" -shots="$shots"))
    done
    printf '%s\n' "${none[@]}" >"$shots/none"
    printf '%s\n' "${with[@]}" >"$shots/with"
    paste "$shots/none" "$shots/with" | awk -v b="$base" -v bs="$baseShots" -v f="$frames" -v lv="$level" '
        function sortv(a, n,   i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }
        { n++; x[n] = ($1 - b) / (f - 1) / 1000; y[n] = ($2 - bs) / (f - 1) / 1000; r[n] = y[n] / x[n] }
        END {
            sortv(x, n); sortv(y, n); sortv(r, n); m = int((n + 1) / 2)
            printf "%-10s %6.2f/%6.2f %6.2f/%6.2f %6.2f/%6.2f\n", lv, x[1], x[m], y[1], y[m], r[1], r[m]
        }'
done
