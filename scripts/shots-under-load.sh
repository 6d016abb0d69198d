#!/usr/bin/env bash
# Checks that a level's frames do not depend on the machine's load: writes
# its shots once on a quiet machine, then again for a number of rounds while
# busy loops take every core the script may use, each round with one shading
# thread and with four at once, and compares every shot byte for byte with
# the quiet run's. Prints the rounds whose frames differ and their numbers;
# the exit status is 1 when any do.
#
#   scripts/shots-under-load.sh BUILD LEVEL [ROUNDS] [FRAMES]
#
# BUILD is a build folder holding main/game and disc (e.g. build-release),
# LEVEL a folder under levels (e.g. hud). ROUNDS defaults to 4, FRAMES to 40.
# Run it under taskset to keep it (and its busy loops) on some cores only.
# OUT names the folder for the shots (default: a new one under /tmp); the
# shots of rounds that differ are kept there.
set -uo pipefail

if [ $# -lt 2 ]; then
    sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
build=$1
level=$2
rounds=${3:-4}
frames=${4:-40}
out=${OUT:-$(mktemp -d /tmp/shots-under-load.XXXXXX)}
mkdir -p "$out"

shots() { # DIR THREADS
    rm -rf "$1"
    mkdir -p "$1"
    "$build/main/game" -disc="$build/disc" -frames="$frames" -gfxthreads="$2" -shots="$1" -shotlevel=1 \
        "levels\\$level" >"$1.log" 2>&1 || echo "the game failed: $1.log"
}

# The differing shots of DIR against the quiet run's, by frame number.
differing() {
    local f list=""
    for f in "$out/quiet"/*.png; do
        cmp -s "$f" "$1/$(basename "$f")" || list="$list $(basename "$f" .png | sed 's/^frame_0*//; s/^$/0/')"
    done
    [ "$(ls "$out/quiet" | wc -l)" = "$(ls "$1" | wc -l)" ] || list="$list (shot count differs)"
    echo "$list"
}

shots "$out/quiet" 1
[ -n "$(ls "$out/quiet")" ] || { echo "no shots in $out/quiet"; exit 2; }

busy=()
stopBusy() {
    [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
    busy=()
}
trap stopBusy EXIT
for ((i = 0; i < $(nproc); ++i)); do
    sh -c 'while :; do :; done' &
    busy+=($!)
done

bad=0
for ((r = 1; r <= rounds; ++r)); do
    shots "$out/r$r-1" 1 &
    one=$!
    shots "$out/r$r-4" 4 &
    four=$!
    wait "$one" "$four"
    for t in 1 4; do
        d="$out/r$r-$t"
        list=$(differing "$d")
        if [ -n "$list" ]; then
            echo "round $r, $t thread(s): frames$list differ ($d)"
            bad=1
        else
            rm -rf "$d" "$d.log"
        fi
    done
done
stopBusy
[ $bad = 0 ] && echo "$level: $rounds rounds under load, every shot the same as the quiet run's"
exit $bad
