// The demo disc's riding-camera ride ("levels/ridingcam"): the riding
// level's horse, ridden through its paces by the same input script as the
// riding level's run, seen through its riding camera, which it makes
// current at the start. Two runs give the same frames. The references:
//   ridingcam_paddock_frame.png: the walk out of the paddock, the eye held
//     inside the paddock's back wall (it would otherwise stand 360 behind);
//   ridingcam_wall_frame.png: the canter after the turn to the left, the
//     eye passing close beside the wall;
//   ridingcam_gallop_frame.png: the gallop beyond, the eye spring behind.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(DemoRidingCamera, TheRidingCameraFollowsTheHorsePastTheWall)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("demoridingcam");
    {
        std::ofstream pads(dir + "/pads.txt");
        pads << "170 0 press UP\n172 0 release UP\n"
                "260 0 press UP\n262 0 release UP\n"
                "350 0 press UP\n352 0 release UP\n"
                "380 0 stick -1 0\n396 0 stick 0 0\n"
                "440 0 press UP\n442 0 release UP\n";
    }
    const int shots[3] = {100, 420, 575};
    const char* const references[3] = {"ridingcam_paddock_frame", "ridingcam_wall_frame",
                                       "ridingcam_gallop_frame"};
    auto run = [&](const std::string& out) {
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + out +
                                "' -frames=576 -shotframes=100,420,575 -pads='" + dir +
                                "/pads.txt' 'levels\\ridingcam' > '" + out + "/log.txt' 2>&1";
        return std::system(cmd.c_str());
    };
    const std::string first = makeTempDir("demoridingcam_a"), second = makeTempDir("demoridingcam_b");
    ASSERT_EQ(run(first), 0) << "see " << first << "/log.txt";
    std::ifstream in(first + "/log.txt");
    std::stringstream log;
    log << in.rdbuf();
    for (const char* line : {"ridingcam: riding camera", "ridingcam: gallop"})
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
