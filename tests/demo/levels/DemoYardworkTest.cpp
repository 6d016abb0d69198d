// The demo disc's yardwork level ("levels/yardwork"): the riding level's
// horse walks, then trots, up the slope. A switch lights five lamps
// all together (frame 30), then one by one (from frame 100), then a
// random half every 40 frames (from frame 250); the hen has her
// two chicks cloned three times each; the horse raises dust from a pool of
// four puffs, leaves hoof prints, carries a lantern and a smoking emitter at
// its neck that its script attached; a star sits on a post, turned to the
// camera; where the horse wades into the pond its footprints play a splash
// at the water's surface; beyond the wall, the watchman's lamp is red while
// the wall hides the horse and goes dark once the horse has come past the
// wall's end. Two runs give the same frames. The camera looks up the slope
// from behind the horse, so the lamps stand on the right and the hen and
// the star's post on the left. The references:
//   yardwork_lamps_frame.png (60): all five lamps lit, the hen (orange) and
//     her chicks by the post with the yellow star on top, the orange lantern
//     by the horse's neck, the pond and the wall ahead, dust under the horse,
//     the smoke gone up ahead of the horse (a grey column above the wall);
//   yardwork_pond_frame.png (160): the horse in the pond, the pale splash on
//     the water behind it, a puff of smoke at its neck, a hoof print behind,
//     four lamps lit one by one, the watchman's red lamp over the wall;
//   yardwork_wall_frame.png (320): the horse at the wall, the red lamp over
//     it, one lamp of a random draw lit, the hen passing on the left, dust;
//   yardwork_late_frame.png (450): the horse past the wall beside the
//     watchman, his lamp dark; the wall fills the foreground.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoYardwork, LampsChicksEffectsLanternStarAndWatchman)
{
    const std::vector<int> shots = {60, 160, 320, 450};
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/yardwork_input.pads'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoyardwork_a", "levels\\yardwork", 451, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"yardwork: lamps 5", "yardwork: the hen has children 9", "yardwork: the star is placed",
                             "yardwork: riding camera", "yardwork: all lamps on", "yardwork: lamp 4",
                             "yardwork: random lamps", "yardwork: the hero enters the pond",
                             "yardwork: the wall hides the hero", "yardwork: the watchman sees the hero"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    ASSERT_EQ(runDemo("demoyardwork_b", "levels\\yardwork", 451, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1],
                     {"yardwork_lamps_frame", "yardwork_pond_frame", "yardwork_wall_frame", "yardwork_late_frame"},
                     "tests/engine/scene/data");
}
