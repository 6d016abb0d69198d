/*
 * Tests eLang, which reads the language list, the variables, the button names and the text tables
 * from the disc and turns tags into texts. LangDisc writes a small valid set of these files, and a
 * test replaces one of them or passes a table directly as text. The usual path is load() or
 * table(), then convert(), which looks up the tag and fills in variables. Problems show either as
 * fatal errors, compared by their text, or as reports on stdout, which the tests capture. Button
 * names live in the global theInputMapper, and one test also changes the global theLang.
 */
#include "engine/app/InputMapper.h"
#include "engine/core/FS.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/OptionsFile.h"
#include "platform/disc/disc.h"
#include "engine/core/lang.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "engine/core/String2.h"
#include "engine/core/FsFixture.h"
#include "support/HostileInputs.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// UTF-16 little-endian bytes of a text, optionally with a byte order mark.
std::string utf16(const std::u16string& text, bool bom = false)
{
    std::string out;
    if (bom)
        out += "\xFF\xFE";
    for (char16_t c : text)
    {
        // The low byte goes first whatever the byte order of the machine.
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

// Home has only a wii entry, so its pc code must come out as NO_GLYPH. The font code is
// hexadecimal: E000 is read as 0xE000. The tests use the order of the buttons as their index.
const char* const kInputXml = "<?xml version=\"1.0\"?>\n"
                              "<input>\n"
                              "  <font name=\"buttons\" code=\"E000\"/>\n"
                              "  <button name=\"A button\" tag=\"A\" pc=\"buttons\" xbox=\"buttons\" wii=\"buttons\"/>\n"
                              "  <button name=\"Home\" tag=\"HOME\" wii=\"buttons\"/>\n"
                              "</input>\n";

// A disc in a temporary folder holding what a language load reads.
class LangDisc : public DiscTest
{
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        // The files are in place before the object is made, but nothing is loaded yet. A test
        // calls load() or reload() itself, or uses table(), which needs no load.
        writeDefaults();
        m_lang = new eLang;
    }
    // The files of a load, as SetUp writes them.
    void writeDefaults()
    {
        // The errors in these tests name the platform 'wii', so the second section counts. Its
        // first two languages, en and de, have voices; pl and cs have text only. The pc section
        // differs, so reading the wrong one would show.
        write("localization/langs.cfg", "[pc]\nnumVoiceLangs = 1\nnumTextLangs = 1\nlang1 = en\n"
                                        "[wii]\nnumVoiceLangs = 2\nnumTextLangs = 4\n"
                                        "lang1 = en\nlang2 = de\nlang3 = pl\nlang4 = cs\n");
        write("localization/variables.ini", "[default]\nplayer = Rider\nhorse = Star\n");
        write("localization/input.xml", kInputXml);
        for (const char* lang : {"en", "de", "pl", "cs"})
        {
            std::string l = lang;
            // Makes one entry for each language, such as HELLO with the text "Hello pl", so a test
            // can tell which table was loaded. Widening character by character works because the
            // codes are plain ASCII.
            write("localization/" + l + "/lang_" + l + ".ini", utf16(u"HELLO, 1, \"Hello " + std::u16string(
                                                                          l.begin(), l.end()) + u"\"\r\n"));
            write("localization/" + l + "/lang_" + l + "_extra_wii.ini", "");
        }
        write("localization/lang_extra.ini", "");
        write("localization/lang_talks.ini", "");
        write("localization/lang_test_talks.ini", utf16(u"// test talks\n", true));
    }
    void TearDown() override
    {
        delete m_lang;
        DiscTest::TearDown();
    }

    void write(const std::string& name, const std::string& bytes) { put("media/" + name, bytes); }

    // Loads a table given as text into a fresh object, sorted and checked.
    eLang& table(const std::u16string& text, bool bom = false)
    {
        std::string bytes = utf16(text, bom);
        m_lang->free();
        m_lang->parseTable("t.ini", reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
        m_lang->sort();
        m_lang->checkDuplicates();
        return *m_lang;
    }

    eLang* m_lang = nullptr;
};

std::u16string text(const eStringW& s)
{
    return std::u16string(s.c_str(), size_t(s.length()));
}

} // namespace

TEST_F(LangDisc, TablesWithAndWithoutByteOrderMarkLoadTheSame)
{
    // Covers what the parser skips or trims: a comment, an empty line, spaces around the fields,
    // both kinds of line end and a last line without one. Quotes inside a text are kept, since the
    // text runs to the last quote of the line: "Hello, "friend"" gives Hello, "friend".
    const std::u16string src = u"// comment\r\n"
                               u"\r\n"
                               u"   GREETING , 12 , \"Hello, \"friend\"\"  \r\n"
                               u"b_tag,0,\"x\"\n"
                               u"LAST,3,\"no line end\"";
    eLang with, without;
    std::string a = utf16(src, true), b = utf16(src, false);
    with.parseTable("a.ini", reinterpret_cast<const unsigned char*>(a.data()), unsigned(a.size()));
    without.parseTable("b.ini", reinterpret_cast<const unsigned char*>(b.data()), unsigned(b.size()));
    ASSERT_EQ(with.entries.count, 3);
    ASSERT_EQ(without.entries.count, 3);
    // No sort() runs here, so the entries stand in the order of the file and can be compared by
    // index.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(with.entries[i].tag, without.entries[i].tag);
        EXPECT_EQ(with.entries[i].text, without.entries[i].text);
        EXPECT_EQ(with.entries[i].audioFlag, without.entries[i].audioFlag);
    }
    EXPECT_EQ(with.entries[0].tag, eString("GREETING"));
    EXPECT_EQ(text(with.entries[0].text), u"Hello, \"friend\"");
    EXPECT_EQ(with.entries[0].audioFlag, 12);
    EXPECT_EQ(text(with.entries[2].text), u"no line end");

    // The table writer's output reads back the same.
    eArray<unsigned char> bytes = eLang::formatTable(with.entries, true);
    eLang back;
    back.parseTable("w.ini", bytes.items, unsigned(bytes.count));
    ASSERT_EQ(back.entries.count, 3);
    EXPECT_EQ(back.entries[0].text, with.entries[0].text);
}

TEST_F(LangDisc, TagsAreCodePage1250)
{
    // Tags are narrowed to one byte a character: ł becomes 0xB3 and é becomes 0xE9, so the first
    // tag is 5 bytes long. Lookups must pass the bytes of that code page and not UTF-8.
    eLang& l = table(u"ł_pl\u00E9,0,\"x\"\nŚŻ,0,\"y\"");
    ASSERT_EQ(l.entries.count, 2);
    EXPECT_EQ(l.findEntry("\xB3_pl\xE9")->tag.length(), 5);
    EXPECT_NE(l.findEntry("\x8C\xAF"), nullptr);
    EXPECT_EQ(text(l.convert("\xB3_pl\xE9")), u"x");
    // Texts keep every character.
    eLang& m = table(u"T,0,\"Жук ł\"");
    EXPECT_EQ(text(m.convert("T")), u"Жук ł");
}

TEST_F(LangDisc, TableFormatErrorsNameFileAndLine)
{
    struct Case
    {
        std::u16string src;
        const char* fatal;
    } cases[] = {
        {u"OK,0,\"a\"\nЖ,0,\"b\"", "t.ini(2): 0x0416 is invalid ansi character name."},
        {u"\n\n, 1, \"a\"", "t.ini(3): empty token while scanning 'tag'."},
        {u"   \t", "t.ini(1): broken line while scanning 'tag' (ltrim)."},
        {u"TAG", "t.ini(1): broken line while scanning 'tag' (process)."},
        {u"TAG,1 \"a\"", "t.ini(1): broken line while scanning 'audioFlag' (process)."},
        {u"TAG,1x,\"a\"", "t.ini(1): number expected while scanning 'audioFlag'."},
        {u"TAG,1,a", "t.ini(1): bad format for value - (\"text\" expected). Tag name TAG"},
        {u"TAG,1,\"", "t.ini(1): bad format for value - (\"text\" expected). Tag name TAG"},
        {u"TAG,1,\"50%\"", "theLang::convert(): No variable end char '%' in tag 'TAG'.\nNote: please use doubled "
                           "percent sign ('%%') for percent sign ('%')\n\nLocalized: '50%'."},
        {std::u16string(256, u'x') + u",0,\"a\"",
         "t.ini(1): buffer overrun while scanning 'tag' (buffer capacity = 256)."},
    };
    for (const Case& c : cases)
        EXPECT_FATAL(table(c.src), c.fatal);
    // The buffer of 256 includes the terminator: 255 characters fit, and the 256 in the last case
    // don't.
    EXPECT_EQ(table(std::u16string(255, u'x') + u",0,\"a\"").entries.count, 1);

    // The literal is split because the A would otherwise be read as a further digit of the \xFE
    // escape. Three bytes can't be whole UTF-16 units, hence the refusal.
    std::string odd = "\xFF\xFE" "A";
    EXPECT_FATAL(m_lang->parseTable("odd.ini", reinterpret_cast<const unsigned char*>(odd.data()), 3),
                 "odd.ini: invalid unicode file (size = 3).");
}

TEST_F(LangDisc, ExactDuplicatesAreRemovedCaseVariantsKept)
{
    testing::internal::CaptureStdout();
    eLang& l = table(u"dup,0,\"first\"\nDup,0,\"other case\"\nx,0,\"x\"\ndup,1,\"second\"\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("theLang: Duplicate tag 'dup' in language 'en'.\n"), std::string::npos);
    EXPECT_NE(out.find("Please correct loc kit to remove any duplicates!\n1 numDuplicated tag(s)..."),
              std::string::npos);
    // One of the four entries is dropped. Dup stays beside dup, because only tags with the same
    // letter case count as duplicates.
    ASSERT_EQ(l.entries.count, 3);
    int exact = 0;
    for (const eLangEntry& e : l.entries)
        if (e.tag == "dup")
        {
            ++exact;
            EXPECT_EQ(text(e.text), u"second"); // the later entry stays
        }
    EXPECT_EQ(exact, 1);
    // Lookup ignores case, unlike the duplicate check, so this may find either of the two
    // variants.
    EXPECT_NE(l.findEntry("DUP"), nullptr);
}

TEST_F(LangDisc, LanguageListChoosesTextAndVoiceLanguages)
{
    // A language without voices, such as pl, keeps its text but takes the voices of the first
    // language in the list. One that isn't listed, such as fr, falls back to the first for both.
    // The match ignores case, and the asked spelling is kept, so "PL" stays "PL".
    struct Case
    {
        const char* asked;
        const char* text;
        const char* voice;
    } cases[] = {{"de", "de", "de"}, {"PL", "PL", "en"}, {"cs", "cs", "en"}, {"fr", "en", "en"}};
    for (const Case& c : cases)
    {
        m_lang->reload(c.asked);
        EXPECT_EQ(m_lang->getLangID(), eString(c.text)) << c.asked;
        EXPECT_EQ(m_lang->getVoiceLangID(), eString(c.voice)) << c.asked;
    }
    m_lang->reload("pl");
    EXPECT_EQ(text(m_lang->convert("HELLO")), u"Hello pl");
    // Several loads have run by now, so a count of 2 also shows that a reload rebuilds the button
    // list and doesn't add to it.
    EXPECT_EQ(theInputMapper.buttons.count, 2);
    EXPECT_EQ(text(m_lang->getVariable("PLAYER")), u"Rider");
    // The load is a tracked scope.
    EXPECT_EQ(eMemoryTracker::getStackDepth(), 0);
}

TEST_F(LangDisc, LanguageListErrors)
{
    // A missing number is reported as -1. An empty name counts as not found, like an absent key.
    struct Case
    {
        const char* cfg;
        const char* fatal;
    } cases[] = {
        {"[pc]\n", "Platform 'wii' not found in 'localization/langs.cfg'."},
        {"[wii]\nnumTextLangs = 1\n",
         "localization/langs.cfg: Invalid key 'numVoiceLangs' (-1) for platform 'wii'."},
        {"[wii]\nnumVoiceLangs = 1\nnumTextLangs = 0\n",
         "localization/langs.cfg: Invalid key 'numTextLangs' (0) for platform 'wii'."},
        {"[wii]\nnumVoiceLangs = 2\nnumTextLangs = 1\n",
         "localization/langs.cfg: numTextLangs(1) < numVoiceLangs(2) for platform 'wii'."},
        {"[wii]\nnumVoiceLangs = 1\nnumTextLangs = 2\nlang1 = en\nlang2 = \"\"\n",
         "localization/langs.cfg: key 'lang2' not found for platform 'wii'."},
    };
    for (const Case& c : cases)
    {
        write("localization/langs.cfg", c.cfg);
        m_lang->setLangID("xx");
        EXPECT_FATAL(m_lang->load(), c.fatal);
        // The tracked scope must be closed on the fatal way out too, or the depth would grow with
        // each failed load.
        EXPECT_EQ(eMemoryTracker::getStackDepth(), 0);
    }
}

TEST_F(LangDisc, ConvertSubstitutesVariablesAndReportsMissingTags)
{
    // Needed for the variables: table() replaces the entries afterwards, but Rider and Star
    // remain.
    m_lang->load();
    eLang& l = table(u"V,1,\"Hi %PLAYER%, %horse% is 100%% %%%%\"\n"
                     u"U,0,\"%nobody%!\"\n"
                     u"PLAIN,0,\"\"");
    bool audio = false;
    // Tag and variable names are matched without regard to case. A doubled percent sign gives one,
    // so "100%%" becomes "100%" and the four signs at the end become two.
    EXPECT_EQ(text(l.convert(audio, "v")), u"Hi Rider, Star is 100% %%");
    EXPECT_TRUE(audio);
    EXPECT_TRUE(l.findEntry("V")->used);
    // An unknown variable isn't an error: its name stays in the text with both percent signs.
    EXPECT_EQ(text(l.convert("U")), u"%nobody%!");

    testing::internal::CaptureStdout();
    EXPECT_EQ(text(l.convert(audio, "MISSING")), u"tag <MISSING>");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "eLang::convert(): tag <MISSING> not found.\n");
    // audio was true from the first call, so a missing tag has to reset it.
    EXPECT_FALSE(audio);
    EXPECT_EQ(text(l.convert(audio, "")), u"");
    EXPECT_TRUE(l.hasTag(""));
    EXPECT_FALSE(l.hasTag("MISSING"));
    // From here on hasTag() says yes even to a tag that isn't in the table.
    EXPECT_EQ(l.parseOption("-ltl"), 1);
    EXPECT_TRUE(l.hasTag("MISSING"));
    EXPECT_TRUE(l.hasTag(audio, "plain"));
    EXPECT_FALSE(audio);
}

TEST_F(LangDisc, VariablesAndTheirLimits)
{
    m_lang->load();
    testing::internal::CaptureStdout();
    // 70 characters are cut to 59, while the warning still quotes the whole value.
    m_lang->setVariable("Horse", eStringW(std::u16string(70, u'w').c_str()));
    m_lang->setVariable("unknown", u"x");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text(m_lang->getVariable("HORSE")), std::u16string(59, u'w'));
    EXPECT_NE(out.find("WARNING: setVariable(): Key 'Horse' - value ('" + std::string(70, 'w') +
                       "') too long, max 59 characters.\n"),
              std::string::npos);
    EXPECT_NE(out.find("WARNING: theLang.setVariable: Key 'unknown' not found."), std::string::npos);
    // Setting an unknown key doesn't create it. Reading it gives the name in percent signs, the
    // same form that convert() leaves in a text.
    EXPECT_EQ(text(m_lang->getVariable("unknown")), u"%unknown%");

    // The limits are 16 variables, 19 characters for a key and 59 for a default value. The cases
    // go over them with 17, 21 and 60. In a file an overlong value is fatal, whereas setVariable()
    // cuts it.
    struct Case
    {
        const char* ini;
        const char* fatal;
    } cases[] = {
        {"[other]\n", "localization\\variables.ini: Section [default] not found.."},
        {"[default]\na0=0\na1=1\na2=2\na3=3\na4=4\na5=5\na6=6\na7=7\na8=8\na9=9\nb0=0\nb1=1\nb2=2\nb3=3\nb4=4\nb5=5\n"
         "b6=6\n",
         "localization\\variables.ini: Too many variables in (17), max 16."},
        {"[default]\nk01234567890123456789 = 1\n",
         "localization\\variables.ini: Key 'k01234567890123456789' too long, max 19 characters."},
        {"[default]\nk = \"012345678901234567890123456789012345678901234567890123456789\"\n",
         "localization\\variables.ini: Key 'k' - default value "
         "('012345678901234567890123456789012345678901234567890123456789') too long, max 59 characters."},
    };
    for (const Case& c : cases)
    {
        write("localization/variables.ini", c.ini);
        EXPECT_FATAL(m_lang->load(), c.fatal);
    }
}

TEST_F(LangDisc, ButtonNamesAreCheckedAgainstTheInputMapper)
{
    m_lang->load();
    // The name must be followed by its closing '#', and its case doesn't matter. "A" without the
    // sign is refused although there is such a button.
    EXPECT_TRUE(theInputMapper.checkButton("a#"));
    EXPECT_TRUE(theInputMapper.checkButton("home#"));
    EXPECT_FALSE(theInputMapper.checkButton("A"));
    EXPECT_EQ(theInputMapper.buttons[0].wiiCode, 0xE000);
    EXPECT_EQ(theInputMapper.buttons[1].pcCode, eInputMapper::NO_GLYPH);

    testing::internal::CaptureStdout();
    // Each bad name or unclosed '#' is only printed, and the table still loads; an unclosed
    // percent sign would be fatal. In BAD the report names B alone, as the A after it is known.
    table(u"OK,0,\"Press #A# or #home#\"\nBAD,0,\"Press #B# then #A#\"\nOPEN,0,\"Press #A\"");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "theLang::convert(): Button #B# not recognized in tag 'BAD'.\nin language 'en'.\nLocalized: "
                   "'Press #B# then #A#'.\n"
                   "theLang::convert(): No button end char '%' in tag 'OPEN'.\nin language 'en'.\nLocalized: "
                   "'Press #A'.\n");
}

TEST_F(LangDisc, OptionsAndScriptInterface)
{
    EXPECT_EQ(m_lang->parseOption("-dut"), 1);
    EXPECT_TRUE(m_lang->tagDumpRequested);
    EXPECT_EQ(m_lang->parseOption("-lang=de"), 1);
    EXPECT_EQ(m_lang->getLangID(), eString("de"));
    EXPECT_EQ(m_lang->getVoiceLangID(), eString("de"));
    EXPECT_EQ(m_lang->getSystemLangID(), eString("de"));
    // Shares its first letters with -lang= but has no equals sign, so it isn't taken: -1 means the
    // option wasn't recognized.
    EXPECT_EQ(m_lang->parseOption("-language"), -1);

    // The option broadcast reaches the global object through the class handler.
    eString saved = theLang.getLangID();
    eRef<eString2> option = new eString2("-lang=pl");
    eRefMsg broadcast("parseOption", option);
    EXPECT_EQ(eLang::handler(nullptr, &broadcast), 1);
    EXPECT_EQ(theLang.getLangID(), eString("pl"));
    eStringMsg other("parseOption", "-unknown");
    EXPECT_EQ(eLang::handler(nullptr, &other), -1);
    theLang.setLangID(saved);
    theLang.setSystemLangID("en");

    // Collects what the class declares to scripts. The thunks and methods are kept in matching
    // order, because a thunk is called with the method of the same index.
    struct Declared : eEnumMsg
    {
        std::vector<std::string> names;
        std::vector<std::vector<eScriptTypeDesc>> types;
        std::vector<eNativeMethod> methods;
        std::vector<eNativeThunk> thunks;
        void enumStackExProc(const char* name, eNativeMethod method, const eTypeInfo* cls, eNativeThunk thunk, int n,
                             const eScriptTypeDesc* t) override
        {
            EXPECT_EQ(cls, &eLang::_TypeInfo);
            names.push_back(name);
            methods.push_back(method);
            thunks.push_back(thunk);
            // The list of types starts with the return type, so n arguments come with n + 1
            // entries.
            types.emplace_back(t, t + n + 1);
        }
    } msg;
    // The result is -1 even though the message was served and filled in.
    EXPECT_EQ(m_lang->vhandler(&msg), -1);
    ASSERT_EQ(msg.names, (std::vector<std::string>{"getVariable", "setVariable", "reload"}));
    EXPECT_EQ(msg.types[0], (std::vector<eScriptTypeDesc>{eScriptTypeCode(SCRIPT_TYPE_WSTR),
                                                          eScriptTypeCode(SCRIPT_TYPE_STR)}));
    EXPECT_EQ(msg.types[1], (std::vector<eScriptTypeDesc>{eScriptTypeCode(SCRIPT_TYPE_VOID),
                                                          eScriptTypeCode(SCRIPT_TYPE_STR),
                                                          eScriptTypeCode(SCRIPT_TYPE_WSTR)}));
    // The declared thunks call the members.
    m_lang->load();
    eString name("player");
    eStringW value(u"Jo");
    // Arguments are passed as an array of pointers to the values, in the declared order.
    // setVariable returns nothing, so its result pointer is null, while getVariable writes into
    // the string it is given.
    void* setArgs[] = {&name, &value};
    msg.thunks[1](m_lang, msg.methods[1], setArgs, nullptr);
    eStringW result;
    void* getArgs[] = {&name};
    msg.thunks[0](m_lang, msg.methods[0], getArgs, &result);
    EXPECT_EQ(text(result), u"Jo");
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eLang")->UID, 0x7A567A56u);
}

TEST_F(LangDisc, DemoDiscLanguagesLoad)
{
    // Leaves the small disc of the fixture for the demo disc beside the test program.
    discSetRoot((binaryDir() + "/disc").c_str());
    eLang lang;
    lang.load();
    EXPECT_EQ(lang.getLangID(), eString("en"));
    bool audio = false;
    EXPECT_EQ(text(lang.convert(audio, "greeting")), u"Hello Rider! Star is waiting for you.");
    EXPECT_TRUE(audio);
    EXPECT_EQ(text(lang.convert("MONEY")), u"You have 0 coins (100% yours).");
    EXPECT_EQ(text(lang.convert("TEST_TALK")), u"Łódź test line");
    lang.reload("de");
    EXPECT_EQ(lang.getVoiceLangID(), eString("de")); // the disc records German voices too
    // convert() fills in variables but leaves a button name such as #A# as it stands.
    EXPECT_EQ(text(lang.convert("PRESS_A")), u"Drücke #A#, um aufzusteigen.");
    EXPECT_EQ(text(lang.convert("DEMO_TITLE")), u"Morlakin");

    // The demo's options file names no level (the game opens on its
    // start-up pictures and title) and adds nothing to the command line.
    int argc = 2;
    char prog[] = "game", opt[] = "-x";
    char* args[] = {prog, opt};
    char** argv = args;
    // Count and array are passed by address, so the function could replace both. The checks show
    // that the one option is still the only one.
    parseConfigFile(&argc, &argv, nullptr);
    ASSERT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "-x");
}

// Text files with one very long line, as a damaged or hostile disc may hold:
// each ends in its clean refusal or in a normal load (and in time linear in
// the line's length, which the language benchmarks watch).
TEST_F(LangDisc, VeryLongLinesEndInARefusalOrANormalLoad)
{
    // 614,400 is an even number, so the line of percent signs below splits into whole pairs. An
    // odd count would leave a single sign, which is fatal.
    const size_t kLong = 600 * 1024;
    std::string pairs = "[default]\n";
    // Builds v0=0 v1=1 and so on with spaces between, all on one line, until it reaches 180 KiB.
    for (int i = 0; pairs.size() < 180 * 1024; ++i)
        pairs += "v" + std::to_string(i) + "=" + std::to_string(i) + " ";
    std::string words = "[";
    while (words.size() < 300 * 1024)
        words += "w ";
    const std::string cfg = "[wii]\nnumVoiceLangs = 1\nnumTextLangs = 1\nlang1 = en\n";
    struct Case
    {
        const char* what;
        std::string file;
        std::string bytes;
        const char* fatalStart; // null: the load succeeds
    } cases[] = {
        {"a name as long as the line", "localization/langs.cfg", cfg + std::string(kLong, 'n'),
         "Preprocessor error:\nlocalization/langs.cfg(5): = expected."},
        {"a string value", "localization/langs.cfg", cfg + "extra = \"" + std::string(kLong, 's') + "\"\n", nullptr},
        {"a section name of many words", "localization/langs.cfg", words + "]\n" + cfg, nullptr},
        {"an unclosed string", "localization/langs.cfg", cfg + "x = \"" + std::string(kLong, 's'), nullptr},
        {"thousands of variables on a line", "localization/variables.ini", pairs,
         "localization\\variables.ini: Too many variables in ("},
        {"a long default value", "localization/variables.ini",
         "[default]\nk = \"" + std::string(kLong, 'v') + "\"\n", "localization\\variables.ini: Key 'k' - default value"},
        {"a line of doubled percent signs", "localization/en/lang_en.ini",
         utf16(u"P,0,\"" + std::u16string(kLong, u'%') + u"\"\r\n"), nullptr},
        {"a line of variables", "localization/en/lang_en.ini",
         [] {
             // Repeats two known variables, so this line has to load normally.
             std::u16string line = u"V,0,\"";
             while (line.size() < 200 * 1024)
                 line += u"%player% and %horse%, ";
             return utf16(line + u"\"\r\n");
         }(),
         nullptr},
        {"a line without separators", "localization/en/lang_en.ini", utf16(std::u16string(kLong, u'x')),
         "localization/en/lang_en.ini(1): buffer overrun while scanning 'tag'"},
        {"a line of button names", "localization/en/lang_en.ini",
         [] {
             // #A# is a known button, so the many checks find nothing to refuse.
             std::u16string line = u"B,0,\"";
             while (line.size() < 300 * 1024)
                 line += u"#A# ";
             return utf16(line + u"\"\r\n");
         }(),
         nullptr},
        // A name of 100,000 letters between two `%` (and two `#`): it was
        // narrowed a letter at a time, each one moving the whole name.
        {"long names between two signs", "localization/en/lang_en.ini",
         [] {
             eArray<unsigned char> t = eLang::formatTable(longSpanLanguageEntries(100000), true);
             return std::string(reinterpret_cast<const char*>(t.items), size_t(t.count));
         }(),
         nullptr},
    };
    for (const Case& c : cases)
    {
        // Undoes the damage of the case before, so only one file is out of the ordinary at a time.
        writeDefaults();
        write(c.file, c.bytes);
        m_lang->setLangID("en");
        // Captured and thrown away: only the way the load ends matters here.
        testing::internal::CaptureStdout();
        std::string fatal = FATAL_TEXT(m_lang->load());
        testing::internal::GetCapturedStdout();
        // Only the start is compared, since the rest of such a message may hold a count or the
        // long text itself. Without an expected error, FATAL_TEXT must give its text for a normal
        // end.
        if (c.fatalStart)
            EXPECT_EQ(fatal.substr(0, std::strlen(c.fatalStart)), c.fatalStart) << c.what;
        else
            EXPECT_EQ(fatal, "<no fatal error>") << c.what;
    }
}
