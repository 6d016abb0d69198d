// The demo disc's follow-camera ride ("levels/ridingfollow"): the riding
// level's horse, ridden through its paces by the same input script as the
// riding level's run, seen through the follow camera it makes current at
// the start, up a ramp onto a terrace 100 high and off its far edge. Two
// runs give the same frames. The references:
//   ridingfollow_ramp_frame.png: the trot towards the ramp, the camera
//     behind the horse;
//   ridingfollow_top_frame.png: the gallop on the terrace after the turn to
//     the left, the camera back behind the horse;
//   ridingfollow_drop_frame.png: off the drop, the camera still on the
//     terrace behind the horse below.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(DemoRidingFollow, TheFollowCameraKeepsBehindTheHorseOverTheTerrace)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("demoridingfollow");
    {
        std::ofstream pads(dir + "/pads.txt");
        pads << "170 0 press UP\n172 0 release UP\n"
                "260 0 press UP\n262 0 release UP\n"
                "350 0 press UP\n352 0 release UP\n"
                "380 0 stick -1 0\n396 0 stick 0 0\n"
                "440 0 press UP\n442 0 release UP\n";
    }
    const int shots[3] = {330, 450, 575};
    const char* const references[3] = {"ridingfollow_ramp_frame", "ridingfollow_top_frame",
                                       "ridingfollow_drop_frame"};
    auto run = [&](const std::string& out) {
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + out +
                                "' -frames=576 -shotframes=330,450,575 -pads='" + dir +
                                "/pads.txt' 'levels\\ridingfollow' > '" + out + "/log.txt' 2>&1";
        return std::system(cmd.c_str());
    };
    const std::string first = makeTempDir("demoridingfollow_a"), second = makeTempDir("demoridingfollow_b");
    ASSERT_EQ(run(first), 0) << "see " << first << "/log.txt";
    std::ifstream in(first + "/log.txt");
    std::stringstream log;
    log << in.rdbuf();
    for (const char* line : {"ridingfollow: follow camera", "ridingfollow: gallop"})
        EXPECT_NE(log.str().find(line), std::string::npos) << line << "\n" << log.str();
    ASSERT_EQ(run(second), 0) << "see " << second << "/log.txt";
    for (int k = 0; k < 3; ++k)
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
