// The demo disc's sentries yard ("levels/sentries"): the riding level's
// horse walks, then trots, up the slope past a sentry that turns and tilts
// to face it, a beetle walking across the way and a pond whose flock of 12
// fish swims over the water and scatters as the horse comes near. The
// sentry's yellow lamp lights while the horse is in its view, its red one
// while the horse is within 300 of it. Two runs give the same frames. The
// references:
//   sentries_walk_frame.png (120): the sentry ahead on the left with its
//     eye slit turned towards the horse, the beetle on the right, the fish
//     small on the pond beyond;
//   sentries_near_frame.png (240): both lamps lit, the fish spread over
//     the pond ahead on the right;
//   sentries_pond_frame.png (360): the sentry beside the horse, turned and
//     tilted towards it, both lamps lit, the fish scattering on the pond.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoSentries, SentryTurnsLampsLightFishScatter)
{
    const std::vector<int> shots = {120, 240, 360};
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/sentries_input.pads'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demosentries_a", "levels\\sentries", 361, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"sentries: the sentry watches", "sentries: the beetle walks", "sentries: the fish swim",
                             "sentries: riding camera", "sentries: the hero is near the sentry",
                             "sentries: the sentry sees the hero"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_EQ(runDemo("demosentries_b", "levels\\sentries", 361, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"sentries_walk_frame", "sentries_near_frame", "sentries_pond_frame"},
                     "tests/engine/scene/data");
}
