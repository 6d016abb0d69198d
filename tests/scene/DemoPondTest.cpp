// The demo disc's pond level ("levels/pond") played for 271 frames: a sky of
// a dome, two cloud layers and a sun drawn first round the camera; snow that
// the sky's script swaps for rain and back, then a tint on the sky; a looker
// in the pond who looks round, leaving rings on the water and a ribbon behind
// its head; a spinner throwing short arcs from its bar. Two runs give the
// same frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The references, from the level's camera over the pond:
//   pond_snow_frame.png (frame 60): the blue dome with its clouds and sun,
//     snow flakes, the looker standing in the water, white arcs at the
//     spinner's bar.
//   pond_rain_frame.png (frame 140): rain streaks instead of snow, blue rings
//     round the looker's feet, an orange ribbon fanning out from its head as
//     it turns, arcs from both ends of the bar.
//   pond_tint_frame.png (frame 270): snow again, the near cloud layer turning
//     green as the sky's tint begins, the ribbon fanning round the head.
TEST(DemoPond, SkyWeatherRingsRibbonAndArcsRunTheSameTwice)
{
    const std::string game = binaryDir() + "/main/game";
    const int shots[3] = {60, 140, 270};
    const char* const references[3] = {"pond_snow_frame", "pond_rain_frame", "pond_tint_frame"};
    std::vector<unsigned char> frames[2][3];
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demopond" : "demopond2");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir +
                                "' -frames=271 -shotframes=60,140,270 'levels\\pond' > '" + dir + "/log.txt' 2>&1";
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
