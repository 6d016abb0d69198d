// The demo disc's level "levels/instances" played for 201 frames: the level adapted as it loads (the rock killed,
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
//     kept grey rock and five poles with their red flags, all alike.
//   instances_frame_200.png (frame 200): the same yard; the copies show the flag's rest pose (the host's skinner writes
//     its output for the next draw of the source's own list, which copies
//     do not use).
TEST(DemoInstances, AdaptedLevelAndSharedFlagCopies)
{
    const std::vector<int> shots = {60, 200};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoinstances", "levels\\instances", 201, shots, "", runs[0]), "");
    const std::string log = runs[0].log();
    EXPECT_NE(log.find("removeProxiesFromList: 1 killed"), std::string::npos) << log;
    EXPECT_NE(log.find("           - a_tree\n           - b_rock\n           - c_bush\n"), std::string::npos);
    EXPECT_NE(log.find("Materia\xb3 wody musi mie\xe6 w 3dsMax 2 kana\xb3y - teraz ma 1."), std::string::npos);
    ASSERT_EQ(runDemo("demoinstances2", "levels\\instances", 201, shots, "", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"instances_frame_060", "instances_frame_200"}, "tests/tools/data");
}
