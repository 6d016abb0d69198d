// The cannon yard: holding A shows the power arrow in front of the hero and
// the sight on the box ahead; releasing A throws an egg there while the
// hero's right arm rises into its firing pose; Down on the cross switches
// to cannon mode, where B picks the box under the pointer (each picked box
// framed on the screen) and A throws at the three picked boxes in turn
// ("thereAreStillTargets"); the eggs that land hide and are back in the
// pool; the fountain sprays a ring of four energy items. Two runs give the
// same frames.
//
// The references, seen from behind the hero's left: cannon_arrow.png (frame
// 60): the orange arrow on the ground towards the middle box, the red sight
// above that box; cannon_aim.png (frame 90): the arm raised towards the
// box, the egg on its way; cannon_picks.png (frame 250): the three boxes in
// their red frames; cannon_throws.png (frame 272): three eggs in flight;
// cannon_ring.png (frame 432): four green items round the fountain.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoCannon, ChargesAimsPicksAndThrows)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/combat/data/cannon_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "democannon" : "democannon2", "levels\\cannon", 450, {60, 90, 250, 272, 432},
                          options, runs[run]),
                  "");
        const std::string log = runs[run].log();
        const size_t held = log.find("cannon: A held, the arrow grows\n");
        const size_t released = log.find("cannon: A released, the egg is thrown\n");
        const size_t mode = log.find("cannon: cannon mode\n");
        ASSERT_NE(mode, std::string::npos) << log;
        EXPECT_LT(held, released);
        EXPECT_LT(released, mode);
        EXPECT_EQ(countOf(log, "cannon: B picks under the pointer\n"), 3) << log;
        // One throw by A, then one for each target still picked.
        EXPECT_EQ(countOf(log, "cannon: thereAreStillTargets\n"), 2) << log;
        EXPECT_EQ(countOf(log, "cannon: an egg flies\n"), 4) << log;
        EXPECT_EQ(countOf(log, "cannon: an egg lands\n"), 4) << log;
        EXPECT_EQ(countOf(log, "cannon: the landed eggs are back in the pool\n"), 1) << log;
        EXPECT_EQ(countOf(log, "cannon: the fountain sprays a ring of four\n"), 1) << log;
    }
    expectDemoFrames(runs[0], runs[1], {"cannon_arrow", "cannon_aim", "cannon_picks", "cannon_throws", "cannon_ring"},
                     "tests/game/combat/data");
}
