// The demo disc's pond level ("levels/pond") played for 271 frames: a sky of
// a dome, two cloud layers and a sun drawn first round the camera; snow that
// the sky's script swaps for rain and back, then a tint on the sky; a looker
// in the pond who looks round, leaving rings on the water and a ribbon behind
// its head; a spinner throwing short arcs from its bar. The rain's loop
// follows the field's visibility. Two runs give the same frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The loudest sample of each tenth of a second of a 16-bit stereo track at
// 32 kHz after its 44-byte header.
std::vector<int> tenthPeaks(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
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
    return peaks;
}
} // namespace

// The references, from the level's camera over the pond:
//   pond_snow_frame.png (frame 60): the blue dome with its clouds and sun,
//     snow flakes, the looker standing in the water as it starts to look
//     round (a short orange ribbon at its head), white arcs at the
//     spinner's bar.
//   pond_rain_frame.png (frame 140): rain streaks instead of snow, blue rings
//     round the looker's feet, an orange ribbon fanning out from its head as
//     it turns, arcs from both ends of the bar.
//   pond_tint_frame.png (frame 270): snow again, the near cloud layer turning
//     green as the sky's tint begins, the ribbon fanning round the head.
// The first run also writes what it plays (4.5 s at 60 steps a second): the
// rain is shown when the level starts and its loop sounds until the sky's
// script hides the field; it is silent while the snow falls, loud again
// once the rain is shown (after 90 frames of the script's timer) and dies
// away after the field is hidden a second time.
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
        const std::string wav = run == 0 ? " -wav='" + dir + "/out.wav'" : std::string();
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir + "'" + wav +
                                " -frames=271 -shotframes=60,140,270 'levels\\pond' > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 3; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
        if (run == 0)
        {
            const std::vector<int> peaks = tenthPeaks(dir + "/out.wav");
            ASSERT_GE(peaks.size(), 45u);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_GT(peaks[i], 1000) << "the shown rain is silent at tenth " << i;
            for (size_t i = 10; i < 15; ++i)
                EXPECT_LT(peaks[i], 300) << "the hidden rain is heard at tenth " << i;
            for (size_t i = 20; i < 36; ++i)
                EXPECT_GT(peaks[i], 1000) << "the shown rain is silent at tenth " << i;
            for (size_t i = 40; i < 45; ++i)
                EXPECT_LT(peaks[i], peaks[i - 1]) << "the hidden rain does not die away at tenth " << i;
            EXPECT_LT(peaks[44], 300);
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
