// The demo disc's riding level ("levels/riding"): the horse, its rider in
// the saddle, stands fitted to the slope as a body of the physics world;
// the level's script cuts the game camera to the side camera and a second
// later blends it to the camera behind the start, over 45 frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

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
