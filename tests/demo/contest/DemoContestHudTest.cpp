// A contest with its HUD on the demo disc, played under button control on
// tests/game/career/data/contest_hud.pads: the game starts on the contest
// hub, the first event's show jumping ("j1") is chosen and ridden clear
// against the computer rider, the scoreboard closes the ride, and back on
// the hub C opens the career's results table.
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

// The references show:
//   contest_go_frame.png (frame 260): "Go!" over the horse as the canter
//     starts, the green light of its image list at the bottom left, the
//     stopwatch just past 00:00.30 and "1st" at the top right, the hint
//     "Jump the red fence" at the top left and the rival cantering off at
//     the left;
//   contest_ride_frame.png (frame 360): the first obstacle ahead, the
//     stopwatch at 00:01.98, "1st" and the hint still at the top;
//   contest_hint_frame.png (frame 450): past the first jump, which it
//     asked for, the hint has gone; the second obstacle's bars across the
//     view;
//   contest_board_frame.png (frame 3150): the scoreboard over the darkened
//     ride under the gold-medal hint: "Spring Meeting", the event's map, the
//     time 00:04.26, faults 0, the grade A+ in green and "Jumping skill
//     increased" beside its tinted star (the rider's first level: no
//     jacket comes with it); the place is not among the board's three
//     rows;
//   contest_results_frame.png (frame 3800): the results table's first page:
//     one row, the gold medal, "Spring Meeting", "Show jumping" and
//     "46.38 s, 0 faults", the OK button at the bottom right, no page arrows, and the
//     ticker's news along the bottom edge.
TEST(DemoContestHud, TheJumpingCourseRidesWithItsHudToTheScoreboardAndTheResults)
{
    const std::string options =
        "-usebuttons -easy -pads='" + sourceDir() + "/tests/game/career/data/contest_hud.pads'";
    // One run: the course takes a minute of play, and the other demo runs
    // show that two runs give the same frames.
    const std::string texts = textBoundsPath("contesthud");
    DemoRun run;
    ASSERT_EQ(runDemo("democontesthud", "levels\\hub", 3801, {260, 360, 450, 3150, 3800},
                      options + " -textbounds=" + texts, run),
              "");
    // Every text of the hub, the ride, the board and the results table
    // stays inside the picture at the size of the hub's entries at least
    // (the ticker's news scrolls in and out sideways).
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news"}), "");
    std::remove(texts.c_str());
    const std::string text = run.log();
    size_t at = text.find("hub: contest J1\n");
    for (const char* step :
         {"Loading level 'levels/jumping'", "jumping: go\n", "jumping: rival off\n",
          "right jumps 8.000000 penalties 0.000000 ;", "jumping: saved\n", "medal 0.000000 ;",
          "jumping: scoreboard\n", "Loading level 'levels/hub'", "hub: results\n"})
        at = after(text, step, at);
    EXPECT_NE(at, std::string::npos) << text;
    // The board is given no more lines than it shows.
    EXPECT_EQ(text.find("Too many items"), std::string::npos) << text;
    // The board's picture was read with the level, not as the ride ended.
    EXPECT_EQ(countOf(text, " in RUNTIME."), 0) << text;
    const char* const references[] = {"contest_go_frame", "contest_ride_frame", "contest_hint_frame",
                                      "contest_board_frame", "contest_results_frame"};
    for (size_t k = 0; k < 5; ++k)
        expectDemoReference(run, k, references[k], "tests/game/career/data");
}
