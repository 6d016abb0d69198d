/*
 * Tests group streams, which hold their items one after another: a section common to all
 * languages, then one section for each language. eGroupStreamWriter builds the bytes, putStream()
 * stores them plain or compressed, and the eFS calls read them back. A test goes through
 * beginGroup(), the common items, startLang(), the language items and endGroup(), in that order,
 * because reading only moves forward. Several tests change bytes of a finished stream to see which
 * message stops the reading.
 */
#include "engine/core/FsFixture.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FSZstr.h"

#include <cstring>

namespace {

// Runs every case on the plain stream (.PAK) and on its compressed form.
class GroupStream : public DiscTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The base SetUp() calls eFS::shutdown(), so the stream options are set after it. Tests
        // that call shutdown() midway set them again as well.
        DiscTest::SetUp();
        eFS::enableStreamMode();
        eFSZstr::setActive(compressed());
    }
    bool compressed() const { return GetParam(); }

    // Puts the stream of group `name` on the disc in the form under test.
    void putStream(const std::string& name, const eByteBuffer& bytes)
    {
        if (compressed())
            put("media/" + name + ".pakz", eZstrCompress(bytes));
        else
            put("media/" + name + ".pak", bytes);
    }
    std::string fileName(const char* group) const { return std::string(group) + (compressed() ? ".PAKz" : ".PAK"); }

    // Reads one item in a single call and closes it. The close matters, because a second item
    // can't be opened while one is still open.
    std::string readItem(const char* path)
    {
        int h = eFS::openFile(path);
        int n = eFS::fileSize(h);
        std::string s(size_t(n), '\0');
        EXPECT_EQ(eFS::readFile(h, s.data(), unsigned(n)), n);
        eFS::closeFile(h);
        return s;
    }
};

std::string str(const eByteBuffer& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace

TEST_P(GroupStream, DeliversIndependentItemsThenOnlyTheChosenLanguage)
{
    // 300 * 1024 is 307,200 bytes.
    eByteBuffer big = patternBytes(300 * 1024, 7); // spans several blocks
    eGroupStreamWriter w("levels/farm");
    w.addFile("common/a.ar", patternBytes(130, 1));
    w.addExists("Common/Opt.ini");
    w.addFile("common/b.ar", big);
    w.beginLang("en");
    w.addFile("lang/text.txt", "english");
    w.beginLang("fr");
    w.addFile("lang/text.txt", "francais");
    w.addFile("lang/more.txt", patternBytes(200 * 1024, 9));
    putStream("levels/farm", w.build());

    eFS::beginGroup("levels/farm", "fr", 0);
    EXPECT_TRUE(eFS::isInStreamMode());
    EXPECT_EQ(readItem("COMMON/A.AR"), str(patternBytes(130, 1))); // letter case is ignored
    EXPECT_EQ(eFS::fileExists("common\\opt.ini"), 1); // the recorded test is used up
    EXPECT_EQ(eFS::fileExists("common/b.ar"), 1);     // a file item is only looked at
    // A failed test doesn't move the stream forward: common/b.ar can still be loaded after it.
    EXPECT_EQ(eFS::fileExists("common/other.ar"), 0);
    unsigned size = 0;
    unsigned char* b = static_cast<unsigned char*>(eFS::loadFile("common/b.ar", size, 1));
    ASSERT_EQ(size, big.size());
    EXPECT_EQ(std::memcmp(b, big.data(), size), 0);
    EXPECT_EQ(b[size], 0);
    eFS::freeBuffer(b);
    // Leaves the common section and goes to the one chosen in beginGroup(). The English items lie
    // in between and aren't delivered, although lang/text.txt exists in both languages.
    eFS::startLang();
    EXPECT_EQ(readItem("lang/text.txt"), "francais");
    EXPECT_EQ(readItem("lang/more.txt"), str(patternBytes(200 * 1024, 9)));
    eFS::endGroup();
    EXPECT_FALSE(eFS::isInStreamMode());
}

TEST_P(GroupStream, SkipsAheadAndStopsAtTheEndWithTheSkippedItems)
{
    eGroupStreamWriter w("g");
    w.addFile("a.txt", "A");
    w.addFile("b.txt", "B");
    w.addFile("c.txt", "C");
    w.beginLang("en");
    w.addFile("y.txt", "Y");
    w.addFile("z.txt", "Z");
    putStream("g", w.build());

    eFS::beginGroup("g", "en", 0);
    EXPECT_EQ(readItem("c.txt"), "C"); // a and b are passed over
    eFS::startLang();
    // The search runs through y.txt and z.txt to the end of the section, and both count as
    // skipped. The items a.txt and b.txt, passed over earlier, aren't counted again.
    EXPECT_FATAL(eFS::openFile("x.txt"),
                 "File 'x.txt' not found in stream - end of stream.\n2 file(s) skipped.\n'y.txt' skipped first.\n");
}

TEST_P(GroupStream, PaddingAndInPlaceReads)
{
    eGroupStreamWriter w("g");
    w.addFile("a", patternBytes(130, 4));
    w.addFile("b", patternBytes(5000, 5));
    eByteBuffer bytes = w.build();
    // The 130-byte item is followed by 126 bytes of padding.
    EXPECT_EQ(std::memcmp(&bytes[256 + 384], "item", 4), 0);
    putStream("g", bytes);

    eFS::beginGroup("g", "", 0);
    EXPECT_EQ(readItem("a"), str(patternBytes(130, 4)));
    int h = eFS::openFile("b");
    std::string got;
    // grabData() takes the wanted length in n and puts the delivered length there, which may be
    // smaller. The bytes are appended before the next call, and the check for zero keeps the loop
    // from running forever.
    while (got.size() < 5000)
    {
        unsigned char* p = nullptr;
        unsigned n = 1000;
        eFS::grabData(h, p, n);
        ASSERT_GT(n, 0u);
        got.append(reinterpret_cast<char*>(p), n);
    }
    EXPECT_EQ(got, str(patternBytes(5000, 5)));
    unsigned char* p = nullptr;
    unsigned n = 1;
    // All 5000 bytes are used up, so even one more is refused. Item and group stay open here;
    // TearDown() calls shutdown() before it counts the open files.
    EXPECT_FATAL(eFS::grabData(h, p, n), "file 'b' failed to read");
}

TEST_P(GroupStream, UnknownLanguageReadsTheFirstSection)
{
    eGroupStreamWriter w("g");
    w.beginLang("de");
    w.addFile("t.txt", "deutsch");
    w.beginLang("it");
    w.addFile("t.txt", "italiano");
    putStream("g", w.build());
    ::testing::internal::CaptureStderr();
    // "jp" has no section, so the first one written, "de", is used. This is a warning on stderr
    // and not a fatal error.
    eFS::beginGroup("g", "jp", 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Lang not found: using 1st one..."), std::string::npos);
    eFS::startLang();
    EXPECT_EQ(readItem("t.txt"), "deutsch");
    eFS::endGroup();
}

TEST_P(GroupStream, MismatchesAreFatal)
{
    eGroupStreamWriter w("g");
    w.addFile("a.txt", "A");
    eByteBuffer good = w.build();
    putStream("g", good);

    EXPECT_FATAL(eFS::beginGroup("missing", "en", 0), compressed() ? "'missing.pakz': File not found."
                                                                    : "'missing.pak': File not found.");
    // The failed beginGroup() is cleared away before the test goes on with a stream that exists.
    eFS::shutdown();
    eFS::enableStreamMode();
    eFSZstr::setActive(compressed());

    eFS::beginGroup("g", "en", 0);
    EXPECT_FATAL(eFS::beginGroup("g", "en", 0), "eFS::beginGroup(): g: stream already opened.");
    EXPECT_FATAL(eFS::seekFile(0, 0), "seekFile() inside .pak or .pakz not supported.");
    int h = eFS::openFile("a.txt");
    EXPECT_FATAL(eFS::openFile("b.txt"), "2 files at some time: a.txt and b.txt");
    char buf[4];
    // The item holds a single byte, so asking for two is fatal. The handle stays valid and still
    // has to be closed.
    EXPECT_FATAL(eFS::readFile(h, buf, 2), "file 'a.txt' failed to read");
    eFS::closeFile(h);
    // Here a.txt was the only item and it has been read, so the search meets the end at once and
    // the message lists no skipped files.
    EXPECT_FATAL(eFS::openFile("b.txt"), "b.txt: file not found in stream - end of stream.");
    eFS::endGroup();
    EXPECT_FATAL(eFS::endGroup(), "eFS::endGroup(): no stream to close.");
}

TEST_P(GroupStream, BrokenAndHostileStreamsStopWithClearErrors)
{
    eGroupStreamWriter w("g");
    w.addFile("a.txt", "A");
    const eByteBuffer good = w.build(); // 640 bytes: header, one item, end record
    ASSERT_EQ(good.size(), 640u);

    // Each case damages a copy of the good stream. With open null, beginGroup() itself has to
    // refuse; otherwise the group opens and the damage shows when that item is looked for.
    struct Case
    {
        const char* what;
        void (*mutate)(eByteBuffer&);
        const char* open; // item to open after beginGroup, or null
        std::string text;
    };
    // The changes rely on this layout: magic at 0, length of the common section at 4, number of
    // languages at 12, stream name in 80 bytes from 16, languages from 96, first item at 256 with
    // its length at +4 and its path in 112 bytes from +16. Numbers are little-endian, so an 'X' in
    // byte 3 becomes the leading 0x58 of the magic. A path without a terminator is cut to 111
    // characters.
    const Case cases[] = {
        {"short", [](eByteBuffer& b) { b.resize(511); }, nullptr,
         "eFS::beginGroup(): g.PAK: stream broken (has 511 bytes)."},
        {"magic", [](eByteBuffer& b) { b[3] = 'X'; }, nullptr, "g: stream magic (0x58495551) invalid."},
        {"langs", [](eByteBuffer& b) { putLE32(&b[12], 21); }, nullptr, "g: too many langs (21)."},
        {"name", [](eByteBuffer& b) { b[16] = 'h'; }, nullptr, "g: stream name is invalid."},
        {"unterminated name", [](eByteBuffer& b) { std::memset(&b[16], 'g', 80); }, nullptr,
         "g: stream name is invalid."},
        {"short section", [](eByteBuffer& b) { putLE32(&b[4], 100); }, nullptr,
         "g: stream broken (language-independent section of 100 bytes in a stream of 640 bytes)."},
        {"long section", [](eByteBuffer& b) { putLE32(&b[4], 0xFFFFFF80u); }, nullptr,
         "g: stream broken (language-independent section of 4294967168 bytes in a stream of 640 bytes)."},
        {"language section",
         [](eByteBuffer& b) {
             // Declares one language whose section would start at 640, right where the stream
             // ends, and be 0x1000000 = 16,777,216 bytes long.
             putLE32(&b[12], 1);
             std::memcpy(&b[96], "en\0\0", 4);
             putLE32(&b[100], 0x1000000);
         },
         nullptr, "g: stream broken (language section of 16777216 bytes at 640 in a stream of 640 bytes)."},
        {"item length", [](eByteBuffer& b) { putLE32(&b[256 + 4], 0x7FFFFFF0); }, "a.txt",
         "g.PAK: stream broken (item 'a.txt' of 2147483632 bytes runs past its section)."},
        {"negative item length", [](eByteBuffer& b) { putLE32(&b[256 + 4], 0xFFFFFFFF); }, "a.txt",
         "g.PAK: stream broken (item 'a.txt' of 4294967295 bytes runs past its section)."},
        {"unterminated item path", [](eByteBuffer& b) { std::memset(&b[256 + 16], 'p', 112); }, "x",
         "File 'x' not found in stream - end of stream.\n1 file(s) skipped.\n'" +
             std::string(111, 'p') + "' skipped first.\n"},
    };
    for (const Case& c : cases)
    {
        eByteBuffer bytes = good;
        c.mutate(bytes);
        putStream("g", bytes);
        std::string text = FATAL_TEXT({
            eFS::beginGroup("g", "en", 0);
            if (c.open)
                eFS::openFile(c.open);
        });
        EXPECT_EQ(text, c.text) << c.what;
        // Drops the state of the broken stream and sets the options again, so the next case starts
        // afresh.
        eFS::shutdown();
        eFS::enableStreamMode();
        eFSZstr::setActive(compressed());
    }
}

TEST_P(GroupStream, SmallestStreamOpens)
{
    eGroupStreamWriter w("g");
    eByteBuffer bytes = w.build();
    // 512 is the exact lower limit: the case above with 511 bytes is refused as broken. With no
    // items and no languages, tests for files and startLang() still work.
    ASSERT_EQ(bytes.size(), 512u);
    putStream("g", bytes);
    eFS::beginGroup("g", "en", 0);
    EXPECT_EQ(eFS::fileExists("a"), 0);
    eFS::startLang();
    eFS::endGroup();
}

// The parameter is the answer of compressed(): false runs the plain form and true the compressed
// one.
INSTANTIATE_TEST_SUITE_P(Forms, GroupStream, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Compressed" : "Plain"; });
