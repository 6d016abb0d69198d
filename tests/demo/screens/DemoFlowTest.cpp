// The demo disc's flow level ("levels/flow") played without input: the
// lamp's class property file and the level's property file name the
// diagrams the lamp and the beacon run; each diagram's timer sets a
// persistent value the actor answers by turning its bar (the beacon's
// diagram runs at twice the speed, so it turns first); then the porter asks
// the level changer for the second level and the yard runs. The diagrams
// are read with the level, none while it plays.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references, from the level's camera (lamp yellow on the left, beacon
// red in the middle, porter blue on the right, the hero idling behind):
//   flow_dark_frame.png (frame 50): every bar level;
//   flow_beacon_frame.png (frame 90): the beacon's bar turned a quarter;
//   flow_lit_frame.png (frame 150): the lamp's bar turned too;
//   flow_yard_frame.png (frame 320): the yard, loaded by the porter.
TEST(DemoFlow, DiagramsLightTheLampsAndThePorterChangesLevel)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demoflow", "levels\\flow", 330, {50, 90, 150, 320}, "", run), "");
    const std::string log = run.log();

    // The stores: the lamp's class file, then the level's.
    const size_t cls = log.find("Loading exprops file scripts/demo/lamp.exaprops\n");
    const size_t lvl = log.find("Loading exprops file levels/flow\\levelProps.exlprops\n");
    ASSERT_NE(cls, std::string::npos) << log;
    ASSERT_NE(lvl, std::string::npos) << log;
    EXPECT_LT(cls, lvl);
    // The diagrams' effects in their order, then the change of level.
    const char* const steps[] = {"flow: the beacon is lit", "eNgLog::start(): \"beacon diagram: lit\"",
                                 "flow: the lamp is lit", "eNgLog::start(): \"lamp diagram: lit\"",
                                 "flow: the porter changes level", "Loading level 'levels/yard'..."};
    size_t at = lvl;
    for (const char* step : steps)
    {
        const size_t next = log.find(step, at);
        ASSERT_NE(next, std::string::npos) << step << "\n" << log;
        at = next;
    }
    // Both diagrams were read while the level loaded, and nothing warned.
    EXPECT_EQ(faultLines(log), "") << log;

    const char* const references[4] = {"flow_dark_frame", "flow_beacon_frame", "flow_lit_frame", "flow_yard_frame"};
    for (size_t k = 0; k < 4; ++k)
        expectDemoReference(run, k, references[k], "tests/game/shell/data");
}
