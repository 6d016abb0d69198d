// The demo disc's riding-props ride ("levels/ridingprops", started by its
// folder): the level opens on a placed camera that runs along a spline
// beside the course, keeping its distance ahead of the walking horse and
// leaning in toward the horse's line as far as the side limits its script
// sends allow (100); the
// horse's script then blends to its riding camera and trots on into the
// ball, which has rolled down the slope towards it. The horse carries its
// rider as a child actor, and its tail and forelock move by their own
// physics. Two runs give the same frames. The references:
//   ridingprops_opening_frame.png: the path camera beside the course ahead
//     of the horse, leaned in 100 from its spline, the ball rolling down
//     past it close by;
//   ridingprops_blend_frame.png: half way into the riding camera, close by
//     the horse's side;
//   ridingprops_push_frame.png: from behind the horse after it has pushed
//     the ball, the tail swung aside.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(DemoRidingProps, TheOpeningShotBlendsToTheRidingCameraAndTheHorsePushesTheBall)
{
    const std::vector<int> shots = {200, 262, 400};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoridingprops_a", "levels\\ridingprops", 401, shots, "", runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"ridingprops: opening", "ridingprops: riding camera"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The first touch hands the ball the difference of the two velocities.
    const size_t at = log.find("ridingprops: ball pushed, impulse ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(std::strtof(log.c_str() + at + 34, nullptr), 10.0f) << log.substr(at);
    ASSERT_EQ(runDemo("demoridingprops_b", "levels\\ridingprops", 401, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"ridingprops_opening_frame", "ridingprops_blend_frame", "ridingprops_push_frame"},
                     "tests/engine/scene/data");
}
