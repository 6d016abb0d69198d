// The throwing yard: a ball dropped on the yard bounces lower each time,
// rests and stays where it rests (no other writer of its place, such as the
// demo's own physics ball, may take it over because of its name); a second
// ball dropped on the rim of the swallowing pool falls off into it,
// splashes once and bobs; A throws the
// stone at the target box, which its hit knocks back; a crate's four pieces
// burst out in a fan; a star falls from the ledge with its blob shadow on
// the floor below; the hero walks onto the raft, which sinks and floats
// under him, and rises after he walks off. Two runs give the same frames.
//
// The references, seen from the north above the yard (east on the left):
// throwing_fall.png (frame 12): the red ball and the blue ball falling, the
// star at the ledge's edge with its dark shadow on the floor below, the
// hero (the red block in front) beside the raft; throwing_fan.png (frame
// 70): the four brown pieces flying apart, the grey stone high on its way
// to the box, the hero stepping onto the raft; throwing_hit.png (frame
// 140): the stone on the box, knocked back, the blue ball in the pool, the
// red ball at rest, the star on the floor, the hero on the raft;
// throwing_off.png (frame 260): the hero back off the raft.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoThrowing, BouncesSplashesThrowsAndFalls)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/combat/data/throwing_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demothrowing" : "demothrowing2", "levels\\throwing", 300, {12, 70, 140, 260},
                          options, runs[run]),
                  "");
        const std::string log = runs[run].log();
        // The pool's water has its two maps: nothing warns.
        EXPECT_EQ(faultLines(log), "") << log;
        EXPECT_EQ(countOf(log, "throwing: the ball rests at (0, 0, 20)\n"), 1) << log;
        EXPECT_EQ(countOf(log, "throwing: the ball lies at (0, 0, 20)\n"), 1) << log;
        EXPECT_GE(countOf(log, "throwing: the ball bounces\n"), 3) << log;
        EXPECT_EQ(countOf(log, "throwing: the pool ball splashes\n"), 1) << log;
        EXPECT_LT(log.find("throwing: the pool ball meets the rim"), log.find("throwing: the pool ball splashes\n"));
        const size_t pressed = log.find("throwing: A\n");
        const size_t thrown = log.find("throwing: the stone is thrown\n");
        const size_t hit = log.find("throwing: the stone hits\n");
        const size_t knocked = log.find("throwing: the box is knocked\n");
        ASSERT_NE(knocked, std::string::npos) << log;
        EXPECT_LT(pressed, thrown);
        EXPECT_LT(thrown, hit);
        EXPECT_LT(hit, knocked);
        EXPECT_EQ(countOf(log, "throwing: the star lands\n"), 1) << log;
        // Stepped on once and off once.
        EXPECT_EQ(countOf(log, "throwing: the raft sinks\n"), 1) << log;
        EXPECT_EQ(countOf(log, "throwing: the raft rises\n"), 1) << log;
        EXPECT_LT(log.find("throwing: the raft sinks\n"), log.find("throwing: the raft floats\n"));
        EXPECT_LT(log.find("throwing: the raft floats\n"), log.find("throwing: the raft rises\n"));
    }
    expectDemoFrames(runs[0], runs[1], {"throwing_fall", "throwing_fan", "throwing_hit", "throwing_off"}, "tests/game/combat/data");
}
