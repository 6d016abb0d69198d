/*
 * Runs the disc layer against a real temporary folder holding plain files, links and a pipe. The
 * parameterised tests run once with kernel confinement and once without, and expect the same
 * results from both. Reads are asynchronous: a test starts one, then polls the drive status or
 * runs the callbacks itself, and the outcome arrives in a ReadResult. Each test must close its
 * handles, which the fixture checks at the end.
 */
#include "platform/disc/disc.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ReadResult
{
    int calls = 0;
    int result = 0;
};

// Writes through ctx, so the ReadResult must outlive the read. Counting the calls shows a callback
// that ran twice or not at all.
void onRead(int result, void* ctx)
{
    ReadResult* r = static_cast<ReadResult*>(ctx);
    ++r->calls;
    r->result = result;
}

class HostDisc : public ::testing::TestWithParam<bool>
{
protected:
    RestoreDiscRoot restoreRoot;
    void SetUp() override
    {
        outside = makeTempDir("outside");
        root = makeTempDir("disc");
        writeTestFile(root + "/media/a.txt", "inside");
        writeTestFile(outside + "/secret.txt", "secret");
        makeFolders(root + "/media/dir");
        // The targets outside really exist, so a refusal cannot be put down to a dangling link.
        fs::create_symlink(fs::path(outside) / "secret.txt", fs::path(root) / "media/out.txt");
        fs::create_symlink(fs::path(outside), fs::path(root) / "media/outdir");
        // A relative target resolves from the link's own folder, here media.
        fs::create_symlink("a.txt", fs::path(root) / "media/alias.txt");
        ASSERT_EQ(::mkfifo((root + "/media/pipe").c_str(), 0600), 0);
        discSetRoot(root.c_str());
        discUseKernelConfinement(GetParam());
        discClearInjections();
    }
    void TearDown() override
    {
        // The switch outlives the fixture, so the setting made for the false parameter must not
        // leak into later tests.
        discUseKernelConfinement(true);
        EXPECT_EQ(discOpenCount(), 0);
    }
    std::string root, outside;
};

} // namespace

TEST_P(HostDisc, OpensOnlyPlainFilesInsideTheFolder)
{
    std::string up = "../" + fs::path(outside).filename().string() + "/secret.txt";
    std::string absolute = outside + "/secret.txt";
    // Each refusal says why: a name spelt out of the folder names nothing on
    // it; a link out of it is not followed; what is no plain file (a pipe
    // nobody writes to among them) is never waited on.
    struct Case
    {
        const char* path;
        int err;
    };
    // The rows keep pointers into up and absolute, so both strings must stay alive and unchanged
    // while the table is used.
    const Case refused[] = {
        {"media/out.txt", EXDEV}, // a link that leaves the folder
        {"media/outdir/secret.txt", EXDEV},
        {"media/../../x", ENOENT}, // ".." in the spelling
        {up.c_str(), ENOENT},
        {absolute.c_str(), ENOENT},
        {"media/dir", EISDIR}, // not a plain file
        {"media/pipe", EINVAL},
        {"media/missing.txt", ENOENT},
        {"", ENOENT},
    };
    for (const Case& c : refused)
    {
        // Cleared so that a value left by the previous row cannot pass. The check below also has
        // to come before discExists, which may change errno.
        errno = 0;
        EXPECT_EQ(discOpen(c.path), DISC_OPEN_NOT_FOUND) << c.path;
        EXPECT_EQ(errno, c.err) << c.path;
        EXPECT_FALSE(discExists(c.path)) << c.path;
    }
    const std::string disc = root;
    EXPECT_EQ(discDescribeRefusal("media/out.txt", EXDEV),
              disc + "/media/out.txt is a link that leaves the disc folder " + disc + ", which is not followed.");
    EXPECT_EQ(discDescribeRefusal("media/pipe", EINVAL),
              disc + "/media/pipe cannot be read from the disc: not a plain file (a pipe, a device or a socket).");
    int h = discOpen("media/alias.txt"); // a link that stays inside is fine
    ASSERT_GE(h, 0);
    EXPECT_EQ(discSize(h), 6);
    discClose(h);
    EXPECT_TRUE(discExists("media/./a.txt"));
}

TEST_P(HostDisc, ReadsCompleteThroughPolledCallbacks)
{
    int h = discOpen("media/a.txt");
    ASSERT_GE(h, 0);
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    ReadResult r;
    // Ten bytes from offset 2 of the six-byte "inside": four come from the file, six are zero
    // fill, and the result still counts all ten.
    ASSERT_TRUE(discReadAsync(h, buf, 10, 2, &onRead, &r));
    // The callback runs only on the thread that polls the drive.
    while (discGetDriveStatus() == DISC_STATUS_BUSY)
        ;
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.result, 10);
    EXPECT_EQ(std::string(buf, 10), std::string("side\0\0\0\0\0\0", 10)); // past the end reads as zero
    EXPECT_EQ(buf[10], 'x');
    EXPECT_FALSE(discIsBusy(h));

    // A closed file's callbacks never run.
    ReadResult dropped;
    // Nothing polls between this read and the close, so its callback is still undelivered when the
    // handle goes away.
    ASSERT_TRUE(discReadAsync(h, buf, 4, 0, &onRead, &dropped));
    discClose(h);
    discRunCallbacks();
    EXPECT_EQ(dropped.calls, 0);
    EXPECT_FALSE(discReadAsync(h, buf, 4, 0, &onRead, &dropped));
}

TEST_P(HostDisc, InjectedStatusesAndErrors)
{
    const int statuses[] = {DISC_STATUS_COVER_OPEN, DISC_STATUS_BUSY};
    // Each status call uses up one injected value in order; after the two, the real status shows
    // again.
    discInjectDriveStatus(statuses, 2);
    EXPECT_EQ(discGetDriveStatus(), DISC_STATUS_COVER_OPEN);
    EXPECT_EQ(discGetDriveStatus(), DISC_STATUS_BUSY);
    EXPECT_EQ(discGetDriveStatus(), DISC_STATUS_READY);

    int h = discOpen("media/a.txt");
    ASSERT_GE(h, 0);
    char buf[8];
    ReadResult r;
    // One error is injected, so the first read fails and the same read repeated below succeeds.
    discInjectReadErrors(1);
    discReadAsync(h, buf, 4, 0, &onRead, &r);
    while (discGetDriveStatus() != DISC_STATUS_READY)
        ;
    EXPECT_EQ(r.result, DISC_RESULT_FATAL);
    discReadAsync(h, buf, 4, 0, &onRead, &r);
    while (discGetDriveStatus() != DISC_STATUS_READY)
        ;
    EXPECT_EQ(r.result, 4);
    EXPECT_EQ(std::string(buf, 4), "insi");

    ReadResult cancelled;
    discReadAsync(h, buf, 4, 0, &onRead, &r);
    // The cancel reports to its own ReadResult, which keeps its callback apart from the read's.
    discCancelAsync(h, &onRead, &cancelled);
    discRunCallbacks();
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_FALSE(discIsBusy(h));
    discClose(h);
}

INSTANTIATE_TEST_SUITE_P(Confinement, HostDisc, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Kernel" : "ResolvedPath"; });

TEST(HostDiscOption, ParsesTheFolderOption)
{
    // Copied into a string because parsing the option replaces the root, which is put back at the
    // end for later tests.
    std::string before = discGetRoot();
    EXPECT_FALSE(discParseOption("-stream"));
    EXPECT_TRUE(discParseOption("-disc=/some/folder"));
    EXPECT_STREQ(discGetRoot(), "/some/folder");
    discSetRoot(before.c_str());
}
