// The demo disc's route ride ("levels/route"): the mounting level's horse
// goes round the looped route "ROUTE_01" by its walk clip's root motion (it
// has no speed: the log says it moved), leaning its chest and neck into the
// turns, and its script puts it halfway at animation frame 150 (picture
// frame 300); a pony cart drives the open route "CARTROUTE_01", its cart
// body ("+kon") turned to the route ahead; the hero, held to its ledge
// "LEDGE_01" by its ledge extension, walks up the ledge into the wall across
// it (frame 200), takes a checkpoint at frame 250 and starts again from it at
// frame 400. Two runs give the same frames and print the same walked
// fraction. The camera looks up the slope (-y) from behind the hero and
// above it. The references:
//   route_walk_frame.png (100): the hero (a red block) halfway up its dark
//     ledge toward the grey wall, the horse's head just over the wall, the
//     cart on its lane to the right;
//   route_wall_frame.png (300): the hero stopped at the wall's foot, the
//     grey horse beyond the wall on the loop's left side, the cart further up
//     its lane;
//   route_restart_frame.png (450): after the restart, the hero again at its
//     checkpoint by the wall, the horse side-on just behind the wall's
//     right end, walking left, the cart driving its lane again from near
//     its start.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoRoute, WalkerCartAndLedgeHero)
{
    const std::vector<int> shots = {100, 300, 450};
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/route_input.pads'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoroute_a", "levels\\route", 460, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line : {"route: the walker walks the loop", "route: the cart drives", "route: the hero on the ledge",
                             "eSplineExtension::commit ()", "route: checkpoint", "route: isAtNavi #c",
                             "route: percent 0.500000", "route: restart", "eSplineExtension::restart : ",
                             "route: the walker walked by root motion"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    ASSERT_EQ(runDemo("demoroute_b", "levels\\route", 460, shots, options, runs[1]), "");
    EXPECT_NE(runs[1].log().find("route: percent 0.500000"), std::string::npos) << runs[1].log();
    expectDemoFrames(runs[0], runs[1], {"route_walk_frame", "route_wall_frame", "route_restart_frame"},
                     "tests/engine/scene/data");
}
