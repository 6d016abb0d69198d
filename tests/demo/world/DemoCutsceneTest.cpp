// The demo disc's cut-scene level ("levels\cutscene", started by folder):
// the level's song plays, the director's script plays the cut-scene
// "intro" (made by the project's writer), whose camera swings round the
// looker and cuts to a close view while the soundtrack of tones and a
// spoken line plays through the music voices; at its end the song goes on
// where it stopped, with no warning on the way. Two runs give the same
// frames.
#include <gtest/gtest.h>

#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include "assets/Music.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The amplitude of one frequency over 50 ms from t seconds.
double amplitude(const std::vector<int16_t>& x, double t, double hz)
{
    return toneAmplitude(x, size_t(t * 32000.0), 1600, hz);
}

int peak(const std::vector<int16_t>& x, double from, double to)
{
    int p = 0;
    for (size_t i = size_t(from * 32000.0); i < size_t(to * 32000.0) && i < x.size(); ++i)
        p = std::max(p, std::abs(int(x[i])));
    return p;
}
} // namespace

// The references (the first two under the English subtitle of the moment,
// "movies\intro.txt"):
//   cutscene_swing_frame.png (frame 130): the cut-scene camera swinging
//     round the looker (blue body, pale head) among red and white posts;
//   cutscene_cut_frame.png (frame 200): after the cut, the close view of
//     the looker turned half-way with its head nodding;
//   cutscene_subtitle_frame.png (frame 240): the same view under the
//     second subtitle, which takes two lines;
//   cutscene_after_frame.png (frame 400): the cut-scene over, the looker
//     given back its place, the view left where the cut-scene ended.
// The sound (60 steps a second): the song's first notes until about 1.4 s,
// the cut-scene's 660 Hz and 880 Hz tones, the spoken line from about
// 2.2 s, its closing 440 Hz tone; then the song resumes with its fourth
// note, where it had stopped, rather than from its start.
TEST(DemoCutscene, PlaysOverTheSongAndGivesItBack)
{
    const std::vector<int> shots = {130, 200, 240, 400};
    DemoRun first, second;
    ASSERT_EQ(runDemo("democutscene", "levels\\cutscene", 401, shots, "-wav='{dir}/out.wav'", first), "");
    ASSERT_EQ(runDemo("democutscene2", "levels\\cutscene", 401, shots, "", second), "");
    expectDemoFrames(first, second, {"cutscene_swing_frame", "cutscene_cut_frame", "cutscene_subtitle_frame", "cutscene_after_frame"},
                     "tests/game/sound/data");

    const std::string log = first.log();
    EXPECT_NE(log.find("INFO: eRtcFile::stop(): intro"), std::string::npos);
    EXPECT_NE(log.find("INFO: eRtcFile::play(): intro"), std::string::npos);
    // The looker registered itself as the level loaded, so the cut-scene
    // bound it at the first restart; the animation's frames all came before
    // its end, which is no want of data.
    EXPECT_EQ(faultLines(log, {"not found", "not placed"}), "") << log;

    const std::vector<int16_t> x = wavLeftChannel(first.dir + "/out.wav");
    ASSERT_GT(x.size(), size_t(6 * 32000));
    // Before: the song's third note.
    EXPECT_GT(amplitude(x, 1.2, kDemoSongNotes[2]), 1500.0);
    // The cut-scene's tones, the song silent under them.
    EXPECT_GT(amplitude(x, 1.65, 660.0), 2000.0);
    EXPECT_GT(amplitude(x, 1.95, 880.0), 2000.0);
    for (double hz : kDemoSongNotes)
        EXPECT_LT(amplitude(x, 1.65, hz), 500.0) << hz;
    // The spoken line.
    EXPECT_GT(peak(x, 2.2, 3.0), 4000);
    // After: the fourth note, where the song had stopped, not its first.
    EXPECT_GT(amplitude(x, 4.6, kDemoSongNotes[3]), 1500.0);
    EXPECT_LT(amplitude(x, 4.6, kDemoSongNotes[0]), 500.0);
}
