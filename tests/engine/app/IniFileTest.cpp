/*
 * Checks the ini reader and the input mapper, mostly on text held in memory. Ini text goes through
 * a preprocessor with defines, macros and includes, and then becomes sections of key and value
 * pairs; a fault in it is fatal and the message tells its place. The include test reads real files
 * under a temporary disc root instead. The mapper is more lenient: it fills its font and button
 * tables from XML, prints a warning for a bad entry and goes on, and later turns button tags in a
 * text into glyph codes.
 */
#include "engine/core/IniFile.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include "engine/app/MiscINI.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"

#include <cstdio>
#include <cstring>

namespace {
// The name given here is the one that the expected error messages begin their places with.
eIniFile ini(const char* text)
{
    return eIniFile("test.ini", text, unsigned(std::strlen(text)));
}
} // namespace

TEST(IniFile, SectionsPairsAndLookups)
{
    eIniFile f = ini("top = 1 // before any header\n"
                     "[wii]\n"
                     "numVoiceLangs = 2 /* two\n voices */\n"
                     "lang1 = en\n"
                     "name = \"two words\"\n"
                     "neg = - 12\n"
                     "[ other section ]\n"
                     "lang1 = de\n");
    // Two sections have headers; the third holds the pair that stands before the first header.
    ASSERT_EQ(f.sections.count, 3);
    eIniSection* top = f.findSection("");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getNumber("top", 0), 1);
    eIniSection* wii = f.findSection("wii");
    ASSERT_NE(wii, nullptr);
    EXPECT_EQ(f.findSection("WII"), nullptr);
    EXPECT_EQ(wii->getNumber("numVoiceLangs", -1), 2);
    EXPECT_EQ(wii->getNumber("numTextLangs", -1), -1);
    EXPECT_EQ(wii->getString("lang1"), eString("en"));
    // Keys, like section names, are matched with their case, so this does not find lang1.
    EXPECT_EQ(wii->getString("Lang1"), eString(""));
    EXPECT_EQ(wii->getString("name"), eString("two words"));
    // The blank after the minus sign does not matter: "- 12" is read as -12.
    EXPECT_EQ(wii->getNumber("neg", 0), -12);
    // Index 1 is lang1, the second pair of the section, which was looked up above.
    EXPECT_TRUE(wii->pairs[1].used);
    EXPECT_FALSE(wii->pairs[1].key != "lang1");
    // Blanks inside a header are dropped, so "[ other section ]" is stored as "othersection". For
    // the same reason "[two words]" and "[twowords]" clash in the next test.
    EXPECT_EQ(f.findSection("othersection")->getString("lang1"), eString("de"));
}

TEST(IniFile, BadNumbersAndSyntaxAreFatal)
{
    // Quoted values are kept as text, so the parse succeeds and a bad number is fatal only when
    // getNumber asks for it. The message still gives the line of the pair.
    eIniFile f = ini("[s]\na = \"12x\"\nb = \"+3\"\nc = \"-\"\nd = \"\"\ne = \"99999999999\"\n");
    eIniSection* s = f.findSection("s");
    EXPECT_FATAL(s->getNumber("a", 0), "test.ini(2): invalid number: a = 12x");
    EXPECT_FATAL(s->getNumber("b", 0), "test.ini(3): invalid number: b = +3");
    EXPECT_FATAL(s->getNumber("c", 0), "test.ini(4): invalid number: c = -");
    EXPECT_FATAL(s->getNumber("d", 0), "test.ini(5): invalid number: d = ");
    // Eleven digits do not fit a 32-bit int; the value is refused, not wrapped.
    EXPECT_FATAL(s->getNumber("e", 0), "test.ini(6): invalid number: e = 99999999999");

    const char* pre = "Preprocessor error:\ntest.ini";
    // Columns count from 0 and point at the token where the fault is noticed. In "[ a ]" that is
    // the closing bracket at column 4, since the name is complete only there.
    EXPECT_FATAL(ini("[a]\n[ a ]\n"), std::string(pre) + "(2): section a already defined.\ntoken:\ntest.ini(2,4).");
    EXPECT_FATAL(ini("[two words]\n[twowords]\n"),
                 std::string(pre) + "(2): section twowords already defined.\ntoken:\ntest.ini(2,9).");
    EXPECT_FATAL(ini("[]"), std::string(pre) + "(1): empty section name.\ntoken:\ntest.ini(1,1).");
    // The repeated key is reported at its value, column 4, after the equals sign has been read.
    EXPECT_FATAL(ini("[a]\nk = 1\nk = 2\n"), std::string(pre) + "(3): key k already defined.\ntoken:\ntest.ini(3,4).");
    EXPECT_FATAL(ini("[a]\nk 1\n"), std::string(pre) + "(2): = expected.\ntoken:\ntest.ini(2,2).");
    EXPECT_FATAL(ini("= 1\n"), std::string(pre) + "(1): identifier expected.\ntoken:\ntest.ini(1,0).");
    EXPECT_FATAL(ini("[a\nk = 1"), std::string(pre) + "(2): ] expected.\ntoken:\ntest.ini(2,0).");
    // The same key may appear in two sections.
    eIniFile two = ini("[a]\nk = 1\n[b]\nk = 2\n");
    EXPECT_EQ(two.findSection("b")->getNumber("k", 0), 2);
}

TEST(IniFile, PreprocessorDirectives)
{
    eIniFile f = ini("#define TWO 2\n"
                     "#define NEG -7\n"
                     "#macro PAIR(k, v) { k = v }\n"
                     "[s]\n"
                     "a = TWO ; the rest of the line is a comment\n"
                     "b = NEG\n"
                     "PAIR(c, 3)\n"
                     "PAIR(d, \"text\")\n"
                     "e = 1.5\n");
    eIniSection* s = f.findSection("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getNumber("a", 0), 2);
    EXPECT_EQ(s->getNumber("b", 0), -7);
    // PAIR(c, 3) expands to the whole pair c = 3; the braces around the macro's body are not part
    // of it.
    EXPECT_EQ(s->getNumber("c", 0), 3);
    EXPECT_EQ(s->getString("d"), eString("text"));
    // An unquoted 1.5 is read as a number and written back with six decimals. Text that must keep
    // its spelling needs quotes, as gamma has in the next test.
    EXPECT_EQ(s->getString("e"), eString("1.500000"));
}

TEST(IniFile, IncludesStayOnTheDisc)
{
    const RestoreDiscRoot restoreRoot;
    std::string root = makeTempDir("ini");
    writeTestFile(root + "/media/cfg/main.ini", "#include \"common.ini\"\n[s]\nk = SHARED\n");
    writeTestFile(root + "/media/cfg/common.ini", "#define SHARED 41\n");
    writeTestFile(root + "/media/levels/a/misc.ini", "#include \"extra.ini\"\nmusic = \"song\"\n");
    writeTestFile(root + "/media/levels/a/extra.ini", "gamma = \"1.3\"\n");
    writeTestFile(root + "/secret.ini", "k = 1\n");
    // From media/cfg the two steps up lead to the root, where secret.ini does exist. The failure
    // below therefore comes from leaving the media folder, not from an absent file.
    writeTestFile(root + "/media/cfg/escape.ini", "#include \"../../secret.ini\"\n");
    discSetRoot(root.c_str());
    initLoadingSema();
    eFS::shutdown();
    eIniFile f("cfg/main.ini");
    // The value comes from common.ini, which is found beside the file that includes it.
    EXPECT_EQ(f.findSection("s")->getNumber("k", 0), 41);
    eMiscINI m;
    // Takes the folder and reads the misc.ini in it; gamma arrives through that file's own
    // include.
    m.load("levels/a");
    EXPECT_STREQ(m.getProp("gamma", nullptr), "1.3");
    EXPECT_STREQ(m.getProp("music", nullptr), "song");
    std::string escaped = FATAL_TEXT(eIniFile("cfg/escape.ini"));
    EXPECT_NE(escaped.find("not found"), std::string::npos) << escaped;
    eFS::shutdown();
}

#include "engine/app/InputMapper.h"

TEST(InputMapper, FontsButtonsAndWarnings)
{
    const char* xml = "<input>\n"
                      "  <font name=\"f\" code=\"10\"/>\n"
                      "  <font name=\"g\" code=\"zz\"/>\n"
                      "  <font code=\"1\"/>\n"
                      "  <button name=\"b\" tag=\"AB\" wii=\"F\" pc=\"missing\"/>\n"
                      "  <button name=\"c\" tag=\"A\"/>\n"
                      "  <thing/>\n"
                      "</input>";
    eInputMapper m;
    testing::internal::CaptureStdout();
    m.loadInputXml("input.xml", xml, unsigned(std::strlen(xml)));
    std::string out = testing::internal::GetCapturedStdout();
    // A bad code or a lacking name costs a warning, not the entry: all three fonts are kept.
    ASSERT_EQ(m.fonts.count, 3);
    EXPECT_EQ(m.fonts[0].code, 0x10); // read as hexadecimal
    EXPECT_EQ(m.fonts[1].code, eInputMapper::NO_GLYPH);
    ASSERT_EQ(m.buttons.count, 2);
    // Loading adds the "#" that ends a tag, so the XML gives only "AB".
    EXPECT_EQ(m.buttons[0].tag, eString("AB#"));
    // The button asks for font "F" and gets "f": font names match without regard to case.
    EXPECT_EQ(m.buttons[0].wiiCode, 0x10);
    EXPECT_EQ(m.buttons[0].pcCode, eInputMapper::NO_GLYPH);
    // An attribute that is left out gives no glyph silently, while pc="missing" names an unknown
    // font and is warned about.
    EXPECT_EQ(m.buttons[0].xboxCode, eInputMapper::NO_GLYPH);
    // checkButton ignores case but wants the whole tag with its "#". tagCompare, below, does mind
    // the case.
    EXPECT_TRUE(m.checkButton("ab#"));
    EXPECT_FALSE(m.checkButton("AB"));
    EXPECT_FALSE(m.checkButton("ABC#"));
    EXPECT_EQ(out, "input.xml: <font> 'g': hex or decimal 'zz' expected for code.\n"
                   "input.xml: <font> needs 'name' attribute\n"
                   "input.xml: button 'b' - font 'missing' not found.\n"
                   "input.xml: Unsupported xml node \"thing\".\n");

    int length = 0;
    // 0 means that the text begins with the tag; what follows is ignored, and length receives the
    // tag's 3 characters.
    EXPECT_EQ(eInputMapper::tagCompare(eStringW(u"AB#rest"), "AB#", length), 0);
    EXPECT_EQ(length, 3);
    EXPECT_NE(eInputMapper::tagCompare(eStringW(u"ab#"), "AB#", length), 0);
    EXPECT_NE(eInputMapper::tagCompare(eStringW(u"AB"), "AB#", length), 0);
}

TEST(InputMapper, TagsConvertToGlyphs)
{
    // Buttons tagged A and AB in both orders; only a whole tag with its "#"
    // matches, case matters, and the first of equal tags wins.
    const char* orders[] = {"<input><font name=\"a\" code=\"E001\"/><font name=\"ab\" code=\"E002\"/>"
                            "<font name=\"twin\" code=\"E003\"/>"
                            "<button tag=\"A\" wii=\"a\"/><button tag=\"AB\" wii=\"ab\"/>"
                            "<button tag=\"AB\" wii=\"twin\"/><button tag=\"X\" wii=\"none\"/></input>",
                            "<input><font name=\"a\" code=\"E001\"/><font name=\"ab\" code=\"E002\"/>"
                            "<font name=\"twin\" code=\"E003\"/>"
                            "<button tag=\"AB\" wii=\"ab\"/><button tag=\"A\" wii=\"a\"/>"
                            "<button tag=\"AB\" wii=\"twin\"/><button tag=\"X\" wii=\"none\"/></input>"};
    // The length is how much of the text the conversion uses up: 3 for "AB#rest", 2 for "A#B".
    // Without a match the code is 0xFEFE and the length 2, even for the three characters of "ab#",
    // but 0 for an empty text.
    struct Case
    {
        const char16_t* text;
        int code;
        int length;
    } cases[] = {
        {u"AB#rest", 0xE002, 3}, {u"A#B", 0xE001, 2}, {u"ab#", 0xFEFE, 2},
        {u"X#", 0xFEFE, 2}, // a button whose font is missing
        {u"QQ", 0xFEFE, 2},  {u"", 0xFEFE, 0},      {u"AB", 0xFEFE, 2},
    };
    // Both orders must give the same results: the "#" belongs to the tag, so A cannot claim "AB#"
    // even when it is listed first.
    for (const char* xml : orders)
    {
        eInputMapper m;
        testing::internal::CaptureStdout();
        m.loadInputXml("input.xml", xml, unsigned(std::strlen(xml)));
        // The four buttons without a name are warned about but still loaded, since conversion goes
        // by the tag.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "input.xml: <button> needs 'name' attribute\ninput.xml: <button> needs 'name' attribute\n"
                  "input.xml: <button> needs 'name' attribute\ninput.xml: <button> needs 'name' attribute\n"
                  "input.xml: button '' - font 'none' not found.\n");
        for (const Case& c : cases)
        {
            // Cleared for each case, so a code left from the one before cannot pass the check.
            char16_t code = 0;
            EXPECT_EQ(m.convertButtonToFontCode(c.text, code), c.length) << eStringW(c.text).toString().c_str();
            EXPECT_EQ(code, c.code) << eStringW(c.text).toString().c_str();
        }
    }
}
