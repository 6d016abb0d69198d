#include "engine/render/FontFixture.h"

#include "engine/app/InputMapper.h"
#include "engine/core/lang.h"
#include "engine/render/Ortho.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"
#include "platform/pad/keymap.h"
#include "platform/pad/padLive.h"

#include <cstring>
#include <string>

namespace
{
const char kReadFailure[] = "archive font.ar failed to read.";

struct LangGuard
{
    eString saved = theLang.getLangID();
    ~LangGuard() { theLang.setLangID(saved); }
};
} // namespace

TEST(Font, ReadBackAndMeasured)
{
    loadTestButtons();
    eRef<eFont> f = loadTestFont();
    EXPECT_EQ(f->fontScale, 0.5f);
    ASSERT_EQ(f->count, 97);
    // At size 2 the working scale is 1: a page pixel is a unit.
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"AB", 2.0f), 20.0f);
    // U+0092 is the apostrophe.
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"\u0092", 2.0f), 5.0f);
    EXPECT_EQ(f->getFontId(0x0092), f->getFontId(u'\''));
    // A character the font lacks is the replacement glyph.
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"\u00e9", 2.0f), 30.0f);
    // A button tag is one glyph, its picture, in counting and measuring.
    EXPECT_EQ(f->getTextLength(u"x#A#y"), 3);
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"x#A#y", 2.0f), 60.0f);
    // A tag that names no button is the replacement glyph up to the next "#".
    EXPECT_EQ(f->getTextLength(u"#QQ#"), 2);
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"#QQ", 2.0f), 30.0f);
    EXPECT_FLOAT_EQ(f->getCharacterHeight(), 10.0f);
    EXPECT_EQ(f->getTextLength(u""), 0);
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"", 2.0f), 0.0f);

    // The letter quads advance by the whole glyph and use its cell.
    ePoint4 pos[8];
    ePoint2 uv[8];
    EXPECT_EQ(f->drawString(pos, uv, u"A'", 5.0f, 7.0f, 2.0f, 0, false), 8);
    EXPECT_FLOAT_EQ(pos[0].x, 5.0f);
    EXPECT_FLOAT_EQ(pos[2].y, 27.0f);
    EXPECT_FLOAT_EQ(pos[4].x, 15.0f);
    EXPECT_FLOAT_EQ(pos[5].x, 20.0f);
    EXPECT_FLOAT_EQ(uv[5].x, 0.05f);
    EXPECT_EQ(f->drawString(pos, uv, u"A", 0.0f, 0.0f, 2.0f, 0, true), 4);
    EXPECT_FLOAT_EQ(pos[0].x, 2.0f); // sheared by a tenth of the height
    EXPECT_FLOAT_EQ(pos[3].x, -2.0f);
}

// A tag that names a control is drawn as that control's key: the keyboard's
// "Left Shift" here, ten glyphs wherever the text is measured, counted, laid
// out as letters or shown in part (where the name shows or hides whole).
TEST(Font, AControlsTagIsDrawnAsTheNameOfItsKey)
{
    const char* xml = "<input><button name=\"z\" tag=\"Z\" control=\"z\"/></input>";
    theInputMapper.loadInputXml("input.xml", xml, unsigned(std::strlen(xml)));
    padKeymapReset();
    padLiveEnable(true);
    padLiveKey(padKeyFromName("Left Shift"), true);
    padLiveKey(padKeyFromName("Left Shift"), false);
    eRef<eFont> f = loadTestFont();
    EXPECT_EQ(f->getTextLength(u"x#Z#y"), 12);
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"x#Z#y", 2.0f), 120.0f);
    // Measuring the tag's first characters alone measures its whole name.
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"#Z#: go", 2, 2.0f), 100.0f);
    ePoint4 pos[48];
    ePoint2 uv[48];
    EXPECT_EQ(f->drawString(pos, uv, u"#Z#", 0.0f, 0.0f, 2.0f, 0, false), 40);
    EXPECT_FLOAT_EQ(pos[36].x, 90.0f);
    // The line breaker keeps the name with the word it is written to.
    eStringW text(u"press #Z#: the meadow");
    const eStringW line = f->getTextLine(text, 0.0f, ORTHO_W - 200.0f, 2.0f, false, nullptr);
    EXPECT_TRUE(line == eStringW(u"press ")) << line.toString().c_str();
    padLiveEnable(false);
    // The remote, where no row names the button: the tag as it is written.
    EXPECT_EQ(f->getTextLength(u"x#Z#y"), 3);
    loadTestButtons();
}

TEST(Font, MissingReplacementGlyphIsFatal)
{
    eRef<eFont> f = loadTestFont(FontOptions{false});
    EXPECT_FLOAT_EQ(f->getTextScreenWidth(u"a", 2.0f), 10.0f);
    EXPECT_FATAL(f->getTextScreenWidth(u"\u00e9", 2.0f),
                 "Replacement character for nonprintable characters not found in font.");
}

TEST(Font, HostileRecordsAreRefused)
{
    EXPECT_FATAL(loadTestFont(FontOptions{true, 300}), kReadFailure);
    EXPECT_FATAL(loadTestFont(FontOptions{true, -2}), kReadFailure);
    EXPECT_FATAL(loadTestFont(FontOptions{true, -1, 1.5f}), kReadFailure);   // past the page
    std::vector<unsigned char> bytes = writeTestFont();
    bytes.resize(bytes.size() - 100);
    EXPECT_FATAL(loadRootAs<eFont>(bytes, 139, 177, "font.ar"), kReadFailure);
}

// --- Line breaking ---------------------------------------------------------

namespace
{
struct LineCase
{
    const char* lang;
    const char16_t* text;
    bool ignoreParentheses;
    const char16_t* line;
    const char16_t* rest;
    bool endedAtBar;
};
} // namespace

TEST(Font, LineBreaking)
{
    LangGuard guard;
    loadTestButtons();
    eRef<eFont> f = loadTestFont();
    // Lines hold at most 9 characters: 10 units each, strictly below 100.
    const float margin = ORTHO_W - 100.0f;
    const LineCase cases[] = {
        {"en", u"", false, u"", u"", false},
        {"en", u"abcde fghij", false, u"abcde ", u"fghij", false},
        {"en", u"ab|cd", false, u"ab", u"cd", true},
        {"en", u"ab cdefg !", false, u"ab cdefg ", u"!", false},
        {"fr", u"ab cdefg !", false, u"ab ", u"cdefg !", false}, // "!" never starts a line
        {"en", u"xy (bc de)", false, u"xy ", u"(bc de)", false}, // the group moves as a whole
        {"en", u"xy (bc de)", true, u"xy (bc ", u"de)", false},
        {"en", u"(abc defgh ij)", false, u"(abc ", u"defgh ij)", false}, // broken at its last space
        {"en", u"abcdef a bcdef", false, u"abcdef ", u"a bcdef", false}, // one-letter word moves down
        {"en", u"abcde 12 fghij", false, u"abcde ", u"12 fghij", false}, // so does a number
        {"en", u"abcde #A# fg", false, u"abcde ", u"#A# fg", false},     // and a button tag
        {"en", u"abcde-fghij", false, u"abcde-", u"fghij", false},
        {"en", u"abc defgh", false, u"abc defgh", u"", false},
    };
    for (const LineCase& c : cases)
    {
        theLang.setLangID(c.lang);
        eStringW text(c.text);
        bool bar = !c.endedAtBar;
        testing::internal::CaptureStdout();
        eStringW line = f->getTextLine(text, margin, 0.0f, 2.0f, c.ignoreParentheses, &bar);
        std::string out = testing::internal::GetCapturedStdout();
        const std::string what = eStringW(c.text).toString().c_str();
        EXPECT_EQ(line, eStringW(c.line)) << what << " -> " << line.toString().c_str();
        EXPECT_EQ(text, eStringW(c.rest)) << what << " -> " << text.toString().c_str();
        EXPECT_EQ(bar, c.endedAtBar) << what;
        EXPECT_EQ(out, "") << what;
    }
}

TEST(Font, LineBreakingRetriesAndGivesUp)
{
    eRef<eFont> f = loadTestFont();
    const float margin = ORTHO_W - 100.0f;

    // A word wider than the line fits once the line is 100 units wider.
    eStringW text(u"abcdefghijkl");
    testing::internal::CaptureStdout();
    EXPECT_EQ(f->getTextLine(text, margin, 0.0f, 2.0f, false, nullptr), eStringW(u"abcdefghijkl"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Text doesn't fit within specified space:\nabcdefghijkl\n");
    EXPECT_TRUE(text.isEmpty());

    // One that does not fit 1,000 wider either is dropped with the rest.
    eStringW wide;
    for (int i = 0; i < 120; ++i)
        wide += u'w';
    wide += u" tail";
    testing::internal::CaptureStdout();
    EXPECT_EQ(f->getTextLine(wide, margin, 0.0f, 2.0f, false, nullptr), eStringW());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(wide.isEmpty());
    EXPECT_NE(out.find("Text doesn't fit within strongly extended space\nText length: 125\n"), std::string::npos);

    // A group without a usable space that cannot fit at the start of a line
    // becomes that line alone, so the caller's loop ends and the text after
    // the group is broken as usual.
    eStringW group(u"(abcdefghij-kl)");
    EXPECT_EQ(f->getTextLine(group, margin, 0.0f, 2.0f, false, nullptr), eStringW(u"(abcdefghij-kl)"));
    EXPECT_TRUE(group.isEmpty());
    eStringW more(u"(abcdefghij-kl) mn op qr|st");
    bool bar = true;
    EXPECT_EQ(f->getTextLine(more, margin, 0.0f, 2.0f, false, &bar), eStringW(u"(abcdefghij-kl) "));
    EXPECT_EQ(more, eStringW(u"mn op qr|st"));
    EXPECT_FALSE(bar);
    EXPECT_EQ(f->getTextLine(more, margin, 0.0f, 2.0f, false, &bar), eStringW(u"mn op qr"));
    EXPECT_TRUE(bar);
    eStringW barred(u"(abcdefghij-kl)|st");
    EXPECT_EQ(f->getTextLine(barred, margin, 0.0f, 2.0f, false, &bar), eStringW(u"(abcdefghij-kl)"));
    EXPECT_TRUE(bar);
    EXPECT_EQ(barred, eStringW(u"st"));
}

TEST(Font, OverlongTextEndsTheCallersLoop)
{
    eRef<eFont> f = loadTestFont();
    eStringW text;
    for (int i = 0; i < 2048; ++i)
        text += (i % 8 == 7) ? u' ' : u'a';
    int lines = 0;
    eStringW first;
    while (!text.isEmpty() && lines < 1000)
    {
        eStringW line = f->getTextLine(text, 50.0f, 50.0f, 0.5f, false, nullptr);
        if (lines++ == 0)
            first = line;
    }
    EXPECT_EQ(first, eStringW("Text size too big to get line"));
    EXPECT_EQ(lines, 1);

    // One character less is broken normally.
    eStringW shorter;
    for (int i = 0; i < 2047; ++i)
        shorter += (i % 8 == 7) ? u' ' : u'a';
    lines = 0;
    while (!shorter.isEmpty() && lines < 1000)
    {
        f->getTextLine(shorter, 50.0f, 50.0f, 0.5f, false, nullptr);
        ++lines;
    }
    EXPECT_GT(lines, 1);
    EXPECT_LT(lines, 1000);
}

// --- Drawing ---------------------------------------------------------------------

#include "engine/render/RenderSupport.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"

namespace
{
struct Strip
{
    float x, y, bottom, v0, v1;
    int alpha;
};
std::vector<Strip> g_strips;

void recordStrip(int, int n, const float (*xyz)[3], const float (*st)[2], const gfxColor* rgba)
{
    if (n == 4)
        g_strips.push_back({xyz[0][0], xyz[0][1], xyz[2][1], st[0][1], st[2][1], rgba[0].a});
}
} // namespace

TEST(Font, DrawingLaysOutShadowsOutlinesAndParts)
{
    eRef<eFont> f = loadTestFont();
    // The glyphs reach the graphics layer untextured: the test font has no
    // page, and the textures of earlier tests are gone.
    beginMaterialScene();
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    dc->setSimpleMaterial(0);
    eImmediateTrace saved = setImmediateTrace(&recordStrip);
    g_strips.clear();
    // Mode 0 centres by the advances (the width less four page pixels).
    f->drawString(eStringW(u"ab"), 0.0f, 10.0f, 2.0f, 0, 1, 1, 1, 0, 1, false, false, false, 0.0f);
    ASSERT_EQ(g_strips.size(), 2u);
    EXPECT_FLOAT_EQ(g_strips[0].x, 0.5f * (ORTHO_W - 12.0f));
    EXPECT_FLOAT_EQ(g_strips[1].x - g_strips[0].x, 6.0f);

    // The shadow, then four outline copies, then the glyph; U+00ED (missing
    // here, so the replacement glyph) is drawn once more one unit higher.
    g_strips.clear();
    f->drawString(eStringW(u"\u00ed"), 5.0f, 10.0f, 2.0f, 1, 1, 1, 1, 0, 0.5f, true, true, false, 0.0f);
    ASSERT_EQ(g_strips.size(), 7u);
    EXPECT_FLOAT_EQ(g_strips[0].y, 9.0f);
    EXPECT_FLOAT_EQ(g_strips[1].x, 11.0f); // shadow at 6 s
    EXPECT_EQ(g_strips[1].alpha, 12);      // 0.4 a cubed
    EXPECT_FLOAT_EQ(g_strips[6].x, 5.0f);
    EXPECT_EQ(g_strips[6].alpha, 127);

    // A part shows as many glyphs as it has characters; the rest is laid out
    // but invisible, a button tag counting as one.
    loadTestButtons();
    g_strips.clear();
    f->drawPartString(eStringW(u"xy"), eStringW(u"a#A#c"), 0.0f, 0.0f, 2.0f, 1, 1, 1, 1, 0, 1, false, true, false,
                      0.0f);
    ASSERT_EQ(g_strips.size(), 6u);
    EXPECT_EQ(g_strips[2].alpha, 102);
    EXPECT_EQ(g_strips[3].alpha, 255); // the button picture is the second glyph
    EXPECT_EQ(g_strips[4].alpha, 0);
    EXPECT_EQ(g_strips[5].alpha, 0);
    EXPECT_FLOAT_EQ(g_strips[5].x, 6.0f + 36.0f);

    // A key's name shows whole with its step of a part: "x" and the name of
    // "#Z#" (Left Shift, ten glyphs) for a part of two, "y" not.
    const char* named = "<input><button name=\"z\" tag=\"Z\" control=\"z\"/></input>";
    theInputMapper.loadInputXml("input.xml", named, unsigned(std::strlen(named)));
    padKeymapReset();
    padLiveEnable(true);
    padLiveKey(padKeyFromName("Left Shift"), true);
    padLiveKey(padKeyFromName("Left Shift"), false);
    g_strips.clear();
    f->drawPartString(eStringW(u"xy"), eStringW(u"x#Z#y"), 0.0f, 0.0f, 2.0f, 1, 1, 1, 1, 0, 1, false, false, false,
                      0.0f);
    padLiveEnable(false);
    loadTestButtons();
    ASSERT_EQ(g_strips.size(), 12u);
    EXPECT_EQ(g_strips[10].alpha, 255);
    EXPECT_EQ(g_strips[11].alpha, 0);
    EXPECT_FLOAT_EQ(g_strips[11].x, 11.0f * 6.0f);

    // Clipping: a negative clip cuts the top, a positive one the bottom.
    g_strips.clear();
    f->drawString(eStringW(u"a"), 0.0f, 0.0f, 2.0f, 1, 1, 1, 1, 0, 1, false, false, false, -0.5f);
    f->drawString(eStringW(u"a"), 0.0f, 0.0f, 2.0f, 1, 1, 1, 1, 0, 1, false, false, false, 0.5f);
    ASSERT_EQ(g_strips.size(), 2u);
    EXPECT_FLOAT_EQ(g_strips[0].y, 10.0f);
    EXPECT_FLOAT_EQ(g_strips[0].v0, 0.1f);
    EXPECT_FLOAT_EQ(g_strips[1].bottom, 10.0f);
    EXPECT_FLOAT_EQ(g_strips[1].v1, 0.1f);
    setImmediateTrace(saved);
    endSceneDrawContext(dc, previous);
}
