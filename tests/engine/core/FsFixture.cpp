/*
 * Gives each file-system test a temporary disc root with a media folder, and resets eFS, the disc
 * injections and the hooks around it. The helpers write files below that root and make repeatable
 * contents.
 */
#include "engine/core/FsFixture.h"

#include "engine/core/DiscHooks.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"

void DiscTest::SetUp()
{
    root = makeTempDir("disc");
    makeFolders(root + "/media");
    discSetRoot(root.c_str());
    discClearInjections();
    initLoadingSema();
    eFS::shutdown();
}

void DiscTest::TearDown()
{
    eFS::shutdown();
    discClearInjections();
    setErrorBoxHook(nullptr);
    setRestartDemandHook(nullptr);
    setMusicMuteHooks(nullptr);
    // Counted after shutdown(), so files that shutdown() itself closes aren't held against the
    // test.
    EXPECT_EQ(discOpenCount(), 0) << "a test left a disc file open";
}

void DiscTest::put(const std::string& path, const eByteBuffer& bytes)
{
    ASSERT_TRUE(writeTestFile(root + "/" + path, bytes.data(), bytes.size()));
}

void DiscTest::put(const std::string& path, const std::string& text)
{
    put(path, eByteBuffer(text.begin(), text.end()));
}

eByteBuffer patternBytes(size_t n, uint32_t seed)
{
    eByteBuffer b(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i)
    {
        x = x * 214013u + 2531011u;
        // The low bits of such a generator repeat after a few steps, so the byte comes from bits
        // 16 to 23.
        b[i] = uint8_t(x >> 16);
    }
    return b;
}

std::string asString(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}
