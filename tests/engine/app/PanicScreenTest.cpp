#include "engine/app/Video.h"
#include "engine/app/PanicScreen.h"
#include "platform/video/video.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <vector>

// The panic screen drawn headless, pixel for pixel against the reference
// kept beside this test.
TEST(PanicScreen, MatchesTheReference)
{
    DEMOInitCW(nullptr);
    const std::string dir = makeTempDir("panic");
    vidSetShotFolder(dir.c_str());
    drawPanicScreen("archive media/levels/demo.ar failed to read. A line long enough to wrap.\nNext line: ok");
    vidSetShotFolder("");

    int w = 0, h = 0;
    std::vector<unsigned char> got;
    ASSERT_TRUE(readPng(dir + "/panic.png", got, w, h));
    // The drawn frame is kept for inspection whatever the comparison says.
    const std::string actual = binaryDir() + "/panic_actual.png";
    std::filesystem::copy_file(dir + "/panic.png", actual, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(compareRgb(got, w, h, sourceDir() + "/tests/engine/render/data/panic.png", actual), "");
}
