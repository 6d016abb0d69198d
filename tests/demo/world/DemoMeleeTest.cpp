// The melee yard: the hero swings between two enemies (only the one in
// front flinches, once for each update of the swing) and turns to it (the
// walking physics' older input model aims a swing at the best enemy in
// front), walks to the yard's wall past that enemy, which touches the
// walking hero and hurts it ("hit": the hero is not attacking then), and
// swings at the wall ("breakAttack", the hero recoils); held Z blocks,
// turning the hero back to the enemy that hurt it; the totem lights
// the lamp of the hero's side; the bell rings the two lamps within its box
// every 90 updates and not the third; the totem's notificator shows a white
// cap while B keeps the hero invisible. Two runs give the same frames.
//
// The references, seen from the north above the yard (east on the left):
// melee_flinch.png (frame 46): the red hero between the two dark red
// enemies, turned a little toward the one nearer the wall, which shows the
// yellow mark, the totem's right lamp lit; melee_lamps.png (frame 150): the
// hero at the wall, still turned, the two lamps beside the orange bell lit;
// melee_at_wall.png (frame 195): the hero against the wall, the lamps dark
// again; melee_recoil.png (frame 240): the hero a step back from the wall
// after its swing broke off, blocking, turned toward the enemy behind it,
// and invisible: the totem's white cap shows.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoMelee, SwingsFlinchesBreaksAndLamps)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/combat/data/melee_swings.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demomelee" : "demomelee2", "levels\\melee", 260, {46, 150, 195, 240}, options,
                          runs[run]),
                  "");
        const std::string log = runs[run].log();
        EXPECT_EQ(countOf(log, "melee: the hero swings\n"), 2) << log;
        EXPECT_EQ(countOf(log, "melee: anyAttack, the enemy flinches\n"), 10) << log;
        EXPECT_EQ(countOf(log, "melee: breakAttack, the hero recoils\n"), 1) << log;
        EXPECT_LT(log.find("melee: anyAttack"), log.find("melee: breakAttack"));
        // Touches hurt only between the swings, never during one.
        const size_t firstHit = log.find("melee: hit, the enemy hurts the hero\n");
        const size_t lastHit = log.rfind("melee: hit, the enemy hurts the hero\n");
        ASSERT_NE(firstHit, std::string::npos) << log;
        EXPECT_LT(log.rfind("melee: anyAttack"), firstHit);
        EXPECT_LT(lastHit, log.rfind("melee: the hero swings\n"));
        EXPECT_EQ(countOf(log, "melee: the totem lights its right lamp\n"), 1) << log;
        EXPECT_EQ(countOf(log, "melee: the hero blocks, turned to its attacker\n"), 1) << log;
        EXPECT_LT(log.rfind("melee: hit, the enemy hurts the hero\n"), log.find("melee: the hero blocks"));
        EXPECT_EQ(countOf(log, "melee: the bell rings\n"), 2) << log;
        EXPECT_EQ(countOf(log, "melee: a lamp rings\n"), 4) << log;
        // The notificator on the totem: one event each way.
        const size_t hidden = log.find("melee: the hero turns invisible\n");
        const size_t lost = log.find("melee: the totem loses the hero\n");
        const size_t shown = log.find("melee: the hero shows again\n");
        const size_t seen = log.find("melee: the totem sees the hero again\n");
        ASSERT_NE(seen, std::string::npos) << log;
        EXPECT_LT(hidden, lost);
        EXPECT_LT(lost, shown);
        EXPECT_LT(shown, seen);
        EXPECT_EQ(countOf(log, "melee: the totem loses the hero\n"), 1) << log;
    }
    expectDemoFrames(runs[0], runs[1], {"melee_flinch", "melee_lamps", "melee_at_wall", "melee_recoil"},
                     "tests/game/combat/data");
}
