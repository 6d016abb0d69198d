// The game on the demo disc with -wav and an input script: the gallery's
// first song fades in as the level starts, the bell strikes at each ring,
// HOME silences effects and music and closing the menu lets the song go on
// where it stopped; the greeting is said in the console's language; two runs
// write the same bytes.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include "assets/Music.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct Wav
{
    std::vector<unsigned char> bytes;
    std::vector<int16_t> left, right;
};

Wav runGame(const std::string& dir, const char* name, const std::string& extra)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string wav = dir + "/" + name;
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -frames=360 -wav='" + wav + "' levels/gallery " + extra +
                            " > '" + wav + ".log' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << dir;
    Wav w;
    std::ifstream f(wav, std::ios::binary);
    w.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    for (size_t at = 44; at + 4 <= w.bytes.size(); at += 4)
    {
        w.left.push_back(int16_t(w.bytes[at] | w.bytes[at + 1] << 8));
        w.right.push_back(int16_t(w.bytes[at + 2] | w.bytes[at + 3] << 8));
    }
    return w;
}

// The amplitude of one frequency over 20 ms from t seconds.
double amplitude(const std::vector<int16_t>& x, double t, double hz, size_t count = 640)
{
    return toneAmplitude(x, size_t(t * 32000.0), count, hz);
}

// The song's note sounding at t (its index), or -1 when none stands out.
int noteAt(const std::vector<int16_t>& x, double t)
{
    int best = -1;
    double loudest = 500.0;
    for (int i = 0; i < 4; ++i)
        if (double a = amplitude(x, t, kDemoSongNotes[i], 1600); a > loudest)
            best = i, loudest = a;
    return best;
}

// The start times of the stretches where hz stands out (a new one after a
// quiet quarter second).
std::vector<double> onsets(const std::vector<int16_t>& x, double hz, double threshold)
{
    std::vector<double> found;
    double last = -1.0;
    for (double t = 0.0; t * 32000.0 + 640 < double(x.size()); t += 0.01)
        if (amplitude(x, t, hz) > threshold)
        {
            if (last < 0.0 || t - last > 0.25)
                found.push_back(t);
            last = t;
        }
    return found;
}

// The loudest any sound is over 20 ms from t.
int peak(const Wav& w, double t)
{
    int p = 0;
    for (size_t i = size_t(t * 32000.0); i < size_t((t + 0.02) * 32000.0) && i < w.left.size(); ++i)
        p = std::max(p, std::max(std::abs(int(w.left[i])), std::abs(int(w.right[i]))));
    return p;
}
} // namespace

TEST(DemoMusic, SongBellHomeMenuAndLanguage)
{
    const std::string dir = makeTempDir("demomusic");
    // HOME at 3.2 s opens the menu a frame later; HOME at 4.0 s closes it.
    const std::string pads = dir + "/home.pads";
    ASSERT_TRUE(writeTestFile(pads, "0 0 connect\n"
                                    "192 0 press HOME\n194 0 release HOME\n"
                                    "240 0 press HOME\n242 0 release HOME\n"));
    const Wav a = runGame(dir, "a.wav", "-pads='" + pads + "'");
    const Wav b = runGame(dir, "b.wav", "-pads='" + pads + "'");
    ASSERT_GT(a.left.size(), 5u * 32000u);
    EXPECT_TRUE(a.bytes == b.bytes) << "two runs differ";
    const std::vector<int16_t>& L = a.left;

    // The fade-in: 0.7 of the song's volume over 14 animation frames from
    // the level's start (the wave starts with it, give or take two video
    // frames); the first note is loud as it is again a loop later.
    const double steady = amplitude(L, 2.35, kDemoSongNotes[0]);
    ASSERT_GT(steady, 1000.0);
    const double early = amplitude(L, 0.30, kDemoSongNotes[0]);
    EXPECT_GT(early, 0.45 * steady);
    EXPECT_LT(early, 0.80 * steady);
    EXPECT_GT(amplitude(L, 0.55, kDemoSongNotes[0]), 0.93 * steady);
    EXPECT_EQ(noteAt(L, 0.9), 1);
    EXPECT_EQ(noteAt(L, 1.4), 2);

    // The bell: the spinner rings it as it speeds up, after 30 frames of
    // turning slowly and then every 54; the menu holds the game for its
    // 0.8 s.
    const std::vector<double> bell = onsets(L, kDemoBellHz, 1500.0);
    ASSERT_EQ(bell.size(), 3u);
    EXPECT_NEAR(bell[0], 1.0, 0.07);
    EXPECT_NEAR(bell[1], 2.8, 0.07);
    EXPECT_NEAR(bell[2], 4.6 + 0.8, 0.1);

    // The menu: nothing sounds, neither the effects (the rain, the ambience)
    // nor the song.
    for (double t = 3.3; t < 3.95; t += 0.05)
        EXPECT_LT(peak(a, t), 50) << t;
    EXPECT_GT(peak(a, 3.1), 1000);
    // Closed: the rain is back at once, the song goes on from the note it
    // played when the menu opened (or the next), not from its start.
    const int before = noteAt(L, 3.1);
    ASSERT_GE(before, 0);
    EXPECT_GT(amplitude(a.right, 4.2, kDemoRainHzLeft), 500.0);
    int after = -1;
    for (double t = 4.05; t < 4.6 && after < 0; t += 0.05)
        after = noteAt(L, t);
    EXPECT_TRUE(after == before || after == (before + 1) % 4) << before << " then " << after;
    EXPECT_NE(after, 0);

    // The rain: a stereo pair, its left file at pan +1 (the right side).
    EXPECT_GT(amplitude(a.right, 0.8, kDemoRainHzLeft), 500.0);
    EXPECT_GT(amplitude(L, 0.8, kDemoRainHzRight), 500.0);
    EXPECT_LT(amplitude(L, 0.8, kDemoRainHzLeft), 200.0);

    // The greeting, said twice (the second time on the first one's
    // "finished"), in the console's language.
    const std::vector<double> en = onsets(L, kDemoGreetingHzEn, 1500.0);
    EXPECT_GE(en.size(), 1u);
    EXPECT_GT(amplitude(L, 0.5, kDemoGreetingHzEn), 1500.0); // the second time
    EXPECT_LT(amplitude(L, 0.9, kDemoGreetingHzEn), 200.0);  // and no third
    EXPECT_TRUE(onsets(L, kDemoGreetingHzDe, 1500.0).empty());
    const Wav de = runGame(dir, "de.wav", "-sclang=de");
    EXPECT_TRUE(onsets(de.left, kDemoGreetingHzEn, 1500.0).empty());
    EXPECT_GT(amplitude(de.left, 0.1, kDemoGreetingHzDe), 1500.0);
    EXPECT_GT(amplitude(de.left, 0.5, kDemoGreetingHzDe), 1500.0);
}
