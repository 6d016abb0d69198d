// The demo disc's mounting level ("levels/mount"), played from the remote
// script tests/scene/data/mount_input.pads: the rider, an actor of its own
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
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(DemoMount, TheRiderMountsRidesDismountsAndJumpsOffTheStep)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string pads = sourceDir() + "/tests/scene/data/mount_input.pads";
    const int shots[] = {60, 145, 300, 340, 460, 540};
    const char* const references[] = {"mount_walk_frame",     "mount_climb_frame", "mount_ride_frame",
                                      "mount_dismount_frame", "mount_jump_frame",  "mount_landed_frame"};
    auto run = [&](const std::string& out) {
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + out +
                                "' -frames=541 -shotframes=60,145,300,340,460,540 -pads='" + pads +
                                "' 'levels\\mount' > '" + out + "/log.txt' 2>&1";
        return std::system(cmd.c_str());
    };
    const std::string first = makeTempDir("demomount_a"), second = makeTempDir("demomount_b");
    ASSERT_EQ(run(first), 0) << "see " << first << "/log.txt";
    std::ifstream in(first + "/log.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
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
    ASSERT_EQ(run(second), 0) << "see " << second << "/log.txt";
    for (size_t k = 0; k < sizeof shots / sizeof shots[0]; ++k)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
        std::vector<unsigned char> rgb, again;
        int w = 0, h = 0, w2 = 0, h2 = 0;
        ASSERT_TRUE(readPng(first + name, rgb, w, h)) << name;
        ASSERT_TRUE(readPng(second + name, again, w2, h2)) << name;
        EXPECT_TRUE(rgb == again && w == w2 && h == h2) << "the two runs differ at frame " << shots[k];
        EXPECT_EQ(compareRgb(rgb, w, h, sourceDir() + "/tests/scene/data/" + references[k] + ".png",
                             binaryDir() + "/" + references[k] + "_actual.png"),
                  "")
            << shots[k];
    }
}
