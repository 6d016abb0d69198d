// The demo disc's level "levels/instances" played for 201 frames, the hero
// walking past the flags: the level adapted as it loads (the rock killed,
// the low bush, the blended water, the hidden wall, the bare boxes in their
// colours) and five copies of one skinned flag, all alike. Two runs give
// the same frames.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references, from the level's camera over the yard:
//   instances_frame_060.png (frame 60): on the grass, the green tree and
//     the small yellow low-detail bush at the left, no rock in the middle;
//     red, green and blue boxes in the middle, the pale blue water at the
//     right front blended over the grass; no dark wall; at the back the
//     kept grey rock and five poles with their red flags, all swung alike,
//     and the hero walking along them by the middle pole.
//   instances_frame_200.png (frame 200): the same yard, the hero by the
//     fourth pole; the five flags swung alike, to another angle than at
//     frame 60.
TEST(DemoInstances, AdaptedLevelAndSharedFlagCopies)
{
    const std::vector<int> shots = {60, 200};
    DemoRun runs[2];
    // The hero walks from frame 20 and trots from frame 100, up the yard
    // towards the flags.
    const std::string pads =
        demoPadsOption("demoinstances", "20 0 press UP\n22 0 release UP\n100 0 press UP\n102 0 release UP\n");
    ASSERT_EQ(runDemo("demoinstances", "levels\\instances", 201, shots, pads, runs[0]), "");
    const std::string log = runs[0].log();
    EXPECT_NE(log.find("removeProxiesFromList: 1 killed"), std::string::npos) << log;
    EXPECT_NE(log.find("           - a_tree\n           - b_rock\n           - c_bush\n"), std::string::npos);
    EXPECT_NE(log.find("Materia\xb3 wody musi mie\xe6 w 3dsMax 2 kana\xb3y - teraz ma 1."), std::string::npos);
    ASSERT_EQ(runDemo("demoinstances2", "levels\\instances", 201, shots, pads, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"instances_frame_060", "instances_frame_200"}, "tests/game/tools/data");
}

// A modelling tool's scene file on the command line stands for the asset it
// belongs to: the level whose folder holds it, with its animations folder
// dropped. The level loads and is adapted as above.
TEST(DemoInstances, AToolsSceneFileLoadsItsLevel)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demomaxpath", "levels\\instances\\_animations\\flag.MAX", 2, {}, "", run), "");
    const std::string log = run.log();
    EXPECT_NE(log.find("Loading level 'levels\\instances'...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("removeProxiesFromList: 1 killed"), std::string::npos) << log;
}
