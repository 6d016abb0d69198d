#!/usr/bin/env bash
# Instructions a frame of the game, counted by callgrind inside the frame
# function only (start-up and exit are not counted), one level at a time.
#
#   bench/frame_instructions.sh [-b BUILD] [-f FRAMES] [-s FIRST-LAST] [-k DIR] LEVEL...
#
#   LEVEL      a folder name under levels\ (pond, orchard...), or "title" for a
#              run with no level named (the start-up pictures, then the first
#              level of the table)
#   -b BUILD   the build folder with main/game and disc/ (default build-release,
#              configured with -DCMAKE_BUILD_TYPE=Release)
#   -f FRAMES  frames to run (default 40)
#   -s A-B     the steady range whose mean is printed (default 21-40)
#   -k DIR     keep the per-frame callgrind dumps in DIR/LEVEL (for
#              bench/frame_split.sh DIR/LEVEL/cg.out.N: the split of frame N)
#
# Prints, per level: frame 1 (the level load runs inside it), the mean of
# the steady range, the largest frame of the run and its number, and the
# largest after frame 1 with its number, all in millions of instructions.
# The graphics processor draws on one thread (-gfxthreads=1): callgrind
# counts only the thread that runs the frame.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-release
frames=40
steady=21-40
keep=
while getopts "b:f:s:k:" o; do
    case $o in
    b) build=$OPTARG ;;
    f) frames=$OPTARG ;;
    s) steady=$OPTARG ;;
    k) keep=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n "4,21p" "$0"; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
game=$build/main/game
[ -x "$game" ] && [ -d "$build/disc" ] || { echo "$game or $build/disc is missing: build the targets game and demo_disc" >&2; exit 1; }
s0=${steady%-*}
s1=${steady#*-}

printf '%-14s %9s %10s %9s %6s %9s %6s\n' level frame1 "mean$s0-$s1" max at "max>1" at
for level in "$@"; do
    out=$(mktemp -d)
    where=()
    [ "$level" = title ] || where=("levels\\$level")
    # Names written out in full in every dump, so each reads on its own.
    valgrind --tool=callgrind --collect-atstart=no ${keep:+--compress-strings=no} --toggle-collect='engineFrame(eApplication*)' \
        --dump-after='engineFrame(eApplication*)' --callgrind-out-file="$out/cg.out" \
        "$game" -disc="$build/disc" -frames="$frames" -gfxthreads=1 ${where[@]+"${where[@]}"} \
        >"$out/log" 2>&1 || { echo "$level: the run failed, see $out/log" >&2; continue; }
    # One dump a frame, numbered from 1 in the order the frames ran.
    for f in "$out"/cg.out.[0-9]*; do
        n=${f##*.}
        t=$(sed -n 's/^totals: *//p' "$f")
        echo "$n ${t:-0}"
    done | sort -n | awk -v a="$s0" -v b="$s1" -v lv="$level" '
        { c[$1] = $2; if ($2 > mx) { mx = $2; at = $1 } }
        $1 > 1 && $2 > m2 { m2 = $2; at2 = $1 }
        $1 >= a && $1 <= b { s += $2; k++ }
        END { printf "%-14s %9.1f %10.1f %9.1f %6d %9.1f %6d\n", lv, c[1] / 1e6, k ? s / k / 1e6 : 0, mx / 1e6, at, m2 / 1e6, at2 }'
    if [ -n "$keep" ]; then
        mkdir -p "$keep/$level"
        for f in "$out"/cg.out.[0-9]*; do
            mv "$f" "$keep/$level/"
        done
    fi
    rm -rf "$out"
done
