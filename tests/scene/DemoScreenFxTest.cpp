// The demo disc's screen-effects level ("levels/screenfx"): its lights follow
// the time of day through the level script's day-time light control, one day
// lasting four seconds of play (240 frames), starting at midday. The same
// frame number shows dawn by the game's time and midday under "-day". Then
// the screen effects play over the yard. Two runs give the same frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
// After the first day the show begins (frame 250): the flag post in front of
// the barn comes out with player one's blue flag only (the red one is the
// other players'), the glow over the screen fades in and out, then the
// effect scene turns in the middle of the screen:
//   screenfx_glow_frame.png (frame 284): a warm brown glow added over the
//     yard, strongest at the screen's edges and corners, half faded in;
//   screenfx_effect_frame.png (frame 315): the glow gone, a cross of two
//     yellow and two orange arms over the middle of the screen, turned part
//     of the way round.
// The show's tuning reports its fog colour when its properties load.
TEST(DemoScreenFx, TheLevelsLightsFollowTheTimeOfDayThenTheShow)
{
    const std::string game = binaryDir() + "/main/game";
    struct Shot
    {
        int run, frame;
        const char* reference;
    };
    const Shot shots[] = {{0, 180, "screenfx_dawn_frame"},   {0, 240, "screenfx_midday_frame"},
                          {0, 284, "screenfx_glow_frame"},   {0, 315, "screenfx_effect_frame"},
                          {2, 180, "screenfx_forced_day_frame"}};
    const int frameNumbers[4] = {180, 240, 284, 315};
    std::vector<unsigned char> frames[3][4];
    int w = 0, h = 0;
    for (int run = 0; run < 3; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demoscreenfx" : run == 1 ? "demoscreenfx2" : "demoscreenfxday");
        const int count = run == 2 ? 1 : 4;
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir + "'" +
                                (run == 2 ? " -day -frames=181 -shotframes=180" : " -frames=316 -shotframes=180,240,284,315") +
                                " 'levels\\screenfx' > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < count; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", frameNumbers[k]);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
        if (run == 0)
        {
            std::ifstream in(dir + "/log.txt");
            std::stringstream log;
            log << in.rdbuf();
            EXPECT_NE(log.str().find("postEdit: _isBlendFog=1, _isFogColorOverridden=1, _fogColorOverride=(1, 0.5, 0)\n"),
                      std::string::npos)
                << log.str();
        }
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(frames[0][k], frames[1][k]) << "frame " << frameNumbers[k] << " differs between two runs";
    // Under "-day" the time stands at midday: the light does not change.
    EXPECT_NE(frames[0][0], frames[2][0]) << "-day shows dawn";
    for (const Shot& s : shots)
    {
        int k = 0;
        while (frameNumbers[k] != s.frame)
            ++k;
        EXPECT_EQ(compareRgb(frames[s.run][k], w, h, sourceDir() + "/tests/scene/data/" + s.reference + ".png",
                             binaryDir() + "/" + s.reference + "_actual.png"),
                  "")
            << s.reference;
    }
}
