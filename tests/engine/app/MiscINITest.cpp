/*
 * Feeds short settings texts to the INI reader and checks the typed values, the defaults for
 * absent keys and the exact wording of failures. Both tests load through loadText, so a syntax
 * error shows the text itself where a path would stand. In the first test the reads must come
 * before check(), which reports the pairs not asked for by then.
 */
#include "engine/app/MiscINI.h"
#include "support/TestSupport.h"

#include <string>

namespace {
// The reader takes a whole path, or "?" and the text itself.
void loadText(eMiscINI& m, const char* text)
{
    std::string inline_ = std::string("?") + text;
    m.loadFile(inline_.c_str());
}
} // namespace

TEST(MiscINI, TypedKeysAndDefaults)
{
    eMiscINI m;
    loadText(m, "heroScript = \"scripts/hero\" // the hero\n"
                "noHero = 1\n"
                "flag = true\n"
                "bad = TRUE\n"
                "gamma = 1.25\n"
                "fence1 = \"[-20, 30]\"\n"
                "half = \"[7]\"\n"
                "#define BIG 400\n"
                "farPlane = BIG\n"
                "music = \"first\"\n"
                "music = \"second\"\n"
                "unused = 5\n");
    EXPECT_STREQ(m.getProp("heroScript", nullptr), "scripts/hero");
    EXPECT_EQ(m.getProp("nearPlane", nullptr), nullptr);
    EXPECT_STREQ(m.getProp("loadingScreen", ""), "");
    EXPECT_TRUE(m.getBoolProp("noHero", false));
    EXPECT_TRUE(m.getBoolProp("flag", false));
    EXPECT_FALSE(m.getBoolProp("noTrackers", false));
    // TRUE is fatal and does not fall back to the default. The failed read still counts as a
    // reference: check() below does not list this key.
    EXPECT_FATAL(m.getBoolProp("bad", false), "Bad <bool> value 'TRUE' in misc.ini for key 'bad'.");
    EXPECT_FLOAT_EQ(m.getPropF("gamma", 1.1f), 1.25f);
    // A default is rounded to six significant digits too: 0.1234567 comes back as 0.123457.
    EXPECT_EQ(m.getPropF("insideFenceDist", 0.1234567f), 0.123457f);
    ePoint2 fence = m.getPropPoint2("fence1", "[-5000, -5000]");
    EXPECT_EQ(fence.x, -20.0f);
    EXPECT_EQ(fence.y, 30.0f);
    ePoint2 half = m.getPropPoint2("half", "[1,1]");
    EXPECT_EQ(half.x, 7.0f);
    // The missing second number becomes 0, not the 1 of the default.
    EXPECT_EQ(half.y, 0.0f);
    ePoint2 def = m.getPropPoint2("mapMax", "[ 5000,  5000]");
    EXPECT_EQ(def.x, 5000.0f);
    EXPECT_STREQ(m.getProp("farPlane", "110000"), "400");
    EXPECT_STREQ(m.getProp("music", "empty"), "first"); // the first pair wins

    testing::internal::CaptureStdout();
    m.check();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "WARNING: unreferenced key <music> = <second> in misc.ini.\n"
                   "WARNING: unreferenced key <unused> = <5> in misc.ini.\n");
    m.free();
    EXPECT_EQ(m.props.count, 0);
}

TEST(MiscINI, SyntaxErrors)
{
    eMiscINI m;
    // A value of two tokens: the second is read as the next key.
    EXPECT_FATAL(loadText(m, "offset = -5\n"), "Preprocessor error:\n?offset = -5\n(1): identifier expected.\ntoken:\n"
                                               "?offset = -5\n(1,10).");
    // Columns count from zero without the "?": the 5 stands at 2 here and at 10 in the text above.
    EXPECT_FATAL(loadText(m, "a 5\n"), "Preprocessor error:\n?a 5\n(1): = expected.\ntoken:\n?a 5\n(1,2).");
}
