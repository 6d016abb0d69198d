#include "engine/app/FrameGlue.h"
#include "engine/app/FramebufferCapture.h"
#include "engine/app/Startup.h"
#include "engine/app/Video.h"
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/PerfMonitor.h"
#include "support/FrameSupport.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"
#include "support/TestSupport.h"

namespace
{
struct VideoFixture : ::testing::Test
{
    void SetUp() override
    {
        scInit();
        vidSetTvFormat(VID_TV_NTSC);
        vidSetScanMode(VID_PROGRESSIVE);
        gleSetTVFramerateDivider(1);
    }
    void TearDown() override
    {
        scInit();
        vidSetTvFormat(VID_TV_NTSC);
        vidSetScanMode(VID_PROGRESSIVE);
        gleSetTVFramerateDivider(1);
        DEMOInitCW(nullptr);
    }
};
} // namespace

TEST_F(VideoFixture, ModeChoice)
{
    struct Case
    {
        int format, scan, euRgb60, aspect;
        const vidRenderMode* mode;
        float rate;
        int viWidth, viXOrigin;
    } cases[] = {
        {VID_TV_NTSC, VID_PROGRESSIVE, 0, 0, &vidNtsc480Prog, 60, 640, 40},
        {VID_TV_NTSC, VID_INTERLACE, 0, 0, &vidNtsc480IntDf, 60, 640, 40},
        {VID_TV_PAL, VID_PROGRESSIVE, 0, 0, &vidEurgb60Hz480Prog, 60, 640, 40},
        {VID_TV_PAL, VID_INTERLACE, 0, 0, &vidPal528IntDf, 50, 640, 40},
        {VID_TV_PAL, VID_INTERLACE, 1, 0, &vidEurgb60Hz480IntDf, 60, 640, 40},
        {VID_TV_MPAL, VID_INTERLACE, 0, 0, &vidMpal480IntDf, 60, 640, 40},
        {VID_TV_NTSC, VID_PROGRESSIVE, 0, 1, &vidNtsc480Prog, 60, 682, 19},
        {VID_TV_PAL, VID_INTERLACE, 0, 1, &vidPal528IntDf, 50, 686, 17},
    };
    for (const Case& c : cases)
    {
        vidSetTvFormat(c.format);
        vidSetScanMode(c.scan);
        scSetEuRgb60Mode(c.euRgb60);
        scSetAspectRatio(c.aspect);
        DEMOSetRenderMode(nullptr);
        const vidRenderMode* m = getRenderMode();
        EXPECT_EQ(m->tvFormat, c.mode->tvFormat) << c.format << "/" << c.scan;
        EXPECT_EQ(m->scanMode, c.mode->scanMode);
        EXPECT_EQ(m->efbHeight, c.mode->efbHeight);
        EXPECT_EQ(m->viWidth, c.viWidth);
        EXPECT_EQ(m->viXOrigin, c.viXOrigin);
        EXPECT_EQ(gleGetDesiredFramerate(), c.rate);
        gleSetTVFramerateDivider(2);
        EXPECT_EQ(gleGetDesiredFramerate(), c.rate / 2);
        gleSetTVFramerateDivider(1);
    }
    vidSetTvFormat(7);
    EXPECT_FATAL(DEMOSetRenderMode(nullptr), "DEMOInit: invalid TV format\n");
}

TEST_F(VideoFixture, PacingWithTheDivider)
{
    DEMOInitCW(nullptr);
    uint32_t before = vidGetRetraceCount();
    DEMOSwapBuffers();
    EXPECT_EQ(vidGetRetraceCount(), before + 1);

    gleSetTVFramerateDivider(2);
    before = vidGetRetraceCount();
    DEMOSwapBuffers(); // a frame that took one retrace is held for two
    EXPECT_EQ(vidGetRetraceCount(), before + 2);

    before = vidGetRetraceCount();
    vidWaitForRetrace();
    vidWaitForRetrace();
    DEMOSwapBuffers(); // three retraces: no extra wait
    EXPECT_EQ(vidGetRetraceCount(), before + 3);
}

TEST_F(VideoFixture, CopiesAndClears)
{
    DEMOInitCW(nullptr);
    // A frame whose copy the tick did not issue still gets it at the flip.
    EXPECT_FALSE(DEMOWasCopyIssued());
    const uint32_t frames = vidGetFrameCount();
    gleFlip();
    EXPECT_EQ(vidGetFrameCount(), frames + 1);

    // Two clears in one colour clear once: paint the frame buffer green
    // behind the glue's back, and a second red clear leaves it green.
    gleClear3f(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(gfxPeekColor(10, 10).r, 255);
    gfxSetCopyClear(gfxColor{0, 255, 0, 0}, 0xFFFFFF);
    gfxCopyDisp(DEMOGetCurrentBuffer(), true);
    gleClear3f(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(gfxPeekColor(10, 10).g, 255);
    gleClear3f(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(gfxPeekColor(10, 10).b, 255);
    EXPECT_EQ(g_frameGlue.prevBGColor[3], 0x1F);
    gleFlip();
}

// With statistics on, each frame's end reads one pair of the performance
// monitor and begins the next; a print-out request adds the monitor's table
// to the pixel counters.
TEST_F(VideoFixture, FrameEndDrivesThePerformanceMonitor)
{
    DEMOInitCW(nullptr);
    EXPECT_EQ(g_perfMonitor.current, 0);
    DEMODoneRender(false); // reads pair 0 only if an earlier run had begun one
    EXPECT_TRUE(g_perfMonitor.working);
    perfMonitorInit();
    DEMODoneRender(false);
    DEMODoneRender(false);
    EXPECT_EQ(g_perfMonitor.current, 2);

    testing::internal::CaptureStdout();
    DEMODoneRender(true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_perfMonitor.current, 3);
    EXPECT_NE(out.find("GP0:         0: number of vertices clipped by the GP\n"), std::string::npos);
    EXPECT_LT(out.find("Clipping pct:"), out.find("top_pixels_in  ="));

    DEMOSetStatEnable(false);
    testing::internal::CaptureStdout();
    DEMODoneRender(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("GP0:"), std::string::npos);
    DEMOSetStatEnable(true);
    EXPECT_EQ(g_perfMonitor.current, 3);
}

TEST(FrameGlue, WindowAndDepth)
{
    setAspectRatio(4, 3);
    gleSetWindowSize(800, 400);
    EXPECT_EQ(gleWindowAspect(), 2.0f);
    gleSetWindowSize(0, 480);
    EXPECT_FLOAT_EQ(gleWindowAspect(), 4.0f / 3.0f);
    EXPECT_EQ(gleGetSetDepthFunc(GFX_LESS), unsigned(GFX_LEQUAL));
    EXPECT_EQ(gleGetSetDepthFunc(GFX_LEQUAL), unsigned(GFX_LESS));

    // The returned projection is column-major: the orthographic translation
    // sits in elements 12 to 14.
    const eMatrix4 o = gleSetupOrthoProjection(1, -1, -2, 2, 0, 10);
    EXPECT_FLOAT_EQ(o[0], 0.5f);
    EXPECT_FLOAT_EQ(o[5], 1.0f);
    EXPECT_EQ(o[3], 0.0f);
}

// The window's picture, pixel for pixel in linear order with opaque alpha, in
// a bitmap that owns its pixels (a later capture or frame leaves it alone).
TEST(FrameGlue, CaptureCopiesTheWindowIntoABitmap)
{
    const int W = gleWindowWidth(), H = gleWindowHeight();
    beginUnlitFrame(W, H, {0, 0, 0, 255});
    clearFrame(13, 7, {200, 40, 0, 255});
    clearFrame(5, 9, {0, 90, 250, 255});
    clearFrame(2, 2, {255, 255, 255, 255});

    eRef<eBitmap> first = getCurrentFramebufferAsBitmap();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->format, eBitmap::RGBX8);
    ASSERT_EQ(first->width, W);
    ASSERT_EQ(first->height, H);
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const gfxColor c = gfxPeekColor(x, y);
            differing += first->getPixel(x, y, false, false) != eColor4ub{c.r, c.g, c.b, 255};
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(first->getPixel(12, 6, false, false), (eColor4ub{200, 40, 0, 255}));
    EXPECT_EQ(first->getPixel(W - 1, H - 1, false, false), (eColor4ub{0, 0, 0, 255}));

    clearFrame(W, H, {10, 20, 30, 255});
    eRef<eBitmap> second = getCurrentFramebufferAsBitmap();
    EXPECT_EQ(second->getPixel(W - 1, H - 1, false, false), (eColor4ub{10, 20, 30, 255}));
    EXPECT_EQ(first->getPixel(0, 0, false, false), (eColor4ub{255, 255, 255, 255}));
    EXPECT_EQ(first->getPixel(3, 8, false, false), (eColor4ub{0, 90, 250, 255}));
}
