// The demo disc's show-jumping ride ("levels/jumping") at the game's default
// difficulty, as a player rides it: a hint names the keys, Up starts the
// canter and the riding camera follows the horse; in front of the first
// obstacle a second hint asks for the jump, and A (Space on the keyboard)
// takes off there: the horse carries the judged speed over the bars and
// lands, and the course counts a clear jump. Two runs give the same frames.
// The references, seen from the riding camera behind the horse, under the
// contest's stopwatch and place at the top right and its hint, the rider in
// the dress of the game's rider (the default one: the run has no save):
//   jumping_takeoff_frame.png: A just pressed in front of the first
//     obstacle, the "jump now" hint up, the obstacle ahead;
//   jumping_bar_frame.png: the horse over the bars;
//   jumping_landing_frame.png: down past the obstacle, the second ahead,
//     the contest's "Jump the red fence" fading out, the jump it asked
//     for done.
// A second ride turns the horse aside and asks for the jump early with Down:
// the slanted take-off knocks the near bar, which falls off the posts and
// reports reaching the ground once (seen from the riding camera):
//   jumping_knock_falling_frame.png: the white bar tipping off its post at
//     the right, the horse past it;
//   jumping_knock_down_frame.png: the horse cantering on beside the course.
// A third ride presses Up alone: the horse stops at the first obstacle,
// which is a refusal (4 faults) under its hint, and it is put back on the
// course before the obstacle, where Up canters on:
//   jumping_refusal_frame.png: the horse standing before the first
//     obstacle under "A refusal: 4 faults...", the stopwatch and the place
//     at the right under the hint panel;
//   jumping_ride_on_frame.png: back on the course facing the obstacle
//     under "Cross up: canter on...".
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoJumping, TheHorseClearsTheFirstObstacle)
{
    const std::string options =
        demoPadsOption("demojumping", "40 0 press UP\n42 0 release UP\n180 0 press A\n181 0 release A\n");
    const std::vector<int> shots = {190, 226, 234};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demojumping_a", "levels\\jumping", 250, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    // The computer rider beside the course rides every obstacle as a 120.
    for (const char* line : {"jumping: first obstacle height 120.000000 ;", "jumping: canter", "jumping: jump now",
                             "jumping: take-off",
                             "jumping: landed, good 1.000000 right jumps 1.000000 penalties 0.000000 ;"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_EQ(runDemo("demojumping_b", "levels\\jumping", 250, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"jumping_takeoff_frame", "jumping_bar_frame", "jumping_landing_frame"},
                     "tests/engine/scene/data");
}

TEST(DemoJumping, ASlantedTakeOffKnocksTheNearBar)
{
    const std::string options = demoPadsOption("demojumping_knock", "0 0 nunchuk on\n40 0 press UP\n"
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
    expectDemoFrames(runs[0], runs[1], {"jumping_knock_falling_frame", "jumping_knock_down_frame"}, "tests/engine/scene/data");
}

TEST(DemoJumping, AMissedTakeOffIsARefusalAndTheHorseIsPutBack)
{
    const std::string options =
        demoPadsOption("demojumping_refusal", "40 0 press UP\n42 0 release UP\n480 0 press UP\n482 0 release UP\n");
    const std::vector<int> shots = {300, 470};
    DemoRun run;
    ASSERT_EQ(runDemo("demojumping_refusal", "levels\\jumping", 620, shots, options, run), "");
    const std::string log = run.log();
    size_t at = 0;
    for (const char* line : {"jumping: go", "jumping: jump now", "jumping: refusal 1\n", "jumping: back on the course",
                             "jumping: canter"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // The horse stays on the course: it never leaves it or falls.
    EXPECT_EQ(log.find("jumping: off the course"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "jumping: refusal"), 1) << log;
    expectDemoReference(run, 0, "jumping_refusal_frame", "tests/engine/scene/data");
    expectDemoReference(run, 1, "jumping_ride_on_frame", "tests/engine/scene/data");
}
