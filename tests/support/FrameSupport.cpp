/*
 * Sets up a flat, unlit frame, reads its pixels back and compares them with PNG references. The
 * usual path is beginUnlitFrame, the test's own drawing, grabRgb, then compareRgb, which loads the
 * reference through readPng and on a mismatch saves the picture through writePng. Pictures pass
 * between them as rows from the top, three bytes a pixel without padding, and the width and height
 * travel beside the bytes, so callers must keep them in step.
 */
#include "support/FrameSupport.h"

#include "platform/video/video.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

void setOrthoFrame(int w, int h)
{
    gfxSetPixelFormat(GFX_PF_RGB8_Z24, GFX_ZC_LINEAR);
    gfxSetDither(false);
    gfxSetViewport(0, 0, float(w), float(h), 0, 1);
    gfxSetScissor(0, 0, uint32_t(w), uint32_t(h));
    gfxMtx44 p;
    // The bounds run top, bottom, left, right: top 0 and bottom h turn y downwards, and one unit
    // covers one pixel.
    gfxMtxOrtho(p, 0, float(h), 0, float(w), -1, 1);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    gfxMtx34 id;
    gfxMtxIdentity(id);
    gfxLoadPosMtx(id, GFX_PNMTX0);
    gfxLoadNrmMtx(id, GFX_PNMTX0);
    gfxSetCurrentMtx(GFX_PNMTX0);
    gfxSetCullMode(GFX_CULL_NONE);
    // With no depth test, later drawing covers earlier drawing whatever its z.
    gfxSetZMode(false, GFX_ALWAYS, false);
}

void passVertexColour()
{
    gfxSetNumChans(1);
    // With lighting off, the channel is just its material source, the vertex colour.
    gfxSetChanCtrl(GFX_COLOR0A0, false, GFX_SRC_REG, GFX_SRC_VTX, 0, GFX_DF_NONE, GFX_AF_NONE);
    gfxSetNumTexGens(0);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_PASSCLR);
}

void clearFrame(int w, int h, gfxColor clear)
{
    // 0xFFFFFF is the largest 24-bit depth, the far end.
    gfxSetCopyClear(clear, 0xFFFFFF);
    gfxSetDispCopySrc(0, 0, uint16_t(w), uint16_t(h));
    gfxSetDispCopyDst(uint16_t(w), uint16_t(h));
    // The clear is part of the display copy, so this copy is made for its clear alone, after the
    // colour and the region are set.
    gfxCopyDisp(nullptr, true);
}

void beginUnlitFrame(int w, int h, gfxColor clear)
{
    gfxInit();
    setOrthoFrame(w, h);
    passVertexColour();
    clearFrame(w, h, clear);
}

// Reads the live frame buffer, so call it after the drawing and before the next clear. Alpha is
// dropped.
std::vector<uint8_t> grabRgb(int w, int h)
{
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const gfxColor c = gfxPeekColor(x, y);
            // With w = 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    return rgb;
}

// On false, w, h and rgb may already have been changed, so use them only after true.
bool readPng(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h)
{
    // Shots of this process are written on the video layer's writer thread.
    vidFinishShots();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failure in the calls below, a file that is
    // no PNG included, frees the structures and closes the file. The three pointers are set before
    // this point and must not be reassigned after it.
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
    // Each conversion takes one form towards 8-bit RGB: a 16-bit grey pixel with alpha shrinks
    // from 4 bytes to 2, then to 1, and grows to 3.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    // Must follow the conversions, or the row size below would still be that of the stored form.
    png_read_update_info(png, info);
    // Rows are placed w * 3 bytes apart, so a longer one would run past its place in the buffer.
    if (png_get_rowbytes(png, info) != size_t(w) * 3)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    rgb.assign(size_t(w) * h * 3, 0);
    for (int y = 0; y < h; ++y)
        png_read_row(png, rgb.data() + size_t(y) * w * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// Needs the folder to exist and rgb to hold at least w * h * 3 bytes. A failure midway can leave a
// partial file.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<uint8_t*>(rgb.data() + size_t(y) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

std::string compareRgb(const std::vector<uint8_t>& rgb, int w, int h, const std::string& reference,
                       const std::string& actual)
{
    std::vector<uint8_t> ref;
    int rw = 0, rh = 0;
    std::ostringstream msg;
    // An unreadable reference counts as a missing one. The sizes must agree before the pixel loop,
    // which indexes both pictures alike.
    if (!readPng(reference, ref, rw, rh))
        msg << "no reference picture " << reference;
    else if (rw != w || rh != h)
        msg << "reference " << reference << " is " << rw << "x" << rh << ", picture is " << w << "x" << h;
    else
    {
        int diffs = 0, first = -1;
        for (int i = 0; i < w * h; ++i)
        {
            if (std::memcmp(&rgb[size_t(i) * 3], &ref[size_t(i) * 3], 3) != 0)
            {
                if (first < 0)
                    first = i;
                ++diffs;
            }
        }
        // The only way to an empty result; the other outcomes go on to save the picture.
        if (diffs == 0)
            return "";
        const uint8_t* a = &rgb[size_t(first) * 3];
        const uint8_t* r = &ref[size_t(first) * 3];
        // The pixel number is turned back into a position: number 9 in a picture 4 wide is (1, 2).
        msg << diffs << " pixels differ from " << reference << "; first at (" << first % w << ", " << first / w
            << "): got (" << int(a[0]) << ", " << int(a[1]) << ", " << int(a[2]) << "), reference (" << int(r[0])
            << ", " << int(r[1]) << ", " << int(r[2]) << ")";
    }
    std::error_code ec;
    // With an error code a failure here does not throw, so the mismatch text still reaches the
    // test.
    std::filesystem::create_directories(std::filesystem::path(actual).parent_path(), ec);
    writePng(actual, rgb, w, h);
    msg << "; picture written to " << actual;
    return msg.str();
}
