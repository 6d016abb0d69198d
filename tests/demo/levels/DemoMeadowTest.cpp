// The demo disc's meadow ("levels/meadow"): the riding level's horse,
// ridden by an input script at a canter towards the gate, drives the five
// foals of the herd through it into the paddock, each telling its script
// "foalCompleted"; the butterflies beside the way rise as it passes; the
// groom registers its near stall, claims it and walks there as a follower,
// its agent telling the script "targetReached" on arrival, then registers
// and claims the far one, walks on, and finds none left; nothing warns.
// Two runs give the same frames. The references:
//   meadow_drive_frame.png: the horse cantering up behind the herd, the
//     swarm rising on the right, the groom at the near stall;
//   meadow_gate_frame.png: the foals gathered at the gate, the groom on
//     its way to the far stall (out of the picture);
//   meadow_paddock_frame.png: every foal in the paddock, the horse standing
//     before the gate, the groom at the far stall (out of the picture).
// The pond in the lower left flows with its actor's clock, so its water
// differs between the first two shots while nothing else crosses it.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(DemoMeadow, TheHorseDrivesTheHerdThroughTheGate)
{
    // Walk, trot and canter; from frame 480 back down to a stand.
    const std::string options = demoPadsOption("demomeadow", "60 0 press UP\n62 0 release UP\n90 0 press UP\n"
                                                             "92 0 release UP\n120 0 press UP\n122 0 release UP\n"
                                                             "480 0 press DOWN\n482 0 release DOWN\n"
                                                             "600 0 press DOWN\n602 0 release DOWN\n"
                                                             "640 0 press DOWN\n642 0 release DOWN\n");
    const std::vector<int> shots = {150, 300, 619};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demomeadow_a", "levels\\meadow", 620, shots, options, runs[0]), "");
    const std::string text = runs[0].log();
    EXPECT_EQ(countOf(text, "meadow: foalCompleted"), 5) << text;
    for (const char* line : {"meadow: drive", "meadow: the pond flows", "meadow: canter"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(faultLines(text), "") << text;
    // The groom's walks, in order: each claim is followed by its arrival.
    size_t at = 0;
    for (const char* line : {"meadow: groom claims a stall", "meadow: groom reached its stall", "meadow: groom claims the other stall",
                             "meadow: groom reached its stall", "meadow: no free stall left"})
    {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        ++at;
    }
    EXPECT_EQ(countOf(text, "meadow: groom reached its stall"), 2) << text;
    ASSERT_EQ(runDemo("demomeadow_b", "levels\\meadow", 620, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"meadow_drive_frame", "meadow_gate_frame", "meadow_paddock_frame"},
                     "tests/engine/scene/data");
    // Inside the pond's outline in every shot.
    const std::vector<std::vector<unsigned char>>& shot = runs[0].frames;
    int changed = 0;
    for (int y = 400; y < 465; ++y)
        for (int x = 110; x < 215; ++x)
        {
            const size_t at = (size_t(y) * size_t(runs[0].w) + size_t(x)) * 3;
            ASSERT_LT(at + 2, shot[0].size());
            changed += std::memcmp(&shot[0][at], &shot[1][at], 3) != 0;
        }
    EXPECT_GT(changed, 1000) << "the pond's water does not flow between frames " << shots[0] << " and " << shots[1];
}
