#include "platform/os/os.h"
#include "support/TestSupport.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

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
