/*
 * Sets up a small scene for render tests, draws quads into it and checks the result against
 * reference pictures. A test begins with beginMaterialScene, draws with drawSceneQuad, then calls
 * compareScene, which reads the frame back through grabScene. Frames and pictures share one
 * layout, rows of packed RGB bytes, so they compare directly as vectors. The drawing state is
 * global to the graphics layer and carries over from one call to the next.
 */
#include "RenderSupport.h"

#include "render/DrawContext.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <png.h>
#include <sys/stat.h>

// The clear is a side effect of a display copy: the copied pixels land in sink, at 3 bytes a
// pixel, and are thrown away.
void clearScene(gfxColor clear)
{
    gfxSetCopyClear(clear, 0xFFFFFF);
    gfxSetDispCopySrc(0, 0, kSceneW, kSceneH);
    gfxSetDispCopyDst(kSceneW, kSceneH);
    std::vector<unsigned char> sink(size_t(kSceneW) * kSceneH * 3);
    gfxCopyDisp(sink.data(), true);
}

void beginMaterialScene(gfxColor clear)
{
    gfxInit();
    drawInit();
    gfxSetPixelFormat(GFX_PF_RGB8_Z24, GFX_ZC_LINEAR);
    gfxSetDither(false);
    gfxSetViewport(0, 0, float(kSceneW), float(kSceneH), 0, 1);
    gfxSetScissor(0, 0, kSceneW, kSceneH);
    gfxMtx44 p;
    // With this projection and the viewport above, one unit is one pixel, so quads are placed in
    // pixel coordinates.
    gfxMtxOrtho(p, 0, float(kSceneH), 0, float(kSceneW), -1, 1);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    gfxMtx34 id;
    gfxMtxIdentity(id);
    gfxLoadPosMtx(id, GFX_PNMTX0);
    gfxLoadNrmMtx(id, GFX_PNMTX0);
    gfxSetCurrentMtx(GFX_PNMTX0);
    gfxSetCullMode(GFX_CULL_NONE);
    // With the depth test and depth writes off, quads cover each other in the order they are
    // drawn, and with culling off their winding does not matter.
    gfxSetZMode(false, GFX_ALWAYS, false);
    clearScene(clear);
}

void drawSceneQuad(float x0, float y0, float x1, float y1, gfxColor c)
{
    const gfxColor corners[4] = {c, c, c, c};
    drawSceneQuad(x0, y0, x1, y1, corners, false);
}

void drawSceneQuad(float x0, float y0, float x1, float y1, const gfxColor corners[4], bool bulge)
{
    // The layout is declared afresh for each quad, so a layout left by other drawing has no
    // effect.
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    for (int i = 0; i < 3; ++i)
    {
        gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0 + i), GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0 + i), GFX_TEX_ST, GFX_F32, 0);
    }
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    // Corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1), and corners[] follows the same order.
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    // Each vertex must send its values in the order of the layout: position, normal, colour, then
    // three texture coordinates, all three alike.
    for (int v = 0; v < 4; ++v)
    {
        gfxPosition3f32(xs[v], ys[v], 0.0f);
        // The normals lean outwards at the corners, so lighting varies across a flat quad. Their
        // length is about 1: 0.36 + 0.36 + 0.28 = 1.00.
        if (bulge)
            gfxNormal3f32(v == 0 || v == 3 ? -0.6f : 0.6f, v < 2 ? 0.6f : -0.6f, 0.53f);
        else
            gfxNormal3f32(0.0f, 0.0f, 1.0f);
        const gfxColor c = corners[v];
        gfxColor4u8(c.r, c.g, c.b, c.a);
        for (int i = 0; i < 3; ++i)
            gfxTexCoord2f32(ss[v], ts[v]);
    }
    gfxEnd();
}

// Alpha is dropped to match the RGB references. In a frame 4 wide, pixel (2, 1) starts at byte (1
// * 4 + 2) * 3 = 18.
std::vector<unsigned char> grabScene(int w, int h)
{
    std::vector<unsigned char> px;
    px.reserve(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const gfxColor c = gfxPeekColor(x, y);
            px.insert(px.end(), {c.r, c.g, c.b});
        }
    return px;
}

namespace
{
bool readPng(const std::string& path, std::vector<unsigned char>& rgb, int& w, int& h)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Both libpng's own errors and the format check below land here, so there is one place that
    // frees the reader and closes the file.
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
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
        longjmp(png_jmpbuf(png), 1);
    rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        png_read_row(png, rgb.data() + size_t(y) * w * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

void writePng(const std::string& path, const std::vector<unsigned char>& rgb, int w, int h)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return;
    }
    png_init_io(png, f);
    // libpng needs this order: the header fields, the info, every row from the top, then the end.
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgb.data() + size_t(y) * w * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}
} // namespace

// Returns an empty string on a match, otherwise a message saying what differs and where the drawn
// frame was written.
std::string compareScene(const char* name, int sw, int sh)
{
    const std::vector<unsigned char> got = grabScene(sw, sh);
    std::vector<unsigned char> want;
    int w = 0, h = 0;
    const std::string ref = sourceDir() + "/tests/render/data/" + name + ".png";
    const bool have = readPng(ref, want, w, h);
    // The sizes are checked as well as the bytes, since frames of 4 x 4 and 8 x 2 both hold 48
    // bytes.
    if (have && w == sw && h == sh && want == got)
        return "";
    const std::string dir = binaryDir() + "/render_actual";
    // The result is ignored because the folder is usually there from an earlier mismatch.
    mkdir(dir.c_str(), 0755);
    const std::string out = dir + "/" + name + ".png";
    writePng(out, got, sw, sh);
    if (!have)
        return "no reference " + ref + "; the frame is in " + out;
    size_t diff = 0;
    // Stops at the shorter of the two, as the reference may have another size. The count then
    // covers only the shared length, so a mismatch is told by the message not being empty, not by
    // the number.
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        diff += got[i] != want[i];
    return std::to_string(diff) + " bytes differ from " + ref + "; the frame is in " + out;
}
