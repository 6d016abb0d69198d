// The demo disc's trails level ("levels/trails") played for 101 frames: the
// spinner's bar leaves ghost copies that fan out into a smear in its fast
// phase; as it speeds up it rings the bell, and sparks swirl out of the bell
// and stream into the hero; a bolt shot across the front of the square
// draws a short glowing trail. The tower far behind stays hidden. Two runs
// give the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

// The references, from the level's camera over the pale square:
//   trails_bolt_frame.png (frame 40): the spinner's cyan bar on its post at
//     the left, the golden bell on its pole, the red hero at the right, and
//     in front a long white streak from the middle to the bolt by the hero;
//   trails_ghosts_frame.png (frame 85): the bar in its fast phase, a fan of
//     fading copies behind it; golden sparks rising in knots above the bell;
//   trails_sparks_frame.png (frame 100): the sparks strung out from the bell
//     towards the hero, the smear still behind the bar, the bolt's trail
//     again across the front.
// No red tower stands on the horizon.
TEST(DemoTrails, SparksGhostsAndTrailsRunAndTwoRunsAgree)
{
    const std::vector<int> shots = {40, 85, 100};
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(runDemo(run == 0 ? "demotrails" : "demotrails2", "levels\\trails", 101, shots, "", runs[run]), "");
    expectDemoFrames(runs[0], runs[1], {"trails_bolt_frame", "trails_ghosts_frame", "trails_sparks_frame"},
                     "tests/engine/scene/data");
}
