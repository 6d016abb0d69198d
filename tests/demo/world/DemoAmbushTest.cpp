// The ambush yard: five enemies of the group manager round the hero, who
// walks in through the gate (up on the cross) and out again (A). Attack
// coins light an enemy red and goto coins place it on the marker; the "atak"
// semaphore (attackers amount 2) sends every third attack coin back. Combat
// starts with the first attack and finishes once the hero has left. Two runs
// give the same frames and the same lines.
//
// The references (frames 120, 200 and 590), seen from above the gate: the
// hero (the red block) inside the yard among five green enemies, none red
// yet; two enemies red on either side of the hero; the yard after the hero
// left, every enemy green.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
// The level's own lines, in order.
std::string ambushLines(const std::string& log)
{
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("ambush: ", 0) == 0)
            out += line + "\n";
    return out;
}
} // namespace

TEST(DemoAmbush, EnemiesTakeTurnsRoundTheHero)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/ai/data/ambush_walk.pads'";
    DemoRun runs[2];
    std::string lines[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoambush" : "demoambush2", "levels\\ambush", 600, {120, 200, 590}, options,
                          runs[run]),
                  "");
        lines[run] = ambushLines(runs[run].log());
    }
    const std::string& log = lines[0];
    EXPECT_EQ(lines[0], lines[1]);

    // At most two red at once, and two at some moment; the third is sent back.
    int red = 0, most = 0;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
    {
        if (line == "ambush: hasAttackCoin, red")
            most = std::max(most, ++red);
        else if (line == "ambush: relieveCoin (attack)")
            --red;
    }
    EXPECT_EQ(most, 2) << log;
    EXPECT_EQ(red, 0) << log;
    EXPECT_GT(countOf(log, "ambush: two attack already, the coin goes back\n"), 0) << log;
    EXPECT_GT(countOf(log, "ambush: hasGotoCoin, placed\n"), 0) << log;

    // Every one of the five hears the start after the hero came in, and the
    // end after it went out.
    const size_t in_ = log.find("ambush: the hero walks in\n"), out = log.find("ambush: the hero walks out\n");
    ASSERT_NE(in_, std::string::npos);
    ASSERT_NE(out, std::string::npos);
    EXPECT_EQ(countOf(log, "ambush: combatStarted\n"), 5) << log;
    EXPECT_EQ(countOf(log, "ambush: combatFinished\n"), 5) << log;
    EXPECT_GT(log.find("ambush: combatStarted\n"), in_);
    EXPECT_LT(log.find("ambush: combatStarted\n"), out);
    EXPECT_GT(log.find("ambush: combatFinished\n"), out);
    expectDemoFrames(runs[0], runs[1], {"ambush_inside", "ambush_two_red", "ambush_after"}, "tests/game/ai/data");
}
