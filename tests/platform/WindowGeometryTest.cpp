#include "platform/video/videoWindow.h"

#include <gtest/gtest.h>

// The picture takes the largest rectangle of its shape that fits the window,
// centred between black bars.
TEST(WindowGeometry, ThePictureKeepsItsShape)
{
    struct
    {
        int winW, winH, aspectW, aspectH;
        vidRect picture;
    } cases[] = {
        {1280, 720, 4, 3, {160, 0, 960, 720}}, // bars left and right
        {1280, 720, 16, 9, {0, 0, 1280, 720}}, // the whole window
        {800, 800, 4, 3, {0, 100, 800, 600}},  // bars above and below
        {800, 800, 16, 9, {0, 175, 800, 450}},
        {640, 480, 4, 3, {0, 0, 640, 480}},
        {853, 480, 16, 9, {0, 0, 853, 480}},   // a shot's 16:9 size
        {1706, 960, 16, 9, {0, 0, 1706, 960}},
        {641, 480, 4, 3, {0, 0, 640, 480}},    // an odd pixel stays at the right
        {0, 480, 4, 3, {0, 0, 0, 0}},          // minimised
    };
    for (const auto& c : cases)
    {
        const vidRect r = vidFitPicture(c.winW, c.winH, c.aspectW, c.aspectH);
        EXPECT_EQ(r.x, c.picture.x) << c.winW << "x" << c.winH << " at " << c.aspectW << ":" << c.aspectH;
        EXPECT_EQ(r.y, c.picture.y) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.w, c.picture.w) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.h, c.picture.h) << c.winW << "x" << c.winH;
    }
}

// Window options: a size of its own, or none; nothing else is one of them.
TEST(WindowGeometry, Options)
{
    EXPECT_FALSE(vidWindowRequested());
    for (const char* bad : {"-window=640", "-window=0x0", "-window=640x480x", "-window=axb", "-window=10x10"})
    {
        EXPECT_FALSE(vidWindowParseOption(bad)) << bad;
        EXPECT_FALSE(vidWindowRequested()) << bad;
    }
    EXPECT_FALSE(vidWindowParseOption("-windw"));
    EXPECT_TRUE(vidWindowParseOption("-WINDOW=1280x720"));
    EXPECT_TRUE(vidWindowRequested());
    EXPECT_TRUE(vidWindowParseOption("-fullscreen"));
    vidWindowRequest(false, 0, 0, false);
    EXPECT_FALSE(vidWindowIsOpen());
}
