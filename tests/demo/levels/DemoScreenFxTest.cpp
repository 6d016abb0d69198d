// The demo disc's screen-effects level ("levels/screenfx"): its lights follow
// the time of day through the level script's day-time light control, one day
// lasting four seconds of play (240 frames), starting at midday. The same
// frame number shows dawn by the game's time and midday under "-day". Then
// the screen effects play over the yard. Two runs give the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references, from the level's camera over the farmyard (a red barn, a
// pale shed, a tree, a white fence and the hero's striped post on a green
// square):
//   screenfx_dawn_frame.png (frame 180, three quarters of the day later):
//     dim, the ground a dull green and the barn a deep red;
//   screenfx_midday_frame.png (frame 240, a whole day later): bright, the
//     ground washed pale yellow-green, the barn light red;
//   screenfx_forced_day_frame.png (frame 180 under "-day"): as bright as
//     midday, the hero's post in its pose of frame 180.
// After the first day the show begins (frame 250): the flag post in front of
// the barn comes out with player one's blue flag only (the red one is the
// other players'), the glow over the screen fades in and out, then the
// effect scene turns in the middle of the screen:
//   screenfx_glow_frame.png (frame 284): a warm brown glow added over the
//     yard, strongest at the screen's edges and corners, half faded in;
//   screenfx_effect_frame.png (frame 315): the glow gone, a cross of two
//     yellow and two orange arms over the middle of the screen, turned part
//     of the way round.
// The show's tuning reports its fog colour when its properties load.
TEST(DemoScreenFx, TheLevelsLightsFollowTheTimeOfDayThenTheShow)
{
    const std::vector<int> shots = {180, 240, 284, 315};
    DemoRun runs[2], day;
    ASSERT_EQ(runDemo("demoscreenfx", "levels\\screenfx", 316, shots, "", runs[0]), "");
    EXPECT_NE(runs[0].log().find("postEdit: _isBlendFog=1, _isFogColorOverridden=1, _fogColorOverride=(1, 0.5, 0)\n"),
              std::string::npos)
        << runs[0].log();
    ASSERT_EQ(runDemo("demoscreenfx2", "levels\\screenfx", 316, shots, "", runs[1]), "");
    ASSERT_EQ(runDemo("demoscreenfxday", "levels\\screenfx", 181, {180}, "-day", day), "");
    expectDemoFrames(runs[0], runs[1],
                     {"screenfx_dawn_frame", "screenfx_midday_frame", "screenfx_glow_frame", "screenfx_effect_frame"},
                     "tests/engine/scene/data");
    // Under "-day" the time stands at midday: the light does not change.
    EXPECT_NE(runs[0].frames[0], day.frames[0]) << "-day shows dawn";
    expectDemoReference(day, 0, "screenfx_forced_day_frame", "tests/engine/scene/data");
}
