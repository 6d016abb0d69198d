/*
 * Builds small packages in memory with eRpkWriter, puts them on the test disc and reads them back
 * through eFSRpk. The package has to be in place before eFSRpk::start(), which reads and checks
 * the directory; entries are then found, opened and read by path. The last test damages a good
 * package in one spot at a time and compares the exact error text.
 */
#include "engine/core/FsFixture.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FSRpk.h"
#include "engine/core/PackageWriter.h"

#include <functional>
#include <vector>

namespace {

class Package : public DiscTest
{
protected:
    void putPackage(const eRpkWriter& w) { put("media/media.erpk", w.build()); }
};

std::string str(const eByteBuffer& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace

TEST_F(Package, FindsEntriesWhateverTheirCaseAndSeparators)
{
    eRpkWriter w;
    // The last argument selects compression. Path case is kept as given, but separators are stored
    // as backslashes.
    w.addFile("Levels/Farm/a.ar", "first", false);
    w.addFile("levels\\farm\\B.AR", "second", true);
    w.addFile("levels/farm/a.ar", "shadowed", false); // the first equal entry is the one
    putPackage(w);
    eFSRpk::start();
    // The shadowed entry is still listed and counted; it just cannot be reached by its path.
    ASSERT_EQ(eFSRpk::entryCount(), 3);
    EXPECT_STREQ(eFSRpk::entry(0)->path, "Levels\\Farm\\a.ar");
    EXPECT_EQ(eFSRpk::find("levels/farm/A.AR"), 0);
    // Leading and doubled separators are dropped before comparing, and a step such as "x/.."
    // cancels out.
    EXPECT_EQ(eFSRpk::find("/LEVELS//farm\\b.ar"), 1);
    EXPECT_EQ(eFSRpk::find("levels/x/../farm/b.ar"), 1);
    EXPECT_EQ(eFSRpk::fileExists("levels/farm/c.ar"), 0);
    EXPECT_FATAL(eFSRpk::openFile("levels/farm/c.ar"), "File 'levels/farm/c.ar' not found in 'media.erpk'.");
}

TEST_F(Package, ReadsPlainAndCompressedEntries)
{
    eByteBuffer big = patternBytes(10000, 21);
    eRpkWriter w;
    w.addFile("plain.bin", patternBytes(100, 20), false);
    w.addFile("packed.bin", big, true);
    putPackage(w);
    eFSRpk::start();

    int h = eFSRpk::openFile("plain.bin");
    EXPECT_EQ(eFSRpk::fileSize(h), 100);
    unsigned char buf[128];
    EXPECT_EQ(eFSRpk::readFile(h, buf, 100), 100);
    EXPECT_EQ(asString(buf, 100), str(patternBytes(100, 20)));
    eFSRpk::seekFile(h, 100); // exactly the length is accepted
    EXPECT_FATAL(eFSRpk::seekFile(h, 101), "seekFile() outside file size (fileSize=100, offset=101).");
    eFSRpk::seekFile(h, 60);
    EXPECT_EQ(eFSRpk::readFile(h, buf, 40), 40);
    EXPECT_EQ(asString(buf, 40), str(patternBytes(100, 20)).substr(60));
    // The 40 bytes from 60 ended exactly at 100. Reading past the end is fatal and does not return
    // a short count.
    EXPECT_FATAL(eFSRpk::readFile(h, buf, 1), "file 'plain.bin' failed to read");
    eFSRpk::closeFile(h);

    // Two halves give the bytes of one whole read.
    h = eFSRpk::openFile("packed.bin");
    ASSERT_EQ(eFSRpk::fileSize(h), 10000);
    std::vector<unsigned char> halves(10000), whole(10000);
    eFSRpk::readFile(h, halves.data(), 5000);
    eFSRpk::readFile(h, halves.data() + 5000, 5000);
    eFSRpk::closeFile(h);
    h = eFSRpk::openFile("packed.bin");
    eFSRpk::readFile(h, whole.data(), 10000);
    EXPECT_EQ(halves, whole);
    EXPECT_EQ(str(eByteBuffer(whole.begin(), whole.end())), str(big));
    // Seeking in a compressed entry goes forward or starts again.
    eFSRpk::seekFile(h, 7000);
    // The whole read left the position at 10000, so reaching 7000 already means unpacking again
    // from the start.
    eFSRpk::readFile(h, buf, 16);
    EXPECT_EQ(asString(buf, 16), str(big).substr(7000, 16));
    eFSRpk::seekFile(h, 3);
    eFSRpk::readFile(h, buf, 16);
    EXPECT_EQ(asString(buf, 16), str(big).substr(3, 16));
    eFSRpk::closeFile(h);
}

TEST_F(Package, BrokenPackagesStopWithClearErrors)
{
    eRpkWriter w;
    w.addFile("a.bin", patternBytes(300, 22), false);
    w.addFile("z.bin", patternBytes(3000, 23), true);
    const eByteBuffer good = w.build();
    // The file ends with two directory entries of 152 bytes and a trailer of 128, so this is where
    // the first entry begins. Within an entry the path comes first, the data offset is at 144 and
    // the length at 148.
    const size_t dir = good.size() - 128 - 2 * 152;

    struct Case
    {
        const char* what;
        std::function<void(eByteBuffer&)> mutate;
        // Null when start() itself must fail. Otherwise start() must succeed and the error comes
        // from opening or reading this entry.
        const char* open;
        std::string text;
    };
    // Each case changes one thing. The byte 'K' (0x4B) turns up as the low byte of the reported
    // magic, the offset 0xFFFFFFF0 is printed unsigned as 4294967280, and a length of dir + 1 from
    // offset 0 runs one byte into the directory.
    const Case cases[] = {
        {"magic", [](eByteBuffer& b) { b[b.size() - 1] = 'K'; }, nullptr, "media.erpk: bad file magic 0x6572704B."},
        {"no trailer", [](eByteBuffer& b) { b.resize(100); }, nullptr,
         "media.erpk: file truncated - no trailer (fileSize=100)."},
        {"count", [](eByteBuffer& b) { putLE32(&b[b.size() - 12], 0x7FFFFFFF); }, nullptr,
         "media.erpk: directory broken (count=2147483647, fileSize=" + std::to_string(good.size()) + ")."},
        {"offset", [&](eByteBuffer& b) { putLE32(&b[dir + 144], 0xFFFFFFF0u); }, nullptr,
         "media.erpk: entry 'a.bin' broken (offset=4294967280, length=300)."},
        {"length", [&](eByteBuffer& b) { putLE32(&b[dir + 148], uint32_t(dir + 1)); }, nullptr,
         "media.erpk: entry 'a.bin' broken (offset=0, length=" + std::to_string(dir + 1) + ")."},
        {"unterminated path", [&](eByteBuffer& b) { std::memset(&b[dir], 'q', 140); }, "a.bin",
         "File 'a.bin' not found in 'media.erpk'."},
        {"corrupt data", [&](eByteBuffer& b) { b[getLE32(&b[dir + 152 + 144]) + 5] ^= 0x55; }, "z.bin",
         "file 'z.bin' failed to read"},
        {"short data",
         [&](eByteBuffer& b) { putLE32(&b[dir + 152 + 140], getLE32(&b[dir + 152 + 140]) / 2); }, "z.bin",
         "file 'z.bin' failed to read"},
    };
    for (const Case& c : cases)
    {
        // A fresh copy each time, so that the damage of one case does not reach the next.
        eByteBuffer bytes = good;
        c.mutate(bytes);
        put("media/media.erpk", bytes);
        std::string text = FATAL_TEXT({
            eFSRpk::start();
            if (c.open)
            {
                int h = eFSRpk::openFile(c.open);
                std::vector<unsigned char> out(size_t(eFSRpk::fileSize(h)));
                eFSRpk::readFile(h, out.data(), unsigned(out.size()));
            }
        });
        EXPECT_EQ(text, c.text) << c.what;
        // Needed even after a failed start, so that the next case begins with the package closed.
        eFSRpk::shutdown();
    }
}
