// The quest level of the demo disc ("levels/quests"), played under button
// control on tests/game/career/data/quests_run.pads: the mission screen
// lists the jumping missions 1, 5 and 9 (9 locked), the pad picks mission 5,
// the farrier's quest starts with its panel, and the pad sets the horse
// trotting along the field: riding over each of the three horseshoes
// (their zones) moves the panel's counter (it pops up at each), the
// direction arrow turns towards the farrier, who pulls the horse up, has his
// say in the hint panel, hands over the signatures sheet and signs it; the
// groom, the trainer and the vet further on sign it as the horse rides up to
// them, and the pad's A closes it with "ok". The mission is then done: its
// time is its result, the game is saved into the run's slot 0, a hint says
// so and the game returns to the hub, whose mission board shows it done.
// Two runs give the same frames. A third run loads that slot through the
// front end: the hub's board shows the mission done, the mission screen
// its time, and B on the mission screen leads back to the hub.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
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
//     the pad's choice) and "The high wall" with its padlock, "Time (s)"
//     over the results' column; the two empty slots faded out; at the
//     bottom the round back button and "B: Back to the hub", the line
//     naming the keys under the board;
//   quests_panel_frame.png (frame 700): the horse trotting past the second
//     horseshoe's place, the quest panel at the top left, "Find the farrier"
//     over "Find the horseshoes ( 2/3 )" and "Talk to the farrier", and the
//     orange arrow turned to the right, towards the farrier in black ahead
//     on the right;
//   quests_farrier_frame.png (frame 1000): the horse pulled up beside the
//     farrier, whose line stands in the hint panel, the quest panel
//     moved down below it;
//   quests_sheet_frame.png (frame 1900): the signatures sheet at the bottom
//     right with the farrier's, the groom's and the trainer's fields signed,
//     the vet's still empty, and the vet in white ahead on the left;
//   quests_done_frame.png (frame 2350): the horse standing by the vet under
//     "Mission done: the sheet is signed. Saved. Back to the hub...";
//   quests_hub_frame.png (frame 2450): the hub, its mission board reading
//     "1: Mission done" beside a green check mark.
// And of the run that loads the slot:
//   quests_loaded_hub_frame.png (frame 560): the hub as in
//     quests_hub_frame.png, the mission board done;
//   quests_loaded_missions_frame.png (frame 880): the mission board with
//     36 beside "The lost horseshoes", under "Time (s)".
TEST(DemoQuests, MissionFiveIsPlayedToItsEndKeptAndShownDone)
{
    const std::string options = "-usebuttons -savedir='{dir}/save' -pads='" + sourceDir() +
                                "/tests/game/career/data/quests_run.pads'";
    const std::string texts = textBoundsPath("questsDone");
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoquests" : "demoquests2", "levels\\quests", 2451,
                          {120, 700, 1000, 1900, 2350, 2450},
                          options + (run == 0 ? " -textbounds='" + texts + "'" : std::string()), runs[run]),
                  "");
        const std::string text = runs[run].log();
        size_t at = text.find("quests: the jumping missions\n");
        for (const char* step :
             {"quests: mission 5\n", "quests: the farrier's quest\n", "quests: trot\n", "quests: horseshoe 1\n",
              "quests: horseshoe 2\n", "quests: horseshoe 3\n", "quests: at the farrier\n",
              "quests: the sheet is handed over\n", "quests: signature 1\n", "quests: signature 2\n",
              "quests: signature 3\n", "quests: signature 4\n", "quests: four signatures\n",
              "quests: the sheet is signed\n", "quests: mission 5 done in 36\n", "END: saveGame( 0 )",
              "quests: saved\n", "quests: back to the hub\n", "Loading level 'levels/hub'"})
            at = after(text, step, at);
        EXPECT_NE(at, std::string::npos) << text;
        // Each horseshoe and each signer counts once, however long the
        // horse stays in the zone.
        EXPECT_EQ(countOf(text, "quests: horseshoe "), 3) << text;
        EXPECT_EQ(countOf(text, "quests: signature "), 4) << text;
        // Nothing warns on the quest level (the hub has warnings of its own).
        const std::string quests = text.substr(0, text.find("Loading level 'levels/hub'"));
        EXPECT_EQ(quests.find("WARNING"), std::string::npos) << quests;
    }
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news"}), "");
    std::remove(texts.c_str());
    expectDemoFrames(runs[0], runs[1],
                     {"quests_missions_frame", "quests_panel_frame", "quests_farrier_frame", "quests_sheet_frame",
                      "quests_done_frame", "quests_hub_frame"},
                     "tests/game/career/data");

    // A leaves the title, "New game" opens the stands and the first one's
    // "Load" loads the slot into the hub; 1 opens the missions and B
    // leads back.
    const std::string loadedTexts = textBoundsPath("questsLoaded");
    const std::string pads = "60 0 press A\n62 0 release A\n150 0 pointer -0.828 -0.542\n155 0 press A\n"
                             "157 0 release A\n330 0 pointer -0.003 0.8875\n335 0 press A\n337 0 release A\n"
                             "345 0 pointer off\n600 0 press 1\n602 0 release 1\n900 0 press B\n902 0 release B\n";
    DemoRun loaded;
    ASSERT_EQ(runDemo("demoquests_loaded", "scripts/demo/frontend.def", 1101, {560, 880},
                      "-savedir='" + runs[0].dir + "/save' -textbounds='" + loadedTexts + "' " +
                          demoPadsOption("demoquests_loaded", pads),
                      loaded),
              "");
    const std::string text = loaded.log();
    size_t at = text.find("eMemoryCard::loadSlotAndDeserialize(0)");
    for (const char* step : {"Loading level 'levels/hub'", "hub: mission board\n", "Loading level 'levels/quests'",
                             "quests: the jumping missions\n", "quests: back to the hub\n",
                             "Loading level 'levels/hub'"})
        at = after(text, step, at);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("hub: the breeding stable"), std::string::npos) << "B is taken on the mission screen";
    EXPECT_EQ(textsOutOfThePicture(loadedTexts, 14.0f, {"Championship news"}), "");
    std::remove(loadedTexts.c_str());
    expectDemoReference(loaded, 0, "quests_loaded_hub_frame", "tests/game/career/data");
    expectDemoReference(loaded, 1, "quests_loaded_missions_frame", "tests/game/career/data");
}
