// The quest level of the demo disc ("levels/quests"), played under button
// control on tests/game/career/data/quests_run.pads: the mission screen
// lists the jumping missions 1, 5 and 9 (9 locked), the pad picks mission 5,
// the farrier's quest starts with its panel, and the pad sets the horse
// trotting along the field: riding over each of the three horseshoes
// (their zones) moves the panel's counter (it pops up at each), the
// direction arrow turns towards the farrier, who pulls the horse up, has his
// say in the hint panel, hands over the signatures sheet and signs it; the
// groom, the trainer and the vet further on sign it as the horse rides up to
// them, and the pad's A closes it with "ok". Two runs give the same frames.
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

// The references show the quest field through the horse's riding camera:
//   quests_missions_frame.png (frame 120): the mission board, "Jumping
//     missions" over "The first fence", "The lost horseshoes" (highlighted,
//     the pad's choice) and "The high wall" with its padlock; the two empty
//     slots faded out;
//   quests_panel_frame.png (frame 700): the horse trotting past the second
//     horseshoe's place, the quest panel at the top left, "Find the farrier"
//     over "Find the horseshoes ( 2/3 )" and "Talk to the farrier", and the
//     orange arrow turned to the right, towards the farrier in black ahead
//     on the right;
//   quests_farrier_frame.png (frame 1000): the horse pulled up beside the
//     farrier, whose line stands in the hint panel;
//   quests_sheet_frame.png (frame 1900): the signatures sheet at the bottom
//     right with the farrier's, the groom's and the trainer's fields signed,
//     the vet's still empty, and the vet in white ahead on the left.
TEST(DemoQuests, MissionFiveStartsTheFarriersQuestAndTheSheetIsSigned)
{
    const std::string options = "-usebuttons -pads='" + sourceDir() + "/tests/game/career/data/quests_run.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoquests" : "demoquests2", "levels\\quests", 2300, {120, 700, 1000, 1900},
                          options, runs[run]),
                  "");
        const std::string text = runs[run].log();
        size_t at = text.find("quests: the jumping missions\n");
        for (const char* step :
             {"quests: mission 5\n", "quests: the farrier's quest\n", "quests: trot\n", "quests: horseshoe 1\n",
              "quests: horseshoe 2\n", "quests: horseshoe 3\n", "quests: at the farrier\n",
              "quests: the sheet is handed over\n", "quests: signature 1\n", "quests: signature 2\n",
              "quests: signature 3\n", "quests: signature 4\n", "quests: four signatures\n",
              "quests: the sheet is signed\n"})
            at = after(text, step, at);
        EXPECT_NE(at, std::string::npos) << text;
        // Each horseshoe and each signer counts once, however long the
        // horse stays in the zone.
        EXPECT_EQ(countOf(text, "quests: horseshoe "), 3) << text;
        EXPECT_EQ(countOf(text, "quests: signature "), 4) << text;
        EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    }
    expectDemoFrames(runs[0], runs[1], {"quests_missions_frame", "quests_panel_frame", "quests_farrier_frame", "quests_sheet_frame"},
                     "tests/game/career/data");
}
