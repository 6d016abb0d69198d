// The demo navigation laboratory generates its navigation data while it
// loads (a folder level): the progress line counts its sources, the spring
// link of its spring trunk (an actor archived with the level, compiled to
// be asked its class) and its jump link, the steep triangles and four
// tables. Its goat, sent to a roof that only the spring link reaches,
// walks to the trunk, is launched by it onto the roof and walks on to the
// roof's marker. With "-n2c" the check reports the corner of the mesh the
// builder lifted 20 above the ground. The meshes never draw: the frames are
// the level's; two runs give the same frames and logs.
//
// The references, seen from the south above under a blue sky, the tan
// platform of the upper floor on the left, the corner of the ramp at the
// left edge and the blue roof on the right: navlab_trunk.png (frame 40),
// the dark goat walking north to the brown trunk; navlab_flight.png (frame
// 92), the goat high in flight towards the roof; navlab_roof.png (frame
// 200), the goat on the roof by its yellow marker.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoNavlab, GeneratesItsNavigationDataAndAGoatTakesTheSpringLink)
{
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demonavlab" : "demonavlab2", "levels\\navlab", 202, {40, 92, 200},
                          run ? "-n2c" : "", runs[run]),
                  "");
        const std::string log = runs[run].log();
        EXPECT_EQ(countOf(log, "theNaviWorld_genData:   "), 1) << log;
        EXPECT_NE(log.find("1+1+0 s+j+t, "), std::string::npos) << log;
        EXPECT_NE(log.find(", 4x nt: "), std::string::npos) << log;
        EXPECT_NE(log.find(" ms, 6 in, "), std::string::npos) << log;
        EXPECT_EQ(log.find("outside naviMesh"), std::string::npos) << log;
        EXPECT_EQ(log.find("inverted tri(s)"), std::string::npos) << log;
        // The goat's way, each step once and in order.
        size_t at = 0;
        for (const char* line : {"navlab: the goat is launched\n", "navlab: the trunk launches\n",
                                 "navlab: the goat lands on the roof\n", "navlab: the goat is at the roof's marker\n"})
        {
            EXPECT_EQ(countOf(log, line), 1) << line << log;
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << log;
            at = found;
        }
        if (run == 1)
        {
            // The lifted corner, sampled once by each of its two triangles;
            // everything else lies on the ground, the platform, the ramp or
            // the roof.
            EXPECT_EQ(countOf(log, "checkDistToCollision: dist to collision = 20, max 14 at (2040, -460, 20)\n"), 2)
                << log;
            EXPECT_EQ(countOf(log, "checkDistToCollision: "), 2) << log;
            EXPECT_NE(log.find("maxDistToCollision = 20.00"), std::string::npos) << log;
        }
        else
            EXPECT_EQ(log.find("checkDistToCollision"), std::string::npos) << log;
    }
    expectDemoFrames(runs[0], runs[1], {"navlab_trunk", "navlab_flight", "navlab_roof"}, "tests/game/ai/data");
}
