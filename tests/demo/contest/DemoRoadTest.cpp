// The road a new player takes, played through the game on the demo disc
// with input scripts built below (the pointer from -1 to 1, x right and y
// down; the game shows 60 frames a second). The first run starts a new
// game, names and dresses the rider, rides the show jumping with a missed take-off to
// its result, reads the results on the hub, grooms a spot in the yard from
// the hub's stable door, comes back with one press and quits through the
// HOME menu. The second run, over the same save folder, finds what the
// first one kept: the rider in her dress on her stand under her name, the medal on the
// hub, the groomed horse in the yard, and a meadow whose own values the
// yard's did not touch. The third loads her game through the load screen,
// which counts her medal, grooms a second spot and saves the loaded game
// again; the fourth still finds everything: her dress, both spots clean on
// the coat and no longer offered to the brush. On the way every screen's
// drawn text says what its keys do, naming the remote's buttons as the
// headless game plays the remote, and the log carries no warning.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kRoadStart = "scripts/demo/frontend.def";

// What must not come into the road's log: a warning of any kind, and the
// traces that used to bury them (a sound's end spelt as code, every press's
// "accept" on the hub).
std::string noiseIn(const std::string& log)
{
    for (const char* line : {"WARNING", "has no result record", "unreferenced key", "sendv(getActor(), finished)",
                             "processAction accept", "Failed to link"})
        if (log.find(line) != std::string::npos)
            return line;
    return "";
}

// A run's "-textbounds" log: one line a text a frame, the frame first, the
// opacity seventh and the text last, in quotes.
struct DrawnText
{
    int frame;
    float alpha;
    std::string text;
};
std::vector<DrawnText> drawnTexts(const std::string& path)
{
    std::vector<DrawnText> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        DrawnText t{};
        float box[5];
        const size_t quote = line.find('"');
        if (quote == std::string::npos || line.size() < quote + 2 ||
            std::sscanf(line.c_str(), "%d %f %f %f %f %f %f", &t.frame, &box[0], &box[1], &box[2], &box[3], &box[4],
                        &t.alpha) != 7)
            continue;
        t.text = line.substr(quote + 1, line.size() - quote - 2);
        out.push_back(t);
    }
    return out;
}

// The first of `texts` that no line of the log draws, or "".
std::string missingText(const std::vector<DrawnText>& drawn, const std::vector<const char*>& texts)
{
    for (const char* t : texts)
        if (std::none_of(drawn.begin(), drawn.end(),
                         [t](const DrawnText& d) { return d.text.find(t) != std::string::npos; }))
            return t;
    return "";
}

// A leaves the title, "New game" opens the stands, the first stand's "New
// game" makes a rider there; "Next" opens the name keyboard, where "Rosa"
// is typed and Return takes her to her customisation menu; "Random"
// dresses her and OK saves her into the first slot and opens the hub. The
// pointer chooses the first event's show jumping. On the course Up
// starts the canter; no take-off is asked at the first obstacle, which is a
// refusal, and the horse is put back before it; Up rides on, and A every
// few frames takes off at each obstacle as the horse reaches it. Back on
// the hub C on the Nunchuk opens the results, whose OK closes them. Button
// 2, held for over half a second, opens the stable door once; in the yard
// "brush" opens the brushes and the brush is dragged round above the horse
// onto its second spot. Button 2 leads back to the hub, where HOME, down
// twice and A quit the game.
std::string firstRun()
{
    DemoPads p;
    p.newRiderToHub();
    p.click(780, -0.69f, -0.317f);
    p.press(920, "UP");
    p.press(1370, "UP");
    for (int f = 1380; f < 3570; f += 6)
        p.press(f, "A");
    p.add(3850, "nunchuk on");
    p.press(3870, "C");
    p.click(4370, 0.709f, 0.625f);
    p.press(4810, "2", 35);
    p.add(4846, "pointer off");
    p.layoutPointer(4960, 78.0f, 385.0f);
    p.press(4963, "A");
    p.brushOnto(4980, 267.8f, 241.2f);
    p.press(5130, "2", 20);
    p.press(5310, "HOME", 1);
    p.press(5320, "DOWN", 1);
    p.press(5325, "DOWN", 1);
    p.press(5330, "A", 1);
    return p.text();
}

// A leaves the title and "New game" opens the stands, where the first one
// shows the rider the first run made; its "Load" loads her game into the
// hub. Button 2 opens the stable door and, in the yard, leads back; Z on
// the Nunchuk leads to the meadow, where PLUS opens the backpack.
std::string secondRun()
{
    DemoPads p;
    p.loadFirstRiderToHub();
    p.press(600, "2", 35);
    p.press(820, "2", 20);
    p.add(900, "nunchuk on");
    p.press(1000, "Z", 10);
    p.press(1250, "PLUS");
    return p.text();
}

// A leaves the title and "Load game" opens the load screen, where the
// first slot is chosen (its summary shows) and OK loads it into the hub.
// Button 2 opens the stable door; in the yard "brush" opens the brushes and
// the brush is dragged onto the third spot; button 2 leads back to the hub.
std::string thirdRun()
{
    DemoPads p;
    p.press(60, "A");
    p.click(150, -0.828f, -0.321f);
    p.click(260, -0.375f, -0.494f);
    p.click(290, 0.619f, 0.571f);
    p.add(300, "pointer off");
    p.openTheYardsBrushes(600);
    p.brushOnto(770, 328.5f, 234.3f);
    p.press(900, "2", 20);
    return p.text();
}

// A leaves the title and "New game" opens the stands, the first holding the
// rider; its "Load" loads her game into the hub, button 2 opens the stable
// door and, in the yard, "brush" opens the brushes.
std::string fourthRun()
{
    DemoPads p;
    p.loadFirstRiderToHub();
    p.openTheYardsBrushes(600);
    p.add(790, "pointer off");
    return p.text();
}
} // namespace

// The references of the first run:
//   road_rider_frame.png (frame 300): "Who rides?" over the gallery, "A
//     girl", "A boy" and "Next";
//   road_dress_frame.png (frame 600): the rider dressed at random, "Body",
//     "Gear", "Random" at the top and OK below;
//   road_hub_frame.png (frame 750): the hub on "Spring Meeting", the three
//     disciplines with empty rings, the breeding, stable and results signs,
//     the mission board, the meadow sign, the quizzes' sign under the
//     contests and the ticker;
//   road_refusal_frame.png (frame 1240): the horse standing before the
//     first obstacle under "A refusal: 4 faults...", the stopwatch and
//     "2nd" at the right;
//   road_board_frame.png (frame 3690): the scoreboard under "A silver
//     medal.": the time 00:44.13, faults 4, the grade B+ and the skill won
//     (the rider's first level, which unlocks no jacket);
//   road_results_frame.png (frame 4360): the results table, its title
//     "Results" inside its tab, the silver medal's row and the OK button;
//   road_groomed_frame.png (frame 5090): the yard with the second spot
//     wiped (its ring gone, a streak of clean coat), the brushing meter's
//     heart grown;
//   road_home_frame.png (frame 5322): the HOME menu over the hub, "Quit to
//     the system menu" chosen.
// And of the second run:
//   road_stand_frame.png (frame 300): the first stand's rider in the dress
//     the first run gave her, "Rosa" under the stand, "Load";
//   road_medal_frame.png (frame 560): the hub, a silver medal beside "Show
//     jumping";
//   road_yard_frame.png (frame 780): the yard's horse with the first run's
//     brushing in its meter and the streak it wiped on the coat;
//   road_meadow_frame.png (frame 1300): the meadow's backpack under its
//     tutorial panel, shown the first time though the yard was groomed.
// Of the third run:
//   road_load_frame.png (frame 285): the load screen, the first slot
//     "Rosa" marked, her summary: "Amateur" and the medals 0, 1 and 0;
// And of the fourth:
//   road_stand_frame.png again (frame 300): the third run's save kept her
//     dress;
//   road_kept_frame.png (frame 820): the yard, the coat wiped at the second
//     and the third spot, the rings of the first and the fourth alone.
TEST(DemoRoad, ANewRiderRidesGroomsQuitsAndFindsItAllAgain)
{
    const std::string saves = makeTempDir("roadsaves");
    const std::string texts = textBoundsPath("roadFirst");
    DemoRun first;
    ASSERT_EQ(runDemo("demoroad", kRoadStart, 5490, {300, 600, 750, 1240, 3690, 4360, 5090, 5322}, "-savedir='" + saves + "' -textbounds='" + texts + "' " +
                                                           demoPadsOption("demoroadpads", firstRun()),
                      first),
              "");
    const std::string log = first.log();
    EXPECT_EQ(missingStep(log, {"front end: new game in slot 0\n",
                                "eUINameEntry: the name is 'Rosa'\n", "new rider: menu random\n",
                                "new rider: saved in slot 0\n", "Loading level 'levels/hub'", "hub: contest J1\n",
                                "Loading level 'levels/jumping'", "jumping: refusal 1\n",
                                "jumping: back on the course\n", "right jumps 8.000000", "jumping: saved\n",
                                "jumping: finished in ", "Loading level 'levels/hub'", "hub: results\n",
                                "hub: results closed\n", "hub: stable door\n", "Loading level 'levels\\grooming'",
                                "grooming: spot 2 wiped, brushing need 55\n", "grooming: back to the hub\n",
                                "grooming: saved\n", "Loading level 'levels/hub'", "theEnd"}),
              "")
        << log;
    EXPECT_EQ(countOf(log, "hub: stable door"), 1) << log;
    EXPECT_EQ(countOf(log, "grooming: back to the hub"), 1) << log;
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news"}), "");
    EXPECT_EQ(noiseIn(log), "") << log;
    // Every screen says what its keys do, naming the remote's buttons: the
    // run is headless, its input script plays the remote.
    const std::vector<DrawnText> drawn = drawnTexts(texts);
    EXPECT_EQ(missingText(drawn, {"Press A to begin.", "Pointer: point at an entry. A: choose it.",
                                  "Cross left and Cross right, or A on the arrows",
                                  "Pointer and A: choose a girl or a boy, then Next.",
                                  "Cross pad: a letter, A: type it, B: erase.", "Pointer and A: Body, then a part and",
                                  "C: Results", "Z: Meadow", "2: Stable", "1: Mission board", "Jump now: A!", "Brush",
                                  "Feed", "Pet", "a treat to its mouth; the arrow closes a list. 2: back to the hub.",
                                  "Pointer or Cross up and Cross down: choose. A: confirm. B or HOME: back to the game."}),
              "");
    EXPECT_NE(log.find("_textToDisplayCross up: canter. Stick: steer. A in front of a jump: jump."),
              std::string::npos)
        << log;
    // No tag is left for a picture, and a timed round's result is its time
    // and faults, not their sum as points.
    for (const DrawnText& d : drawn)
    {
        EXPECT_EQ(d.text.find('#'), std::string::npos) << d.frame << ": " << d.text;
        EXPECT_EQ(d.text.find(" pts"), std::string::npos) << d.frame << ": " << d.text;
    }
    EXPECT_EQ(missingText(drawn, {"44.13 s, 4 faults"}), "");
    // "Jump the red fence" goes with the first jump, long before the finish;
    // from the results table's OK the hub comes in as the table goes, so
    // some text of the event stands in every frame until the hub is there.
    for (const DrawnText& d : drawn)
        EXPECT_FALSE(d.text == "Jump the red fence" && d.frame > 2500) << d.frame;
    for (int frame = 4376; frame < 4560; ++frame)
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [frame](const DrawnText& d) {
            return d.frame == frame && d.text == "Spring Meeting" && d.alpha >= 0.25f;
        })) << "nothing of the event in frame " << frame;
    std::remove(texts.c_str());
    const char* const firstFrames[] = {"road_rider_frame",   "road_dress_frame",   "road_hub_frame",
                                       "road_refusal_frame", "road_board_frame",   "road_results_frame",
                                       "road_groomed_frame", "road_home_frame"};
    for (size_t k = 0; k < 8; ++k)
        expectDemoReference(first, k, firstFrames[k], "tests/game/career/data");

    // The second run loads what the first one saved.
    const std::string again = textBoundsPath("roadSecond");
    DemoRun second;
    ASSERT_EQ(runDemo("demoroad2", kRoadStart, 1320, {300, 560, 780, 1300},
                      "-savedir='" + saves + "' -textbounds='" + again + "' " +
                          demoPadsOption("demoroadpads2", secondRun()),
                      second),
              "");
    const std::string loaded = second.log();
    EXPECT_EQ(missingStep(loaded, {" 1 active slots\n", "eMemoryCard::loadSlotAndDeserialize(0)",
                                   "Loading level 'levels/hub'", "hub: stable door\n",
                                   "grooming: the horse is dirty, brushing need 55\n", "grooming: spot 2 is clean\n",
                                   "grooming: back to the hub\n",
                                   "Loading level 'levels/hub'", "hud: the meadow", "hud: the backpack",
                                   "hud: tutorial backpackTab"}),
              "")
        << loaded;
    // Nothing was done in the yard this time: nothing is saved.
    EXPECT_EQ(loaded.find("grooming: saved"), std::string::npos) << loaded;
    EXPECT_EQ(textsOutOfThePicture(again, 14.0f, {"Championship news"}), "");
    EXPECT_EQ(noiseIn(loaded), "") << loaded;
    // The meadow's HUD and the backpack name their keys and tabs.
    EXPECT_EQ(missingText(drawnTexts(again),
                          {"1: a photo. +: the backpack. A: the action shown. Pointer and A on an icon or", "Photos",
                           "Items", "Quest", "Stars", "Skills",
                           "Pointer and A: a tab. A on the cross, or B: close the backpack."}),
              "");
    // Her stand shows the name she was given.
    std::ifstream shown(again);
    const std::string shownTexts((std::istreambuf_iterator<char>(shown)), {});
    EXPECT_NE(shownTexts.find("\"Rosa\""), std::string::npos) << shownTexts;
    std::remove(again.c_str());
    const char* const secondFrames[] = {"road_stand_frame", "road_medal_frame", "road_yard_frame", "road_meadow_frame"};
    for (size_t k = 0; k < 4; ++k)
        expectDemoReference(second, k, secondFrames[k], "tests/game/career/data");

    // The third run loads her game through the load screen, whose summary
    // counts the silver medal, grooms the third spot and saves again.
    DemoRun third;
    ASSERT_EQ(runDemo("demoroad3", kRoadStart, 1150, {285},
                      "-savedir='" + saves + "' " + demoPadsOption("demoroadpads3", thirdRun()), third),
              "");
    const std::string reloaded = third.log();
    EXPECT_EQ(missingStep(reloaded, {"front end: slot 0 difficulty 0 medals 0 1 0\n", "front end: load slot 0\n",
                                     "Loading level 'levels/hub'", "hub: stable door\n",
                                     "grooming: the horse is dirty, brushing need 55\n", "grooming: spot 2 is clean\n",
                                     "grooming: the brush\n", "grooming: brushed spot 3\n",
                                     "grooming: spot 3 wiped, brushing need 30\n", "grooming: back to the hub\n",
                                     "grooming: saved\n", "Loading level 'levels/hub'"}),
              "")
        << reloaded;
    expectDemoReference(third, 0, "road_load_frame", "tests/game/career/data");

    // The fourth run finds what the third one saved over the loaded game:
    // her stand shows her in the dress of the first run, and in the yard the
    // coat is wiped at both spots and only the first and the fourth are
    // offered to the brush.
    DemoRun fourth;
    ASSERT_EQ(runDemo("demoroad4", kRoadStart, 830, {300, 820},
                      "-savedir='" + saves + "' " + demoPadsOption("demoroadpads4", fourthRun()), fourth),
              "");
    const std::string last = fourth.log();
    EXPECT_EQ(missingStep(last, {"eMemoryCard::loadSlotAndDeserialize(0)", "Loading level 'levels/hub'",
                                 "grooming: the horse is dirty, brushing need 30\n", "grooming: spot 2 is clean\n",
                                 "grooming: spot 3 is clean\n", "grooming: the brush\n"}),
              "")
        << last;
    expectDemoReference(fourth, 0, "road_stand_frame", "tests/game/career/data", "road_stand_kept_actual");
    expectDemoReference(fourth, 1, "road_kept_frame", "tests/game/career/data");
}
