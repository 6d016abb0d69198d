// The game on the demo disc, headless: the level's camera node shows the
// gallery, pixel for pixel as in the reference kept beside this test.
#include "support/TestSupport.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
bool readRgbPng(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    const bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
    if (ok)
    {
        rgb.resize(size_t(w) * size_t(h) * 3);
        for (int y = 0; y < h; ++y)
            png_read_row(png, rgb.data() + size_t(y) * size_t(w) * 3, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}
} // namespace

TEST(DemoFrame, TheGameDrawsTheLevelThroughItsCamera)
{
    const std::string game = binaryDir() + "/main/game";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    const std::string shots = makeTempDir("demoframe");
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots +
                            "' -frames=3 > '" + shots + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";

    int w = 0, h = 0, rw = 0, rh = 0;
    std::vector<unsigned char> got, want;
    const std::string frame = shots + "/frame_000002.png";
    ASSERT_TRUE(readRgbPng(frame, w, h, got)) << frame;
    const std::string actual = binaryDir() + "/demo_frame_actual.png";
    std::filesystem::copy_file(frame, actual, std::filesystem::copy_options::overwrite_existing);
    const std::string reference = sourceDir() + "/tests/scene/data/demo_frame.png";
    ASSERT_TRUE(readRgbPng(reference, rw, rh, want)) << reference;
    ASSERT_EQ(w, rw);
    ASSERT_EQ(h, rh);
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
        differing += got[i] != want[i];
    EXPECT_EQ(differing, 0u) << "the drawn frame is in " << actual;
}
