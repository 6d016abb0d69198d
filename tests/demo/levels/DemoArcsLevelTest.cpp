// The demo disc's arcs level ("levels/arcs") played for 240 frames: its
// script switches on the arcs between the tops of the frame's two posts,
// with their looped crackle, then starts the race countdown, and at "go"
// switches the arcs off. Beside them a statue bursts into its stones,
// which fly off spinning, and is put back two seconds later. Two runs give
// the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// What a tenth of a second of the track's left channel holds, from the
// median distance between its zero crossings: 'S' silence, 'N' the
// crackle's noise, 'A' the 440 Hz beep of "ready" and "steady", 'G' the
// 880 Hz beep of "go", '?' a mixture.
char kindOf(const std::vector<int16_t>& left, size_t from, size_t count)
{
    int peak = 0;
    std::vector<int> gaps;
    int last = -1;
    for (size_t i = from; i < from + count; ++i)
    {
        const int v = left[i];
        peak = std::max(peak, v < 0 ? -v : v);
        if (i > from && (left[i - 1] < 0) != (v < 0))
        {
            if (last >= 0)
                gaps.push_back(int(i) - last);
            last = int(i);
        }
    }
    if (peak == 0)
        return 'S';
    if (gaps.empty())
        return '?';
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const int median = gaps[gaps.size() / 2];
    // Half periods at 32 kHz: 36 samples at 440 Hz, 18 at 880 Hz.
    return median < 8 ? 'N' : (median >= 14 && median <= 22) ? 'G' : (median >= 30 && median <= 42) ? 'A' : '?';
}
} // namespace

// The references, from the level's camera over the blue square:
//   arcs_crackle_frame.png (frame 40): white-blue arcs flickering between the
//     tops of the two grey posts, the hero standing behind them and the
//     statue's four pale stones stacked in front on the right;
//   arcs_steady_frame.png (frame 135): "Steady" large and bright in the
//     middle of the picture over the arcs, the statue's stones flying apart
//     towards the front edge of the square, turned;
//   arcs_go_frame.png (frame 200): the arcs gone, "Go!" large above the
//     posts, the stones fallen out of sight;
//   arcs_restored_frame.png (frame 238): no arcs, no words, the statue
//     standing again as at the start.
// The first run also writes what it plays. Tenths of a second go, in order:
// silence before the arcs come on, the crackle, the "ready" beep over it,
// the crackle, the "steady" beep, the crackle, the "go" beep once the
// crackle has stopped, then silence to the end.
TEST(DemoArcsLevel, ArcsCrackleAndTheCountdownRuns)
{
    const std::vector<int> shots = {40, 135, 200, 238};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoarcs", "levels\\arcs", 240, shots, "-wav='{dir}/out.wav'", runs[0]), "");
    const std::vector<int16_t> left = wavLeftChannel(runs[0].dir + "/out.wav");
    ASSERT_GT(left.size(), 3200u * 36u);
    std::string order;
    for (size_t at = 0; at + 3200 <= left.size(); at += 3200)
    {
        const char k = kindOf(left, at, 3200);
        if (k != '?' && (order.empty() || order.back() != k))
            order += k;
    }
    EXPECT_EQ(order, "SNANANGS");
    ASSERT_EQ(runDemo("demoarcs2", "levels\\arcs", 240, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"arcs_crackle_frame", "arcs_steady_frame", "arcs_go_frame", "arcs_restored_frame"},
                     "tests/engine/scene/data");
}
