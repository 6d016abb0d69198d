// The game's debug options on the demo disc, as a developer runs them: the
// dump masks choose the gallery's spinner and the level load lists the
// actors ("-ms"); every level load runs the track optimiser's pass; "-wx"
// keeps a level that loads without a warning running.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoDebugOptions, DumpMasksChooseTheirActorsAndTheLoadListsThem)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demodebugoptions", "", 5, {}, "-ad=Spinner '-sd=\"bell\"' -md=*.def:finished -ms -wx", run), "");
    const std::string log = run.log();
    // Each mask as it is made, and the masks applied at the level's load.
    EXPECT_EQ(countOf(log, "CLASS_NAME: 'spinner'"), 1) << log;
    EXPECT_EQ(countOf(log, "ACTOR_NAME: 'bell'"), 1) << log;
    EXPECT_EQ(countOf(log, "SCRIPT_NAME: '*.def'"), 1) << log;
    EXPECT_GE(countOf(log, "\neDumpMgr.\n"), 1) << log;
    // The listing of the live actors after the load.
    EXPECT_EQ(countOf(log, "theActors.length() = "), 1) << log;
    EXPECT_NE(log.find("scripts\\demo\\spinner.def"), std::string::npos) << log;
    // The message masks: the spinner's messages are shown, without those
    // named after the ':'.
    EXPECT_NE(log.find("$/global_env/world/spinner: message \"setRotZ\""), std::string::npos) << log;
    EXPECT_EQ(log.find("message \"finished\""), std::string::npos) << log;
    // No group was registered for the optimiser: its report is all zeros.
    EXPECT_EQ(countOf(log, "trackOptimizer: 0 tracks, 0 ctrls, 0 nodes, 0 ctrls unplugged."), 1) << log;
}
