// The demo disc's level "levels/instances" played for 201 frames, the hero
// walking past the flags: the level adapted as it loads (the rock killed,
// the low bush, the blended water, the hidden wall, the bare boxes in their
// colours), five copies of one skinned flag, all alike, and three barrels
// drawn from one shared sub-scene. Two runs give the same frames, and no
// file is read once the level has loaded. The same level's load, stage by
// stage.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The references, from the level's camera over the yard:
//   instances_frame_060.png (frame 60): on the grass, the green tree and
//     the small yellow low-detail bush at the left, no rock in the middle;
//     red, green and blue boxes in the middle, the pale blue water at the
//     right front blended over the grass; no dark wall; at the back the
//     kept grey rock and five poles with their red flags, all swung alike,
//     and the hero walking along them by the middle pole; at the right,
//     behind the water, three barrels alike: orange lids, pale staves in
//     the shared sub-scene's own lights, two dark hoops each.
//   instances_frame_200.png (frame 200): the same yard, the hero by the
//     fourth pole; the five flags swung alike, to another angle than at
//     frame 60; the three barrels where they were.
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
    // The flag's archive is read with the level, before its records are
    // compiled, not at the first restart; the water carries the two maps a
    // water material needs.
    EXPECT_EQ(faultLines(log), "") << log;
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

// The level's load with "-ms": each stage in its memory-tracker scope, in
// the order the stages run, each nested in the numbered stage it belongs to
// (the level has no layers).
TEST(DemoInstances, TheLoadsStagesComeInTheirOrder)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demoloadstages", "levels\\instances", 2, {}, "-ms", run), "");
    const std::string base = "'levels\\instances'";
    const std::vector<std::pair<std::string, int>> expected = {
        {"level", 0},
        {"level.0-A theSP.b", 1},
        {"theStaticPool.loadExtTypes()", 1},
        {"theStaticPool.begin", 1},
        {"level.1", 1},
        {"level geometry|base " + base, 2},
        {"level textures|base " + base, 2},
        {"hero: script/geoms/anims", 2},
        {"hero: textures", 2},
        {"NaviWorld", 2},
        {"proxies: geometry", 2},
        {"proxies: textures", 2},
        {"level.2", 1},
        {"buildVis3_computeVisMasksForInstances", 2},
        {"validateEverything", 2},
        {"processAllCompileActions", 2},
        {"regenerateMaps", 2},
        {"attachWaterModifiers", 2},
        {"level-3", 1},
        {"beginScene", 2},
        {"menu", 2},
        {"level-5", 1},
        {"reloadTextures_process-final", 2},
        {"compileScene", 2},
        {"compileAllRoots", 2},
        {"level-6", 1},
        {"1st-restart", 1},
    };
    // "LOADTIME: <level> | <two spaces a level of nesting><tag> | <ms> ms"
    std::vector<std::pair<std::string, int>> stages;
    std::istringstream log(run.log());
    const std::string prefix = "LOADTIME: levels\\instances | ";
    for (std::string line; std::getline(log, line);)
    {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string rest = line.substr(prefix.size());
        const size_t end = rest.rfind(" | ");
        ASSERT_NE(end, std::string::npos) << line;
        const size_t indent = rest.find_first_not_of(' ');
        stages.emplace_back(rest.substr(indent, end - indent), int(indent / 2));
    }
    EXPECT_EQ(stages, expected) << run.log();
}
