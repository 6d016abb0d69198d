// The demo disc's show-jumping ride ("levels/jumping"): an input script
// starts the riding horse's canter on the ordered course; in easy mode the
// horse takes off where the jump is allowed, carries the judged speed over
// the first obstacle's bars and lands, and the course counts a clear jump.
// Two runs give the same frames. The references, seen from the camera
// beside the first obstacle:
//   jumping_takeoff_frame.png: just after the take-off, the legs gathered;
//   jumping_bar_frame.png: the horse over the bars;
//   jumping_landing_frame.png: down past the obstacle.
// A second ride turns the horse aside and asks for the jump early: the
// slanted take-off knocks the near bar, which falls off the posts and
// reports reaching the ground once:
//   jumping_knock_falling_frame.png: the white bar tipping off its post;
//   jumping_knock_down_frame.png: the bar lying on the ground.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(DemoJumping, TheHorseClearsTheFirstObstacle)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("demojumping");
    {
        std::ofstream pads(dir + "/pads.txt");
        pads << "40 0 press UP\n42 0 release UP\n";
    }
    const int shots[3] = {184, 206, 218};
    const char* const references[3] = {"jumping_takeoff_frame", "jumping_bar_frame", "jumping_landing_frame"};
    auto run = [&](const std::string& out) {
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -easy -shots='" + out +
                                "' -frames=250 -shotframes=184,206,218 -pads='" + dir +
                                "/pads.txt' 'levels\\jumping' > '" + out + "/log.txt' 2>&1";
        return std::system(cmd.c_str());
    };
    const std::string first = makeTempDir("demojumping_a"), second = makeTempDir("demojumping_b");
    ASSERT_EQ(run(first), 0) << "see " << first << "/log.txt";
    std::ifstream in(first + "/log.txt");
    std::stringstream log;
    log << in.rdbuf();
    for (const char* line : {"jumping: first obstacle height 100.000000 ;", "jumping: canter", "jumping: take-off",
                             "jumping: landed, good 1.000000 right jumps 1.000000 penalties 0.000000 ;"})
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

TEST(DemoJumping, ASlantedTakeOffKnocksTheNearBar)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("demojumping_knock");
    {
        std::ofstream pads(dir + "/pads.txt");
        pads << "0 0 nunchuk on\n40 0 press UP\n42 0 release UP\n120 0 stick -1 0\n"
                "175 0 press DOWN\n177 0 release DOWN\n200 0 stick 0 0\n";
    }
    const int shots[2] = {230, 260};
    const char* const references[2] = {"jumping_knock_falling_frame", "jumping_knock_down_frame"};
    auto run = [&](const std::string& out) {
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -easy -shots='" + out +
                                "' -frames=270 -shotframes=230,260 -pads='" + dir + "/pads.txt' 'levels\\jumping' > '" +
                                out + "/log.txt' 2>&1";
        return std::system(cmd.c_str());
    };
    const std::string first = makeTempDir("demojumping_knock_a"), second = makeTempDir("demojumping_knock_b");
    ASSERT_EQ(run(first), 0) << "see " << first << "/log.txt";
    std::ifstream in(first + "/log.txt");
    std::stringstream log;
    log << in.rdbuf();
    for (const char* line : {"jumping: take-off", "jumping: bar knocked",
                             "jumping: landed, good 0.000000 right jumps 0.000000 penalties 1.000000 ;",
                             "hitGroundhitGroundhitGroundhitGroundhitGroundhitGround \n", "jumping: bar hitGround"})
        EXPECT_NE(log.str().find(line), std::string::npos) << line << "\n" << log.str();
    // Only the near bar goes.
    const std::string text = log.str();
    for (const char* line : {"jumping: bar knocked", "jumping: bar hitGround"})
        EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << line;
    ASSERT_EQ(run(second), 0) << "see " << second << "/log.txt";
    for (int k = 0; k < 2; ++k)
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
