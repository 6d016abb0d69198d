// The demo disc's riding level ("levels/riding"): the horse, its rider in
// the saddle, stands fitted to the slope as a body of the physics world;
// the level's script cuts the game camera to the side camera and a second
// later blends it to the camera behind the start, over 45 frames, while a
// hint panel names the keys; ridden by an input script, the horse goes
// through its paces up the slope, followed by the riding camera from its
// first step.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The references (the hint panel over the top of each):
//   riding_blend_start_frame.png: from the side camera, the horse standing
//     across the view with its nose up the slope, the rider on its back;
//   riding_blend_middle_frame.png: half way between the two cameras;
//   riding_blend_end_frame.png: from behind the start, looking up the slope
//     past the horse's tail.
TEST(DemoRiding, TheHorseStandsOnTheSlopeWhileTheCameraBlends)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demoriding", "levels\\riding", 161, {62, 108, 160}, "", run), "");
    const std::string log = run.log();
    EXPECT_NE(log.find("- character  'characters\\horseRiding\\RidingHorse'..."), std::string::npos) << log;
    EXPECT_NE(log.find("riding: cut"), std::string::npos) << log;
    EXPECT_NE(log.find("riding: blend"), std::string::npos) << log;
    const char* const references[3] = {"riding_blend_start_frame", "riding_blend_middle_frame",
                                       "riding_blend_end_frame"};
    for (size_t k = 0; k < 3; ++k)
        expectDemoReference(run, k, references[k], "tests/engine/scene/data");
}

// The horse ridden by an input script (tests/engine/scene/data/riding_input.pads): up on the cross raises the pace
// (walk, trot, canter, gallop), the stick turns it left during the canter.
// Each pace writes the horse's speed to the log 80 frames after it begins
// (its `after` block, which would still run after the pace was left, so it
// falls well inside each pace): near 30 x the pace's request, less the
// slope's small cos^3 share. Two
// runs give the same frames. The references, from the riding camera behind
// the horse:
//   riding_run_walk_frame.png: the walk, just before the trot;
//   riding_run_turn_frame.png: the canter, turned a little to the left;
//   riding_run_gallop_frame.png: the gallop, far up the slope.
TEST(DemoRiding, TheHorseIsRiddenThroughItsPacesByAnInputScript)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/riding_input.pads'";
    const std::vector<int> shots = {250, 400, 529};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoridingrun_a", "levels\\riding", 530, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* pace : {"riding: walk", "riding: trot", "riding: canter", "riding: gallop"})
        EXPECT_NE(log.find(pace), std::string::npos) << pace << "\n" << log;
    // Walk, trot, canter and gallop: 2, 4, 6 and 10 units a frame, each
    // logged in its own pace.
    const float paces[4] = {2.0f, 4.0f, 6.0f, 10.0f};
    size_t at = 0;
    for (float pace : paces)
    {
        at = log.find("riding: speed ", at);
        ASSERT_NE(at, std::string::npos) << log;
        at += 14;
        const float speed = std::strtof(log.c_str() + at, nullptr);
        EXPECT_NEAR(speed, 30.0f * pace, 0.07f * 30.0f * pace) << pace;
    }
    ASSERT_EQ(runDemo("demoridingrun_b", "levels\\riding", 530, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"riding_run_walk_frame", "riding_run_turn_frame", "riding_run_gallop_frame"},
                     "tests/engine/scene/data");
}
