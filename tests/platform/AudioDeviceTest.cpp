// The sound device through SDL's dummy driver: the format it opens with, the
// test tone it is handed, underruns, and a driver that does not exist.
#include "platform/audio/audioDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct DummyDriver
{
    DummyDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    ~DummyDriver()
    {
        audioCloseDevice();
        unsetenv("SDL_AUDIODRIVER");
    }
};

// Waits until done() holds, for the device's thread to get there on a
// machine of any load; false when it never did (the bound ends a failure,
// it is no pause).
template <class F>
bool waitFor(F done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

bool waitPlayed(uint64_t frames)
{
    return waitFor([&] { return audioDeviceGetStats().framesPlayed >= frames; });
}
} // namespace

TEST(AudioDevice, TheTestToneReachesTheDevice)
{
    DummyDriver driver("dummy");
    std::string why;
    eAudioSink* sink = audioOpenDevice(&why);
    ASSERT_TRUE(sink) << why;
    const audioDeviceStats open = audioDeviceGetStats();
    EXPECT_EQ(open.rate, 32000);
    EXPECT_EQ(open.channels, 2);
    EXPECT_EQ(open.bits, 16);
    // Silence before anything is pushed is no underrun.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(audioDeviceGetStats().underruns, 0u);

    ASSERT_TRUE(audioPlayTestTone(sink));
    ASSERT_TRUE(waitPlayed(kAudioTestToneFrames));
    const audioDeviceStats played = audioDeviceGetStats();
    EXPECT_EQ(played.framesPushed, uint64_t(kAudioTestToneFrames));
    EXPECT_EQ(played.framesPlayed, uint64_t(kAudioTestToneFrames));
    EXPECT_EQ(played.framesDropped, 0u);
    EXPECT_GT(played.lastLatencyMs, 0.0);

    std::vector<int16_t> got(size_t(kAudioTestToneFrames) * 2);
    ASSERT_EQ(audioDeviceRecent(got.data(), kAudioTestToneFrames), kAudioTestToneFrames);
    // Level: the peak of a sine is its RMS times the square root of 2.
    double sum = 0.0;
    int rising = 0;
    for (int i = 0; i < kAudioTestToneFrames; ++i)
    {
        EXPECT_EQ(got[size_t(i) * 2], got[size_t(i) * 2 + 1]);
        sum += double(got[size_t(i) * 2]) * got[size_t(i) * 2];
        if (i > 0 && got[size_t(i - 1) * 2] < 0 && got[size_t(i) * 2] >= 0)
            ++rising;
    }
    const double rms = std::sqrt(sum / kAudioTestToneFrames);
    EXPECT_NEAR(20.0 * std::log10(rms * std::sqrt(2.0) / 32767.0), -12.0, 0.1);
    // Frequency: 2 s of 1 kHz rise through zero 2000 times (the first cycle
    // starts at zero, not below it).
    EXPECT_NEAR(rising, 1999, 1);

    // The ring runs dry now: silence plays and counts.
    EXPECT_TRUE(waitFor([] { return audioDeviceGetStats().underruns > 0; }));
    sink->close();
}

TEST(AudioDevice, ADriverThatDoesNotExistIsReported)
{
    DummyDriver driver("nosuchdriver");
    std::string why;
    EXPECT_EQ(audioOpenDevice(&why), nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(audioPlayTestTone(nullptr));
}
