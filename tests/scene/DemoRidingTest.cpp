// The demo disc's riding level ("levels/riding"): the horse, its rider in
// the saddle, stands fitted to the slope as a body of the physics world;
// the level's script cuts the game camera to the side camera and a second
// later blends it to the camera behind the start, over 45 frames; ridden by
// an input script, the horse goes through its paces up the slope.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string readLog(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

// The references:
//   riding_blend_start_frame.png: from the side camera, the horse standing
//     across the view with its nose up the slope, the rider on its back;
//   riding_blend_middle_frame.png: half way between the two cameras;
//   riding_blend_end_frame.png: from behind the start, looking up the slope
//     past the horse's tail.
TEST(DemoRiding, TheHorseStandsOnTheSlopeWhileTheCameraBlends)
{
    const std::string game = binaryDir() + "/main/game";
    const int shots[3] = {62, 108, 160};
    const char* const references[3] = {"riding_blend_start_frame", "riding_blend_middle_frame",
                                       "riding_blend_end_frame"};
    const std::string dir = makeTempDir("demoriding");
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir + "' -frames=" +
                            std::to_string(shots[2] + 1) + " -shotframes=" + std::to_string(shots[0]) + "," +
                            std::to_string(shots[1]) + "," + std::to_string(shots[2]) + " 'levels\\riding' > '" + dir +
                            "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
    const std::string log = readLog(dir + "/log.txt");
    EXPECT_NE(log.find("- character  'characters\\horseRiding\\RidingHorse'..."), std::string::npos) << log;
    EXPECT_NE(log.find("riding: cut"), std::string::npos) << log;
    EXPECT_NE(log.find("riding: blend"), std::string::npos) << log;
    for (int k = 0; k < 3; ++k)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(readPng(dir + name, rgb, w, h)) << name;
        EXPECT_EQ(compareRgb(rgb, w, h, sourceDir() + "/tests/scene/data/" + references[k] + ".png",
                             binaryDir() + "/" + references[k] + "_actual.png"),
                  "")
            << shots[k];
    }
}

// The horse ridden by an input script: up on the cross raises the pace
// (walk, trot, canter, gallop), the stick turns it left during the canter.
// Each pace writes the horse's speed to the log 80 frames after it begins
// (its `after` block, which would still run after the pace was left, so it
// falls well inside each pace): near 30 x the pace's request, less the
// slope's small cos^3 share. Two
// runs give the same frames. The references:
//   riding_run_walk_frame.png: the walk, just before the trot;
//   riding_run_turn_frame.png: the canter, turned a little to the left;
//   riding_run_gallop_frame.png: the gallop, far up the slope.
TEST(DemoRiding, TheHorseIsRiddenThroughItsPacesByAnInputScript)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("demoridingrun");
    {
        std::ofstream pads(dir + "/pads.txt");
        pads << "170 0 press UP\n172 0 release UP\n"
                "260 0 press UP\n262 0 release UP\n"
                "350 0 press UP\n352 0 release UP\n"
                "380 0 stick -1 0\n396 0 stick 0 0\n"
                "440 0 press UP\n442 0 release UP\n";
    }
    const int shots[3] = {250, 400, 529};
    const char* const references[3] = {"riding_run_walk_frame", "riding_run_turn_frame", "riding_run_gallop_frame"};
    auto run = [&](const std::string& out) {
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + out +
                                "' -frames=530 -shotframes=250,400,529 -pads='" + dir + "/pads.txt' 'levels\\riding' > '" +
                                out + "/log.txt' 2>&1";
        return std::system(cmd.c_str());
    };
    const std::string first = makeTempDir("demoridingrun_a"), second = makeTempDir("demoridingrun_b");
    ASSERT_EQ(run(first), 0) << "see " << first << "/log.txt";
    const std::string log = readLog(first + "/log.txt");
    for (const char* pace : {"riding: walk", "riding: trot", "riding: canter", "riding: gallop"})
        EXPECT_NE(log.find(pace), std::string::npos) << pace << "\n" << log;
    // Walk, trot, canter and gallop: 2, 4, 6 and 10 units a frame, each
    // logged in its own pace.
    const float paces[4] = {2.0f, 4.0f, 6.0f, 10.0f};
    size_t at = 0;
    for (float pace : paces)
    {
        at = log.find("riding: speed ", at);
        ASSERT_NE(at, std::string::npos) << log;
        at += 14;
        const float speed = std::strtof(log.c_str() + at, nullptr);
        EXPECT_NEAR(speed, 30.0f * pace, 0.07f * 30.0f * pace) << pace;
    }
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
