// The demo disc's orchard, played for 281 frames: grass and flowers
// scattered over the painted plant map as the level loads, the trees' light
// baked and the painted shadow laid over them, and the windmill rolling
// away down the field through its three detail levels. Two runs give the
// same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references, from the level's camera at the near end of the field:
//   orchard_frame_030.png (frame 30): grass over the painted band, thicker
//     towards the camera; blue flowers in their patch at the left, yellow
//     ones at the right; the lightmap's dark strip down the middle of the
//     ground; four trees and the bush at the back left, their crowns lit
//     white with the painted shadow's grey band low on them; at the right
//     front the windmill's detailed form (white tower, red roof, sails).
//   orchard_frame_150.png (frame 150): the same field; the windmill further
//     off, in its plain blue form.
//   orchard_frame_280.png (frame 280): the windmill at the far end as the
//     magenta block.
TEST(DemoOrchard, PlantsWherePaintedShadedTreesAndTheWindmillsLevels)
{
    const std::vector<int> shots = {30, 150, 280};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoorchard", "levels\\orchard", 281, shots, "", runs[0]), "");
    const std::string log = runs[0].log();
    EXPECT_NE(log.find("bitmap 128x128"), std::string::npos) << log;
    EXPECT_NE(log.find("<grass>:   0%"), std::string::npos);
    EXPECT_NE(log.find("100%  <flowers>:   0%"), std::string::npos);
    EXPECT_NE(log.find("ePrecomputeTreeStaticLighting: took "), std::string::npos);
    // The scatter and the shadow each say how long they took.
    EXPECT_EQ(countOf(log, "time:"), 2) << log;
    ASSERT_EQ(runDemo("demoorchard2", "levels\\orchard", 281, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"orchard_frame_030", "orchard_frame_150", "orchard_frame_280"},
                     "tests/tools/data");
}
