// The demo disc's catching level ("levels/catch": the gallery under a hero
// with the catching screen) with the pointer moved by an input script: the
// lasso jumps to the pointer while the half-filled bar trails after it.
// Two runs give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

// The references show the gallery from its camera with the count "3" in the
// top left and:
//   catch_trail_frame.png (frame 62): the lasso at the pointer, in the right
//     half, and the bar on its way there, its right half orange (50 %);
//   catch_still_frame.png (frame 100): the bar come to rest at the pointer
//     under the lasso.
TEST(DemoCatch, TheBarTrailsThePointerWithItsPieHalfFull)
{
    const std::string dir = makeTempDir("democatch");
    {
        std::ofstream pads(dir + "/pads.txt");
        pads << "1 0 pointer -0.6 -0.5\n60 0 pointer 0.5 0.3\n";
    }
    const std::vector<int> shots = {62, 100};
    const std::string options = "-pads='" + dir + "/pads.txt'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("democatch_a", "levels\\catch", 101, shots, options, runs[0]), "");
    EXPECT_NE(runs[0].log().find("catch: half caught"), std::string::npos) << runs[0].log();
    ASSERT_EQ(runDemo("democatch_b", "levels\\catch", 101, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"catch_trail_frame", "catch_still_frame"}, "tests/game/riding/data");
}
