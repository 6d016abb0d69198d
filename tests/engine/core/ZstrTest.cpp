/*
 * Compressed files are put on a test disc and read back through eFSZstr under their plain names,
 * so that opening a.bin finds media/a.binz. A read goes through openFile, fileSize, pairs of
 * ireadFile and isyncFile, and closeFile. The layer holds one compressed file at a time, so each
 * must be closed or shut down before the next is opened. Damaged files must stop with an exact
 * fatal text.
 */
#include "engine/core/FsFixture.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FSRaw.h"
#include "engine/core/FSZstr.h"

#include <vector>

namespace {

class Zstr : public DiscTest
{
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        // Set for each test, because the state is static and one test switches the layer off.
        eFSZstr::setActive(true);
    }

    // Reads a whole file in pieces, syncing each before the next is requested. The last piece is
    // cut to what is left: 307200 bytes in pieces of 7000 make 43 full ones and one of 6200.
    std::string readAll(const char* name, unsigned piece)
    {
        int h = eFSZstr::openFile(name, false);
        EXPECT_EQ(h, eFSZstr::ZSTR_HANDLE);
        unsigned size = unsigned(eFSZstr::fileSize(h));
        std::string out(size, '\0');
        for (unsigned at = 0; at < size; at += piece)
        {
            unsigned n = size - at < piece ? size - at : piece;
            eFSZstr::ireadFile(h, &out[at], n);
            eFSZstr::isyncFile(h);
        }
        eFSZstr::closeFile(h);
        return out;
    }
};

std::string str(const eByteBuffer& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace

TEST_F(Zstr, InflatesInBlocksAndAnswersThePlainLength)
{
    // 300 KiB that compress below 32 KiB come whole out of the first block.
    eByteBuffer plain(300 * 1024);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i / 1000);
    eByteBuffer z = eZstrCompress(plain);
    // Guards the premise: if the packed data grew past this size, the test would no longer cover
    // the single-block case.
    ASSERT_LT(z.size(), 32u * 1024);
    put("media/a.binz", z);
    int h = eFSZstr::openFile("a.bin", false);
    EXPECT_EQ(eFSZstr::fileSize(h), int(plain.size()));
    eFSZstr::closeFile(h);
    EXPECT_EQ(readAll("a.bin", 7000), str(plain));

    // Data that does not compress is read ahead block after block.
    eByteBuffer noise = patternBytes(700 * 1024, 11);
    put("media/n.binz", eZstrCompress(noise, 1));
    // The two piece sizes end at different places in the data: 716800 bytes make five pieces of
    // 128 KiB and one of 60 KiB, or seven of 100000 and one of 16800.
    EXPECT_EQ(readAll("n.bin", 128 * 1024), str(noise));
    EXPECT_EQ(readAll("n.bin", 100000), str(noise));

    // Bytes after the stored length are not data.
    put("media/t.binz", eZstrCompress(noise.data(), 1000, 6, 77));
    EXPECT_EQ(readAll("t.bin", 1000), str(noise).substr(0, 1000));
}

TEST_F(Zstr, SeeksForwardByInflating)
{
    eByteBuffer noise = patternBytes(400 * 1024, 12);
    put("media/s.binz", eZstrCompress(noise, 1));
    int h = eFSZstr::openFile("s.bin", false);
    unsigned char buf[64];
    eFSZstr::seekFile(h, 300000);
    eFSZstr::ireadFile(h, buf, 64);
    eFSZstr::isyncFile(h);
    EXPECT_EQ(asString(buf, 64), asString(&noise[300000], 64));
    // The seek to 300000 and the read of 64 bytes leave the position at 300064, which the message
    // reports.
    EXPECT_FATAL(eFSZstr::seekFile(h, 10), "s.binz: seekFile() backwards not supported (position=300064, offset=10).");
    // The target lies past the 409600 plain bytes, so inflating runs out of data before reaching
    // it.
    EXPECT_FATAL(eFSZstr::seekFile(h, 500000), "file 's.binz' failed to read");
}

TEST_F(Zstr, BadFilesAreFatal)
{
    eByteBuffer plain = patternBytes(50000, 13);
    eByteBuffer good = eZstrCompress(plain, 1);

    struct Case
    {
        const char* what;
        void (*mutate)(eByteBuffer&);
        std::string text;
    };
    // The changes follow the header layout: magic at 0, stored length at 4, plain length at 8,
    // data from 12. Lengths are little-endian.
    const Case cases[] = {
        {"no header", [](eByteBuffer& b) { b.resize(11); }, "x.binz: file truncated - no header (fileSize=11)."},
        {"magic", [](eByteBuffer& b) { b[0] = 'Z'; }, "x.binz: file corrupted (invalid magic)."},
        {"stored beyond size", [](eByteBuffer& b) { putLE32(&b[4], uint32_t(b.size() + 1)); },
         "x.binz: file truncated (required=" + std::to_string(good.size() + 1) +
             ", fileSize=" + std::to_string(good.size()) + ")."},
        {"stored below header", [](eByteBuffer& b) { putLE32(&b[4], 11); },
         "x.binz: file truncated (required=11, fileSize=" + std::to_string(good.size()) + ")."},
        {"corrupt data", [](eByteBuffer& b) { b[12] ^= 0xFF; }, "file 'x.binz' failed to read"},
        {"data cut short",
         [](eByteBuffer& b) {
             b.resize(b.size() / 2);
             // The stored length is made to match the shortened file, so the size check passes and
             // the failure comes from inflating.
             putLE32(&b[4], uint32_t(b.size()));
         },
         "file 'x.binz' failed to read"},
        {"plain length too long", [](eByteBuffer& b) { putLE32(&b[8], 60000); }, "file 'x.binz' failed to read"},
        {"garbage stream",
         [](eByteBuffer& b) {
             // Starting at 14 leaves the header and the first two data bytes intact, so the fault
             // lies further into the stream.
             for (size_t i = 14; i < b.size(); ++i)
                 b[i] = uint8_t(i * 7);
         },
         "file 'x.binz' failed to read"},
    };
    for (const Case& c : cases)
    {
        eByteBuffer bytes = good;
        c.mutate(bytes);
        put("media/x.binz", bytes);
        std::string text = FATAL_TEXT({
            int h = eFSZstr::openFile("x.bin", false);
            std::vector<unsigned char> out(size_t(eFSZstr::fileSize(h)));
            eFSZstr::ireadFile(h, out.data(), unsigned(out.size()));
            eFSZstr::isyncFile(h);
        });
        EXPECT_EQ(text, c.text) << c.what;
        // The block above has no closeFile, and a file left open would make the next case fail
        // with the already-open message.
        eFSZstr::shutdown();
    }
    put("media/x.binz", good);
    int h = eFSZstr::openFile("x.bin", false);
    EXPECT_FATAL(eFSZstr::openFile("y.bin", false), "eFSZstr::openFile(): y.bin: a compressed file is already open.");
    // One byte more than the file holds, so even an undamaged file fails when read past its end.
    std::vector<unsigned char> out(plain.size() + 1);
    EXPECT_FATAL(eFSZstr::ireadFile(h, out.data(), unsigned(out.size())), "file 'x.binz' failed to read");
    eFSZstr::closeFile(h);
}

TEST_F(Zstr, LayerOffOpensThePlainName)
{
    eFSZstr::setActive(false);
    put("media/x.pak", "plain");
    // With the layer off the name gets no added letter and the bytes are not inflated. The
    // upper-case name still finds x.pak.
    int h = eFSZstr::openFile("X.PAK", false);
    EXPECT_EQ(eFSZstr::fileSize(h), 5);
    char buf[8];
    eFSZstr::ireadFile(h, buf, 5);
    eFSZstr::isyncFile(h);
    EXPECT_EQ(asString(buf, 5), "plain");
    eFSZstr::closeFile(h);
}
