// The system message box: its texts by language, its frames, and pictures of
// two boxes drawn with the fonts built into the program and the demo disc's
// glyph page.
#include "engine/render/RenderSupport.h"

#include "engine/core/FS.h"
#include "engine/core/lang.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/MessageBox.h"
#include "engine/render/Ortho.h"
#include "support/TestSupport.h"

#include <vector>

namespace
{
struct LangGuard
{
    eString saved = theLang.getLangID();
    ~LangGuard() { theLang.setLangID(saved); }
};

// What the box asked of the application, frame by frame.
std::vector<std::string> g_calls;
int g_strips = 0;

void countStrip(int, int, const float (*)[3], const float (*)[2], const gfxColor*)
{
    ++g_strips;
}

eMessageBoxHooks recordingHooks()
{
    eMessageBoxHooks h{};
    h.beginFrame = [](float, float, float) { g_calls.push_back("frame " + std::to_string(g_strips)); };
    h.showFrame = [] { g_calls.push_back("show"); };
    h.showHomeIcon = [](float x, float y) {
        g_calls.push_back("icon " + std::to_string(int(x + 80.0f - ORTHO_W)) + " " + std::to_string(int(y)));
    };
    h.disableHomeMenu = [] { g_calls.push_back("disable"); };
    h.enableHomeMenu = [] { g_calls.push_back("enable"); };
    h.returnToMenu = [] { g_calls.push_back("menu"); };
    return h;
}

// The demo disc's fonts as the game creates them by default.
struct BuiltinFonts
{
    std::string savedRoot = discGetRoot();
    BuiltinFonts()
    {
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        deleteTheFont();
        createTheFont(FONT_BUILT_IN);
    }
    ~BuiltinFonts()
    {
        deleteTheFont();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
    }
};
} // namespace

TEST(MessageBox, TextsFollowTheLanguage)
{
    LangGuard guard;
    struct Case
    {
        const char* lang;
        int id;
        const char16_t* insert;
    } cases[] = {
        {"en", 0, u"Please insert the Palomira disc."}, {"de", 2, u"Please insert the Palomira disc."},
        {"it", 3, u"Please insert the Palomira disc."}, {"fr", 1, u"Please insert the Palomira disc"},
        {"es", 4, u"Por favor, inserta el disco de Palomira."}, {"xx", 0, u"Please insert the Palomira disc."},
    };
    for (const Case& c : cases)
    {
        theLang.setLangID(c.lang);
        EXPECT_EQ(findLangID(), c.id) << c.lang;
        for (ErrorBoxEnum code : {EBE_COVER_OPEN, EBE_NO_DISC, EBE_WRONG_DISC})
            EXPECT_EQ(getErrorMessage(code), eStringW(c.insert)) << c.lang;
    }
    theLang.setLangID("es");
    EXPECT_EQ(getErrorMessage(EBE_LOADING), eStringW(u"Cargando..."));
    theLang.setLangID("fr");
    EXPECT_EQ(getErrorMessage(EBE_DISC_UNREADABLE),
              eStringW(u"The Game Disc could not be read. Refer to the Wii Operations Manual for details."));
    theLang.setLangID("en");
    const eStringW unreadable = getErrorMessage(EBE_DISC_UNREADABLE);
    EXPECT_EQ(unreadable[unreadable.length() - 1], u'\u00a0');
}

TEST(MessageBox, FramesBlankStartAndIcon)
{
    LangGuard guard;
    theLang.setLangID("en");
    BuiltinFonts fonts;
    beginMaterialScene();
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    eDrawContext::_Current = dc.get();
    const eMessageBoxHooks saved = _MessageBoxHooks;
    _MessageBoxHooks = recordingHooks();
    eImmediateTrace savedTrace = setImmediateTrace(&countStrip);
    g_calls.clear();
    g_strips = 0;

    // The first two frames of the run show no text; later ones do.
    g_messageBox.blankFrames = 2;
    errorBoxOfCode(EBE_NO_DISC, 3, 1.0f, 240.0f);
    const int afterFirst = g_strips;
    // With one frame the caller shows it.
    errorBoxOfCode(EBE_NO_DISC, 1, 1.0f, 240.0f);
    // Without fonts the console's menu takes over.
    deleteTheFont();
    errorBoxOfCode(EBE_NO_DISC, 1, 1.0f, 240.0f);

    setImmediateTrace(savedTrace);
    _MessageBoxHooks = saved;
    endSceneDrawContext(dc, previous);
    // "Please insert the Palomira disc." is 32 glyphs, each with its shadow.
    const std::vector<std::string> expected = {
        "disable", "frame 0", "icon 0 30", "show", "frame 0", "icon 0 30", "show", "frame 0", "icon 0 30", "show",
        "enable", "disable", "frame 64", "icon 0 30", "enable", "menu"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(afterFirst, 64);
    EXPECT_EQ(g_strips, 128);
    EXPECT_EQ(g_messageBox.blankFrames, 0);
}

TEST(MessageBox, Pictures)
{
    LangGuard guard;
    BuiltinFonts fonts;
    const int w = 640, h = 448;
    struct Picture
    {
        const char* lang;
        ErrorBoxEnum code;
        const char* name;
    } pictures[] = {{"en", EBE_FATAL_ERROR, "message_box_fatal_en"}, {"es", EBE_DISC_UNREADABLE, "message_box_read_es"}};
    for (const Picture& p : pictures)
    {
        theLang.setLangID(p.lang);
        beginMaterialScene();
        setOrthoFrame(w, h);
        clearFrame(w, h);
        eDrawContext* previous = nullptr;
        eRef<eDrawContext> dc = beginSceneDrawContext(previous);
        eDrawContext::_Current = dc.get();
        g_messageBox.blankFrames = 0;
        errorBoxOfCode(p.code, 1, 1.0f, 240.0f);
        endSceneDrawContext(dc, previous);
        EXPECT_EQ(compareScene(p.name, w, h), "") << p.name;
    }
}

TEST(Font, GlobalFontsOfEachKind)
{
    BuiltinFonts fonts; // the built-in ones, with their page from the disc
    ASSERT_TRUE(theFont && theTextFont);
    EXPECT_EQ(theDigitsFont.get(), theFont.get());
    EXPECT_EQ(theFont->fontScale, 0.5f);
    ASSERT_EQ(theFont->getNumMaps(), 1);
    EXPECT_EQ(theFont->getMapBitmap(0)->width, 1024);
    EXPECT_GE(theFont->getCharIndex(0xFEFE), 0);
    EXPECT_GE(theFont->getCharIndex(u'W'), 0);
    // Made again while they exist: nothing changes.
    eFont* before = theFont.get();
    createTheFont(FONT_BUILT_IN);
    EXPECT_EQ(theFont.get(), before);

    // From the disc's files: the text font for a console, a copy of it, and
    // the digits font.
    testing::internal::CaptureStdout();
    createTheFont(FONT_FROM_FILES);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Console Font loaded ");
    ASSERT_TRUE(theFont && theTextFont && theDigitsFont);
    EXPECT_NE(theFont.get(), theTextFont.get());
    EXPECT_EQ(theFont->count, theTextFont->count);
    EXPECT_NE(theDigitsFont.get(), theFont.get());

    // Stripped of their textures.
    deleteTheFont();
    createTheFont(FONT_BUILT_IN_BARE);
    ASSERT_TRUE(theFont);
    EXPECT_EQ(theFont->getNumMaps(), 0);
}
