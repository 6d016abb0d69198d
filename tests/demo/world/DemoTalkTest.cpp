// The demo disc's talk level ("levels/talk"), played from the remote script
// tests/game/sound/data/talk_input.pads: the talker greets, the listener answers,
// the talker's orders are cut short with C, a silent note is written letter
// by letter and a spoken hint opens in its panel. The game's -wav output
// holds each voice once, in order, the skipped one cut short; two runs give
// the same frames and the same sound. The voices are read while the level
// loads.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include "game/sound/gcadpcm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> readAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The loudness of the game's sound per video frame (1/60 s): the peak of
// both channels.
std::vector<int> envelope(const std::vector<unsigned char>& wav)
{
    std::vector<int> out;
    const size_t frames = wav.size() > 44 ? (wav.size() - 44) / 4 : 0;
    const size_t window = 32000 / 60;
    for (size_t at = 0; at + window <= frames; at += window)
    {
        int peak = 0;
        for (size_t i = at; i < at + window; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const size_t b = 44 + 4 * i + 2 * size_t(c);
                const int v = std::abs(int(int16_t(wav[b] | wav[b + 1] << 8)));
                peak = v > peak ? v : peak;
            }
        out.push_back(peak);
    }
    return out;
}

// Stretches of sound, pauses shorter than two thirds of a second inside.
struct Stretch
{
    size_t start, end; // video frames, end past the last loud one
};
std::vector<Stretch> utterances(const std::vector<int>& env, int threshold)
{
    std::vector<Stretch> out;
    for (size_t f = 0; f < env.size(); ++f)
        if (env[f] > threshold)
        {
            if (out.empty() || f - out.back().end > 40)
                out.push_back(Stretch{f, f + 1});
            out.back().end = f + 1;
        }
    return out;
}

// The speech values of a line in a voice language as the disc holds them,
// from its first loud one.
std::vector<int> speech(const std::string& lang, const std::string& tag)
{
    const std::vector<unsigned char> file = readAll(binaryDir() + "/disc/media/voices_" + lang + "/" + tag + ".dsp");
    eGCAdpcm loader;
    const char* why = nullptr;
    std::vector<int> out;
    if (!loader.loadFromMemory(tag.c_str(), file.data(), unsigned(file.size()), &why))
        return out;
    unsigned short* values = nullptr;
    unsigned int count = 0;
    loader.createSpeechBuffer(&values, &count);
    bool started = false;
    for (unsigned i = 0; i < count; ++i)
        if (started || values[i] > 512)
        {
            started = true;
            out.push_back(values[i]);
        }
    delete[] values;
    return out;
}

double correlation(const std::vector<int>& a, size_t at, const std::vector<int>& b, size_t n)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i)
    {
        ma += a[at + i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = a[at + i] - ma, y = b[i] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The best correlation of b with a at `at`, give or take three frames: the
// mixer's start of a voice and the file's first loud value need not fall on
// the same frame.
double bestCorrelation(const std::vector<int>& a, size_t at, const std::vector<int>& b, size_t n)
{
    double best = -1.0;
    for (int lag = -3; lag <= 3; ++lag)
    {
        const long from = long(at) + lag;
        if (from >= 0 && size_t(from) + n <= a.size())
            best = std::max(best, correlation(a, size_t(from), b, n));
    }
    return best;
}

size_t loudLength(const std::vector<int>& values)
{
    size_t last = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > 512)
            last = i + 1;
    return last;
}

// Four stretches of voice in the game's sound: the greeting, the answer,
// the orders cut short by C, the hint; each follows the loudness of its line
// in the voice language lang, closer than it follows the other language's.
void expectVoices(const std::vector<unsigned char>& wav, const std::string& lang)
{
    const std::vector<int> env = envelope(wav);
    const std::vector<Stretch> said = utterances(env, 400);
    const char* const tags[4] = {"0301", "0302", "0303", "0304"};
    ASSERT_EQ(said.size(), 4u) << lang;
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<int> line = speech(lang, tags[i]);
        const size_t full = loudLength(line);
        ASSERT_GT(full, 30u) << lang << " " << tags[i];
        const size_t heard = said[size_t(i)].end - said[size_t(i)].start;
        if (i == 2)
        {
            EXPECT_LT(double(heard), 0.7 * double(full)) << "the skipped line";
        }
        else
        {
            EXPECT_NEAR(double(heard), double(full), 0.15 * double(full)) << tags[i];
        }
        const size_t n = std::min(heard, full);
        const double own = bestCorrelation(env, said[size_t(i)].start, line, n);
        EXPECT_GT(own, 0.7) << lang << " " << tags[i];
        const std::vector<int> other = speech(lang == "en" ? "de" : "en", tags[i]);
        const size_t m = std::min(n, other.size());
        EXPECT_GT(own, bestCorrelation(env, said[size_t(i)].start, other, m)) << lang << " " << tags[i];
    }
}
} // namespace

// The references (the two puppets, blue and orange, with jaw and head):
//   talk_note_frame.png (frame 510): the silent note half written, white
//     letters in the dialogue box;
//   talk_hint_frame.png (frame 700): the hint "Press C to skip a line." open
//     at the top right, the talker's jaw moving with its voice.
TEST(DemoTalk, ADialogueIsSpokenWrittenSkippedAndHinted)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/sound/data/talk_input.pads' -wav='{dir}/talk.wav'";
    DemoRun runs[2];
    std::vector<unsigned char> sound[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demotalk" : "demotalk2", "levels\\talk", 720, {510, 700}, options, runs[run]), "");
        EXPECT_NE(runs[run].log().find("_textToDisplayPress C to skip a line."), std::string::npos) << runs[run].log();
        // Every voice was read with the level, none when its line came.
        EXPECT_EQ(faultLines(runs[run].log()), "") << runs[run].log();
        sound[run] = readAll(runs[run].dir + "/talk.wav");
    }
    expectDemoFrames(runs[0], runs[1], {"talk_note_frame", "talk_hint_frame"}, "tests/game/sound/data");
    EXPECT_TRUE(sound[0] == sound[1]) << "two runs differ";

    expectVoices(sound[0], "en");
}

// The disc records voices in English and German: with the console set to
// German the same scene speaks the German lines (which run longer, so the
// hint opens later).
TEST(DemoTalk, TheGermanConsoleHearsTheGermanVoices)
{
    // One shot, at the end: the run is heard, not seen.
    DemoRun run;
    ASSERT_EQ(runDemo("demotalkde", "levels\\talk", 900, {899},
                      "-pads='" + sourceDir() + "/tests/game/sound/data/talk_input.pads' -sclang=de -wav='{dir}/talk.wav'",
                      run),
              "");
    const std::string log = run.log();
    EXPECT_NE(log.find("_textToDisplayDr"), std::string::npos) << log;
    EXPECT_EQ(faultLines(log), "") << log;
    expectVoices(readAll(run.dir + "/talk.wav"), "de");
}
