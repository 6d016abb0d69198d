// The debug menu: the camera kept across a reload by key 42, the frame-time
// summary of a load test, the font panel's one console listing, and the
// instance-count dump.
#include "SaveSupport.h"

#include "engine/app/Application.h"
#include "engine/app/Video.h"
#include "engine/collision/DebugState.h"
#include "engine/core/FS.h"
#include "engine/core/KeyToggles.h"
#include "game/shell/DebugMenu.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/scene/Observer.h"
#include "support/FrameSupport.h"

#include <regex>

// The camera travels through the menu object: the save takes it from the old observer and the
// restore writes it into a new one. The toggle count of key 42 decides whether the new observer is
// changed: count 1 keeps the camera, count 2 does not.
TEST(DebugMenu, KeyFortyTwoKeepsTheCameraForOneReload)
{
    eDebugMenu menu;
    eRef<eObserver> before = new eObserver(eString("a"), ePoint3(1, 2, 3), 0, 0);
    before->setDir(ePoint3(0, 1, 0));
    before->setPersp(35.0f);
    esetKeyToggleCount(eDebugMenu::KEY_KEEP_CAMERA, 1);
    menu.saveDebugCameraPosition(before.get());
    eRef<eObserver> after = new eObserver();
    menu.restoreDebugCameraPosition(after.get());
    EXPECT_EQ(after->getLocalPos().y, 2.0f);
    EXPECT_EQ(after->getLocalPos().z, 3.0f);
    EXPECT_NEAR(after->dir.y, 1.0f, 1e-6f);
    EXPECT_EQ(after->fovY, 35.0f);
    EXPECT_EQ(egetKeyToggleCount(eDebugMenu::KEY_KEEP_CAMERA), 1); // still on for this load

    // The next reload without the key: the observer stays, the toggle resets.
    esetKeyToggleCount(eDebugMenu::KEY_KEEP_CAMERA, 2);
    menu.saveDebugCameraPosition(before.get());
    eRef<eObserver> third = new eObserver();
    menu.restoreDebugCameraPosition(third.get());
    EXPECT_EQ(third->getLocalPos().z, 0.0f);
    EXPECT_EQ(egetKeyToggleCount(eDebugMenu::KEY_KEEP_CAMERA), 0);
}

TEST(DebugMenu, AWholeFrameInUpdateIsAFullLoad)
{
    // The application's times and the ODE time are globals, so both are saved here and put back at
    // the end; otherwise later tests would see this test's numbers.
    ApplicationState saved = g_application;
    const float savedOde = g_collisionDebug.lastOdeTime;
    gleSetTVFramerateDivider(1);
    // One whole 60 Hz frame is spent in update and nothing elsewhere, so the load is (1/60) /
    // (1/60) = 100% and the other shares stay at 0%. The 59.6 passed in as the average is printed
    // rounded, as 60.
    g_application.lastUpdateTime = 1.0f / 60.0f;
    g_application.lastDrawTime = g_application.lastVSyncTime = g_application.lastActorsTime = 0.0f;
    g_application.lastTavikTime = g_collisionDebug.lastOdeTime = 0.0f;
    eDebugMenu menu;
    const std::string out = printedBy([&] { menu.printFpsInfo("level1", 59.6f); });
    EXPECT_NE(out.find("FPSINFO:                         level1: load: 100% | gpu_bound:   0% | "
                       "average-fps:  60 (desired 60.0) | d:  0% | u(w a+k+c):100%"),
              std::string::npos)
        << out;
    g_application = saved;
    g_collisionDebug.lastOdeTime = savedOde;
}

TEST(DebugMenu, TheFontPanelListsTheGlyphsOnce)
{
    // The disc root outlives this test, so the old one is kept and set again on the last line.
    const std::string savedRoot = discGetRoot();
    eApplication* app = new eApplication();
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
    deleteTheFont();
    createTheFont(FONT_BUILT_IN);
    gfxInit();
    drawInit();
    setOrthoFrame(640, 480);
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    theFont->upload();

    eDebugMenu menu;
    EXPECT_EQ(printedBy([&] { menu.drawAllFonts(dc.get()); }), ""); // off without "-debugfont"
    menu._drawFonts = true;
    const std::string first = printedBy([&] { menu.drawAllFonts(dc.get()); });
    const std::string second = printedBy([&] { menu.drawAllFonts(dc.get()); });
    EXPECT_EQ(second.find("0x"), std::string::npos) << second;
    ASSERT_TRUE(theFont->count > 0);
    // Every glyph's code once, in table order.
    size_t listed = 0, at = 0;
    for (int i = 0; i < theFont->count; ++i)
    {
        char code[16];
        // The trailing space ends the code, so a search for "0x4 " cannot stop at the front of
        // "0x41 ". The mask keeps the low 16 bits, so a negative code is not looked up as eight
        // digits.
        std::snprintf(code, sizeof code, "0x%X ", unsigned(theFont->glyphs[i].code & 0xFFFF));
        const size_t next = first.find(code, at);
        ASSERT_NE(next, std::string::npos) << code;
        // Searching on from just past this match makes the order count: a glyph listed before its
        // predecessor in the table is not found.
        at = next + 1;
        ++listed;
    }
    size_t all = 0;
    // This counts the codes wherever they stand, so an extra or repeated entry makes the total
    // larger than the number found in order.
    for (size_t p = first.find("0x"); p != std::string::npos; p = first.find("0x", p + 1))
        ++all;
    EXPECT_EQ(all, listed);
    EXPECT_EQ(std::count(first.begin(), first.end(), '='), 150);

    dc->endFrame();
    // The reference to the draw context is dropped while the application still exists, the reverse
    // of the order in which they were made.
    dc = nullptr;
    delete app;
    eFS::shutdown();
    discSetRoot(savedRoot.c_str());
}

TEST(DebugMenu, InstanceCountsHaveOneLinePerClass)
{
    const std::string out = printedBy([] { dumpInstanceCounts(); });
    // The instance count and the product may carry a minus sign; the size may not.
    const std::regex line(" *[A-Za-z]+: instanceCount= *-?[0-9]+, sizeof= *[0-9]+, sizeof\\*instanceCount= *-?[0-9]+\n");
    int lines = 0;
    for (std::sregex_iterator m(out.begin(), out.end(), line), end; m != end; ++m)
        ++lines;
    EXPECT_EQ(lines, 19) << out;
    EXPECT_EQ(out.find("               Actor: instanceCount="), 0u) << out;
}
