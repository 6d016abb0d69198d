#include "engine/core/Platform.h"

#include "engine/core/Timer.h"
#include "platform/os/os.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

float eDeltaTimer::getNextDeltaTime()
{
    float dt = m_start == 0 ? 1.0f : 30.0f * timerStop(m_start);
    m_start = timerStart();
    return dt;
}

namespace {
struct LoadingSema
{
    osSemaphore sema;
    std::atomic<int> waiters{0};
    // Counts every take, so a thread handing the semaphore over can tell
    // when the waiter has it.
    std::atomic<unsigned int> takes{0};
    std::atomic<std::thread::id> holder{};
};

LoadingSema& loadingSema()
{
    static LoadingSema sema;
    return sema;
}

thread_local long long t_holdBegan = 0;
thread_local long long t_longestHold = 0;
thread_local long long t_totalHold = 0;

long long nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void tookLoadingSema(LoadingSema& s)
{
    s.holder.store(std::this_thread::get_id());
    s.takes.fetch_add(1);
    t_holdBegan = nowMicros();
}
} // namespace

void initLoadingSema()
{
    loadingSema().sema.init(1);
}

void waitLoadingSema()
{
    LoadingSema& s = loadingSema();
    s.waiters.fetch_add(1);
    s.sema.wait();
    s.waiters.fetch_sub(1);
    tookLoadingSema(s);
}

void releaseLoadingSema()
{
    LoadingSema& s = loadingSema();
    if (s.holder.load() == std::this_thread::get_id())
    {
        const long long hold = nowMicros() - t_holdBegan;
        t_totalHold += hold;
        if (hold > t_longestHold)
            t_longestHold = hold;
        s.holder.store(std::thread::id());
    }
    s.sema.signal();
}

bool tryWaitLoadingSema()
{
    LoadingSema& s = loadingSema();
    if (!s.sema.tryWait())
        return false;
    tookLoadingSema(s);
    return true;
}

void yieldLoadingSema()
{
    LoadingSema& s = loadingSema();
    if (s.waiters.load() == 0 || s.holder.load() != std::this_thread::get_id())
        return;
    const unsigned int seen = s.takes.load();
    releaseLoadingSema();
    // The semaphore is not fair: without this wait the caller could take it
    // straight back before the waiter wakes.
    while (s.takes.load() == seen && s.waiters.load() > 0)
        std::this_thread::yield();
    waitLoadingSema();
}

void loadingSemaHoldTimes(long long& longest, long long& total)
{
    longest = t_longestHold;
    total = t_totalHold;
}

void resetLoadingSemaHoldTimes()
{
    t_longestHold = 0;
    t_totalHold = 0;
}

float eSqrt(float x0)
{
    // A negative has no root: the refinement below falls back to x0 and gives
    // x0 * x0. Taken here, the host's square root does not leave EDOM in errno.
    if (x0 < 0.0f)
        return x0 * x0;
    // The estimate: the host's exact reciprocal square root stands in for the
    // console's table; the refinement and the special cases are the console's.
    float e = 1.0f / std::sqrt(x0);
    float r = (e * 0.5f) * (3.0f - e * e * x0);
    if (!(r >= 0.0f))
        r = x0;
    return x0 * r;
}

double eSqrt(double x)
{
    return double(eSqrt(float(x)));
}

void testWii() {}
