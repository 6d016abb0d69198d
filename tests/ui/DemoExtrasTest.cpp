// The demo disc's extras level ("levels/extras": the gallery under a hero
// with an info box and a list screen) played on
// tests/ui/data/extras_input.pads: the info box shows the picture and the
// icon its script names through texture storages; A accepts it and the
// script closes it; the list screen fades in beside a patch of sparkles from
// a particle asset; the pointer holds A on the scroll control's down arrow
// and the list moves up inside its window. The script writes the screen's
// actions to the console. Two runs give the same frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The references show the gallery from its camera with:
//   extras_box_frame.png (frame 60): the blue striped dialog frame in the
//     lower middle, "Your lucky horseshoe and your rosette" at its top, a
//     silver horseshoe on a meadow below it and the blue rosette with its
//     golden middle at the frame's left edge;
//   extras_list_frame.png (frame 130): the box gone; a dark blue panel with
//     a sand rim at the upper left listing "Bay mare" to "Palomino colt",
//     light yellow and light blue by turns, the white up and down arrows at
//     its right edge, the pointer on the down arrow (turned yellow); white
//     and golden sparkles twinkling to the right over the sky;
//   extras_scrolled_frame.png (frame 230): the list moved up by 90 units,
//     "Grey pony" cut off at the window's top and "Roan hunter", the last,
//     at its bottom; the sparkles at other places.
TEST(DemoExtras, APictureInTheBoxThenTheListScrolledBesideTheSparkles)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string pads = sourceDir() + "/tests/ui/data/extras_input.pads";
    const int shots[3] = {60, 130, 230};
    const char* const references[3] = {"extras_box_frame", "extras_list_frame", "extras_scrolled_frame"};
    std::vector<unsigned char> frames[2][3];
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demoextras" : "demoextras2");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir +
                                "' -frames=231 -shotframes=60,130,230 -pads='" + pads + "' 'levels\\extras' > '" +
                                dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 3; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
        // The box was accepted before the scroll control was pressed.
        std::ifstream in(dir + "/log.txt");
        std::stringstream log;
        log << in.rdbuf();
        const std::string text = log.str();
        const size_t accept = text.find("extras: accept\n");
        const size_t scroll = text.find("extras: scroll\n");
        ASSERT_NE(accept, std::string::npos) << text;
        ASSERT_NE(scroll, std::string::npos) << text;
        EXPECT_LT(accept, scroll);
    }
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(frames[0][k], frames[1][k]) << shots[k];
        EXPECT_EQ(compareRgb(frames[0][k], w, h, sourceDir() + "/tests/ui/data/" + references[k] + ".png",
                             binaryDir() + "/" + references[k] + "_actual.png"),
                  "")
            << shots[k];
    }
}
