// The demo disc's weather level ("levels/weather") played for 181 frames:
// a snow field and a rain field round the camera over a dark meadow, the
// rain laying drops and splash bursts where it hits the ground and playing
// its two-second loop on the scene's ambient emitter. Two runs give the same
// frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


// The references, from the level's camera over the meadow and its five
// posts:
//   weather_snow_frame.png (frame 60) and weather_rain_frame.png (frame
//     180): white snow flakes scattered over the dark sky and the ground,
//     thin pale rain streaks between them, and on the ground small blue
//     drop marks with white splash bursts.
// The first run also writes what it plays: the rain's loop is the only
// lasting sound, so every tenth of a second of the 3-second track holds it,
// past the end of the 2-second loop too.
TEST(DemoWeather, SnowAndRainFallRoundTheCameraWithTheRainLoop)
{
    const std::vector<int> shots = {60, 180};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoweather", "levels\\weather", 181, shots, "-wav='{dir}/out.wav'", runs[0]), "");
    const std::vector<int> peaks = wavPeaksPerTenth(runs[0].dir + "/out.wav");
    ASSERT_GE(peaks.size(), 28u);
    for (size_t i = 0; i < 28; ++i)
        EXPECT_GT(peaks[i], 1000) << "the rain is silent at tenth " << i;
    ASSERT_EQ(runDemo("demoweather2", "levels\\weather", 181, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"weather_snow_frame", "weather_rain_frame"}, "tests/engine/scene/data");
}
