// A career played along the whole of its road through the game on the demo
// disc, with input scripts built below (the pointer from -1 to 1, x right
// and y down; 60 frames a second). The first run starts a new game, names
// and dresses the rider and opens the hub; from there it rides the show
// jumping to a silver medal, looks into the meadow, rides the
// cross-country (two refusals, no medal) and the dressage (a bronze medal),
// each to its board and back to the hub, reads the three rows in the
// results table, plays the farrier's mission to its end and back, grooms a
// spot in the yard, visits the breeding stable, reads a signpost of the
// quizzes and quits through the HOME menu. The second run, over the same
// save folder, finds her name and dress on her stand, loads her game
// through the load screen, which counts her medals, finds the mission done
// on the hub's board and its time on the mission screen, and the groomed
// spot clean in the yard, where a second spot is groomed and the game saved
// again; the third still finds her dress on her stand.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const char* const kCareerStart = "scripts/demo/frontend.def";

// Where the hub stands after each step of the first run: the first frame
// it shows its signs again (each event takes as many frames, however the
// game got there).
struct CareerRoad
{
    int jumpingBack = 3749;
    int meadow = jumpingBack + 140;
    int meadowBack = meadow + 312;
    int crossCountryBack = meadowBack + 4351;
    int dressageBack = crossCountryBack + 2852;
    int missionBoard = dressageBack + 800;
    int missionBack = missionBoard + 2546;
    int stableDoor = missionBack + 140;
    int yardBack = stableDoor + 322;
    int breeding = yardBack + 200;
    int breedingBack = breeding + 302;
    int quizzes = breedingBack + 200;
    int quizzesBack = quizzes + 202;
    int home = quizzesBack + 200;
};

// Rosa is made in the first slot and opens the hub (newRiderToHub). The
// pointer chooses the first event's show jumping; Up starts the canter, no
// take-off is asked at the first obstacle (a refusal), Up rides on and A
// every few frames takes off at each obstacle. Back on the hub Z on the
// Nunchuk leads to the meadow and its button 2 back. The cross-country:
// two refusals at the first fence, then A at every fence to the finish.
// The dressage: Up walks on and trots, a flick up answers the first figure
// and a swing to the left the second. C opens the results, whose OK closes
// them; button 1 opens the mission board, where the pointer chooses the
// lost horseshoes: Up twice sets the horse trotting past the horseshoes to
// the farrier and the signers, and the sheet's OK, signed, ends it. Button
// 2 opens the stable door and the brush wipes the second spot; 2 leads
// back. B leads to the breeding stable and its 2 back; PLUS to the
// quizzes, where a signpost is read, and 2 back. HOME, down twice and A
// quit the game.
std::string careerFirstRun(const CareerRoad& r)
{
    DemoPads p;
    p.newRiderToHub();
    p.click(780, -0.69f, -0.317f);
    p.press(920, "UP");
    p.press(1370, "UP");
    for (int f = 1380; f < 3570; f += 6)
        p.press(f, "A");
    p.add(r.jumpingBack + 100, "nunchuk on");
    p.press(r.meadow, "Z", 10);
    p.press(r.meadow + 310, "2", 20);
    const int xc = r.meadowBack + 140;
    p.click(xc, -0.69f, -0.092f);
    p.add(xc + 20, "pointer off");
    p.press(xc + 140, "UP");
    p.press(xc + 590, "UP");
    p.press(xc + 1090, "UP");
    for (int f = xc + 1100; f < xc + 3820; f += 6)
        p.press(f, "A");
    const int dressage = r.crossCountryBack + 138;
    p.click(dressage, -0.69f, -0.55f);
    p.add(dressage + 20, "pointer off");
    p.press(dressage + 140, "UP");
    p.press(dressage + 320, "UP");
    p.gestureKey(dressage + 300, 'T');
    p.gestureKey(dressage + 660, 'V');
    p.press(r.dressageBack + 121, "C");
    p.click(r.dressageBack + 621, 0.709f, 0.625f);
    const int m = r.missionBoard;
    p.press(m, "1");
    p.click(m + 260, 0.0045f, -0.268f);
    p.add(m + 280, "pointer off");
    p.press(m + 320, "UP");
    p.press(m + 350, "UP");
    p.click(m + 2360, 0.49f, 0.857f);
    p.openTheYardsBrushes(r.stableDoor);
    p.brushOnto(r.stableDoor + 170, 267.8f, 241.2f);
    p.press(r.stableDoor + 320, "2", 20);
    p.press(r.breeding, "B");
    p.press(r.breeding + 300, "2", 20);
    p.press(r.quizzes, "PLUS");
    p.click(r.quizzes + 90, -0.6438f, -0.1375f);
    p.add(r.quizzes + 100, "pointer off");
    p.press(r.quizzes + 200, "2", 20);
    p.press(r.home, "HOME", 1);
    p.press(r.home + 10, "DOWN", 1);
    p.press(r.home + 15, "DOWN", 1);
    p.press(r.home + 20, "A", 1);
    return p.text();
}

// A leaves the title, "New game" opens the stands, where the first shows
// her; "Back" leads to the start menu again, whose "Load game" opens the
// load screen: the first slot is chosen (its summary shows) and the tick
// loads it into the hub. Button 1 opens the mission board and B leads
// back; button 2 opens the stable door, where the brush wipes the third
// spot, and 2 leads back.
std::string careerSecondRun()
{
    DemoPads p;
    p.press(60, "A");
    p.click(150, -0.828f, -0.542f);
    p.click(330, -0.7656f, 0.888f);
    p.add(345, "pointer off");
    p.click(480, -0.828f, -0.321f);
    p.click(590, -0.375f, -0.494f);
    p.click(620, 0.619f, 0.571f);
    p.add(630, "pointer off");
    p.press(893, "1");
    p.press(1213, "B");
    p.openTheYardsBrushes(1493);
    p.brushOnto(1663, 328.5f, 234.3f);
    p.press(1813, "2", 20);
    return p.text();
}

// The whole "-textbounds" log of a run, and the file removed.
std::string takeTexts(const std::string& path)
{
    std::string texts;
    {
        std::ifstream in(path);
        texts.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path.c_str());
    return texts;
}
} // namespace

// The references (tests/game/career/data), of the first run:
//   career_dressage_board_frame.png: the dressage's board under "A bronze
//     medal.": 62 points, 2 figures, and the two jackets that the rider's
//     level, risen to 2 (the meadow on the way kept it), unlocks;
//   career_results_frame.png: the results table with the three rows of the
//     Spring Meeting: the dressage's bronze, the show jumping's silver and
//     the cross-country without a medal;
//   career_hub_frame.png: the hub after the mission, the silver medal
//     beside "Show jumping", the bronze beside "Dressage", the mission board
//     done;
// of the second:
//   career_stand_frame.png (frame 300): the first stand, the rider in the
//     dress the first run gave her, "Rosa" under the stand, "Load";
//   career_load_frame.png (frame 615): the load screen, "Rosa" marked, her
//     summary: "Amateur" and the medals 0, 1 and 1;
//   career_loaded_hub_frame.png (frame 873): the loaded hub, its medals and
//     the mission board done;
//   career_missions_frame.png (frame 1193): the mission board, 35 beside
//     "The lost horseshoes";
//   career_yard_frame.png (frame 1660): the yard with its brushes opening,
//     the second spot wiped and the rings of the other three;
// and of the third, career_stand_frame.png again (frame 300).
TEST(DemoCareerRoad, EveryEventEndsWithItsResultTheMissionFinishesAndTheLoadedGameKeepsItAll)
{
    const std::string saves = makeTempDir("careersaves");
    const CareerRoad r;
    const std::string firstTexts = textBoundsPath("careerFirst");
    DemoRun first;
    ASSERT_EQ(runDemo("democareerroad", kCareerStart, r.home + 200,
                      {r.dressageBack - 94, r.dressageBack + 500, r.missionBack + 130},
                      "-savedir='" + saves + "' -textbounds='" + firstTexts + "' " +
                          demoPadsOption("democareerroadpads", careerFirstRun(r)),
                      first),
              "");
    const std::string log = first.log();
    EXPECT_EQ(missingStep(log, {"new rider: saved in slot 0\n", "Loading level 'levels/hub'", "hub: contest J1\n",
                                "jumping: the rider's level rises to 1.0", "jumping: saved\n",
                                "jumping: finished in ", "Loading level 'levels/hub'", "hub: the meadow\n",
                                "hud: the meadow\n", "hud: back to the hub\n", "Loading level 'levels/hub'",
                                "hub: contest C1\n", "crosscountry: saved\n", "crosscountry: finished in ",
                                "Loading level 'levels/hub'", "hub: contest D1\n",
                                "dressage: the rider's level rises to 2.0", "dressage: saved\n",
                                "dressage: medal 2\n", "Loading level 'levels/hub'", "hub: results\n",
                                "hub: results closed\n", "hub: mission board\n", "Loading level 'levels/quests'",
                                "quests: mission 5\n", "quests: mission 5 done in ", "quests: saved\n",
                                "quests: back to the hub\n", "Loading level 'levels/hub'", "hub: stable door\n",
                                "grooming: spot 2 wiped, brushing need 55\n", "grooming: back to the hub\n",
                                "grooming: saved\n", "Loading level 'levels/hub'", "hub: the breeding stable\n",
                                "stable: the crossbreeding menu\n", "stable: back to the hub\n",
                                "Loading level 'levels/hub'", "hub: the quizzes\n", "quiz: a signpost read\n",
                                "quiz: back to the hub\n", "quiz: saved\n", "Loading level 'levels/hub'",
                                "Back to WII system browser...\n"}),
              "")
        << log;
    // Each way in is taken once.
    for (const char* once : {"hub: contest J1\n", "hub: contest C1\n", "hub: contest D1\n", "hub: mission board\n",
                             "hub: stable door\n", "hub: the breeding stable\n", "hub: the quizzes\n"})
        EXPECT_EQ(countOf(log, once), 1) << once;
    EXPECT_EQ(textsOutOfThePicture(firstTexts, 14.0f, {"Championship news", "#REWIND#"}), "");
    const std::string shownFirst = takeTexts(firstTexts);
    EXPECT_NE(shownFirst.find("\"1: Mission done\""), std::string::npos);
    const char* const firstFrames[] = {"career_dressage_board_frame", "career_results_frame", "career_hub_frame"};
    for (size_t k = 0; k < 3; ++k)
        expectDemoReference(first, k, firstFrames[k], "tests/game/career/data");

    // The second run finds her on her stand and loads her game through the
    // load screen, which counts the silver and the bronze medal.
    const std::string secondTexts = textBoundsPath("careerSecond");
    DemoRun second;
    ASSERT_EQ(runDemo("democareerroad2", kCareerStart, 2100, {300, 615, 873, 1193, 1660},
                      "-savedir='" + saves + "' -textbounds='" + secondTexts + "' " +
                          demoPadsOption("democareerroadpads2", careerSecondRun()),
                      second),
              "");
    const std::string loaded = second.log();
    EXPECT_EQ(missingStep(loaded, {"front end: slots back\n", "front end: loadGame\n",
                                   "front end: slot 0 difficulty 0 medals 0 1 1\n", "front end: load slot 0\n",
                                   "Loading level 'levels/hub'", "hub: mission board\n",
                                   "Loading level 'levels/quests'", "quests: back to the hub\n",
                                   "Loading level 'levels/hub'", "hub: stable door\n",
                                   "grooming: the horse is dirty, brushing need 55\n", "grooming: spot 2 is clean\n",
                                   "grooming: spot 3 wiped, brushing need 30\n", "grooming: saved\n",
                                   "Loading level 'levels/hub'"}),
              "")
        << loaded;
    EXPECT_EQ(textsOutOfThePicture(secondTexts, 14.0f, {"Championship news"}), "");
    const std::string shownSecond = takeTexts(secondTexts);
    // Her name on her stand and in the load screen's list and summary; the
    // mission done on the hub's board and its time on the mission screen.
    EXPECT_GE(countOf(shownSecond, "\"Rosa\""), 2);
    EXPECT_NE(shownSecond.find("\"1: Mission done\""), std::string::npos);
    EXPECT_NE(shownSecond.find("\"35\""), std::string::npos);
    const char* const secondFrames[] = {"career_stand_frame", "career_load_frame", "career_loaded_hub_frame",
                                        "career_missions_frame", "career_yard_frame"};
    for (size_t k = 0; k < 5; ++k)
        expectDemoReference(second, k, secondFrames[k], "tests/game/career/data");

    // The third run finds her dress on her stand after the second one saved
    // her loaded game again.
    DemoPads stand;
    stand.press(60, "A");
    stand.click(150, -0.828f, -0.542f);
    DemoRun third;
    ASSERT_EQ(runDemo("democareerroad3", kCareerStart, 301, {300},
                      "-savedir='" + saves + "' " + demoPadsOption("democareerroadpads3", stand.text()), third),
              "");
    EXPECT_NE(third.log().find(" 1 active slots\n"), std::string::npos) << third.log();
    expectDemoReference(third, 0, "career_stand_frame", "tests/game/career/data", "career_stand_kept_actual");
}
