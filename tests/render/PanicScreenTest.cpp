/*
 * Draws the panic screen to a PNG in a temporary folder and compares it byte by byte with a stored
 * reference picture. The drawn frame is read and copied to the build folder before the reference
 * is opened, so it can be looked at even when the reference is missing. Sizes must match before
 * pixels are compared.
 */
#include "app/Video.h"
#include "render/PanicScreen.h"
#include "support/TestSupport.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace
{
// Reads an 8-bit RGB PNG; false when the file is not one.
bool readPng(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back here, so a damaged or cut file ends as false with the
    // reader freed and the file closed.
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
    // For another format, such as RGBA, w and h are set but no row is read and rgb stays as it
    // was.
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

// The panic screen drawn headless, pixel for pixel against the reference
// kept beside this test.
TEST(PanicScreen, MatchesTheReference)
{
    DEMOInitCW(nullptr);
    const std::string dir = makeTempDir("panic");
    setPanicScreenShotFolder(dir.c_str());
    drawPanicScreen("archive media/levels/demo.ar failed to read. A line long enough to wrap.\nNext line: ok");
    setPanicScreenShotFolder("");

    int w = 0, h = 0, rw = 0, rh = 0;
    std::vector<unsigned char> got, want;
    ASSERT_TRUE(readPng(dir + "/panic.png", w, h, got));
    // The drawn frame is kept for inspection whatever the comparison says.
    const std::string actual = binaryDir() + "/panic_actual.png";
    // Without overwrite_existing the copy would throw when an earlier run left its frame there.
    std::filesystem::copy_file(dir + "/panic.png", actual, std::filesystem::copy_options::overwrite_existing);
    const std::string reference = sourceDir() + "/tests/render/data/panic.png";
    ASSERT_TRUE(readPng(reference, rw, rh, want)) << reference;
    ASSERT_EQ(w, rw);
    ASSERT_EQ(h, rh);
    // Counts bytes, not pixels: one pixel wrong in all three channels adds 3. The equal sizes
    // asserted above keep want[i] in range.
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
        differing += got[i] != want[i];
    EXPECT_EQ(differing, 0u) << "the drawn frame is in " << actual;
}
