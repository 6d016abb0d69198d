// The demo disc's effects level ("levels/effects") played for 100 frames:
// its looping fountain, motes and sparks run from the start, and the
// spinner's script plays the one-shot burst each time it enters its fast
// phase, and over its second fast phase fades the screen to black and back
// through the screen fader. Two runs give the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The references, from the level's camera over the grey square:
//   effects_running_frame.png (frame 40): the blue fountain rising from its
//     white basin in the middle, a cloud of golden motes round their sphere on
//     the right,
//     orange and white sparks thrown up along the back edge, the
//     spinner's magenta bar on its post at the left, and along the front
//     three lamp posts whose flames, animated billboards, stand up toward
//     the camera; no burst yet;
//   effects_burst_frame.png (frame 99): the same, with the violet burst
//     spread round the spinner's bar, at its fullest;
//   effects_fader_frame.png (frame 183): the whole picture half way to
//     black, the fader's rectangle at about half opacity over the scene.
// The first run also writes what it plays: the burst's crackle is the
// level's only sound, so the track is silent until the spinner first plays
// the burst and then carries a loud, decaying crackle.
TEST(DemoEffects, ParticleEffectsRunAndTheSpinnerPlaysTheBurst)
{
    const std::vector<int> shots = {40, 99, 183};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoeffects", "levels\\effects", 184, shots, "-wav='{dir}/out.wav'", runs[0]), "");
    ASSERT_EQ(runDemo("demoeffects2", "levels\\effects", 184, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"effects_running_frame", "effects_burst_frame", "effects_fader_frame"},
                     "tests/engine/scene/data");

    const std::vector<int> peaks = wavPeaksPerTenth(runs[0].dir + "/out.wav");
    ASSERT_GE(peaks.size(), 10u) << "the sound file is short";
    size_t first = 0;
    while (first < peaks.size() && peaks[first] == 0)
        ++first;
    ASSERT_LT(first + 2, peaks.size()) << "nothing plays";
    EXPECT_GE(first, 3u) << "a sound before the burst";
    EXPECT_LE(first, 10u) << "the crackle comes late";
    EXPECT_GT(peaks[first], 2000) << "the crackle is faint";
    EXPECT_LT(peaks[first + 2], peaks[first]) << "the crackle does not die away";
}
