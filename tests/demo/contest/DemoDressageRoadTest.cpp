// The career's dressage as a new player meets it, played through the game
// on the demo disc with input scripts built below (the pointer from -1 to 1,
// x right and y down; the game shows 60 frames a second). The first run
// starts a new game, names the rider and dresses her (as the road test
// does), chooses the first event's dressage on the hub, walks on and trots
// through the test, answering the first two of its five figures with the
// remote (moved as the window's gesture keys move it) and leaving the
// others to run out of time, and comes back to the hub with a bronze medal;
// C on the Nunchuk opens the results table, whose OK closes it. The second
// run, over the same save folder, loads her game and finds the medal on the
// hub and the test's row in the results table.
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
// The front end over the gallery, as the game opens on the disc.
const char* const kFrontEnd = "scripts/demo/frontend.def";

// A leaves the title, "New game" opens the stands, the first stand's "New
// game" makes a rider there; "Next" opens the name keyboard, where "Rosa"
// is typed; "Random" dresses her and OK saves her into the first slot and
// opens the hub, where the pointer chooses "Dressage". In the arena Up
// walks on and Up again trots; the first figure (an up arrow) gets a flick
// up and the second (a left arrow) a swing to the left. Back on the hub C
// on the Nunchuk opens the results, whose OK closes them.
std::string firstDressageRun()
{
    DemoPads p;
    p.newRiderToHub();
    p.click(780, -0.69f, -0.55f);
    p.add(800, "pointer off");
    p.press(920, "UP");
    p.press(1100, "UP");
    p.gestureKey(1080, 'T');
    p.gestureKey(1440, 'V');
    p.add(3500, "nunchuk on");
    p.press(3520, "C");
    p.click(4100, 0.709f, 0.625f);
    return p.text();
}

// A leaves the title, "New game" opens the stands and the first one's
// "Load" loads her game into the hub; C on the Nunchuk opens the results.
std::string secondDressageRun()
{
    DemoPads p;
    p.loadFirstRiderToHub();
    p.add(600, "nunchuk on");
    p.press(620, "C");
    p.click(1150, 0.709f, 0.625f);
    return p.text();
}
} // namespace

// The references of the first run:
//   dressage_road_arena_frame.png (frame 900): the arena from behind A as
//     the hub's choice opens it, the horse at A under the hint naming the
//     keys, its rider in the dress chosen for her (the arena's own test,
//     which has no save, has the default dress);
//   dressage_road_board_frame.png (frame 3400): the event's board under "A
//     bronze medal.": 62 points, 2 figures, the grade C+ and the dressage
//     skill gained;
// and of the second run:
//   dressage_road_medal_frame.png (frame 560): the hub on "Spring Meeting"
//     with a bronze medal beside "Dressage";
//   dressage_road_results_frame.png (frame 1100): the results table with
//     the test's row: the bronze medal, "Spring Meeting", "Dressage" and
//     "62.00 pts".
TEST(DemoDressageRoad, TheHubsDressageIsRiddenToAMedalThatTheSlotKeeps)
{
    const std::string saves = makeTempDir("dressageroadsaves");
    const std::string texts = textBoundsPath("dressageRoadFirst");
    DemoRun first;
    ASSERT_EQ(runDemo("demodressageroad", kFrontEnd, 4300, {900, 3400},
                      "-savedir='" + saves + "' -textbounds='" + texts + "' " +
                          demoPadsOption("demodressageroadpads", firstDressageRun()),
                      first),
              "");
    const std::string log = first.log();
    EXPECT_EQ(
        missingStep(log, {"new rider: saved in slot 0\n", "Loading level 'levels/hub'", "hub: contest D1\n",
                          "Loading level 'levels/dressage'", "dressage: at A\n", "dressage: walk\n",
                          "dressage: figure performed, 1\n", "dressage: trot\n", "dressage: figure performed, 2\n",
                          "dressage: the figure ridden\n", "dressage: saved\n",
                          "dressage: finished, figures performed 2\n", "dressage: points 62\n", "dressage: medal 2\n",
                          "Loading level 'levels/hub'", "hub: results\n", "hub: results closed\n"}),
        "")
        << log;
    EXPECT_EQ(countOf(log, "dressage: figure performed"), 2) << log;
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news"}), "");
    std::remove(texts.c_str());
    // The arena opens as it does from its folder.
    expectDemoReference(first, 0, "dressage_road_arena_frame", "tests/game/career/data");
    expectDemoReference(first, 1, "dressage_road_board_frame", "tests/game/career/data");

    // The second run loads what the first one saved.
    const std::string again = textBoundsPath("dressageRoadSecond");
    DemoRun second;
    ASSERT_EQ(runDemo("demodressageroad2", kFrontEnd, 1400, {560, 1100},
                      "-savedir='" + saves + "' -textbounds='" + again + "' " +
                          demoPadsOption("demodressageroadpads2", secondDressageRun()),
                      second),
              "");
    EXPECT_EQ(missingStep(second.log(), {" 1 active slots\n", "eMemoryCard::loadSlotAndDeserialize(0)",
                                         "Loading level 'levels/hub'", "hub: results\n", "hub: results closed\n"}),
              "")
        << second.log();
    EXPECT_EQ(textsOutOfThePicture(again, 14.0f, {"Championship news"}), "");
    // The table shows the points the first run saved.
    std::ifstream shown(again);
    const std::string shownTexts((std::istreambuf_iterator<char>(shown)), {});
    EXPECT_NE(shownTexts.find("\"62.00 pts\""), std::string::npos) << shownTexts.substr(0, 2000);
    std::remove(again.c_str());
    expectDemoReference(second, 0, "dressage_road_medal_frame", "tests/game/career/data");
    expectDemoReference(second, 1, "dressage_road_results_frame", "tests/game/career/data");
}
