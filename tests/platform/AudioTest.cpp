// The host's audio: the ADPCM decoder and encoder, voices through the mixer
// (ends, loops, rate conversion, levels and pan), and the WAV sink's file.

#include "support/TestSupport.h"

#include "platform/audio/adpcm.h"
#include "platform/audio/audio.h"
#include "platform/audio/audioSink.h"
#include "platform/audio/wavSink.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <thread>
#include <string>
#include <vector>


namespace
{
std::vector<int16_t> tone(float hz, int count, float amplitude = 12000.0f)
{
    std::vector<int16_t> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[size_t(i)] = int16_t(std::lrint(amplitude * std::sin(6.2831853 * hz * i / 32000.0)));
    return v;
}

// Zero crossings from below per second of a channel: the tone's frequency.
double frequencyOf(const std::vector<int16_t>& stereo, int channel, int from, int count)
{
    int rises = 0;
    for (int i = from + 1; i < from + count; ++i)
        if (stereo[size_t(2 * (i - 1) + channel)] < 0 && stereo[size_t(2 * i + channel)] >= 0)
            ++rises;
    return rises * 32000.0 / count;
}

struct Encoded
{
    adpcmInfo info;
    std::vector<uint8_t> frames;
    int count;
};

Encoded encode(const std::vector<int16_t>& pcm)
{
    Encoded e;
    e.count = int(pcm.size());
    e.frames = adpcmEncode(pcm.data(), e.count, e.info);
    return e;
}

audioVoice* startVoice(const Encoded& e, bool loop, uint32_t ratio = 0x10000)
{
    audioVoice* v = audioAcquireVoice(31, nullptr, nullptr);
    audioVoiceAddr a;
    a.data = e.frames.data();
    a.loop = loop;
    a.loopOffset = 2;
    a.endOffset = adpcmNibbleOfSample(e.count - 1);
    a.currentOffset = 2;
    audioSetVoiceAddr(v, a);
    audioAdpcm d;
    for (int i = 0; i < 16; ++i)
        d.coefs[i] = e.info.coefs[i];
    d.predScale = e.info.predScale;
    audioSetVoiceAdpcm(v, d);
    audioAdpcmLoop l;
    l.predScale = e.info.predScale;
    audioSetVoiceAdpcmLoop(v, l);
    audioSetVoiceSrcType(v, AUDIO_SRC_LINEAR);
    audioSetVoiceSrc(v, ratio, 0);
    // Unity gain (0 dB), centred.
    audioMixInitChannel(v, 0, 0, -960, -960, -960, 64, 127, 0);
    audioSetVoiceState(v, 1);
    return v;
}

std::vector<int16_t> render(int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    audioRenderInto(out.data(), frames);
    return out;
}

class Audio : public ::testing::Test
{
protected:
    void SetUp() override { audioInit(); }
    void TearDown() override { audioQuit(); }
};
} // namespace

TEST(Adpcm, AHandMadeFrameGivesItsFourteenSamples)
{
    // Pair 1 (c1 = 2048, c2 = -1024), scale 2^2; history 100, 50.
    int16_t coefs[16] = {0, 0, 2048, -1024};
    const uint8_t frame[8] = {0x12, 0x17, 0x8F, 0x00, 0x34, 0x56, 0x70, 0x9A};
    int16_t yn1 = 100, yn2 = 50, out[14];
    adpcmDecodeFrame(frame, coefs, yn1, yn2, out);
    // Each: nibble * 4 + round((2048 h1 - 1024 h2) / 2048), worked by hand.
    int h1 = 100, h2 = 50;
    const int nibbles[14] = {1, 7, -8, -1, 0, 0, 3, 4, 5, 6, 7, 0, -7, -6};
    for (int i = 0; i < 14; ++i)
    {
        const int want = nibbles[i] * 4 + ((1024 + 2048 * h1 - 1024 * h2) >> 11);
        EXPECT_EQ(out[i], want) << i;
        h2 = h1;
        h1 = want;
    }
    EXPECT_EQ(out[0], 79); // 4 + (1024 + 204800 - 51200) >> 11 = 4 + 75
    EXPECT_EQ(yn1, out[13]);
    // Saturation: a full positive nibble at the largest scale.
    EXPECT_EQ(adpcmDecodeSample(7, 15, 0, 0, 0, 0), 32767);
    EXPECT_EQ(adpcmDecodeSample(-8, 15, 0, 0, 0, 0), -32768);
}

TEST(Adpcm, AToneSurvivesEncodeAndDecode)
{
    const std::vector<int16_t> pcm = tone(440.0f, 3200);
    const Encoded e = encode(pcm);
    ASSERT_EQ(e.frames.size(), size_t((3200 + 13) / 14 * 8));
    int16_t yn1 = 0, yn2 = 0;
    double err = 0, sig = 0;
    for (size_t f = 0; f * 14 < pcm.size(); ++f)
    {
        int16_t out[14];
        adpcmDecodeFrame(&e.frames[f * 8], e.info.coefs, yn1, yn2, out);
        for (size_t i = 0; i < 14 && f * 14 + i < pcm.size(); ++i)
        {
            const double d = double(out[i]) - pcm[f * 14 + i];
            err += d * d;
            sig += double(pcm[f * 14 + i]) * pcm[f * 14 + i];
        }
    }
    // The error stays 40 dB below the tone.
    EXPECT_GT(10.0 * std::log10(sig / err), 40.0);
    EXPECT_EQ(adpcmNibbleCount(14), 16u);
    EXPECT_EQ(adpcmNibbleCount(15), 19u);
    EXPECT_EQ(adpcmNibbleOfSample(14), 18u);
}

TEST_F(Audio, AOneShotStopsAtItsEndAndALoopStartsAgainFromItsFirstSample)
{
    // A ramp of 30 samples: easy to recognise where it restarts.
    std::vector<int16_t> ramp(30);
    for (int i = 0; i < 30; ++i)
        ramp[size_t(i)] = int16_t(1000 * (i + 1));
    const Encoded e = encode(ramp);
    // At rate 1 and unit levels the voice plays exactly what the decoder
    // gives.
    int16_t ref[42], yn1 = 0, yn2 = 0;
    for (int f = 0; f < 3; ++f)
        adpcmDecodeFrame(&e.frames[size_t(f) * 8], e.info.coefs, yn1, yn2, ref + 14 * f);
    audioVoice* once = startVoice(e, false);
    std::vector<int16_t> out = render(40);
    EXPECT_EQ(audioVoiceState(once), 0);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(out[size_t(2 * i)], ref[i]) << i;
    EXPECT_EQ(out[2 * 30], 0);
    audioFreeVoice(once);

    audioVoice* looped = startVoice(e, true);
    out = render(65);
    EXPECT_EQ(audioVoiceState(looped), 1);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(out[size_t(2 * i)], ref[i % 30]) << i;
}

TEST_F(Audio, PitchTwoDoublesTheFrequencyInTheWav)
{
    const std::string path = makeTempDir("pitch") + "/pitch.wav";
    eWavSink sink;
    ASSERT_TRUE(sink.open(path.c_str()));
    audioSetSink(&sink);
    const Encoded e = encode(tone(500.0f, 32000));
    startVoice(e, true, 0x20000);
    audioRender(16000);
    audioSetSink(nullptr);
    sink.close();
    std::ifstream f(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 16000u * 4u);
    std::vector<int16_t> out(32000);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
    EXPECT_NEAR(frequencyOf(out, 0, 0, 16000), 1000.0, 10.0);
}

// A voice the game holds at rate 0 while it stands still (a pause) fades to
// silence within an audio frame instead of repeating its last sample, and
// fades back in when it plays on; stopped in the middle of a wave, it leaves
// a short tail: no constant offset, no step at any edge.
TEST_F(Audio, HeldAndStoppedVoicesFadeWithoutAStep)
{
    const Encoded e = encode(tone(200.0f, 32000, 20000.0f));
    audioVoice* v = startVoice(e, true);
    std::vector<int16_t> out = render(1000 + 37); // stop mid-wave
    audioSetVoiceSrcRatio(v, 0.0f);
    const std::vector<int16_t> held = render(4000);
    audioSetVoiceSrcRatio(v, 1.0f);
    const std::vector<int16_t> resumed = render(2000 + 11);
    audioSetVoiceState(v, 0); // stopped mid-wave
    const std::vector<int16_t> stopped = render(1000);
    out.insert(out.end(), held.begin(), held.end());
    out.insert(out.end(), resumed.begin(), resumed.end());
    out.insert(out.end(), stopped.begin(), stopped.end());
    for (size_t i = 2 * 1037 + 2 * AUDIO_FRAME_SAMPLES; i < 2 * (1037 + 4000); ++i)
        ASSERT_EQ(out[i], 0) << "sample " << i / 2 << " of the hold";
    // A 200 Hz tone at 20000 moves at most 2 pi 200 / 32000 x 20000 (about
    // 790) a sample, and a fade adds at most 20000 / 96 to that.
    for (size_t i = 2; i < out.size(); ++i)
        ASSERT_LE(std::abs(out[i] - out[i - 2]), 1000) << "a step at sample " << i / 2;
    EXPECT_GT(*std::max_element(resumed.begin(), resumed.end()), 15000) << "it plays on";
    EXPECT_NE(stopped[0], 0) << "the tail";
    EXPECT_EQ(stopped[2 * 500], 0) << "silence after the tail";
}

// A sample whose file asks an absurd rate plays at the highest ratio, so a
// second of mixing decodes a bounded number of samples.
TEST_F(Audio, AnAbsurdRatePlaysAtTheHighestRatio)
{
    const Encoded e = encode(tone(500.0f, 32000));
    audioVoice* v = startVoice(e, true, 0xFFFFFF00u);
    EXPECT_EQ(audioVoiceSrcRatio(v), AUDIO_MAX_SRC_RATIO);
    audioSetVoiceSrcRatio(v, 2.0e9f / 32000.0f);
    EXPECT_EQ(audioVoiceSrcRatio(v), AUDIO_MAX_SRC_RATIO);
    audioSetVoiceSrcRatio(v, 1.5f);
    EXPECT_EQ(audioVoiceSrcRatio(v), uint32_t(1.5 * 65536));
    audioRender(32000);
    EXPECT_EQ(audioVoiceState(v), 1);
}

TEST_F(Audio, TheRealTimeMixerRendersByTheClock)
{
    audioSetRealtime(true);
    audioRenderUpTo(0, 60);
    audioRenderUpTo(6, 60); // ignored while the thread runs
    // A fifth of a second is 6400 frames. A loaded machine may not run the
    // mixer's thread for a while, so wait for it rather than fail.
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    while (audioFramesRendered() <= 640 && std::chrono::steady_clock::now() - began < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audioSetRealtime(false);
    const uint64_t made = audioFramesRendered();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GT(made, 640u);
    // By the clock, never far ahead of it (32,000 frames a second).
    EXPECT_LT(double(made), 5.0 * 32000.0 * seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(audioFramesRendered(), made);
}

TEST_F(Audio, LevelsAndPanFollowTheHostsLaws)
{
    const Encoded e = encode(tone(1000.0f, 3200, 10000.0f));
    audioVoice* v = startVoice(e, true);
    // A new level is reached within an audio frame (the gains glide to it):
    // the peaks are measured after the first 200 samples.
    auto peak = [](const std::vector<int16_t>& s, int channel) {
        int p = 0;
        for (size_t i = size_t(400 + channel); i < s.size(); i += 2)
            p = std::max(p, std::abs(int(s[i])));
        return p;
    };
    std::vector<int16_t> out = render(3200);
    EXPECT_NEAR(peak(out, 0), 10000, 300);
    EXPECT_EQ(peak(out, 0), peak(out, 1));
    // -200 tenths of a decibel: a tenth of the level.
    audioMixSetInput(v, -100);
    audioMixSetFader(v, -100);
    out = render(3200);
    EXPECT_NEAR(peak(out, 0), 1000, 40);
    // Pan 127: the left side silent; -960: nothing at all.
    audioMixSetInput(v, 0);
    audioMixSetFader(v, 0);
    audioMixSetPan(v, 127);
    out = render(3200);
    EXPECT_EQ(peak(out, 0), 0);
    EXPECT_NEAR(peak(out, 1), 10000, 300);
    audioMixSetInput(v, AUDIO_SILENT);
    out = render(3200);
    EXPECT_EQ(peak(out, 1), 0);
    // Mono output: both sides the mean.
    audioMixSetInput(v, 0);
    audioMixSetSoundMode(0);
    out = render(3200);
    EXPECT_NEAR(peak(out, 0), 5000, 200);
    EXPECT_EQ(peak(out, 0), peak(out, 1));
}

TEST_F(Audio, TheFrameCallbackRunsEveryNinetySixSamples)
{
    static int calls;
    calls = 0;
    audioRegisterFrameCallback([] { ++calls; });
    render(95);
    EXPECT_EQ(calls, 1);
    render(2);
    EXPECT_EQ(calls, 2);
    audioRenderUpTo(0, 60);
    audioRenderUpTo(60, 60); // a second of video: 32000 frames
    EXPECT_EQ(audioFramesRendered(), 97u + 32000u);
}

TEST_F(Audio, TheWavSinkWritesAWholeFileWithItsSizes)
{
    const std::string dir = makeTempDir("wav");
    const std::string path = dir + "/out.wav";
    eWavSink sink;
    ASSERT_TRUE(sink.open(path.c_str()));
    audioSetSink(&sink);
    const Encoded e = encode(tone(1000.0f, 3200));
    startVoice(e, true);
    audioRender(1000);
    audioRender(600);
    audioSetSink(nullptr);
    // The sizes are right before the sink is closed.
    std::ifstream f(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 1600u * 4u);
    auto u32 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 6400u);
    EXPECT_EQ(u32(24), 32000u);
    EXPECT_EQ(bytes[22], 2);
    EXPECT_EQ(bytes[34], 16);
    EXPECT_EQ(u32(40), 6400u);
    sink.close();
    EXPECT_FALSE(eWavSink().open((dir + "/no/such/folder/x.wav").c_str()));
    EXPECT_TRUE(audioParseOption("-wav="));
    EXPECT_STRNE(audioLastError(), "");
    EXPECT_FALSE(audioParseOption("-wave"));

    // The disk stops taking the file halfway: it keeps its last whole block
    // with sizes that say so, and closing it tells the run it is not whole.
    const std::string cut = dir + "/cut.wav";
    ASSERT_TRUE(audioParseOption(("-wav=" + cut).c_str()));
    EXPECT_STREQ(audioLastError(), "");
    {
        FileSizeLimit full(20000);
        for (int block = 0; block < 10; ++block)
            audioRender(1000);
    }
    EXPECT_FALSE(audioCloseOptionSink());
    EXPECT_EQ(std::string(audioLastError()), "-wav=" + cut + ": cannot be written whole (File too large).");
    std::ifstream c(cut, std::ios::binary);
    const std::vector<unsigned char> kept((std::istreambuf_iterator<char>(c)), std::istreambuf_iterator<char>());
    ASSERT_GE(kept.size(), 44u);
    const uint32_t data = uint32_t(kept[40] | kept[41] << 8 | kept[42] << 16 | kept[43] << 24);
    EXPECT_GT(data, 0u);
    EXPECT_LE(44u + data, kept.size());
    EXPECT_TRUE(audioCloseOptionSink()); // nothing left to close
}
