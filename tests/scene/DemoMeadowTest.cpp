// The demo disc's meadow ("levels/meadow"): the riding level's horse,
// ridden by an input script at a canter towards the gate, drives the five
// foals of the herd through it into the paddock, each telling its script
// "foalCompleted"; the butterflies beside the way rise as it passes; the
// groom registers three stalls (one off the yard's walkable ground is
// refused), claims both free ones and then finds none left. Two runs give
// the same frames. The references:
//   meadow_drive_frame.png: the horse cantering up behind the herd, the
//     swarm rising on the right;
//   meadow_gate_frame.png: the foals gathered at the gate;
//   meadow_paddock_frame.png: every foal in the paddock, the horse standing
//     before the gate.
// The pond in the lower left flows with its actor's clock, so its water
// differs between the first two shots while nothing else crosses it.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(DemoMeadow, TheHorseDrivesTheHerdThroughTheGate)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("demomeadow");
    {
        // Walk, trot and canter; from frame 480 back down to a stand.
        std::ofstream pads(dir + "/pads.txt");
        pads << "60 0 press UP\n62 0 release UP\n90 0 press UP\n92 0 release UP\n"
                "120 0 press UP\n122 0 release UP\n480 0 press DOWN\n482 0 release DOWN\n"
                "600 0 press DOWN\n602 0 release DOWN\n640 0 press DOWN\n642 0 release DOWN\n";
    }
    const int shots[3] = {150, 300, 619};
    const char* const references[3] = {"meadow_drive_frame", "meadow_gate_frame", "meadow_paddock_frame"};
    auto run = [&](const std::string& out) {
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + out +
                                "' -frames=620 -shotframes=150,300,619 -pads='" + dir +
                                "/pads.txt' 'levels\\meadow' > '" + out + "/log.txt' 2>&1";
        return std::system(cmd.c_str());
    };
    int width = 0;
    const std::string first = makeTempDir("demomeadow_a"), second = makeTempDir("demomeadow_b");
    ASSERT_EQ(run(first), 0) << "see " << first << "/log.txt";
    std::ifstream in(first + "/log.txt");
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_EQ(count(text, "meadow: foalCompleted"), 5) << text;
    for (const char* line : {"meadow: drive", "meadow: the pond flows", "meadow: canter", " Navi point stall3 is out of boundaty ! R = 600.0, H = 64.0",
                             "meadow: groom claims a stall", "meadow: groom claims the other stall",
                             "meadow: no free stall left"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    ASSERT_EQ(run(second), 0) << "see " << second << "/log.txt";
    std::vector<unsigned char> shot[3];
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
        shot[k] = rgb;
        if (k == 0)
            width = w;
    }
    // Inside the pond's outline in every shot.
    int changed = 0;
    for (int y = 400; y < 465; ++y)
        for (int x = 110; x < 215; ++x)
        {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            ASSERT_LT(at + 2, shot[0].size());
            changed += std::memcmp(&shot[0][at], &shot[1][at], 3) != 0;
        }
    EXPECT_GT(changed, 1000) << "the pond's water does not flow between frames " << shots[0] << " and " << shots[1];
}
