// The demo disc's trails level ("levels/trails") played for 101 frames: the
// spinner's bar leaves ghost copies that fan out into a smear in its fast
// phase; as it speeds up it rings the bell, and sparks swirl out of the bell
// and stream into the hero; a bolt shot across the front of the square
// draws a short glowing trail. The tower far behind stays hidden. Two runs
// give the same frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

// The references, from the level's camera over the pale square:
//   trails_bolt_frame.png (frame 40): the spinner's cyan bar on its post at
//     the left, the golden bell on its pole, the red hero at the right, and
//     in front a long white streak from the middle to the bolt by the hero;
//   trails_ghosts_frame.png (frame 85): the bar in its fast phase, a fan of
//     fading copies behind it; golden sparks rising in knots above the bell;
//   trails_sparks_frame.png (frame 100): the sparks strung out from the bell
//     towards the hero, the smear still behind the bar, the bolt's trail
//     again across the front.
// No red tower stands on the horizon.
TEST(DemoTrails, SparksGhostsAndTrailsRunAndTwoRunsAgree)
{
    const std::string game = binaryDir() + "/main/game";
    const int shots[3] = {40, 85, 100};
    const char* const references[3] = {"trails_bolt_frame", "trails_ghosts_frame", "trails_sparks_frame"};
    std::vector<unsigned char> frames[2][3];
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demotrails" : "demotrails2");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir +
                                "' -frames=101 -shotframes=40,85,100 'levels\\trails' > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 3; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(frames[0][k], frames[1][k]) << shots[k];
        EXPECT_EQ(compareRgb(frames[0][k], w, h, sourceDir() + "/tests/scene/data/" + references[k] + ".png",
                             binaryDir() + "/" + references[k] + "_actual.png"),
                  "")
            << shots[k];
    }
}
