// The demo disc's screen-effects level ("levels/screenfx"): its lights follow
// the time of day through the level script's day-time light control, one day
// lasting four seconds of play (240 frames), starting at midday. The same
// frame number shows dawn by the game's time and midday under "-day". Two
// runs give the same frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The references, from the level's camera over the farmyard (a red barn, a
// pale shed, a tree, a white fence and the hero's striped post on a green
// square):
//   screenfx_dawn_frame.png (frame 180, three quarters of the day later):
//     dim, the ground a dull green and the barn a deep red;
//   screenfx_midday_frame.png (frame 240, a whole day later): bright, the
//     ground washed pale yellow-green, the barn light red;
//   screenfx_forced_day_frame.png (frame 180 under "-day"): as bright as
//     midday, the hero's post in its pose of frame 180.
TEST(DemoScreenFx, TheLevelsLightsFollowTheTimeOfDay)
{
    const std::string game = binaryDir() + "/main/game";
    struct Shot
    {
        int run, frame;
        const char* reference;
    };
    const Shot shots[3] = {{0, 180, "screenfx_dawn_frame"},
                           {0, 240, "screenfx_midday_frame"},
                           {2, 180, "screenfx_forced_day_frame"}};
    std::vector<unsigned char> frames[3][2];
    int w = 0, h = 0;
    for (int run = 0; run < 3; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demoscreenfx" : run == 1 ? "demoscreenfx2" : "demoscreenfxday");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir + "'" +
                                (run == 2 ? " -day" : "") + " -frames=241 -shotframes=180,240 'levels\\screenfx' > '" +
                                dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 2; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", k == 0 ? 180 : 240);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
    }
    EXPECT_EQ(frames[0][0], frames[1][0]) << "dawn differs between two runs";
    EXPECT_EQ(frames[0][1], frames[1][1]) << "midday differs between two runs";
    // Under "-day" the time stands at midday: the light does not change.
    EXPECT_NE(frames[0][0], frames[2][0]) << "-day shows dawn";
    for (const Shot& s : shots)
        EXPECT_EQ(compareRgb(frames[s.run][s.frame == 180 ? 0 : 1], w, h,
                             sourceDir() + "/tests/scene/data/" + s.reference + ".png",
                             binaryDir() + "/" + s.reference + "_actual.png"),
                  "")
            << s.reference;
}
