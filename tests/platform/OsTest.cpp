#include "platform/os/os.h"
#include "support/TestSupport.h"

#include <atomic>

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
    EXPECT_FATAL(t.start([](void* p) { ++*static_cast<int*>(p); }, &runs), "Cannot start a thread.");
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
