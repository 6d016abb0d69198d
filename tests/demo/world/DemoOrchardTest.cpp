// The demo disc's orchard, played for 281 frames: grass and flowers
// scattered over the painted plant map as the level loads, the trees' light
// baked and the painted shadow laid over them, and the level's camera flying
// back from beside the windmill and up over the field, so that the windmill
// shows its three detail levels in turn. The free observer follows the
// flying camera frame by frame. Two runs give the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references, through the level's flying camera, which keeps the
// middle of the orchard in view:
//   orchard_frame_030.png (frame 30): close to the windmill at the right
//     front, in its detailed form (white tower, red roof, sails); grass over
//     the painted band with the lightmap's dark strip down its middle, the
//     grass standing in the strip a darker green than the sunlit grass; blue
//     flowers in their patch at the left, yellow ones behind the mill; four
//     trees and the bush at the back, their crowns lit white.
//   orchard_frame_150.png (frame 150): the camera further back and higher:
//     the whole field with its near edge, the grass in the dark strip still
//     darker, the windmill in its plain blue form.
//   orchard_frame_280.png (frame 280): far back and high: the field small,
//     its grass thinned by distance, the windmill as the magenta block.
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
                     "tests/game/tools/data");
}
