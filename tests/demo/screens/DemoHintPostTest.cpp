// The gallery's hint post on the demo disc (tests/game/screens/data/
// gallery_hint.pads): PLUS opens its full-screen picture over the gallery,
// PLUS again closes it. Two runs give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The reference gallery_hint_frame.png (frame 100): the picture faded in
// over the whole screen, its middle two thirds shown at 4:3 (the key list
// whole, the striped sides cut equally), nothing of the gallery through it.
// Frame 199 is the gallery again after the fade out.
TEST(DemoHintPost, PlusOpensTheGallerysPictureAndClosesItAgain)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/screens/data/gallery_hint.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demohint" : "demohint2", "levels\\gallery", 200, {100, 199}, options, runs[run]),
                  "");
        const std::string log = runs[run].log();
        const size_t open = log.find("hint post: open\n");
        const size_t closed = log.find("hint post: closed\n");
        ASSERT_NE(open, std::string::npos) << log;
        ASSERT_NE(closed, std::string::npos) << log;
        EXPECT_LT(open, closed);
        EXPECT_EQ(countOf(log, "hint post: open\n"), 1);
    }
    // Closed, the picture is gone: the paper's colour no longer fills the
    // middle of the screen.
    const std::vector<unsigned char>& shut = runs[0].frames[1];
    const size_t middle = (size_t(runs[0].h / 2) * size_t(runs[0].w) + size_t(runs[0].w / 2)) * 3;
    ASSERT_LT(middle + 2, shut.size());
    const std::vector<unsigned char>& open = runs[0].frames[0];
    EXPECT_FALSE(shut[middle] == open[middle] && shut[middle + 1] == open[middle + 1] &&
                 shut[middle + 2] == open[middle + 2]);
    expectDemoReference(runs[0], 0, "gallery_hint_frame", "tests/game/screens/data");
    expectSameShots(runs[0], runs[1]);
}

// On a 16:9 screen the picture shows more of its striped sides, cut equally
// left and right (gallery_hint_wide_frame.png, frame 100).
TEST(DemoHintPost, TheWideScreenCutsThePictureEquallyOnBothSides)
{
    const std::string options =
        "-scaspect=16:9 -pads='" + sourceDir() + "/tests/game/screens/data/gallery_hint.pads'";
    DemoRun run;
    ASSERT_EQ(runDemo("demohintwide", "levels\\gallery", 110, {100}, options, run), "");
    expectDemoReference(run, 0, "gallery_hint_wide_frame", "tests/game/screens/data");
}
