#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo disc (a normal build,
# without sanitizers), runs the game headless for a number of frames and
# writes them as PNG files. With no level the game shows its start-up
# pictures first (about 1,640 frames) and then its front end; "levels/yard"
# starts at that level, "-loadtest" walks every level.
#
#   scripts/run.sh [frames] [more game options...]
#   scripts/run.sh window [more game options...]
#
# "window" plays the game in a window on the demo disc (keyboard, mouse,
# gamepads and sound) until it is quit, writing no frames.
#
# FRAMES_DIR names the folder for the frames (default: <build>/frames).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=${BUILD_DIR:-build-run}
jobs=${JOBS:-$(nproc)}
frames=${1:-60}
shift || true
window=0
if [ "$frames" = window ]; then
    window=1
fi
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=OFF
cmake --build "$build" -j "$jobs" --target game demo_disc
build=$(cd "$build" && pwd) # BUILD_DIR may be relative or absolute

if [ "$window" = 1 ]; then
    exec "$build/main/game" -disc="$build/disc" -window "$@"
fi

out=${FRAMES_DIR:-$build/frames}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/frame_*.png "$out"/panic.png

"$build/main/game" -disc="$build/disc" -shots="$out" -frames="$frames" "$@"

# frame_000000.png is the black screen shown while the game starts.
last=$(ls "$out"/frame_*.png 2>/dev/null | tail -n 1)
echo "The game ran $frames frames; they are in $out (the last one: ${last:-none})."
