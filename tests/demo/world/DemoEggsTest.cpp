// The eggs yard: a stork carries an egg across and lets it go over the
// basket, which the egg reaches (the basket shows it); the water cannon on
// the fence throws from its three factories, switched every 150 updates:
// eggs, then water bullets that run round the pond on "Circle01" and break
// the clay pot, then glove bullets at the horse, which rides into their way
// from frame 200 and flinches at each hit. Two runs give the same frames.
//
// The references, seen from behind the horse's start on its right:
// eggs_fall.png (frame 90): the stork over the far right with its egg
// falling towards the basket, a cannon egg gliding out over the yard;
// eggs_pot.png (frame 180): a water bullet at the red pot, another on its
// way round the pond; eggs_stream.png (frame 320): blue water bullets on
// the loop round the pond, the pot's shards beyond it, red glove bullets
// leaving the cannon on the left, the egg in the basket on the right;
// eggs_flinch.png (frame 480): the trotting horse with the red flinch mark
// over it, its rider's leg swung out by the flinch (a flinch for each glove
// hit, now that the thrower's targets have their axis-list entries).
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoEggs, StorkCannonPotAndFlinch)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/combat/data/eggs_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoeggs" : "demoeggs2", "levels\\eggs", 500, {90, 180, 320, 480}, options,
                          runs[run]),
                  "");
        const std::string log = runs[run].log();
        const size_t released = log.find("eggs: the stork releases the egg\n");
        const size_t caught = log.find("eggs: an egg lands in the basket\n");
        ASSERT_NE(caught, std::string::npos) << log;
        EXPECT_LT(released, caught);
        // The factories in turn, each once in 450 updates.
        const size_t eggs = log.find("eggs: the cannon takes eggs\n");
        const size_t water = log.find("eggs: the cannon takes water bullets\n");
        const size_t gloves = log.find("eggs: the cannon takes glove bullets\n");
        ASSERT_NE(gloves, std::string::npos) << log;
        EXPECT_LT(eggs, water);
        EXPECT_LT(water, gloves);
        // The water bullets break the pot once, before the gloves come.
        EXPECT_EQ(countOf(log, "eggs: the pot breaks\n"), 1) << log;
        EXPECT_LT(water, log.find("eggs: the pot breaks\n"));
        EXPECT_LT(log.find("eggs: the pot breaks\n"), gloves);
        // The horse rides off and every glove hit makes it flinch.
        const size_t walk = log.find("eggs: walk\n");
        ASSERT_NE(walk, std::string::npos) << log;
        const int hits = countOf(log, "eggs: a glove bullet hits\n");
        EXPECT_GE(hits, 2) << log;
        EXPECT_GE(countOf(log.substr(gloves), "eggs: the horse flinches\n"), hits) << log;
        EXPECT_LT(walk, log.find("eggs: a glove bullet hits\n"));
    }
    expectDemoFrames(runs[0], runs[1], {"eggs_fall", "eggs_pot", "eggs_stream", "eggs_flinch"},
                     "tests/game/combat/data");
}
