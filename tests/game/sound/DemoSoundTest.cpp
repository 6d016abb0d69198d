// The game on the demo disc writes what it plays with -wav: the tick on the
// bobbing box's track, the steps of the hero's and the looker's idle loops
// and the swish of the looker's look at the frames their tracks and the
// looker's script give, the two ambient loops louder the nearer they are;
// two runs write the same bytes.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> runGame(const std::string& dir, const char* name)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string wav = dir + "/" + name;
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -frames=300 -wav='" + wav + "' levels/gallery > '" +
                            dir + "/" + name + ".log' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << dir;
    std::ifstream f(wav, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The start times (seconds) of the stretches where a frequency stands out:
// windows of `window` samples, a new onset after a quiet half second.
std::vector<double> onsets(const std::vector<int16_t>& left, double hz, size_t window, double threshold)
{
    std::vector<double> found;
    double last = -1.0;
    for (size_t at = 0; at + window < left.size(); at += window / 2)
        if (toneAmplitude(left, at, window, hz) > threshold)
        {
            const double t = double(at) / 32000.0;
            if (last < 0.0 || t - last > 0.5)
                found.push_back(t);
            last = t;
        }
    return found;
}
} // namespace

TEST(DemoSound, TheGameWritesItsSoundsAtTheirFrames)
{
    const std::string dir = makeTempDir("demosound");
    const std::vector<unsigned char> a = runGame(dir, "a.wav");
    const std::vector<unsigned char> b = runGame(dir, "b.wav");
    ASSERT_GT(a.size(), 44u);
    EXPECT_TRUE(a == b) << "two runs differ";
    // 300 video frames at 60 Hz: five seconds, less the frame the mixer
    // starts after.
    auto u32 = [&](size_t at) { return uint32_t(a[at] | a[at + 1] << 8 | a[at + 2] << 16 | a[at + 3] << 24); };
    ASSERT_EQ(u32(24), 32000u);
    ASSERT_EQ(u32(40), a.size() - 44);
    const size_t frames = (a.size() - 44) / 4;
    EXPECT_NEAR(double(frames) / 32000.0, 5.0, 0.05);
    std::vector<int16_t> left(frames);
    for (size_t i = 0; i < frames; ++i)
        left[i] = int16_t(a[44 + 4 * i] | a[45 + 4 * i] << 8);

    // Animation frames are 1/30 s; the level's clocks start with the first
    // frame the mixer renders, give or take two video frames.
    const double slack = 0.07;
    // The tick: frame 30 of the box's 60-frame track, every two seconds.
    const std::vector<double> ticks = onsets(left, 2000.0, 320, 1000.0);
    ASSERT_EQ(ticks.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ticks[size_t(i)], 1.0 + 2.0 * i, slack) << i;
    // The steps: frame 20 of the idle loop (the hero's and the looker's
    // together, then the hero's every two seconds; the looker's idle starts
    // again after its look).
    const std::vector<double> steps = onsets(left, 110.0, 1280, 1500.0);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_NEAR(steps[0], 20.0 / 30.0, slack);
    EXPECT_NEAR(steps[1], 80.0 / 30.0, slack);
    // The swish: the looker idles 70 frames, then looks; its key is at frame
    // 10 of the look. Nothing but the swish is noise.
    const std::vector<double> swish = onsets(left, 7000.0, 320, 150.0);
    ASSERT_EQ(swish.size(), 1u);
    EXPECT_NEAR(swish[0], 80.0 / 30.0, slack + 0.03);
    // The ambience, in a quiet stretch: the hum of the omnidirectional
    // emitter at the gallery's middle is nearer the camera than the drone of
    // the box behind the gallery, and louder (the samples are equally loud).
    const double hum = toneAmplitude(left, 48000, 6400, 250.0), drone = toneAmplitude(left, 48000, 6400, 500.0);
    EXPECT_GT(drone, 500.0);
    EXPECT_GT(hum, drone * 1.1);
}
