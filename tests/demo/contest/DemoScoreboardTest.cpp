// The end-of-event board of the demo disc's show jumping ("levels/jumping")
// says what the ride won and nothing more. A gold medal, ridden by the
// horse itself ("-easy") for a rider at level 1 ("-setpf161=1"), raises
// the rider's level to 2, which unlocks the purple and the teal jacket: the
// board names the skill and both jackets. A ride of six refusals (24
// faults, no medal) raises nothing: the board shows the time, the faults
// and the grade alone. Neither board warns of lines it cannot show.
// References (tests/game/career/data), looked at when they were made:
//   scoreboard_gold_frame.png (frame 3000): "Spring Meeting", the map, the
//     time 00:48.03, faults 0, the grade A+, "Jumping skill increased"
//     beside its star in the rider's red, "Purple jacket unlocked" and
//     "Teal jacket unlocked", under the gold medal's hint;
//   scoreboard_no_medal_frame.png (frame 3250): the time 00:52.21, faults
//     24, the grade D and nothing below them, under "No medal this time.".
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Up every 50 frames: the horse canters at each obstacle it is put back
// before and refuses it, until Down every 12 frames from frame 2605 takes
// off at once wherever it is, which clears the course.
std::string refusingRide()
{
    std::vector<std::pair<int, std::string>> events;
    for (int f = 40; f < 3300; f += 50)
        events.insert(events.end(), {{f, "press UP"}, {f + 2, "release UP"}});
    for (int f = 2605; f < 3300; f += 12)
        events.insert(events.end(), {{f, "press DOWN"}, {f + 2, "release DOWN"}});
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string pads;
    for (const auto& e : events)
        pads += std::to_string(e.first) + " 0 " + e.second + "\n";
    return pads;
}
} // namespace

TEST(DemoScoreboard, AMedalRaisesTheRidersLevelAndUnlocksJacketsAndARideWithoutOneWinsNothing)
{
    const std::string texts = textBoundsPath("scoreboardGold");
    DemoRun gold;
    ASSERT_EQ(runDemo("demoscoreboard_gold", "levels\\jumping", 3001, {3000},
                      "-easy -setpf161=1 -textbounds='" + texts + "' " +
                          demoPadsOption("demoscoreboard_gold", "40 0 press UP\n42 0 release UP\n"),
                      gold),
              "");
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f), "");
    std::remove(texts.c_str());
    std::string log = gold.log();
    for (const char* step : {"medal 0.000000 ;", "jumping: the rider's level rises to 2.000000 ;", "jumping: saved\n",
                             "jumping: scoreboard\n"})
        EXPECT_NE(log.find(step), std::string::npos) << step << "\n" << log;
    EXPECT_LT(log.find("jumping: the rider's level rises"), log.find("jumping: saved\n")) << "the level is saved";
    EXPECT_EQ(log.find("Too many items"), std::string::npos) << log;
    expectDemoReference(gold, 0, "scoreboard_gold_frame", "tests/game/career/data");

    DemoRun none;
    ASSERT_EQ(runDemo("demoscoreboard_none", "levels\\jumping", 3251, {3250},
                      demoPadsOption("demoscoreboard_none", refusingRide()), none),
              "");
    log = none.log();
    EXPECT_EQ(countOf(log, "jumping: refusal "), 6) << log;
    EXPECT_NE(log.find("faults 24.000000, medal 3.000000 ;"), std::string::npos) << log;
    EXPECT_NE(log.find("jumping: scoreboard\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("the rider's level rises"), std::string::npos) << log;
    EXPECT_EQ(log.find("Too many items"), std::string::npos) << log;
    expectDemoReference(none, 0, "scoreboard_no_medal_frame", "tests/game/career/data");
}
