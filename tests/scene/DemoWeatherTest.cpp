// The demo disc's weather level ("levels/weather") played for 181 frames:
// a snow field and a rain field round the camera over a dark meadow, the
// rain laying drops and splash bursts where it hits the ground and playing
// its two-second loop on the scene's ambient emitter. Two runs give the same
// frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The references, from the level's camera over the meadow and its five
// posts:
//   weather_snow_frame.png (frame 60) and weather_rain_frame.png (frame
//     180): white snow flakes scattered over the dark sky and the ground,
//     thin pale rain streaks between them, and on the ground small blue
//     drop marks with white splash bursts.
// The first run also writes what it plays: the rain's loop is the only
// lasting sound, so every tenth of a second of the 3-second track holds it,
// past the end of the 2-second loop too.
TEST(DemoWeather, SnowAndRainFallRoundTheCameraWithTheRainLoop)
{
    const std::string game = binaryDir() + "/main/game";
    const int shots[2] = {60, 180};
    const char* const references[2] = {"weather_snow_frame", "weather_rain_frame"};
    std::vector<unsigned char> frames[2][2];
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demoweather" : "demoweather2");
        const std::string wav = run == 0 ? " -wav='" + dir + "/out.wav'" : std::string();
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir + "'" + wav +
                                " -frames=181 -shotframes=60,180 'levels\\weather' > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 2; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
        if (run == 0)
        {
            // 16-bit stereo at 32 kHz after a 44-byte header: the loudest
            // sample of each tenth of a second.
            std::ifstream f(dir + "/out.wav", std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            ASSERT_GT(bytes.size(), 44u + 3200u * 4u * 28u);
            std::vector<int> peaks;
            for (size_t at = 44; at + 3200 * 4 <= bytes.size(); at += 3200 * 4)
            {
                int peak = 0;
                for (size_t i = at; i < at + 3200 * 4; i += 2)
                {
                    int16_t v;
                    std::memcpy(&v, &bytes[i], 2);
                    peak = std::max(peak, v < 0 ? -int(v) : int(v));
                }
                peaks.push_back(peak);
            }
            ASSERT_GE(peaks.size(), 28u);
            for (size_t i = 0; i < 28; ++i)
                EXPECT_GT(peaks[i], 1000) << "the rain is silent at tenth " << i;
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(frames[0][k], frames[1][k]) << shots[k];
        EXPECT_EQ(compareRgb(frames[0][k], w, h, sourceDir() + "/tests/scene/data/" + references[k] + ".png",
                             binaryDir() + "/" + references[k] + "_actual.png"),
                  "")
            << shots[k];
    }
}
