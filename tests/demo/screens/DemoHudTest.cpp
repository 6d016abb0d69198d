// The demo disc's HUD level ("levels/hud": the gallery under a hero that
// carries the HUD) played for 300 frames: the counter follows the bell's
// rings through the hero script's setValue, and the radar crops the level's
// map round the hero and shows the walker as its loop takes it out of the
// radar's range and back. Two runs give the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

// The references show the gallery from its camera with, in the top left,
// the yellow bell icon and the number of rings, and in the top right the
// radar: the green map turned with the hero, cut round by its mask inside
// its white ring frame, the walker's brown loop across it, the white arrow
// of the hero in its middle and the walker's magenta dot; above and left of
// the spinner its speed bar, a sixth green in its light-edged frame (it
// turns slowly at both frames); the looker's nickname, "Looker", in small
// white letters low in the left half, where the label's projection puts a
// point this near the camera:
//   hud_rim_frame.png (frame 240): "2", the walker at the far end of its
//     loop, beyond the range: its dot pinned to the radar's rim at the
//     window's left edge;
//   hud_inside_frame.png (frame 270): "2", the walker back within the
//     range: its dot inside the window, below and left of the arrow.
TEST(DemoHud, CounterAndRadarFollowTheLevel)
{
    const std::vector<int> shots = {240, 270};
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(runDemo(run == 0 ? "demohud" : "demohud2", "levels\\hud", 271, shots, "", runs[run]), "");
    expectDemoFrames(runs[0], runs[1], {"hud_rim_frame", "hud_inside_frame"}, "tests/engine/ui/data");
}
