// The demo navigation laboratory generates its navigation data while it
// loads (a folder level): the progress line counts its sources, the jump
// link, the steep triangles and four tables. With "-n2c" the check reports
// the corner of the mesh the builder lifted 20 above the ground. The meshes
// never draw: the frames are the level's; two runs give the same frames and
// logs.
//
// The reference, navlab_frame.png (frame 30): the pale ground seen from the
// south above under a blue sky, the tan platform of the upper floor on the
// left and the corner of the ramp at the left edge; no mesh of the
// navigation data shows.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoNavlab, GeneratesItsNavigationDataAndChecksItAgainstTheGround)
{
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demonavlab" : "demonavlab2", "levels\\navlab", 32, {30}, run ? "-n2c" : "",
                          runs[run]),
                  "");
        const std::string log = runs[run].log();
        EXPECT_EQ(countOf(log, "theNaviWorld_genData:   "), 1) << log;
        EXPECT_NE(log.find("0+1+0 s+j+t, "), std::string::npos) << log;
        EXPECT_NE(log.find(", 4x nt: "), std::string::npos) << log;
        EXPECT_NE(log.find(" ms, 5 in, "), std::string::npos) << log;
        EXPECT_EQ(log.find("outside naviMesh"), std::string::npos) << log;
        EXPECT_EQ(log.find("inverted tri(s)"), std::string::npos) << log;
        if (run == 1)
        {
            // The lifted corner, sampled once by each of its two triangles;
            // everything else lies on the ground, the platform or the ramp.
            EXPECT_EQ(countOf(log, "checkDistToCollision: dist to collision = 20, max 14 at (2040, -460, 20)\n"), 2)
                << log;
            EXPECT_EQ(countOf(log, "checkDistToCollision: "), 2) << log;
            EXPECT_NE(log.find("maxDistToCollision = 20.00"), std::string::npos) << log;
        }
        else
            EXPECT_EQ(log.find("checkDistToCollision"), std::string::npos) << log;
    }
    expectDemoFrames(runs[0], runs[1], {"navlab_frame"}, "tests/game/ai/data");
}
