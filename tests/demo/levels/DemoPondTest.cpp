// The demo disc's pond level ("levels/pond") played for 271 frames: a sky of
// a dome, two cloud layers and a sun drawn first round the camera; snow that
// the sky's script swaps for rain and back, then a tint on the sky; a looker
// in the pond who looks round, leaving rings on the water and a ribbon behind
// its head; a spinner throwing short arcs from its bar. The rain's loop
// follows the field's visibility. The rain sits in a plain group that the
// level's validation finds static: its loop and drops show that the rain
// still runs there after the level's restart. Two runs give the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references, from the level's camera over the pond (whose water
// material, with its two maps, is switched to blending as the level loads):
//   pond_snow_frame.png (frame 60): the blue dome with its clouds and sun,
//     snow flakes, the looker standing in the water as it starts to look
//     round (a short orange ribbon at its head), white arcs at the
//     spinner's bar.
//   pond_rain_frame.png (frame 140): rain streaks instead of snow, blue rings
//     round the looker's feet, an orange ribbon fanning out from its head as
//     it turns, arcs from both ends of the bar.
//   pond_tint_frame.png (frame 270): snow again, the near cloud layer turning
//     green as the sky's tint begins, the ribbon fanning round the head.
// The first run also writes what it plays (4.5 s at 60 steps a second): the
// rain is shown when the level starts and its loop sounds until the sky's
// script hides the field; it is silent while the snow falls, loud again
// once the rain is shown (after 90 frames of the script's timer) and dies
// away after the field is hidden a second time.
TEST(DemoPond, SkyWeatherRingsRibbonAndArcsRunTheSameTwice)
{
    const std::vector<int> shots = {60, 140, 270};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demopond", "levels\\pond", 271, shots, "-wav='{dir}/out.wav'", runs[0]), "");
    // The pond's water has its two maps: nothing warns.
    EXPECT_EQ(faultLines(runs[0].log()), "") << runs[0].log();
    const std::vector<int> peaks = wavPeaksPerTenth(runs[0].dir + "/out.wav");
    ASSERT_GE(peaks.size(), 45u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GT(peaks[i], 1000) << "the shown rain is silent at tenth " << i;
    for (size_t i = 10; i < 15; ++i)
        EXPECT_LT(peaks[i], 300) << "the hidden rain is heard at tenth " << i;
    for (size_t i = 20; i < 36; ++i)
        EXPECT_GT(peaks[i], 1000) << "the shown rain is silent at tenth " << i;
    for (size_t i = 40; i < 45; ++i)
        EXPECT_LT(peaks[i], peaks[i - 1]) << "the hidden rain does not die away at tenth " << i;
    EXPECT_LT(peaks[44], 300);
    ASSERT_EQ(runDemo("demopond2", "levels\\pond", 271, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"pond_snow_frame", "pond_rain_frame", "pond_tint_frame"}, "tests/engine/scene/data");
}
