// The demo disc's contest hub ("levels/hub": the gallery under the hub's
// hero) played under button control on tests/game/career/data/
// hub_input.pads: the first event with its three open disciplines, the
// second refused with its message, back, the jumping chosen with the pad and
// the show-jumping course loaded for it ("J1" is "j1", the course). The
// screen writes its actions to the console. Two runs give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The references show:
//   hub_event_frame.png (frame 50): the green map of the first event with
//     its road and red mark, the caption frame "Spring Meeting" between the
//     yellow arrows, the blue discipline frame with "Dressage", "Show
//     jumping" and "Cross-country" at full strength, an empty medal ring
//     beside each, the line and the round back button;
//   hub_refused_frame.png (frame 100): the second event's map and "Meadow
//     Cup", the three disciplines faded to half, and the info box at the
//     bottom: "Pass the contests of the meeting before this one first.";
//   hub_jumping_frame.png (frame 179): the first event again, the box gone,
//     "Show jumping" highlighted by the pad;
//   hub_course_frame.png (frame 259): the show-jumping course from beside
//     its first obstacle (white posts, a red and white bar), the horse at
//     its start on the right, the pointer still over the middle.
TEST(DemoHub, BrowsedRefusedAndTheJumpingChosen)
{
    const std::string options =
        "-usebuttons -pads='" + sourceDir() + "/tests/game/career/data/hub_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demohub" : "demohub2", "levels\\hub", 260, {50, 100, 179, 259}, options,
                          runs[run]),
                  "");
        const std::string text = runs[run].log();
        const size_t right = text.find("  eContestChoice::processAction right\n");
        const size_t left = text.find("  eContestChoice::processAction left\n");
        const size_t chosen = text.find("  eContestChoice::processAction choseJumping\n");
        const size_t loaded = text.find("hub: contest J1\n");
        ASSERT_NE(right, std::string::npos) << text;
        ASSERT_NE(left, std::string::npos) << text;
        ASSERT_NE(chosen, std::string::npos) << text;
        ASSERT_NE(loaded, std::string::npos) << text;
        EXPECT_LT(right, left);
        EXPECT_LT(left, chosen);
        EXPECT_LT(chosen, loaded);
        EXPECT_NE(text.find("Loading level 'levels/jumping'"), std::string::npos) << text;
        EXPECT_EQ(countOf(text, "processAction choseJumping"), 1);
    }
    expectDemoFrames(runs[0], runs[1], {"hub_event_frame", "hub_refused_frame", "hub_jumping_frame", "hub_course_frame"},
                     "tests/game/career/data");
}
