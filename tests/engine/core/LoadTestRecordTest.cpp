// The load test's record made into a group stream ("-loadtest -build") and
// the same load read back from it in stream mode.
#include "engine/core/FsFixture.h"

#include <filesystem>

namespace
{
std::string readItem(const char* path)
{
    const int h = eFS::openFile(path);
    const int n = eFS::fileSize(h);
    std::string s(size_t(n), '\0');
    EXPECT_EQ(eFS::readFile(h, s.data(), unsigned(n)), n);
    eFS::closeFile(h);
    return s;
}

// One group's load: its files and existence tests in a fixed order, and the
// answers it got. The tests right before another test are the ones a stream
// must keep; the test of a file opened next is answered by the file itself.
std::string load()
{
    std::string seen;
    eFS::beginGroup("levels/farm", "en", 0);
    seen += std::to_string(eFS::fileExists("levels/farm/missing.ini"));
    seen += std::to_string(eFS::fileExists("levels/farm/Misc.ini"));
    seen += "|" + readItem("levels/farm/base.ar") + "|";
    seen += std::to_string(eFS::fileExists("levels/farm/nope.ar"));
    seen += std::to_string(eFS::fileExists("levels/farm/base.ar"));
    seen += "|" + readItem("levels/farm/base.ar") + "|";
    eFS::startLang();
    seen += readItem("lang/en/text.txt");
    eFS::endGroup();
    return seen;
}
} // namespace

TEST_F(DiscTest, ALoadRecordedByTheLoadTestReadsBackFromItsGroupStream)
{
    put("media/levels/farm/misc.ini", std::string("heroScript=x\n"));
    put("media/levels/farm/base.ar", std::string("base bytes"));
    put("media/lang/en/text.txt", std::string("hello"));
    put("media/other.txt", std::string("outside"));

    eFS::beginLoadTest();
    EXPECT_EQ(readItem("other.txt"), "outside"); // outside every group: not recorded
    const std::string plain = load();
    EXPECT_EQ(plain, "01|base bytes|01|base bytes|hello");
    load(); // a group loaded again keeps its first record
    eFS::endLoadTest(true);
    EXPECT_TRUE(std::filesystem::exists(root + "/media/levels/farm.pak"));
    EXPECT_FALSE(std::filesystem::exists(root + "/media/other.txt.pak"));

    // The disc's files change; the stream still holds what the load read.
    put("media/levels/farm/base.ar", std::string("changed"));
    eFS::shutdown();
    eFS::enableStreamMode();
    EXPECT_EQ(load(), plain);
}

TEST_F(DiscTest, WithoutBuildTheLoadTestWritesNoStream)
{
    put("media/levels/farm/misc.ini", std::string("x"));
    put("media/levels/farm/base.ar", std::string("b"));
    put("media/lang/en/text.txt", std::string("t"));
    eFS::beginLoadTest();
    load();
    eFS::endLoadTest(false);
    EXPECT_FALSE(std::filesystem::exists(root + "/media/levels/farm.pak"));
}
