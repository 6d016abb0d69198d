#include "platform/os/os.h"
#include "platform/os/osFile.h"
#include "support/TestSupport.h"

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(OsHeaps, BudgetsAndAccounting)
{
    size_t m1 = osHeapSize(OS_HEAP_MEM1), m2 = osHeapSize(OS_HEAP_MEM2);
    osInitHeaps(1024, 1 << 20);
    size_t before = osHeapUsed(OS_HEAP_MEM1);
    void* a = osAllocFromHeap(OS_HEAP_MEM1, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(osHeapUsed(OS_HEAP_MEM1), before + 32);
    EXPECT_EQ(osAllocFromHeap(OS_HEAP_MEM1, 2000), nullptr);
    EXPECT_EQ(osAllocFromHeap(OS_HEAP_MEM1, 0), nullptr);
    osFreeToHeap(a);
    EXPECT_EQ(osHeapUsed(OS_HEAP_MEM1), before);
    osInitHeaps(m1, m2);
}

TEST(OsSemaphore, CountsAndBlocks)
{
    osSemaphore s;
    s.init(1);
    EXPECT_TRUE(s.tryWait());
    EXPECT_FALSE(s.tryWait());
    std::atomic<bool> got{false};
    osThread t;
    struct Ctx
    {
        osSemaphore* s;
        std::atomic<bool>* got;
    } ctx{&s, &got};
    t.start(
        [](void* p) {
            Ctx* c = static_cast<Ctx*>(p);
            c->s->wait();
            *c->got = true;
        },
        &ctx);
    osSleepMicroseconds(1000);
    EXPECT_FALSE(got.load());
    s.signal();
    t.join();
    EXPECT_TRUE(got.load());
}

TEST(OsThread, RefusedStartIsTheFatalReport)
{
    osInjectThreadStartFailures(1);
    osThread t;
    int runs = 0;
    EXPECT_FATAL(t.start([](void* p) { ++*static_cast<int*>(p); }, &runs), "Cannot start a thread: Resource temporarily unavailable.");
    EXPECT_FALSE(t.running());
    // Only the injected start was refused.
    t.start([](void* p) { ++*static_cast<int*>(p); }, &runs);
    t.join();
    EXPECT_EQ(runs, 1);
}

namespace {
int g_resets = 0;
int g_powers = 0;
} // namespace

TEST(OsButtons, CallbacksRunWhenPolled)
{
    osSetResetCallback([] { ++g_resets; });
    osSetPowerCallback([] { ++g_powers; });
    osRaiseReset();
    EXPECT_EQ(g_resets, 0);
    osPollSignals();
    EXPECT_EQ(g_resets, 1);
    osRaisePower();
    osPollSignals();
    osPollSignals();
    EXPECT_EQ(g_powers, 1);
    osSetResetCallback(nullptr);
    osSetPowerCallback(nullptr);
}

namespace {
int g_childResets = 0;
int g_childPowers = 0;

// Runs in the child: the handlers, one or two signals, then what the polled
// callbacks saw as the exit status.
[[noreturn]] void signalChild(bool interruptIsReset, int first, int second)
{
    osSetInterruptIsReset(interruptIsReset);
    osInstallSignalHandlers();
    osSetResetCallback([] { ++g_childResets; });
    osSetPowerCallback([] { ++g_childPowers; });
    raise(first);
    if (!osSignalPending())
        std::_Exit(1);
    if (second)
        raise(second);
    osPollSignals();
    if (osSignalPending())
        std::_Exit(2);
    if (g_childResets)
        std::_Exit(10);
    std::_Exit(g_childPowers ? (osShutdownStatus() == 130 ? 21 : 20) : 3);
}
} // namespace

// The signals in a child process each: SIGTERM is the power button, Ctrl-C
// ends with 130 (or is the reset button when asked), and a second signal
// does not wait for the first to be served.
TEST(OsSignals, PowerInterruptResetAndASecondSignal)
{
    struct Case
    {
        const char* name;
        bool interruptIsReset;
        int first, second; // second 0: none
        int status;        // 10: reset; 20, 21: power, ending with 0 or 130; else 128 + the second signal
    };
    const Case cases[] = {
        {"SIGTERM is the power button", false, SIGTERM, 0, 20},
        {"Ctrl-C ends with 130", false, SIGINT, 0, 21},
        {"Ctrl-C as the reset button", true, SIGINT, 0, 10},
        {"a second SIGTERM ends at once", false, SIGTERM, SIGTERM, 128 + SIGTERM},
        {"a second Ctrl-C ends at once", false, SIGTERM, SIGINT, 128 + SIGINT},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(signalChild(c.interruptIsReset, c.first, c.second), testing::ExitedWithCode(c.status), "")
            << c.name;
}

// The one opener of files named from outside: only a plain file is read or
// written; what is not (a pipe with nobody at its other end, a device, a
// folder) is refused at once with why, never waited on or emptied.
TEST(OsPlainFile, OnlyAPlainFileIsOpenedAndNothingElseIsWaitedOn)
{
    const std::string dir = makeTempDir("plainfile");
    const std::string file = dir + "/file.txt", pipe = dir + "/pipe", readPipe = dir + "/readpipe";
    ASSERT_TRUE(writeTestFile(file, std::string("twelve bytes")));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(readPipe.c_str(), 0600), 0);
    // A pipe someone reads: its write end opens at once, and is still refused.
    const int reader = ::open(readPipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Case
    {
        std::string path;
        int flags;
        int err;
    };
    const Case cases[] = {
        {pipe, O_RDONLY, EINVAL},
        {pipe, O_WRONLY | O_CREAT | O_TRUNC, EINVAL},
        {readPipe, O_WRONLY | O_CREAT | O_TRUNC, EINVAL},
        {"/dev/full", O_WRONLY | O_CREAT | O_TRUNC, EINVAL},
        {"/dev/zero", O_RDONLY, EINVAL},
        {dir, O_RDONLY, EISDIR},
        {dir, O_WRONLY | O_CREAT | O_TRUNC, EISDIR},
        {dir + "/missing", O_RDONLY, ENOENT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + " " + std::to_string(c.flags));
        errno = 0;
        EXPECT_EQ(osOpenPlainFile(c.path.c_str(), c.flags), -1);
        EXPECT_EQ(errno, c.err);
    }
    ::close(reader);
    EXPECT_STREQ(osPlainFileError(EINVAL), "not a plain file (a pipe, a device or a socket)");

    // A plain file reads, and is emptied for writing only once it proves one;
    // the descriptor blocks as any file's does.
    std::string text;
    ASSERT_TRUE(osReadHostFile(file.c_str(), text));
    EXPECT_EQ(text, "twelve bytes");
    EXPECT_FALSE(osReadHostFile(pipe.c_str(), text));
    EXPECT_EQ(errno, EINVAL);
    const int fd = osOpenPlainFile(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 0);
    ::close(fd);
    FILE* f = osOpenPlainStream((dir + "/new.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(std::fputs("made", f), 0);
    EXPECT_EQ(std::fclose(f), 0);
    ASSERT_TRUE(osReadHostFile((dir + "/new.txt").c_str(), text));
    EXPECT_EQ(text, "made");
}
