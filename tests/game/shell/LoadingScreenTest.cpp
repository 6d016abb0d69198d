// The loading screen on the demo disc's layout: its thread keeps drawing
// while the main thread is busy and hands the graphics state back, the first
// screen is whole at once, "bootup" plays the caption backwards, the fade-in
// time scripts wait for, the hide that resets the layout, the Home menu's
// nesting and a thread that cannot start.
#include "engine/app/FileHandlers.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/Video.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Platform.h"
#include "engine/core/lang.h"
#include "game/shell/LoadingScreen.h"
#include "platform/disc/disc.h"
#include "platform/gfx/gfx.h"
#include "platform/video/video.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "support/TestSupport.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIPackage.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace
{
// A loading thread that ends at once: the screen's state can be read
// without a second thread drawing it.
struct QuietScreen : eLoadingScreen
{
    std::thread startThread() override { return std::thread([] {}); }
};

struct LoadingScreenTest : ::testing::Test
{
    std::string savedRoot = discGetRoot();
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc;

    void SetUp() override
    {
        registerEngineFileHandlers();
        menuRegistration();
        createTheFont(FONT_BUILT_IN);
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        theLang.load();
        initLoadingSema();
        DEMOInitCW(nullptr);
        drawInit();
        dc = eRef<eDrawContext>(new eDrawContext());
    }
    void TearDown() override
    {
        dc = nullptr;
        eDrawContext::_Current = previous;
        theFactory.purge();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        deleteTheFont();
    }
    static int direction(eUIAsset* a, const char* name)
    {
        for (int i = 0; i < a->_playing.count; ++i)
            if (a->_playing[i].effect->getName() == name)
                return a->_playing[i].backward ? -1 : 1;
        return 0;
    }
};
} // namespace

TEST_F(LoadingScreenTest, ThreadDrawsWhileTheMainThreadIsBusy)
{
    eRef<eLoadingScreen> screen(new eLoadingScreen());
    ASSERT_NE(screen->getAsset(), nullptr);
    const int homeCount = getHomeMenuDisableCount();
    const uint32_t shown = vidGetFrameCount();
    const auto began = std::chrono::steady_clock::now();
    screen->beginLoadingScreen("demo/gallery", 0);
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(getHomeMenuDisableCount(), homeCount + 1);
    // The main thread is busy elsewhere (here it waits) while the thread
    // draws its frames, however long a loaded machine takes to give it
    // the time; the bound ends a thread that never draws.
    const auto until = began + std::chrono::seconds(120);
    while (screen->getThreadFrames() < 10 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    screen->endLoadingThread();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    const int frames = screen->getThreadFrames();
    ASSERT_GE(frames, 10);
    // At most one frame every 7 ms: the thread rests that long before each,
    // whatever its frames cost.
    EXPECT_LE(7.0 * frames, ms) << frames << " frames in " << ms << " ms";
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(getHomeMenuDisableCount(), homeCount);
    // The thread's frames are not numbered with the game's.
    EXPECT_EQ(vidGetFrameCount(), shown);
    // Stopping again is harmless.
    screen->endLoadingThread();
    EXPECT_EQ(getHomeMenuDisableCount(), homeCount);
}

TEST_F(LoadingScreenTest, FirstScreenIsWholeAndBootupPlaysBackwards)
{
    eRef<eLoadingScreen> screen(new QuietScreen());
    eUIAsset* a = screen->getAsset();
    ASSERT_NE(a, nullptr);
    screen->beginLoadingScreen("demo/gallery", 0);
    screen->endLoadingThread();
    // The background's fade and the logo's move ended at once.
    EXPECT_FALSE(a->isPlayingEffect("show_bg"));
    EXPECT_FALSE(a->isPlayingEffect("show_logo"));
    EXPECT_TRUE(a->isPlayingEffect("loadingEffect"));
    EXPECT_EQ(direction(a, "show_anim"), 1);

    screen->endLoadingScreen();
    screen->beginLoadingScreen("demo\\bootup", 0);
    screen->endLoadingThread();
    EXPECT_EQ(direction(a, "show_anim"), -1);
    // Later screens fade in.
    EXPECT_TRUE(a->isPlayingEffect("show_bg"));
    screen->beginLoadingScreen("demo\\Bootup", 0);
    screen->endLoadingThread();
    EXPECT_EQ(direction(a, "show_anim"), 1);
}

TEST_F(LoadingScreenTest, FadeInTimeAndTheHideThatResets)
{
    eRef<eLoadingScreen> screen(new QuietScreen());
    eUIAsset* a = screen->getAsset();
    ASSERT_NE(a, nullptr);
    // The demo layout's "show" blends over one second: 30 frames.
    EXPECT_EQ(screen->startLoadingScreen(), 32.0f);
    EXPECT_TRUE(a->isPlayingEffect("loadingEffect"));
    screen->beginLoadingScreen("demo/gallery", 0);
    screen->endLoadingThread();
    screen->endLoadingScreen();
    EXPECT_TRUE(a->isPlayingEffect("hide"));
    EXPECT_TRUE(screen->_hidePending);
    // Drawn once a frame until the hide has run its course.
    // (It advances by the time between draws: half a second of hide.)
    for (int i = 0; i < 300 && screen->_hidePending; ++i)
    {
        screen->drawLoadingScreen(dc.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(screen->_hidePending);
    EXPECT_EQ(screen->_levelBitmap.get(), nullptr);
    EXPECT_EQ(a->getNumPlaying(), 0);
    // A fade-in before the hide ends cancels the reset.
    screen->endLoadingScreen();
    screen->startLoadingScreen();
    EXPECT_FALSE(screen->_hidePending);
}

TEST_F(LoadingScreenTest, AThreadThatCannotStartIsFatal)
{
    struct NoThreadScreen : eLoadingScreen
    {
        std::thread startThread() override
        {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
    };
    eRef<eLoadingScreen> screen(new NoThreadScreen());
    EXPECT_FATAL(screen->beginLoadingScreen("demo/gallery", 0), "Can't create loading thread.");
}

// Each language's logo and caption come from its own folder of the disc
// (the demo disc has all five); German and Italian used to show the English
// logo, so the title screen greeted a German player in English.
TEST_F(LoadingScreenTest, LogoAndCaptionFollowTheLanguage)
{
    const eString saved = theLang.getLangID();
    for (const char* code : {"en", "de", "it", "fr", "es"})
    {
        theLang.setLangID(eString(code));
        eRef<eLoadingScreen> screen(new QuietScreen());
        ASSERT_NE(screen->_logoBitmap.get(), nullptr) << code;
        ASSERT_NE(screen->_textBitmap.get(), nullptr) << code;
        const std::string folder = std::string("/") + code + "/";
        EXPECT_NE(std::string(screen->_logoBitmap->getName().c_str()).find(folder), std::string::npos)
            << code << ": " << screen->_logoBitmap->getName().c_str();
        EXPECT_NE(std::string(screen->_textBitmap->getName().c_str()).find(folder), std::string::npos)
            << code << ": " << screen->_textBitmap->getName().c_str();
    }
    theLang.setLangID(saved);
}
