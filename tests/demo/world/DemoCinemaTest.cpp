// The demo disc's cinema level ("levels/cinema"): a director's script frames
// the paddock with the cinema-mode curtains, keeps the bottom band alone
// (the hint variant), then takes it out. The game steps half an animation
// frame a picture, so a band takes 60 pictures to slide. Two runs give the
// same frames. The bands are dark veils: the sky and the ground show through
// them at four tenths of their brightness. The references:
//   cinema_half_frame.png (frame 40): both bands on their way in, half of
//     their height shown;
//   cinema_in_frame.png (frame 90): both bands fully in;
//   cinema_hint_frame.png (frame 170): the bottom band alone, the top one
//     gone;
//   cinema_clear_frame.png (frame 250): every band out, the paddock as it
//     stands.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoCinema, TheCurtainsFrameThePaddockAndLeaveAgain)
{
    const std::vector<int> shots = {40, 90, 170, 250};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("democinema_a", "levels\\cinema", 251, shots, "", runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"cinema: curtains in", "cinema: hint band alone", "cinema: curtains out"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("no curtains are built"), std::string::npos) << log;
    ASSERT_EQ(runDemo("democinema_b", "levels\\cinema", 251, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"cinema_half_frame", "cinema_in_frame", "cinema_hint_frame", "cinema_clear_frame"},
                     "tests/game/sound/data");
}
