// The demo disc's dressage level ("levels/dressage"), started by its folder:
// the judge's combination "ABCXD", answered by a scripted remote. A roll one
// way performs A, a roll the other way B, a swing to the right and back C;
// the blank X and the unanswered D run out of time. The judge prints the
// score as it grows; each verdict sounds. Two runs give the same frames.
// The references, from the arena's camera:
//   dressage_waiting_frame.png (frame 25): the first symbol, an up arrow
//     on a blue plate, waiting on the left of the screen;
//   dressage_performed_frame.png (frame 40): the same symbol with the green
//     ring of a performed figure;
//   dressage_swing_frame.png (frame 220): the third symbol, a left arrow on
//     a purple plate;
//   dressage_failed_frame.png (frame 476): the last symbol, a right arrow,
//     under the red cross of a figure that ran out of time.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The remote rolled by r radians about its long axis, held level.
std::string roll(int frame, float r)
{
    char line[80];
    std::snprintf(line, sizeof line, "%d 0 acc 0 %.4f %.4f\n", frame, -std::cos(r), std::sin(r));
    return line;
}

// Rolls the one way or the other in five uneven steps at `start`, then
// back to level slowly enough that the way back is no roll.
std::string rollGesture(int start, float sign)
{
    const float steps[5] = {0.3f, 0.4f, 0.5f, 0.45f, 0.35f};
    std::string s;
    float r = 0.0f;
    for (int i = 0; i < 5; ++i)
        s += roll(start + i, sign * (r += steps[i]));
    for (int f = start + 5; r > 0.0f; ++f)
        s += roll(f, sign * (r = std::fmax(0.0f, r - 0.05f)));
    return s;
}
} // namespace

TEST(DemoDressage, RemoteGesturesPerformTheJudgesSymbols)
{
    std::string script = "0 0 acc 0 -1 0\n" + rollGesture(30, 1.0f) + rollGesture(130, -1.0f);
    // A swing to the right (the remote's -x) and back.
    for (int f = 230; f < 233; ++f)
        script += std::to_string(f) + " 0 acc -3 -1 0\n";
    for (int f = 233; f < 241; ++f)
        script += std::to_string(f) + " 0 acc 3 -1 0\n";
    script += "241 0 acc 0 -1 0\n";
    const std::vector<int> shots = {25, 40, 220, 476};
    const std::string pads = demoPadsOption("demodressage", script);
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demodressage_a", "levels\\dressage", 520, shots, pads + " -wav='{dir}/out.wav'", runs[0]), "");
    const std::string log = runs[0].log();
    size_t at = 0;
    for (const char* line : {"dressage: start", "dressage: score 1", "dressage: score 2", "dressage: score 3",
                             "dressage: final score 3"})
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " (in order)\n" << log;
        at = found + 1;
    }
    EXPECT_EQ(log.find("dressage: score 4"), std::string::npos) << log;

    // Sixty frames a second: the verdicts of B and C (performed) and of X
    // and D (out of time) sound in their tenths, and the arena is quiet
    // while B waits for its roll.
    const std::vector<int> peaks = wavPeaksPerTenth(runs[0].dir + "/out.wav");
    ASSERT_GE(peaks.size(), 80u);
    for (size_t tenth : {22u, 39u, 61u, 78u})
        EXPECT_GT(peaks[tenth], 3000) << "no verdict heard at tenth " << tenth;
    for (size_t tenth = 12; tenth < 21; ++tenth)
        EXPECT_LT(peaks[tenth], 300) << "a sound at tenth " << tenth;

    ASSERT_EQ(runDemo("demodressage_b", "levels\\dressage", 520, shots, pads, runs[1]), "");
    expectDemoFrames(runs[0], runs[1],
                     {"dressage_waiting_frame", "dressage_performed_frame", "dressage_swing_frame",
                      "dressage_failed_frame"},
                     "tests/engine/scene/data");
}
