// The quest level of the demo disc ("levels/quests"), played under button
// control on tests/game/career/data/quests_run.pads: the mission screen
// lists the jumping missions 1, 5 and 9 (9 locked), the pad picks mission 5,
// the farrier's quest starts with its panel, the three horseshoes move its
// counter (the panel pops up at each), the direction arrow turns towards
// the farrier, and at the farrier the signatures sheet is signed field by
// field and closed with "ok". Two runs give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
size_t after(const std::string& text, const std::string& what, size_t from)
{
    return from == std::string::npos ? from : text.find(what, from);
}
} // namespace

// The references show the gallery from its camera under:
//   quests_missions_frame.png (frame 120): the mission board, "Jumping
//     missions" over "The first fence", "The lost horseshoes" (highlighted,
//     the pad's choice) and "The high wall" with its padlock; the two empty
//     slots faded out;
//   quests_panel_frame.png (frame 700): the quest panel at the top left,
//     "Find the farrier" over "Find the horseshoes ( 2/3 )" and "Talk to the
//     farrier", and at the top right the orange arrow turned to the left,
//     towards the farrier (the looker at the gallery's front left);
//   quests_sheet_frame.png (frame 1340): the signatures sheet with the
//     farrier's, the groom's and the trainer's fields signed, the vet's
//     still empty, and its "OK" button.
TEST(DemoQuests, MissionFiveStartsTheFarriersQuestAndTheSheetIsSigned)
{
    const std::string options = "-usebuttons -pads='" + sourceDir() + "/tests/game/career/data/quests_run.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoquests" : "demoquests2", "levels\\quests", 1500, {120, 700, 1340}, options,
                          runs[run]),
                  "");
        const std::string text = runs[run].log();
        size_t at = text.find("quests: the jumping missions\n");
        for (const char* step : {"quests: mission 5\n", "quests: the farrier's quest\n", "quests: horseshoe 1\n",
                                 "quests: horseshoe 2\n", "quests: horseshoe 3\n", "quests: at the farrier\n",
                                 "quests: four signatures\n", "quests: the sheet is signed\n"})
            at = after(text, step, at);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    }
    expectDemoFrames(runs[0], runs[1], {"quests_missions_frame", "quests_panel_frame", "quests_sheet_frame"},
                     "tests/game/career/data");
}
