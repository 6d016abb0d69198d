// The demo disc's look-at ride ("levels/lookat"): the riding level's horse
// walks, then trots, up the slope past a statue whose neck follows it, a
// weather vane its script turns at frames 90 and 180, a cart its script
// drives round a circle beyond the statue, leaning into the turn, a swan
// whose neck rises from under a pond's water above its top, a lantern that
// would like a glance and a bell that asks to be looked at from frame 120
// (the animation clock counts frames of 1/30 s, the picture 1/60 s). Two
// runs give the same frames. The references:
//   lookat_walk_frame.png (60): the statue's head turned from the slope
//     toward the horse's way, the vane's arrow across the way, the horse's
//     head straight, the cart beside the statue, the swan's neck above the
//     pond ahead on the right;
//   lookat_bell_frame.png (150): the horse's head turned to the right toward
//     the bell, the vane's arrow a quarter round, the cart side on, its bed
//     tilted;
//   lookat_trot_frame.png (240): the head still on the bell, the vane's
//     arrow half round (across the way again), the cart going away, leaning.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoLookAt, HeadsNecksAndTheVaneTurn)
{
    const std::vector<int> shots = {60, 150, 240};
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/lookat_input.pads'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demolookat_a", "levels\\lookat", 241, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"lookat: riding camera", "lookat: the cart drives round", "lookat: the swan swims", "lookat: vane turns to 90", "lookat: the bell rings", "lookat: vane turns to 180"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The pond's water has its two maps: nothing warns.
    EXPECT_EQ(faultLines(log), "") << log;
    ASSERT_EQ(runDemo("demolookat_b", "levels\\lookat", 241, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"lookat_walk_frame", "lookat_bell_frame", "lookat_trot_frame"},
                     "tests/engine/scene/data");
}
