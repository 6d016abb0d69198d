// A career run on the demo disc, played under button control on
// tests/game/career/data/career_run.pads: the title's "Career" opens the
// contest hub ("levels/hub"), the second event is refused with its message,
// the first event's jumping is chosen ("J1" is "j1", the show-jumping
// course), the course is ridden clear within its target, its result goes to
// the career's results, and the hub comes back showing the gold medal. The
// screen writes its actions to the console.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The title script over the gallery, as the game opens with no level.
const char* const kTitle = "scripts/demo/title.def";

// Where `what` stands in text after `from`; npos stays npos.
size_t after(const std::string& text, const std::string& what, size_t from)
{
    return from == std::string::npos ? from : text.find(what, from);
}
} // namespace

// The references show:
//   career_refused_frame.png (frame 160): the second event's map and
//     "Meadow Cup", the three disciplines faded to half, and the info box at
//     the bottom: "Pass the contests of the meeting before this one first.",
//     the breeding sign ("B: Breeding"), the stable sign ("2: Stable"), the
//     results sign ("C: Results"), the mission board ("1: Mission board")
//     and the meadow sign on the right, the quizzes' sign ("+: Quizzes")
//     under the contests, and the ticker's news at the bottom edge;
//   career_finish_frame.png (frame 3250): the scoreboard over the darkened
//     ride under the hint "Clear within the time: a gold medal!";
//   career_medal_frame.png (frame 3450): the hub again on the first event,
//     "Spring Meeting", a gold medal beside "Show jumping" and empty rings
//     beside "Dressage" and "Cross-country", the signs and the mission
//     board, and the ticker.
TEST(DemoHub, TheTitlesCareerRidesTheJumpingToGoldAndBack)
{
    // The course's eight obstacles are taken by the horse itself ("-easy").
    const std::string options =
        "-usebuttons -easy -pads='" + sourceDir() + "/tests/game/career/data/career_run.pads'";
    // One run: the course takes a minute of play, and the other demo runs
    // show that two runs give the same frames.
    DemoRun run;
    ASSERT_EQ(runDemo("democareer", kTitle, 3451, {160, 3250, 3450}, options, run), "");
    const std::string text = run.log();
    size_t at = text.find("title: career\n");
    at = after(text, "Loading level 'levels/hub'", at);
    at = after(text, "  eContestChoice::processAction right\n", at);
    at = after(text, "  eContestChoice::processAction left\n", at);
    at = after(text, "  eContestChoice::processAction choseJumping\n", at);
    at = after(text, "hub: contest J1\n", at);
    at = after(text, "Loading level 'levels/jumping'", at);
    at = after(text, "right jumps 8.000000 penalties 0.000000 ;", at);
    at = after(text, "jumping: saved\n", at);
    at = after(text, "faults 0.000000, medal 0.000000 ;", at);
    at = after(text, "Loading level 'levels/hub'", at);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(countOf(text, "processAction choseJumping"), 1);
    // The time is judged against the target of 60 s.
    const size_t finished = text.find("jumping: finished in ");
    ASSERT_NE(finished, std::string::npos) << text;
    EXPECT_LT(std::stof(text.substr(finished + 21)), 60.0f);
    const char* const references[] = {"career_refused_frame", "career_finish_frame", "career_medal_frame"};
    for (size_t k = 0; k < 3; ++k)
        expectDemoReference(run, k, references[k], "tests/game/career/data");
}

// The show jumping ridden twice in one run: the same career run, and back
// on the hub the stick steps down to the jumping again and A chooses it; Up
// starts the second ride. The course's scripts are compiled anew with the
// level, and the rival is the rider's rival on both rides: it is sent off
// and, passing its first checkpoint ahead of the horse, puts it second for
// a while each time.
TEST(DemoHub, TheJumpingRiddenTwiceMeetsItsRivalBothTimes)
{
    std::ifstream file(sourceDir() + "/tests/game/career/data/career_run.pads");
    std::string pads((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(pads.empty());
    pads += "3470 0 stick 0 -1\n3472 0 stick 0 0\n3480 0 stick 0 -1\n3482 0 stick 0 0\n"
            "3490 0 stick 0 -1\n3492 0 stick 0 0\n3500 0 press A\n3510 0 release A\n"
            "3600 0 press UP\n3602 0 release UP\n";
    DemoRun run;
    const std::string options = "-usebuttons -easy " + demoPadsOption("demojumpingtwice", pads);
    ASSERT_EQ(runDemo("demojumpingtwice", kTitle, 3800, {}, options, run), "");
    const std::string text = run.log();
    size_t at = text.find("title: career\n");
    for (int ride = 0; ride < 2; ++ride)
        for (const char* step : {"hub: contest J1\n", "Loading level 'levels/jumping'", "jumping: rival off\n",
                                 "jumping: place 2\n", "jumping: place 1\n"})
        {
            at = after(text, step, at);
            EXPECT_NE(at, std::string::npos) << "ride " << ride + 1 << ": " << step << "\n" << text;
        }
    EXPECT_EQ(text.find("Failed to link"), std::string::npos) << text;
}

// The hub's mission board leads to the missions: title, "Career", the hub,
// the board, and the quest level opens on its mission screen. The
// references: hub_board_frame.png (frame 140), the hub on its first event
// with the signs and the mission board on the right, the quizzes' sign
// under the contests and the ticker at the bottom edge;
// hub_missions_frame.png (frame 400), the quest level's mission board of
// jumping missions with its back button and "B: Back to the hub".
TEST(DemoHub, TheMissionBoardLeadsToTheMissions)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/career/data/mission_board.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoboard" : "demoboard2", kTitle, 401, {140, 400}, options, runs[run]), "");
        const std::string text = runs[run].log();
        size_t at = text.find("title: career\n");
        for (const char* step : {"Loading level 'levels/hub'", "hub: mission board\n", "Loading level 'levels/quests'",
                                 "quests: the jumping missions\n"})
            at = after(text, step, at);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("hub: contest"), std::string::npos) << text;
    }
    expectDemoFrames(runs[0], runs[1], {"hub_board_frame", "hub_missions_frame"}, "tests/game/career/data");
}

// The hub's stable door (button 2) leads to the grooming yard, a level
// outside the level list: title, "Career", the hub, the door, and the yard
// loads by its folder with its dirty horse, under the career's save. The
// button is held on into the yard, whose own 2 leads back: the press acts
// once. "brush" shows the dirty spots, as when the yard is started by its
// folder. The reference, hub_grooming_brush_frame.png (frame 340): the
// yard with the brush list at the right edge and four spot rings on the
// horse's flank.
TEST(DemoHub, TheStableDoorLeadsToTheGroomingYard)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/career/data/stable_door.pads'";
    const std::string texts = textBoundsPath("stabledoor");
    DemoRun run;
    ASSERT_EQ(runDemo("demostabledoor", kTitle, 341, {340}, options + " -textbounds=" + texts, run), "");
    // The title's, the hub's and the yard's texts stay inside the picture,
    // readable (the ticker's news scrolls sideways).
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news"}), "");
    std::remove(texts.c_str());
    const std::string text = run.log();
    size_t at = text.find("title: career\n");
    for (const char* step : {"Loading level 'levels/hub'", "hub: stable door\n", "setUserLevelName: levels\\grooming",
                             "Loading level 'levels\\grooming'", "grooming: the horse is dirty", "grooming: the brush"})
    {
        at = after(text, step, at);
        EXPECT_NE(at, std::string::npos) << step << "\n" << text;
    }
    EXPECT_EQ(countOf(text, "hub: stable door"), 1) << text;
    EXPECT_EQ(text.find("grooming: back to the hub"), std::string::npos) << text;
    EXPECT_EQ(text.find("hub: contest"), std::string::npos) << text;
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
    expectDemoReference(run, 0, "hub_grooming_brush_frame", "tests/game/career/data");
}

// The breeding stable and the quizzes are reached from the hub, whose
// signs name their keys, and lead back with button 2, as the meadow does:
// the hub first leads to the meadow, whose backpack, closed, saves the
// career into slot 0; B then leads to the breeding stable, which opens on
// its crossbreeding menu and does not load that save over the career; 2
// leads back, PLUS to the quizzes, where a signpost is read, and 2 back
// again, saving what was found. The references: hub_breeding_frame.png
// (frame 1050), the stable's crossbreeding menu with the foal and the
// second horse; hub_quizzes_frame.png (frame 1500), the talk level under
// "Answers found 1/3".
TEST(DemoHub, TheBreedingStableAndTheQuizzesAreReachedFromTheHubAndLeadBack)
{
    const std::string pads = "0 0 nunchuk on\n150 0 press Z\n160 0 release Z\n400 0 press PLUS\n402 0 release PLUS\n"
                             "480 0 pointer 0.8549 -0.8036\n485 0 press A\n487 0 release A\n495 0 pointer off\n"
                             "560 0 press 2\n580 0 release 2\n800 0 press B\n802 0 release B\n"
                             "1100 0 press 2\n1120 0 release 2\n1350 0 press PLUS\n1352 0 release PLUS\n"
                             "1440 0 pointer -0.6438 -0.1375\n1445 0 press A\n1447 0 release A\n"
                             "1455 0 pointer off\n1550 0 press 2\n1570 0 release 2\n";
    const std::string texts = textBoundsPath("hubTour");
    DemoRun run;
    ASSERT_EQ(runDemo("demohubtour", "levels\\hub", 1800, {1050, 1500},
                      "-savedir='{dir}/save' -textbounds='" + texts + "' " + demoPadsOption("demohubtour", pads), run),
              "");
    // The ticker's news scrolls sideways, and the talk's dialogue box keeps
    // its rewind marker beside the picture, out of sight.
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news", "#REWIND#"}), "");
    std::remove(texts.c_str());
    const std::string text = run.log();
    size_t at = text.find("hub: the meadow\n");
    for (const char* step : {"hud: saved\n", "hud: back to the hub\n", "Loading level 'levels/hub'",
                             "hub: the breeding stable\n", "setUserLevelName: levels\\stable",
                             "Loading level 'levels\\stable'", "stable: the crossbreeding menu\n",
                             "stable: back to the hub\n", "Loading level 'levels/hub'", "hub: the quizzes\n",
                             "Loading level 'levels/talk'", "quiz: a signpost read\n", "quiz: back to the hub\n",
                             "END: saveGame( 0 )", "quiz: saved\n", "Loading level 'levels/hub'"})
    {
        at = after(text, step, at);
        EXPECT_NE(at, std::string::npos) << step << "\n" << text;
    }
    // The career's stable: the slot is not loaded over it.
    EXPECT_EQ(text.find("stable: the saved foal"), std::string::npos) << text;
    // Each press acts once; 2, held on into the hub, opens no stable door.
    EXPECT_EQ(countOf(text, "hub: the breeding stable"), 1) << text;
    EXPECT_EQ(countOf(text, "hub: the quizzes"), 1) << text;
    EXPECT_EQ(countOf(text, "hub: stable door"), 0) << text;
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
    expectDemoReference(run, 0, "hub_breeding_frame", "tests/game/career/data");
    expectDemoReference(run, 1, "hub_quizzes_frame", "tests/game/career/data");
}
