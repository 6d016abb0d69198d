// The demo disc's lookout ("levels/ridinglookout", started by its folder)
// played from an input script: C on the Nunchuk takes the follow camera into
// its subjective view, where the binoculars frame slides up over the picture,
// and the pointer then moves onto the ball up the slope, whose script says
// that it is selected. Two runs give the same frames. (The catching HUD at
// half progress has its own reference in DemoCatchTest.)
//
// The references:
//   ridinglookout_mirror_frame.png (frame 40): from beside the standing
//     horse, the signpost before the steel frame of the mirror plane and its
//     reflection beyond it, both boards pointing at the frame;
//   ridinglookout_opening_frame.png (frame 110): the subjective view, the
//     horse hidden, the binoculars frame on its way up from below, a band
//     of sky still above it;
//   ridinglookout_binoculars_frame.png (frame 130): the frame fully open, the
//     slope and the red and white ball on its stand in the left eyepiece.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

TEST(DemoRidingLookout, TheSubjectiveViewOpensTheBinocularsAndThePointerSelectsTheBall)
{
    const std::string dir = makeTempDir("demoridinglookout");
    {
        // C enters the subjective view; the pointer rests beside the ball,
        // then moves onto it once the frame is open.
        std::ofstream pads(dir + "/pads.txt");
        pads << "50 0 press C\n56 0 release C\n80 0 pointer 0.6 -0.5\n122 0 pointer -0.21 0.09\n";
    }
    const std::vector<int> shots = {40, 110, 130};
    const std::string options = "-pads='" + dir + "/pads.txt'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoridinglookout_a", "levels\\ridinglookout", 131, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    const size_t looking = log.find("ridinglookout: binoculars");
    const size_t selected = log.find("ridinglookout: ball selected");
    ASSERT_NE(looking, std::string::npos) << log;
    ASSERT_NE(selected, std::string::npos) << log;
    EXPECT_LT(looking, selected) << log;
    ASSERT_EQ(runDemo("demoridinglookout_b", "levels\\ridinglookout", 131, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1],
                     {"ridinglookout_mirror_frame", "ridinglookout_opening_frame", "ridinglookout_binoculars_frame"},
                     "tests/game/riding/data");
}
