// The demo disc's show-jumping ride ("levels/jumping"): an input script
// starts the riding horse's canter on the ordered course; in easy mode the
// horse takes off where the jump is allowed, carries the judged speed over
// the first obstacle's bars and lands, and the course counts a clear jump.
// Two runs give the same frames. The references, seen from the camera
// beside the first obstacle:
//   jumping_takeoff_frame.png: just after the take-off, the legs gathered;
//   jumping_bar_frame.png: the horse over the bars;
//   jumping_landing_frame.png: down past the obstacle.
// A second ride turns the horse aside and asks for the jump early: the
// slanted take-off knocks the near bar, which falls off the posts and
// reports reaching the ground once:
//   jumping_knock_falling_frame.png: the white bar tipping off its post;
//   jumping_knock_down_frame.png: the bar lying on the ground.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoJumping, TheHorseClearsTheFirstObstacle)
{
    const std::string options = "-easy " + demoPadsOption("demojumping", "40 0 press UP\n42 0 release UP\n");
    const std::vector<int> shots = {184, 206, 218};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demojumping_a", "levels\\jumping", 250, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"jumping: first obstacle height 100.000000 ;", "jumping: canter", "jumping: take-off",
                             "jumping: landed, good 1.000000 right jumps 1.000000 penalties 0.000000 ;"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_EQ(runDemo("demojumping_b", "levels\\jumping", 250, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"jumping_takeoff_frame", "jumping_bar_frame", "jumping_landing_frame"},
                     "tests/scene/data");
}

TEST(DemoJumping, ASlantedTakeOffKnocksTheNearBar)
{
    const std::string options = "-easy " + demoPadsOption("demojumping_knock", "0 0 nunchuk on\n40 0 press UP\n"
                                                                                "42 0 release UP\n120 0 stick -1 0\n"
                                                                                "175 0 press DOWN\n177 0 release DOWN\n"
                                                                                "200 0 stick 0 0\n");
    const std::vector<int> shots = {230, 260};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demojumping_knock_a", "levels\\jumping", 270, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"jumping: take-off", "jumping: bar knocked",
                             "jumping: landed, good 0.000000 right jumps 0.000000 penalties 1.000000 ;",
                             "hitGroundhitGroundhitGroundhitGroundhitGroundhitGround \n", "jumping: bar hitGround"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Only the near bar goes.
    for (const char* line : {"jumping: bar knocked", "jumping: bar hitGround"})
        EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << line;
    ASSERT_EQ(runDemo("demojumping_knock_b", "levels\\jumping", 270, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"jumping_knock_falling_frame", "jumping_knock_down_frame"}, "tests/scene/data");
}
