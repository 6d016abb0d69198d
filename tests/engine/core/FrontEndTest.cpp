/*
 * Tests which source the eFS calls read from: loose files on the disc, a random access package or
 * a group stream. The tests put different contents under the same name in two places, so the text
 * that comes back tells which source served it. Stream mode and the package take effect only
 * between beginGroup() and endGroup(); outside a group the disc answers.
 */
#include "engine/core/FsFixture.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FSRaw.h"
#include "engine/core/FSRpk.h"
#include "engine/core/PackageWriter.h"

namespace {

class FrontEnd : public DiscTest
{
protected:
    // Loads a whole file and copies it into a string before the buffer is freed. The check at
    // b[size] relies on loadFile() adding a zero byte that size doesn't count.
    std::string load(const char* path)
    {
        unsigned size = 0;
        char* b = static_cast<char*>(eFS::loadFile(path, size, 1));
        std::string s(b, size);
        EXPECT_EQ(b[size], 0);
        eFS::freeBuffer(b);
        return s;
    }
};

} // namespace

TEST_F(FrontEnd, WithoutOptionsEverythingGoesToTheDisc)
{
    put("media/levels/x.txt", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ");
    eFS::beginGroup("levels/farm", "en", 0); // only a trace
    EXPECT_FALSE(eFS::isInStreamMode());
    EXPECT_EQ(eFS::fileExists("Levels/X.txt"), 1);
    EXPECT_EQ(load("levels\\x.txt"), "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ");
    int h = eFS::openFile("levels/x.txt");
    char buf[16];
    eFS::readFile(h, buf, 10);
    eFS::readFile(h, buf, 10); // the second read starts 32 bytes in
    // Ten digits and 22 letters come before offset 32, so the text there starts with 'w'.
    EXPECT_EQ(asString(buf, 10), "wxyzABCDEF");
    // The seek counts from the start of the file, whatever was read before.
    eFS::seekFile(h, 3);
    eFS::readFile(h, buf, 4);
    EXPECT_EQ(asString(buf, 4), "3456");
    eFS::closeFile(h);
    eFS::startLang();
    eFS::endGroup();
}

TEST_F(FrontEnd, PackageServesOnlyInsideGroups)
{
    eRpkWriter w;
    w.addFile("a.txt", "from package", true);
    w.addFile("big.bin", "tiny", true);
    eByteBuffer pkg = w.build();
    // big.bin claims a length that no buffer could hold with its spare byte.
    putLE32(&pkg[pkg.size() - 128 - 152 + 148], 0xFFFFFFFFu);
    put("media/media.erpk", pkg);
    put("media/a.txt", "from disc");
    put("media/b.txt", "disc only");

    eFS::enableStreamMode();
    eFS::startRandomAccessPackage();
    EXPECT_EQ(load("a.txt"), "from disc");
    eFS::beginGroup("levels/farm", "en", 0);
    EXPECT_FALSE(eFS::isInStreamMode());
    EXPECT_EQ(load("A.TXT"), "from package");
    // Inside the group there is no fallback to the disc, although b.txt exists there.
    EXPECT_EQ(eFS::fileExists("b.txt"), 0);
    EXPECT_FATAL(eFS::openFile("b.txt"), "File 'b.txt' not found in 'media.erpk'.");
    EXPECT_FATAL(load("big.bin"), "file 'big.bin' failed to read");
    eFS::startLang();
    eFS::endGroup();
    EXPECT_EQ(load("b.txt"), "disc only");
}

TEST_F(FrontEnd, StreamModeSeeksOnTheDiscOutsideGroups)
{
    put("media/x.txt", "0123456789");
    eGroupStreamWriter w("g");
    w.addFile("x.txt", "streamed");
    put("media/g.pak", w.build());
    eFS::enableStreamMode();
    int h = eFS::openFile("x.txt");
    eFS::seekFile(h, 4);
    char buf[4];
    eFS::readFile(h, buf, 3);
    EXPECT_EQ(asString(buf, 3), "456");
    eFS::closeFile(h);
    eFS::beginGroup("g", "en", 0);
    h = eFS::openFile("x.txt");
    // The same path now comes from the stream, which can't seek. The refusal leaves the handle
    // usable: its size is still that of "streamed", 8 bytes.
    EXPECT_FATAL(eFS::seekFile(h, 0), "seekFile() inside .pak or .pakz not supported.");
    EXPECT_EQ(eFS::fileSize(h), 8);
    eFS::closeFile(h);
    eFS::endGroup();
}

TEST_F(FrontEnd, FilesTouchedAtRunTimeAreReported)
{
    put("media/x.txt", "x");
    EXPECT_TRUE(eFS::startLoad());
    eFS::endLoad();
    EXPECT_FALSE(eFS::isLoading());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(load("x.txt"), "x");
    EXPECT_EQ(eFS::fileExists("x.txt"), 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Loading file 'x.txt' in RUNTIME.\nAccessing file 'x.txt' in RUNTIME.\n");
    // startLoad() returned true for the first load and returns false for this one. While a load
    // runs, touching a file prints nothing.
    EXPECT_FALSE(eFS::startLoad());
    ::testing::internal::CaptureStdout();
    eFS::fileExists("x.txt");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}
