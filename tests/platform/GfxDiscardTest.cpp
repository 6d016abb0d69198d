// Draws left out: primitives, display lists and texture copies write nothing
// while the switch is on, state set meanwhile stays in effect, and the
// clear of a copy still happens.
#include "GfxScene.h"

#include "platform/gfx/gfxDiscard.h"
#include "support/TestSupport.h"

#include <vector>

namespace {

struct alignas(32) ListBuffer
{
    uint8_t bytes[1024];
};

struct DiscardOff
{
    ~DiscardOff() { gfxSetDrawsDiscarded(false); }
};

} // namespace

TEST(GfxDiscard, NothingIsWrittenAndTheStateSetMeanwhileHolds)
{
    DiscardOff guard;
    // The picture drawn with nothing left out: a red quad moved by the
    // matrix, over the clear.
    auto draw = [] {
        gfxMtx34 m;
        gfxMtxIdentity(m);
        m[0][3] = 16.0f;
        gfxLoadPosMtx(m, GFX_PNMTX0);
        quad(0, 0, 24, 24, {255, 0, 0, 255});
    };
    beginScene();
    draw();
    const std::vector<uint8_t> expected = grabRgb(64, 64);

    // Left out: the quad, the same quad from a display list and a copy into
    // a texture; the matrix loaded meanwhile moves the quad drawn after.
    beginScene();
    static ListBuffer list;
    gfxBeginDisplayList(list.bytes, sizeof(list.bytes));
    quad(0, 0, 64, 64, {0, 255, 0, 255});
    const uint32_t size = gfxEndDisplayList();
    ASSERT_GT(size, 0u);
    const std::vector<uint8_t> cleared = grabRgb(64, 64);
    gfxSetDrawsDiscarded(true);
    EXPECT_TRUE(gfxDrawsDiscarded());
    quad(0, 0, 64, 64, {0, 0, 255, 255});
    gfxCallDisplayList(list.bytes, size);
    alignas(32) static uint8_t texels[16 * 16 * 4];
    std::fill(std::begin(texels), std::end(texels), uint8_t(7));
    gfxSetTexCopySrc(0, 0, 16, 16);
    gfxSetTexCopyDst(16, 16, GFX_TF_RGBA8, false);
    gfxCopyTex(texels, false);
    EXPECT_EQ(grabRgb(64, 64), cleared);
    for (uint8_t t : texels)
        ASSERT_EQ(t, 7);
    gfxMtx34 m;
    gfxMtxIdentity(m);
    m[0][3] = 16.0f;
    gfxLoadPosMtx(m, GFX_PNMTX0);
    gfxSetDrawsDiscarded(false);
    quad(0, 0, 24, 24, {255, 0, 0, 255});
    EXPECT_EQ(grabRgb(64, 64), expected);
}

TEST(GfxDiscard, ACopysClearStillClears)
{
    DiscardOff guard;
    beginScene(64, 64, {0, 0, 0, 255});
    quad(0, 0, 64, 64, {0, 255, 0, 255});
    const std::vector<uint8_t> drawn = grabRgb(64, 64);
    gfxSetCopyClear(gfxColor{0, 0, 0, 255}, 0xFFFFFF);
    alignas(32) static uint8_t texels[64 * 64 * 4];
    gfxSetTexCopySrc(0, 0, 64, 64);
    gfxSetTexCopyDst(64, 64, GFX_TF_RGBA8, false);
    gfxSetDrawsDiscarded(true);
    gfxCopyTex(texels, true);
    gfxSetDrawsDiscarded(false);
    const std::vector<uint8_t> after = grabRgb(64, 64);
    EXPECT_NE(after, drawn);
    EXPECT_EQ(gfxPeekColor(32, 32).g, 0);
}
