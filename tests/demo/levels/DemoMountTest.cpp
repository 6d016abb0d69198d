// The demo disc's mounting level ("levels/mount"), played from the remote
// script tests/engine/scene/data/mount_input.pads: the rider, an actor of its own
// linked to the horse through its parent listener, walks to the horse's
// side, climbs on inside the mount clip's window, rides while the stick
// walks the horse, gets off onto the step inside the dismount window, jumps
// off and, landed, lets go of the lantern its object linker has carried at
// its hand since the start. The level's lines come in order and two runs
// give the same frames. The references, from the side camera:
//   mount_walk_frame.png (60): the rider, lantern in hand, beside the horse;
//   mount_climb_frame.png (145): the rider half way up into the saddle;
//   mount_ride_frame.png (300): the horse walking with the rider astride;
//   mount_dismount_frame.png (340): the rider turning out of the saddle;
//   mount_jump_frame.png (460): the rider in the air off the step, legs
//     tucked;
//   mount_landed_frame.png (540): the rider on the grass, the lantern let
//     go at its feet.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoMount, TheRiderMountsRidesDismountsAndJumpsOffTheStep)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/mount_input.pads'";
    const std::vector<int> shots = {60, 145, 300, 340, 460, 540};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demomount_a", "levels\\mount", 541, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    // In this order: the lantern taken, the link and the walk to the horse,
    // the clips the rider plays after the horse's, the dismount point, the
    // release and the jump.
    size_t at = 0;
    for (const char* line : {"mount: lantern taken", "mount: linkToParent", "enterPreMounting ", "startPreMounting()",
                             "mount: mount", "mount: ride", "findDismountPt()", "mount: dismount", "mount: unlink",
                             "mount: jump", "mount: landed"})
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "'" << line << "' missing or out of order\n" << log;
        at = found + 1;
    }
    EXPECT_EQ(log.find("Inconsistent anim"), std::string::npos) << "the rider's clips keep step with the horse's";
    EXPECT_EQ(log.find("no animation"), std::string::npos) << log;
    ASSERT_EQ(runDemo("demomount_b", "levels\\mount", 541, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1],
                     {"mount_walk_frame", "mount_climb_frame", "mount_ride_frame", "mount_dismount_frame",
                      "mount_jump_frame", "mount_landed_frame"},
                     "tests/engine/scene/data");
}
