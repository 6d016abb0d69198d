// The demo disc's riding-camera ride ("levels/ridingcam"): the riding
// level's horse, ridden through its paces by the same input script as the
// riding level's run, seen through its riding camera, which it makes
// current at the start. Two runs give the same frames. The references:
//   ridingcam_paddock_frame.png: the walk out of the paddock, the eye held
//     inside the paddock's back wall (it would otherwise stand 360 behind);
//   ridingcam_wall_frame.png: the canter after the turn to the left, the
//     eye passing close beside the wall;
//   ridingcam_gallop_frame.png: the gallop beyond, the eye spring behind.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoRidingCamera, TheRidingCameraFollowsTheHorsePastTheWall)
{
    const std::vector<int> shots = {100, 420, 575};
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/riding_input.pads'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoridingcam_a", "levels\\ridingcam", 576, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"ridingcam: riding camera", "ridingcam: gallop"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_EQ(runDemo("demoridingcam_b", "levels\\ridingcam", 576, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"ridingcam_paddock_frame", "ridingcam_wall_frame", "ridingcam_gallop_frame"}, "tests/engine/scene/data");
}
