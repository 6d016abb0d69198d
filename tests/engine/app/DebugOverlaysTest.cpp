// The debug overlays over a finished frame: the plots of the frame timings
// with the sticks' traces, the draw statistics by category, and the
// animation-speed note; pictures compared with references.
#include "engine/app/Application.h"
#include "engine/app/Video.h"
#include "engine/collision/DebugState.h"
#include "engine/core/FS.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/lang.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>

namespace
{
const int W = 640, H = 480;

// The frame, a draw context and the fonts built into the program with the
// demo disc's glyph page.
struct OverlayFrame
{
    std::string savedRoot = discGetRoot();
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc;
    eApplication* app = nullptr;

    OverlayFrame()
    {
        app = new eApplication();
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        deleteTheFont();
        createTheFont(FONT_BUILT_IN);
        gfxInit();
        drawInit();
        setOrthoFrame(W, H);
        clearFrame(W, H, gfxColor{40, 60, 80, 255});
        dc = new eDrawContext();
        dc->beginFrame(nullptr);
        theFont->upload();
    }
    ~OverlayFrame()
    {
        dc->endFrame();
        dc = nullptr;
        eDrawContext::_Current = previous;
        delete app; // takes the fonts with it
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        eresetKeyToggleCount('E');
        eresetKeyToggleCount('\\');
    }
    std::string compare(const char* name) const
    {
        return compareRgb(grabRgb(W, H), W, H, sourceDir() + "/tests/engine/app/data/" + name + ".png",
                          binaryDir() + "/app_actual/" + name + ".png");
    }
};
} // namespace

TEST(DebugOverlays, PlotsOfTheFrameTimingsAndSticks)
{
    OverlayFrame f;
    // 150 frames of 1/60 s with stage times that swing, and the sticks
    // going round at different speeds.
    for (int i = 0; i < 150; ++i)
    {
        const float t = float(i) / 10.0f;
        g_application.lastDrawTime = 0.006f + 0.004f * std::sin(t);
        g_collisionDebug.lastOdeTime = 0.003f + 0.002f * std::cos(0.5f * t);
        g_application.lastUpdateTime = 0.012f;
        g_application.lastActorsTime = 0.006f;
        g_application.lastTavikTime = 0.002f;
        g_application.lastVSyncTime = i % 40 < 20 ? 0.0f : 0.01f;
        // The last curve climbs past 100 and is held on the window's top.
        g_application.lastVU1Time = 0.001f * float(i % 30);
        g_application.rwPadLeftStick = ePoint2(std::cos(t), std::sin(t));
        g_application.gwPadLeftStick = ePoint2(0.5f * std::cos(2.0f * t), 0.5f * std::sin(2.0f * t));
        g_application.wwPadLeftStick = ePoint2(std::sin(t), 0.0f);
        g_application.ywPadLeftStick = ePoint2(0.0f, 0.0f);
        f.app->updateFPS(1.0f / 60.0f);
    }
    EXPECT_EQ(f.app->plotSample, 150);
    // Nothing without a window.
    f.app->drawPlots();
    EXPECT_EQ(f.compare("overlay_none"), "");

    // The large window with the labels and their ranges.
    f.app->togglePlotWindowSize(2);
    esetKeyToggleCount('E', 3);
    f.app->drawPlots();
    EXPECT_EQ(f.compare("overlay_plots"), "");
}

TEST(DebugOverlays, DrawStatisticsByCategory)
{
    OverlayFrame f;
    f.app->drawDetailedGeomStatistic(); // off: nothing
    EXPECT_EQ(f.compare("overlay_none"), "");

    const int counts[eDrawContext::NUM_STAT_BLOCKS][4] = {
        {12, 5400, 0, 2100}, {30, 8000, 0, 900}, {4, 120, 60, 0},   {50, 15000, 0, 4000},
        {80, 26000, 0, 0},   {6, 9000, 0, 0},    {40, 800, 300, 0}, {10, 600, 0, 0}};
    // Meshes, triangles, particles and shadow triangles of each block.
    const int counters[4] = {0, 1, 4, 5};
    for (int b = 0; b < eDrawContext::NUM_STAT_BLOCKS; ++b)
        for (int c = 0; c < 4; ++c)
        {
            f.dc->statBlocks[b][counters[c]] = counts[b][c];
            f.dc->statBlocks[b][2 + c % 2] = 999; // vertices and indices are not shown
        }
    f.app->toggleStatisticMode();
    f.app->drawDetailedGeomStatistic();
    EXPECT_EQ(f.compare("overlay_statistics"), "");
}

TEST(DebugOverlays, AnimationSpeedNote)
{
    struct Case
    {
        float speed;
        const char* text;
    } cases[] = {{1.0f, ""}, {4.0f, "AnimSpeed x 4"}, {0.25f, "AnimSpeed x 1/4"}, {1.5f, "AnimSpeed x   1.50"},
                 {0.3f, "AnimSpeed x   0.30"}, {0.0f, "AnimSpeed x   0.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(eApplication::animSpeedText(c.speed), c.text) << c.speed;
}

namespace
{
bool g_holding = false;
}

TEST(DebugOverlays, ConnectingMessageTiming)
{
    DEMOInitCW(nullptr);
    OverlayFrame f;
    const eString keptLang = theLang.getLangID();
    theLang.setLangID("en");
    theLang.load();
    auto keptHold = eApplication::_NetHooks.isHoldingConnectingMessage;
    eApplication::_NetHooks.isHoldingConnectingMessage = [] { return g_holding; };
    const float keptDelta = g_application.tickDelta;
    g_application.tickDelta = 0.5f;
    g_application.showMessageTimer = g_application.connectionDotsTimer = 0.0f;
    g_application.connectionDots = 0;

    EXPECT_FALSE(f.app->showConnectingInfo());
    // Waiting: black for the first 2 s, then the text with dots that step
    // every half second and more.
    g_holding = true;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(f.app->showConnectingInfo());
    EXPECT_EQ(g_application.connectionDotsTimer, 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(f.app->showConnectingInfo());
    EXPECT_EQ(g_application.connectionDots, 2);
    EXPECT_EQ(f.compare("connecting"), "");

    // The wait is over at 4 s: the message stays until 7 s since it began.
    g_holding = false;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(f.app->showConnectingInfo()) << i;
    EXPECT_FALSE(f.app->showConnectingInfo());
    EXPECT_EQ(g_application.showMessageTimer, 0.0f);

    g_application.tickDelta = keptDelta;
    theLang.setLangID(keptLang);
    eApplication::_NetHooks.isHoldingConnectingMessage = keptHold;
}

// The notice over the picture, in the disc's language: a dark band across
// the middle with the text centred on it, for eight seconds of frames (by
// the forced frame time when there is one); a text too wide for the
// picture takes more lines.
TEST(DebugOverlays, TheNoticeOverThePicture)
{
    const eString keptLang = theLang.getLangID();
    const float keptDelta = g_application.tickDelta, keptFdt = g_application.fdt;
    {
        OverlayFrame f;
        theLang.setLangID("en");
        theLang.load();
        g_application.tickDelta = 1.0f;
        g_application.fdt = 0.0f;
        testing::internal::CaptureStdout();
        f.app->showNotice("MP_MATCH_END_QUIT");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("on screen: The match has ended: the server quit."), std::string::npos) << log;
        f.app->drawNotice(f.dc.get());
        EXPECT_EQ(f.compare("notice_quit"), "");
        for (int second = 1; second < 8; ++second)
            f.app->drawNotice(f.dc.get());
        clearFrame(W, H, gfxColor{40, 60, 80, 255});
        f.app->drawNotice(f.dc.get()); // eight seconds have passed
        EXPECT_EQ(f.compare("overlay_none"), "");
    }
    {
        // The German text of a level the game lacks takes two lines;
        // a forced frame time of 30 (one second a frame) counts instead of
        // the frame's own.
        OverlayFrame f;
        theLang.setLangID("de");
        theLang.load();
        g_application.tickDelta = 0.001f;
        g_application.fdt = 30.0f;
        testing::internal::CaptureStdout();
        f.app->showNotice("MP_MATCH_END_LEVEL");
        testing::internal::GetCapturedStdout();
        f.app->drawNotice(f.dc.get());
        EXPECT_EQ(f.compare("notice_level_de"), "");
        EXPECT_FLOAT_EQ(g_application.noticeTimer, 7.0f);
        g_application.noticeTimer = 0.0f;
    }
    g_application.tickDelta = keptDelta;
    g_application.fdt = keptFdt;
    theLang.setLangID(keptLang);
    theLang.load();
}
