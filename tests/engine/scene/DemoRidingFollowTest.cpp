// The demo disc's follow-camera ride ("levels/ridingfollow"): the riding
// level's horse, ridden through its paces by the same input script as the
// riding level's run, seen through the follow camera it makes current at
// the start, up a ramp onto a terrace 100 high and off its far edge. Two
// runs give the same frames. The references:
//   ridingfollow_ramp_frame.png: the trot towards the ramp, the camera
//     behind the horse;
//   ridingfollow_top_frame.png: the gallop on the terrace after the turn to
//     the left, the camera back behind the horse;
//   ridingfollow_drop_frame.png: off the drop, the camera still on the
//     terrace behind the horse below.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoRidingFollow, TheFollowCameraKeepsBehindTheHorseOverTheTerrace)
{
    const std::vector<int> shots = {330, 450, 575};
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/riding_input.pads'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoridingfollow_a", "levels\\ridingfollow", 576, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"ridingfollow: follow camera", "ridingfollow: gallop"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_EQ(runDemo("demoridingfollow_b", "levels\\ridingfollow", 576, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"ridingfollow_ramp_frame", "ridingfollow_top_frame", "ridingfollow_drop_frame"}, "tests/engine/scene/data");
}
