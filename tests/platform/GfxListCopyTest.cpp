// Display lists, copies out of the frame buffer and the frame buffer's
// formats.
#include "GfxScene.h"

#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxThreads.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct alignas(32) ListBuffer
{
    uint8_t bytes[4096];
};

// A scene of indexed arrays, matrices and several primitives, either drawn or
// recorded (the caller brackets it).
void indexedScene(const void* pos, const void* col)
{
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_PNMTXIDX, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX8);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_INDEX16);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_S16, 3);
    gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetArray(GFX_VA_POS, pos, 6, GFX_BE);
    gfxSetArray(GFX_VA_CLR0, col, 4, GFX_BE);
    gfxMtx34 m;
    gfxMtxIdentity(m);
    m[0][0] = 0.9f, m[0][1] = 0.3f, m[1][0] = -0.3f, m[1][1] = 0.9f, m[0][3] = 10, m[1][3] = 14;
    gfxLoadPosMtx(m, GFX_PNMTX0 + 3);
    gfxMtxIdentity(m);
    m[0][3] = 30, m[1][3] = 30;
    gfxLoadPosMtx(m, GFX_PNMTX0 + 6);
    for (uint8_t mtx : {uint8_t(3), uint8_t(6)})
    {
        gfxBegin(GFX_TRIANGLESTRIP, GFX_VTXFMT0, 4);
        for (uint8_t i = 0; i < 4; ++i)
            gfxMatrixIndex1x8(mtx), gfxPosition1x8(i), gfxColor1x16(i);
        gfxEnd();
    }
    gfxBegin(GFX_LINES, GFX_VTXFMT0, 2);
    gfxMatrixIndex1x8(6), gfxPosition1x8(0), gfxColor1x16(1);
    gfxMatrixIndex1x8(3), gfxPosition1x8(3), gfxColor1x16(2);
    gfxEnd();
}

std::vector<uint8_t> scenePositions()
{
    const int16_t p[4][3] = {{0, 0, 0}, {20 * 8, 0, 0}, {0, 20 * 8, 0}, {20 * 8, 24 * 8, 0}};
    std::vector<uint8_t> b(24);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            gfxStoreBE16(&b[size_t(6 * i + 2 * k)], uint16_t(p[i][k]));
    return b;
}

const uint8_t kSceneColors[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};

} // namespace

TEST(GfxDisplayList, ReplayDrawsWhatImmediateDrawingDraws)
{
    std::vector<uint8_t> pos = scenePositions();
    beginScene();
    indexedScene(pos.data(), kSceneColors);
    std::vector<uint8_t> immediate = grabRgb(64, 64);

    beginScene();
    static ListBuffer list;
    gfxBeginDisplayList(list.bytes, sizeof(list.bytes));
    EXPECT_TRUE(gfxIsRecordingDisplayList());
    indexedScene(pos.data(), kSceneColors);
    uint32_t size = gfxEndDisplayList();
    ASSERT_GT(size, 0u);
    EXPECT_EQ(size % 32, 0u);
    // Recording drew nothing.
    EXPECT_EQ(gfxPeekColor(32, 32).r, 0);
    // Clobber the vertex state: the list sets it again.
    useStdFormat(false);
    gfxCallDisplayList(list.bytes, size);
    EXPECT_EQ(grabRgb(64, 64), immediate);
    // And again, from a list called twice.
    gfxCallDisplayList(list.bytes, size);
    EXPECT_EQ(grabRgb(64, 64), immediate);
}

// A list written by hand in the stream form: no-operations, then a quad and
// a triangle primitive of 16-bit position indices.
TEST(GfxDisplayList, HandWrittenIndexedList)
{
    beginScene();
    static float points[5][3] = {{4, 4, 0}, {28, 4, 0}, {28, 28, 0}, {4, 28, 0}, {40, 40, 0}};
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX16);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetArray(GFX_VA_POS, points, 12, GFX_HOST_ORDER);
    gfxSetChanCtrl(GFX_COLOR0A0, false, GFX_SRC_REG, GFX_SRC_REG, 0, GFX_DF_NONE, GFX_AF_NONE);
    gfxSetChanMatColor(GFX_COLOR0A0, {255, 255, 255, 255});
    alignas(32) static uint8_t dl[64];
    memset(dl, 0, sizeof(dl));
    const uint8_t bytes[] = {0x00, 0x80, 0x00, 0x04, 0, 0, 0, 1, 0, 2, 0, 3,
                             0x00, 0x90, 0x00, 0x03, 0, 2, 0, 4, 0, 3};
    memcpy(dl + 10, bytes, sizeof(bytes));
    gfxCallDisplayList(dl, sizeof(dl));
    EXPECT_EQ(gfxPeekColor(10, 10).r, 255);
    EXPECT_EQ(gfxPeekColor(30, 36).r, 255);
    EXPECT_EQ(gfxPeekColor(50, 20).r, 0);
}

TEST(GfxDisplayList, BoundsAndErrors)
{
    beginScene();
    useStdFormat(false);
    static ListBuffer list;
    // A list that does not fit its buffer ends with size 0.
    gfxBeginDisplayList(list.bytes, 32);
    quad(0, 0, 10, 10, {255, 255, 255, 255});
    EXPECT_EQ(gfxEndDisplayList(), 0u);
    // Padding: one state command of two bytes takes a whole 32-byte block.
    gfxBeginDisplayList(list.bytes, 64);
    gfxClearVtxDesc();
    EXPECT_EQ(gfxEndDisplayList(), 32u);
    EXPECT_EQ(list.bytes[0], 0x08);
    EXPECT_EQ(list.bytes[2], 0x00);

    EXPECT_FATAL(gfxBeginDisplayList(list.bytes + 1, 64),
                 "gfxBeginDisplayList: the buffer must be 32-byte aligned and a multiple of 32 bytes");
    gfxBeginDisplayList(list.bytes, 64);
    EXPECT_FATAL(gfxSetBlendMode(GFX_BM_NONE, 0, 0, 0), "gfxSetBlendMode cannot be recorded into a display list");
    gfxEndDisplayList();

    const uint8_t bad[32] = {0x00, 0x42};
    EXPECT_FATAL(gfxCallDisplayList(bad, 32), "gfxCallDisplayList: unknown command 0x42 at byte 1");
    const uint8_t cut[32] = {0x00, 0x90, 0x00, 0x03, 0x00};
    EXPECT_FATAL(gfxCallDisplayList(cut, 5), "gfx: primitive of 3 vertices needs 48 bytes, 1 left");
    const uint8_t state[32] = {0x08, 0x02, 0x09};
    EXPECT_FATAL(gfxCallDisplayList(state, 3), "gfxCallDisplayList: bad state command at byte 0");
}

TEST(GfxCopy, TextureCopiesWithBoxFilterAndFormats)
{
    beginScene();
    useStdFormat(false);
    // A 2x2 checker of black and white pixels, then colour blocks.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) & 1)
                quad(float(x), float(y), float(x + 1), float(y + 1), {255, 255, 255, 255});
    quad(16, 0, 24, 16, {200, 100, 50, 255});
    quad(24, 0, 32, 16, {10, 20, 250, 255});

    alignas(32) static uint8_t tex[64 * 64 * 4];
    gfxSetTexCopySrc(0, 0, 32, 16);
    gfxSetTexCopyDst(16, 8, GFX_TF_RGBA8, true);
    gfxCopyTex(tex, false);
    gfxTexObj obj;
    gfxInitTexObj(&obj, tex, 16, 8, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxColor grey = gfxDecodeTexel(&obj, 3, 3);
    EXPECT_EQ(grey.r, 128);
    EXPECT_EQ(grey.a, 255);
    gfxColor orange = gfxDecodeTexel(&obj, 9, 2);
    EXPECT_EQ(orange.r, 200);
    EXPECT_EQ(orange.g, 100);

    // Unscaled copies into each copy format decode to the frame's pixels.
    for (int fmt : {GFX_TF_RGBA8, GFX_TF_RGB565, GFX_TF_RGB5A3})
    {
        gfxSetTexCopySrc(12, 0, 16, 8);
        gfxSetTexCopyDst(16, 8, fmt, false);
        gfxCopyTex(tex, false);
        gfxInitTexObj(&obj, tex, 16, 8, fmt, GFX_CLAMP, GFX_CLAMP, false);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                gfxColor e = gfxPeekColor(12 + x, y), c = gfxDecodeTexel(&obj, x, y);
                int shift = fmt == GFX_TF_RGBA8 ? 0 : 3;
                ASSERT_EQ(c.r >> shift, e.r >> shift) << fmt << " " << x << "," << y;
                ASSERT_EQ(c.b >> shift, e.b >> shift) << fmt << " " << x << "," << y;
            }
    }
    EXPECT_FATAL(gfxSetTexCopyDst(16, 8, GFX_TF_CMPR, false), "gfxSetTexCopyDst: unsupported copy format 14");
}

TEST(GfxCopy, ClearsObeyTheUpdateSwitches)
{
    beginScene(8, 8, {10, 20, 30, 255});
    useStdFormat(false);
    gfxSetZMode(true, GFX_ALWAYS, true);
    quad(0, 0, 8, 8, {200, 200, 200, 255}, 0.5f);
    uint32_t zNear = gfxPeekZ(3, 3);
    EXPECT_LT(zNear, 0xFFFFFFu);
    gfxSetCopyClear({1, 2, 3, 4}, 0x123456);
    gfxSetDispCopySrc(0, 0, 8, 8);
    // Colour updates off: only depth is cleared.
    gfxSetColorUpdate(false);
    gfxCopyDisp(nullptr, true);
    EXPECT_EQ(gfxPeekColor(3, 3).r, 200);
    EXPECT_EQ(gfxPeekZ(3, 3), 0x123456u);
    // Depth updates off: only colour is cleared.
    gfxSetColorUpdate(true);
    gfxSetZMode(true, GFX_LEQUAL, false);
    gfxSetCopyClear({1, 2, 3, 4}, 0xFFFFFF);
    gfxCopyDisp(nullptr, true);
    EXPECT_EQ(gfxPeekColor(3, 3).r, 1);
    EXPECT_EQ(gfxPeekZ(3, 3), 0x123456u);
}

TEST(GfxCopy, DisplayCopyFiltersAndScales)
{
    beginScene(8, 8);
    useStdFormat(false);
    quad(0, 4, 8, 5, {255, 255, 255, 255});
    static uint8_t xfb[8 * 16 * 3];
    gfxSetDispCopySrc(0, 0, 8, 8);
    gfxSetDispCopyDst(8, 8);
    gfxSetDispCopyYScale(1.0f);
    gfxCopyDisp(xfb, false);
    EXPECT_EQ(xfb[(4 * 8 + 2) * 3], 255);
    EXPECT_EQ(xfb[(3 * 8 + 2) * 3], 0);
    // The soft vertical filter spreads the line over its neighbours.
    const uint8_t soft[7] = {16, 0, 0, 32, 0, 0, 16};
    gfxSetCopyFilter(false, nullptr, true, soft);
    gfxCopyDisp(xfb, false);
    EXPECT_EQ(xfb[(3 * 8 + 2) * 3], 64);
    EXPECT_EQ(xfb[(4 * 8 + 2) * 3], 128);
    EXPECT_EQ(xfb[(5 * 8 + 2) * 3], 64);
    // Doubling the lines.
    gfxSetCopyFilter(false, nullptr, false, soft);
    EXPECT_EQ(gfxSetDispCopyYScale(gfxGetYScaleFactor(8, 16)), 16u);
    gfxCopyDisp(xfb, false);
    EXPECT_EQ(xfb[(8 * 8 + 2) * 3], 255);
    EXPECT_EQ(xfb[(9 * 8 + 2) * 3], 255);
    EXPECT_EQ(xfb[(10 * 8 + 2) * 3], 0);
}

// Every byte of a display copy is the frame buffer's colour as a pixel read
// gives it, and the filtered copy follows the filter's sum per byte, in each
// frame-buffer format and at widths that leave the wide steps a remainder.
// RGBA8 copies go four texels at a time where whole rows of tiles allow,
// one by one elsewhere: every texel is the frame's pixel (or the rounded
// mean of its four, box-filtered) in every frame-buffer format, for widths
// that end inside a tile and sources narrower than the texture (their last
// column repeats).
TEST(GfxCopy, RGBA8CopiesMatchPixelReads)
{
    for (int format : {GFX_PF_RGB8_Z24, GFX_PF_RGBA6_Z24, GFX_PF_RGB565_Z16})
    {
        const int fw = 48, fh = 20;
        beginScene(fw, fh);
        useStdFormat(false);
        gfxSetPixelFormat(format, GFX_ZC_LINEAR);
        gfxSetDither(false);
        gfxSetAlphaUpdate(true);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                quad(float(x), float(y), float(x + 1), float(y + 1),
                     {uint8_t(x * 19 + y * 7), uint8_t(255 - x * 11), uint8_t(y * 43 ^ x * 5), uint8_t(x * 31 + y)});
        struct Case
        {
            int left, top, sw, sh, w, h;
            bool box;
        } cases[] = {
            {1, 2, 26, 18, 13, 9, true}, {0, 0, 48, 20, 24, 10, true}, {3, 1, 16, 8, 16, 8, false},
            {5, 3, 13, 6, 13, 6, false}, {2, 0, 9, 5, 16, 8, false}, {4, 2, 32, 16, 16, 8, true},
        };
        for (const Case& c : cases)
        {
            alignas(32) static uint8_t tex[64 * 64 * 4];
            gfxSetTexCopySrc(uint16_t(c.left), uint16_t(c.top), uint16_t(c.sw), uint16_t(c.sh));
            gfxSetTexCopyDst(uint16_t(c.w), uint16_t(c.h), GFX_TF_RGBA8, c.box);
            gfxCopyTex(tex, false);
            gfxTexObj obj;
            gfxInitTexObj(&obj, tex, uint16_t(c.w), uint16_t(c.h), GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                {
                    int want[4];
                    if (c.box)
                    {
                        const int sx = c.left + 2 * x, sy = c.top + 2 * y;
                        const gfxColor a = gfxPeekColor(sx, sy), b = gfxPeekColor(sx + 1, sy);
                        const gfxColor d = gfxPeekColor(sx, sy + 1), e = gfxPeekColor(sx + 1, sy + 1);
                        for (int k = 0; k < 4; ++k)
                            want[k] = ((&a.r)[k] + (&b.r)[k] + (&d.r)[k] + (&e.r)[k] + 2) >> 2;
                    }
                    else
                    {
                        const gfxColor p = gfxPeekColor(c.left + std::min(x, c.sw - 1), c.top + std::min(y, c.sh - 1));
                        for (int k = 0; k < 4; ++k)
                            want[k] = (&p.r)[k];
                    }
                    const gfxColor t = gfxDecodeTexel(&obj, x, y);
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ((&t.r)[k], want[k]) << "format " << format << ", copy " << c.w << "x" << c.h
                                                      << (c.box ? " box" : "") << ", texel " << x << "," << y
                                                      << " component " << k;
                }
        }
    }
}

TEST(GfxCopy, DisplayCopyMatchesPixelReads)
{
    const uint8_t soft[7] = {8, 0, 0, 42, 0, 1, 13}; // sums of 8, 42 and 14: 64
    for (int format : {GFX_PF_RGB8_Z24, GFX_PF_RGBA6_Z24, GFX_PF_RGB565_Z16})
        for (int w : {13, 16, 23})
        {
            const int h = 6;
            beginScene(w, h);
            useStdFormat(false);
            gfxSetPixelFormat(format, GFX_ZC_LINEAR);
            gfxSetDither(false);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    quad(float(x), float(y), float(x + 1), float(y + 1),
                         {uint8_t(x * 19 + y * 7), uint8_t(255 - x * 11), uint8_t(y * 43 ^ x * 5), 255});
            std::vector<uint8_t> want(size_t(w) * h * 3);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const gfxColor c = gfxPeekColor(x, y);
                    uint8_t* o = &want[(size_t(y) * w + x) * 3];
                    o[0] = c.r, o[1] = c.g, o[2] = c.b;
                }
            std::vector<uint8_t> xfb(want.size());
            gfxSetDispCopySrc(0, 0, uint16_t(w), uint16_t(h));
            gfxSetDispCopyDst(uint16_t(w), uint16_t(h));
            gfxSetDispCopyYScale(1.0f);
            gfxSetCopyFilter(false, nullptr, false, soft);
            gfxCopyDisp(xfb.data(), false);
            ASSERT_EQ(xfb, want) << "format " << format << ", width " << w;

            gfxSetCopyFilter(false, nullptr, true, soft);
            gfxCopyDisp(xfb.data(), false);
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < w * 3; ++i)
                {
                    const int above = want[size_t(y > 0 ? y - 1 : y) * w * 3 + i];
                    const int at = want[size_t(y) * w * 3 + i];
                    const int below = want[size_t(y + 1 < h ? y + 1 : y) * w * 3 + i];
                    const int v = std::min(255, (above * 8 + at * 42 + below * 14 + 32) >> 6);
                    ASSERT_EQ(xfb[size_t(y) * w * 3 + i], v) << "format " << format << ", width " << w << " at byte "
                                                             << i << " of line " << y;
                }
        }
}

// The display copy's steps (wide or not, on one thread or in bands on
// four) give every byte its pixel, and with the soft filter (whose weights
// take a path of their own) the filter's sum, and with the filter that
// keeps each line (which is skipped) the pixels: in each frame-buffer format,
// at widths that leave every step a remainder or none (the steps that
// write past their pixels stop short of a band's end), and nothing written
// past the copy's lines.
TEST(GfxCopy, DisplayCopyIsTheSameOnEveryPath)
{
    const int h = 70;
    const uint8_t soft[7] = {16, 0, 0, 32, 0, 0, 16};
    for (int format : {GFX_PF_RGB8_Z24, GFX_PF_RGBA6_Z24, GFX_PF_RGB565_Z16})
        for (int w : {29, 32})
        {
            beginScene(w, h);
            gfxSetPixelFormat(format, GFX_ZC_LINEAR);
            gfxSetDither(false);
            noiseQuads(w, h);
            const size_t line = size_t(w) * 3;
            std::vector<uint8_t> plain(line * h + 8, 0xA5);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const gfxColor c = gfxPeekColor(x, y);
                    uint8_t* o = &plain[y * line + size_t(x) * 3];
                    o[0] = c.r, o[1] = c.g, o[2] = c.b;
                }
            std::vector<uint8_t> filtered = plain;
            for (int y = 0; y < h; ++y)
                for (size_t i = 0; i < line; ++i)
                {
                    const int above = plain[size_t(y > 0 ? y - 1 : y) * line + i], at = plain[y * line + i];
                    const int below = plain[size_t(y + 1 < h ? y + 1 : y) * line + i];
                    filtered[y * line + i] = uint8_t((above * 16 + at * 32 + below * 16 + 32) >> 6);
                }
            gfxSetDispCopySrc(0, 0, uint16_t(w), uint16_t(h));
            gfxSetDispCopyDst(uint16_t(w), uint16_t(h));
            gfxSetDispCopyYScale(1.0f);
            const uint8_t keep[7] = {0, 0, 0, 64, 0, 0, 0};
            for (int filter : {0, 1, 2})
                for (int threads : {1, 4})
                    for (bool wide : {false, true})
                    {
                        const std::vector<uint8_t>& want = filter == 1 ? filtered : plain;
                        std::vector<uint8_t> xfb(want.size(), 0xA5);
                        gfxSetCopyFilter(false, nullptr, filter != 0, filter == 2 ? keep : soft);
                        gfxSetThreads(threads);
                        const bool was = gfxi::setWideKernels(wide);
                        gfxCopyDisp(xfb.data(), false);
                        gfxi::setWideKernels(was);
                        ASSERT_EQ(std::mismatch(xfb.begin(), xfb.end(), want.begin()).first - xfb.begin(),
                                  ptrdiff_t(xfb.size()))
                            << "first byte that differs; format " << format << ", width " << w
                            << ", filter " << filter << ", " << threads << " threads" << (wide ? ", wide" : "");
                    }
        }
    gfxSetThreads(0);
}

// Shadow volumes are counted in the alpha of an RGBA6 frame buffer: cleared
// to 0x1F, +4 for each back face behind the surface, -4 for each front face,
// then bit 0x20 kept with a logic AND and the colour darkened by it.
TEST(GfxFrameBuffer, AlphaCountingInSixBitAlpha)
{
    struct Case
    {
        int volumes;
        bool darkened;
    } cases[] = {{0, false}, {1, true}, {8, true}, {9, false}};
    for (const Case& c : cases)
    {
        beginScene(4, 4);
        useStdFormat(false);
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
        quad(0, 0, 4, 4, {255, 255, 255, 255});
        gfxSetCopyClear({0, 0, 0, 0x1F}, 0xFFFFFF);
        gfxSetColorUpdate(false);
        gfxSetAlphaUpdate(true);
        gfxSetDispCopySrc(0, 0, 4, 4);
        gfxCopyDisp(nullptr, true);
        // Back faces add 4 per volume (the front faces lie in front of the
        // surface and subtract nothing here).
        gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY);
        for (int i = 0; i < c.volumes; ++i)
            quad(0, 0, 4, 4, {0, 0, 0, 4});
        // One face in front and one behind on a single pixel cancel out.
        gfxSetBlendMode(GFX_BM_SUBTRACT, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY);
        quad(3, 3, 4, 4, {0, 0, 0, 4});
        gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY);
        quad(3, 3, 4, 4, {0, 0, 0, 4});
        // Keep bit 0x20, then darken where it is set.
        gfxSetBlendMode(GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_AND);
        quad(0, 0, 4, 4, {0, 0, 0, 0x20});
        gfxSetColorUpdate(true);
        gfxSetAlphaUpdate(false);
        gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVDSTALPHA, GFX_LO_COPY);
        quad(0, 0, 4, 4, {0, 0, 0, 0});
        for (int p : {0, 3})
        {
            gfxColor px = gfxPeekColor(p, p);
            EXPECT_EQ(px.r, c.darkened ? 223 : 255) << c.volumes << " volumes, pixel " << p;
            EXPECT_EQ(px.a, c.darkened ? 0x20 : 0) << c.volumes << " volumes, pixel " << p;
        }
    }
}

TEST(GfxFrameBuffer, PixelFormatsQuantiseAndDither)
{
    beginScene(4, 2);
    useStdFormat(false);
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    quad(0, 0, 4, 1, {130, 131, 255, 77});
    gfxColor c = gfxPeekColor(0, 0);
    EXPECT_EQ(c.r, 130); // 32 -> (32 << 2) | (32 >> 4)
    EXPECT_EQ(c.g, 130);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 77);
    // Dithering adds an ordered offset before truncating.
    gfxSetDither(true);
    quad(0, 1, 4, 2, {129, 129, 129, 255});
    EXPECT_EQ(gfxPeekColor(0, 1).r, 134);
    EXPECT_EQ(gfxPeekColor(1, 1).r, 130);
    EXPECT_EQ(gfxPeekColor(2, 1).r, 134);
    EXPECT_EQ(gfxPeekColor(3, 1).r, 130);
    gfxSetDither(false);
    // The same bits read through another format: the embedded frame buffer
    // keeps its bits when the format changes.
    gfxSetPixelFormat(GFX_PF_RGB8_Z24, GFX_ZC_LINEAR);
    gfxColor raw = gfxPeekColor(0, 0);
    uint32_t bits = (uint32_t(raw.r) << 16) | (uint32_t(raw.g) << 8) | raw.b;
    EXPECT_EQ(bits, (32u << 18) | (32u << 12) | (63u << 6) | 19u);
    gfxSetPixelFormat(GFX_PF_RGB565_Z16, GFX_ZC_LINEAR);
    quad(0, 0, 1, 1, {255, 128, 8, 255});
    c = gfxPeekColor(0, 0);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 130);
    EXPECT_EQ(c.b, 8);
    EXPECT_EQ(c.a, 255);
}

// Matrices loaded between the primitives of one list: each primitive goes
// through the matrix its vertices name as it stands when it is drawn. The
// channel lit by its ambient alone (from the vertex colour) scales the
// material colour, colour and alpha alike.
TEST(GfxDisplayList, EachPrimitiveReadsTheMatricesOfItsTime)
{
    beginScene();
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_PNMTXIDX, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetChanCtrl(GFX_COLOR0A0, true, GFX_SRC_VTX, GFX_SRC_REG, 0, GFX_DF_CLAMP, GFX_AF_NONE);
    gfxSetChanMatColor(GFX_COLOR0A0, {200, 100, 50, 255});
    const uint32_t slot = GFX_PNMTX0 + 3;
    auto translate = [](float x, float y) {
        static gfxMtx34 m;
        gfxMtxIdentity(m);
        m[0][3] = x, m[1][3] = y;
        return m;
    };
    auto square = [&] {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        const float c[4][2] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
        for (auto& v : c)
        {
            gfxMatrixIndex1x8(uint8_t(slot));
            gfxPosition3f32(v[0], v[1], 0);
            gfxColor4u8(128, 255, 0, 64);
        }
        gfxEnd();
    };
    static ListBuffer list;
    gfxBeginDisplayList(list.bytes, sizeof(list.bytes));
    gfxLoadPosMtx(translate(32, 0), slot);
    square();
    gfxLoadPosMtx(translate(0, 32), slot);
    square();
    const uint32_t size = gfxEndDisplayList();
    ASSERT_GT(size, 0u);
    gfxCallDisplayList(list.bytes, size);

    // 200 x 128/255 and 100 x 255/255, rounded; blue's ambient is zero.
    for (auto at : {std::pair{38, 6}, std::pair{6, 38}})
    {
        const gfxColor c = gfxPeekColor(at.first, at.second);
        EXPECT_EQ(c.r, 100) << at.first << "," << at.second;
        EXPECT_EQ(c.g, 100) << at.first << "," << at.second;
        EXPECT_EQ(c.b, 0) << at.first << "," << at.second;
    }
    EXPECT_EQ(gfxPeekColor(6, 6).r, 0);
    EXPECT_EQ(gfxPeekColor(38, 38).r, 0);
}

namespace {

// Primitives of one list back to back, some with a recordable state command
// between them: two formats of different sizes with nothing between (each
// primitive reads its own format's layout), then colours from an array and
// the array swapped between two primitives.
void backToBackScene(const uint8_t* coloursA, const uint8_t* coloursB)
{
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetVtxAttrFmt(1, GFX_VA_POS, GFX_POS_XY, GFX_F32, 0);
    gfxSetVtxAttrFmt(1, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    const auto square = [](uint32_t fmt, float x, float y, bool indexed, uint8_t colour) {
        gfxBegin(GFX_QUADS, fmt, 4);
        const float c[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (auto& v : c)
        {
            if (fmt == GFX_VTXFMT0)
                gfxPosition3f32(x + v[0], y + v[1], 0);
            else
                gfxPosition2f32(x + v[0], y + v[1]);
            if (indexed)
                gfxColor1x8(colour);
            else
                gfxColor4u8(colour, 255 - colour, 90, 255);
        }
        gfxEnd();
    };
    square(GFX_VTXFMT0, 2, 2, false, 200);
    square(GFX_VTXFMT0 + 1, 14, 2, false, 60);
    square(GFX_VTXFMT0, 26, 2, false, 120);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_INDEX8);
    gfxSetArray(GFX_VA_CLR0, coloursA, 4, GFX_BE);
    square(GFX_VTXFMT0, 2, 20, true, 0);
    square(GFX_VTXFMT0, 14, 20, true, 1);
    gfxSetArray(GFX_VA_CLR0, coloursB, 4, GFX_BE);
    square(GFX_VTXFMT0, 26, 20, true, 0);
    square(GFX_VTXFMT0 + 1, 38, 20, true, 1);
}

} // namespace

// A primitive that follows another of its list keeps the plans the other
// made only while no command came between them and its format is the same.
TEST(GfxDisplayList, BackToBackPrimitivesDrawAsImmediateOnes)
{
    static const uint8_t coloursA[8] = {250, 10, 10, 255, 10, 250, 10, 255};
    static const uint8_t coloursB[8] = {10, 10, 250, 255, 250, 250, 10, 255};
    beginScene();
    backToBackScene(coloursA, coloursB);
    const std::vector<uint8_t> immediate = grabRgb(64, 64);
    // Every square drew: none of them black.
    for (auto at : {std::pair{7, 7}, std::pair{19, 7}, std::pair{31, 7}, std::pair{7, 25}, std::pair{19, 25},
                    std::pair{31, 25}, std::pair{43, 25}})
        EXPECT_NE(gfxPeekColor(at.first, at.second).r + gfxPeekColor(at.first, at.second).b, 0)
            << at.first << "," << at.second;

    beginScene();
    static ListBuffer list;
    gfxBeginDisplayList(list.bytes, sizeof(list.bytes));
    backToBackScene(coloursA, coloursB);
    const uint32_t size = gfxEndDisplayList();
    ASSERT_GT(size, 0u);
    useStdFormat(false);
    gfxCallDisplayList(list.bytes, size);
    EXPECT_EQ(grabRgb(64, 64), immediate);
}
