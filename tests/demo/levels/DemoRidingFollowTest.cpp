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
#include "support/FrameSupport.h"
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

// The same ride seen through the snow camera ("levels/ridingsnow"). On the
// terrace it looks over the horse as the follow camera does; off the drop
// its target keeps the terrace's height while the horse falls away below
// it, so the picture at the landing is not the follow camera's. The
// reference: ridingsnow_drop_frame.png, the horse below the terrace's edge,
// seen from higher up than the follow camera sees it.
TEST(DemoRidingFollow, TheSnowCameraHoldsItsHeightOffTheDrop)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/riding_input.pads'";
    DemoRun run;
    ASSERT_EQ(runDemo("demoridingsnow", "levels\\ridingsnow", 576, {575}, options, run), "");
    const std::string log = run.log();
    for (const char* line : {"ridingsnow: snow camera", "ridingsnow: gallop"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;

    std::vector<uint8_t> follow;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(sourceDir() + "/tests/engine/scene/data/ridingfollow_drop_frame.png", follow, w, h));
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_NE(run.frames[0], follow) << "the snow camera followed the horse down like the follow camera";
    expectDemoReference(run, 0, "ridingsnow_drop_frame", "tests/engine/scene/data");
}

// And through the fly camera ("levels/ridingfly"): it chases the horse along
// its heading and takes over its yaw and pitch through its filters, so on
// the terrace after the turn it sees the horse from straight behind, lower
// than the follow camera. The reference: ridingfly_top_frame.png, the gallop
// on the terrace seen from behind the horse.
TEST(DemoRidingFollow, TheFlyCameraChasesTheHorseAlongItsHeading)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/riding_input.pads'";
    DemoRun run;
    ASSERT_EQ(runDemo("demoridingfly", "levels\\ridingfly", 451, {450}, options, run), "");
    const std::string log = run.log();
    for (const char* line : {"ridingfly: fly camera", "ridingfly: gallop"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;

    std::vector<uint8_t> follow;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(sourceDir() + "/tests/engine/scene/data/ridingfollow_top_frame.png", follow, w, h));
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_NE(run.frames[0], follow) << "the fly camera saw what the follow camera sees";
    expectDemoReference(run, 0, "ridingfly_top_frame", "tests/engine/scene/data");
}
