#!/usr/bin/env bash
# Per-function split of a frame kept by frame_instructions.sh -k: each
# function's own instructions (calls not included), in millions.
#
#   bench/frame_split.sh [-n ROWS] DUMP            the heaviest functions
#   bench/frame_split.sh [-n ROWS] BEFORE AFTER    both, with what changed,
#                                                  largest change first
#
# callgrind_annotate puts the whole of such a dump under the program's entry
# (the frame starts and ends inside a call), so the dump is summed here: a
# cost line belongs to the last fn= above it, and the line after a calls=
# line is the call's inclusive cost, not the caller's own.
set -euo pipefail
rows=20
while getopts "n:" o; do
    case $o in
    n) rows=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || [ $# -eq 2 ] || { sed -n "2,8p" "$0"; exit 2; }
for f in "$@"; do
    [ -r "$f" ] || { echo "$f: cannot read" >&2; exit 1; }
    grep -Eq '^fn=\([0-9]+\)' "$f" && { echo "$f: names are compressed; keep the dumps with frame_instructions.sh -k" >&2; exit 1; }
done

split() {
    awk '
        /^fn=/ { fn = substr($0, 4); next }
        /^calls=/ { call = 1; next }
        /^[0-9+*-]/ { if (call) { call = 0; next } n = split($0, a, " "); own[fn] += a[n]; next }
        END { for (f in own) printf "%d\t%s\n", own[f], f }' "$1"
}

if [ $# -eq 1 ]; then
    printf '%s M in all\n' "$(sed -n 's/^totals: *//p' "$1" | awk '{ printf "%.1f", $1 / 1e6 }')"
    split "$1" | sort -t "$(printf '\t')" -k1,1nr | head -n "$rows" |
        awk -F '\t' '{ printf "%8.2f  %s\n", $1 / 1e6, $2 }'
else
    a=$(mktemp) b=$(mktemp)
    trap 'rm -f "$a" "$b"' EXIT
    split "$1" >"$a"
    split "$2" >"$b"
    printf '%8s %8s %8s  %s\n' before after change function
    awk -F '\t' 'FNR == NR { x[$2] = $1; next } { y[$2] = $1 }
        END {
            for (f in x) if (!(f in y)) y[f] = 0
            for (f in y) { d = y[f] - (f in x ? x[f] : 0); printf "%d\t%d\t%d\t%s\n", d < 0 ? -d : d, (f in x ? x[f] : 0), y[f], f }
        }' "$a" "$b" | sort -t "$(printf '\t')" -k1,1nr | head -n "$rows" |
        awk -F '\t' '{ printf "%8.2f %8.2f %+8.2f  %s\n", $2 / 1e6, $3 / 1e6, ($3 - $2) / 1e6, $4 }'
fi
