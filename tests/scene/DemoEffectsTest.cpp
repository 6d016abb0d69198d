// The demo disc's effects level ("levels/effects") played for 100 frames:
// its looping fountain, motes and sparks run from the start, and the
// spinner's script plays the one-shot burst each time it enters its fast
// phase, and over its second fast phase fades the screen to black and back
// through the screen fader. Two runs give the same frames.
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

// The references, from the level's camera over the grey square:
//   effects_running_frame.png (frame 40): the blue fountain rising from its
//     white basin in the middle, a cloud of golden motes round their sphere on
//     the right,
//     orange and white sparks thrown up along the back edge, and the
//     spinner's magenta bar on its post at the left; no burst yet;
//   effects_burst_frame.png (frame 99): the same, with the violet burst
//     spread round the spinner's bar, at its fullest;
//   effects_fader_frame.png (frame 183): the whole picture half way to
//     black, the fader's rectangle at about half opacity over the scene.
// The first run also writes what it plays: the burst's crackle is the
// level's only sound, so the track is silent until the spinner first plays
// the burst and then carries a loud, decaying crackle.
TEST(DemoEffects, ParticleEffectsRunAndTheSpinnerPlaysTheBurst)
{
    const std::string game = binaryDir() + "/main/game";
    const int shots[3] = {40, 99, 183};
    const char* const references[3] = {"effects_running_frame", "effects_burst_frame", "effects_fader_frame"};
    std::vector<unsigned char> frames[2][3];
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demoeffects" : "demoeffects2");
        const std::string wav = run == 0 ? " -wav='" + dir + "/out.wav'" : std::string();
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir + "'" + wav +
                                " -frames=184 -shotframes=40,99,183 'levels\\effects' > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 3; ++k)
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
            ASSERT_GT(bytes.size(), 44u + 3200u * 4u * 10u);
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
            size_t first = 0;
            while (first < peaks.size() && peaks[first] == 0)
                ++first;
            ASSERT_LT(first + 2, peaks.size()) << "nothing plays";
            EXPECT_GE(first, 3u) << "a sound before the burst";
            EXPECT_LE(first, 10u) << "the crackle comes late";
            EXPECT_GT(peaks[first], 2000) << "the crackle is faint";
            EXPECT_LT(peaks[first + 2], peaks[first]) << "the crackle does not die away";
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
