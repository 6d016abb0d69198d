// The demo disc's extras level ("levels/extras": the gallery under a hero
// with an info box and a list screen) played on
// tests/engine/ui/data/extras_input.pads: the info box shows the picture and the
// icon its script names through texture storages; A accepts it and the
// script closes it; the list screen fades in beside a patch of sparkles from
// a particle asset; the pointer holds A on the scroll control's down arrow
// and the list moves up inside its window. The script writes the screen's
// actions to the console. Two runs give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/ui/data/extras_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoextras" : "demoextras2", "levels\\extras", 231, {60, 130, 230}, options,
                          runs[run]),
                  "");
        // The box was accepted before the scroll control was pressed.
        const std::string text = runs[run].log();
        const size_t accept = text.find("extras: accept\n");
        const size_t scroll = text.find("extras: scroll\n");
        ASSERT_NE(accept, std::string::npos) << text;
        ASSERT_NE(scroll, std::string::npos) << text;
        EXPECT_LT(accept, scroll);
    }
    expectDemoFrames(runs[0], runs[1], {"extras_box_frame", "extras_list_frame", "extras_scrolled_frame"},
                     "tests/engine/ui/data");
}
