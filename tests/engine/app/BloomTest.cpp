// The bloom on the software pipeline: frames of known content in the frame's
// own format (RGBA6), the post-process run over the window, the pixels read
// back.
#include "engine/app/FrameGlue.h"
#include "engine/app/PostProcess.h"
#include "engine/app/StartupStages.h"
#include "engine/app/Video.h"
#include "engine/core/Ref.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxStats.h"
#include "platform/video/video.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <vector>

namespace
{

struct BloomFixture : ::testing::Test
{
    vidRenderMode mode{};
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc;

    // A window of w x h pixels whose frame is cleared to black.
    void window(int w, int h)
    {
        mode = vidNtsc480Prog;
        mode.fbWidth = uint16_t(w);
        mode.efbHeight = uint16_t(h);
        DEMOSetRenderMode(&mode);
        gfxInit();
        drawInit();
        const int fw = w < GFX_EFB_WIDTH ? w : GFX_EFB_WIDTH, fh = h < GFX_EFB_HEIGHT ? h : GFX_EFB_HEIGHT;
        beginUnlitFrame(fw, fh);
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
        previous = eDrawContext::_Current;
        dc = new eDrawContext();
    }
    void TearDown() override
    {
        dc = nullptr;
        eDrawContext::_Current = previous;
        DEMOSetRenderMode(nullptr);
    }
    // A flat quad of one colour in pixel coordinates, through the unlit
    // vertex colour the frame was set up with.
    static void fill(int x0, int y0, int x1, int y1, gfxColor c)
    {
        glColor4ub(c.r, c.g, c.b, 255);
        glBegin(GFX_QUADS);
        glVertex2f(float(x0), float(y0));
        glVertex2f(float(x1), float(y0));
        glVertex2f(float(x1), float(y1));
        glVertex2f(float(x0), float(y1));
        glEnd();
    }
    // 8 x 8 blocks of pseudo-random colours below `limit` in every channel.
    static void noise(int w, int h, int limit)
    {
        uint32_t seed = 12345;
        for (int y = 0; y < h; y += 8)
            for (int x = 0; x < w; x += 8)
            {
                uint8_t c[3];
                for (uint8_t& v : c)
                {
                    seed = seed * 1664525u + 1013904223u;
                    v = uint8_t((seed >> 24) % uint32_t(limit));
                }
                fill(x, y, x + 8, y + 8, gfxColor{c[0], c[1], c[2], 255});
            }
    }
};

} // namespace

// The bloom textures are a quarter of the window each way; a window larger
// than the frame buffer is limited to it, and the buffers always hold what
// the copies write (the address sanitiser watches them).
TEST_F(BloomFixture, BufferSizesFollowTheWindow)
{
    struct Case
    {
        int w, h, usedW, usedH, bloomW, bloomH;
    } cases[] = {
        {640, 448, 640, 448, 160, 112},
        {640, 528, 640, 528, 160, 132},
        {320, 240, 320, 240, 80, 60},
        {800, 600, 640, 528, 160, 132},
        {2, 2, 2, 2, 0, 0},
    };
    initBloomEffect();
    for (const Case& c : cases)
    {
        window(c.w, c.h);
        fill(0, 0, c.usedW, c.usedH, gfxColor{255, 255, 255, 255});
        applyPostProcessFX();
        const eBloomInfo info = getBloomInfo();
        EXPECT_EQ(info.windowWidth, c.usedW) << c.w << "x" << c.h;
        EXPECT_EQ(info.windowHeight, c.usedH) << c.w << "x" << c.h;
        EXPECT_EQ(info.bloomWidth, c.bloomW) << c.w << "x" << c.h;
        EXPECT_EQ(info.bloomHeight, c.bloomH) << c.w << "x" << c.h;
        EXPECT_GE(info.bufferBytes, gfxGetTexBufferSize(uint16_t(c.usedW / 2), uint16_t(c.usedH / 2), GFX_TF_RGBA8,
                                                        false, 0));
        // Start-up sizes the buffers for the console's largest window.
        EXPECT_EQ(info.bufferBytes, 337920u);
        EXPECT_EQ(gfxPeekColor(c.usedW - 1, c.usedH - 1).r, 255);
        TearDown();
    }
}

// A uniform frame stays uniform, the scratch corner included, and takes the
// passes' arithmetic: threshold 80, eight taps of 40/255, screen blend, the
// frame's six bits a channel. White stays white; a frame darker than the
// threshold is unchanged.
TEST_F(BloomFixture, UniformFrames)
{
    struct Case
    {
        uint8_t in, out;
    } cases[] = {
        {255, 255}, // bright 175, blurred 8 x 27 = 216, screened over white
        {160, 203}, // stored 162; bright 82, blurred 8 x 13 = 104; 104 + 162 x 152 / 256
        {79, 77},   // stored 77: below the threshold, nothing added
        {0, 0},
    };
    for (const Case& c : cases)
    {
        window(640, 448);
        fill(0, 0, 640, 448, gfxColor{c.in, c.in, c.in, 255});
        applyPostProcessFX();
        const std::vector<uint8_t> rgb = grabRgb(640, 448);
        size_t wrong = 0;
        for (uint8_t v : rgb)
            wrong += v != c.out;
        EXPECT_EQ(wrong, 0u) << int(c.in) << " gives " << int(rgb[0]);
        TearDown();
    }
}

// A frame darker than the threshold is unchanged, and the blend over the
// whole frame is not drawn at all: the passes cover only their scratch.
TEST_F(BloomFixture, DarkFrameIsUnchanged)
{
    window(640, 448);
    noise(640, 448, 80);
    const std::vector<uint8_t> before = grabRgb(640, 448);
    gfxStats start, end;
    gfxGetStats(&start);
    applyPostProcessFX();
    gfxGetStats(&end);
    EXPECT_EQ(grabRgb(640, 448), before);
    EXPECT_LE(end.rasterised - start.rasterised, uint64_t(320 * 224 + 2 * 160 * 112));
}

// The top-left half-size region is the passes' scratch: after the effect it
// holds its own pixels again plus the bloom. With the only bright area far
// from it, the bloom there is nothing, so the region equals its pixels
// before; around the bright area the frame is brighter, never darker.
TEST_F(BloomFixture, ScratchRegionIsRestored)
{
    window(640, 448);
    noise(640, 448, 80);
    fill(560, 384, 600, 416, gfxColor{255, 240, 200, 255});
    const std::vector<uint8_t> before = grabRgb(640, 448);
    gfxStats start, end;
    gfxGetStats(&start);
    applyPostProcessFX();
    gfxGetStats(&end);
    const std::vector<uint8_t> after = grabRgb(640, 448);
    // The blend is drawn around the bloom only, not over the whole frame.
    EXPECT_LT(end.rasterised - start.rasterised, uint64_t(320 * 224 + 2 * 160 * 112 + 640 * 448 / 4));
    size_t changedInRegion = 0, brighter = 0, darker = 0;
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 640; ++x)
            for (int k = 0; k < 3; ++k)
            {
                const size_t i = (size_t(y) * 640 + size_t(x)) * 3 + size_t(k);
                if (x < 320 && y < 224)
                    changedInRegion += after[i] != before[i];
                brighter += after[i] > before[i];
                darker += after[i] < before[i];
            }
    EXPECT_EQ(changedInRegion, 0u);
    EXPECT_EQ(darker, 0u);
    EXPECT_GT(brighter, 3000u);
    // The glow reaches past the bright block's edge.
    const gfxColor nearEdge = gfxPeekColor(556, 400);
    const size_t i = (size_t(400) * 640 + 556) * 3;
    EXPECT_GT(nearEdge.r, before[i]);
}

// Without a draw context there is nothing to draw through.
TEST_F(BloomFixture, NothingWithoutADrawContext)
{
    window(640, 448);
    fill(0, 0, 640, 448, gfxColor{200, 200, 200, 255});
    eDrawContext* current = eDrawContext::_Current;
    eDrawContext::_Current = nullptr;
    const uint64_t commands = gfxGetCommandCount();
    applyPostProcessFX();
    EXPECT_EQ(gfxGetCommandCount(), commands);
    eDrawContext::_Current = current;
}
