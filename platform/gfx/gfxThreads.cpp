// The shading threads' pool: workers that wait for a job and run shares of
// it beside the thread that sent it, which returns when every share is done.
// A job is one primitive or pass, so a worker spins a short while for the
// next before it sleeps.
#include "platform/gfx/gfxThreads.h"

#include "platform/gfx/gfxInternal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sched.h>
#include <memory>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfxi {
namespace {

inline void pause()
{
#ifdef __SSE2__
    _mm_pause();
#endif
}

// Rounds of spinning before a waiting thread sleeps: a frame sends its large
// primitives close together.
const int kSpinRounds = 2000;
// How long a worker spins for the next job before it sleeps, whatever a
// pause costs on this processor (a few cycles on some, a hundred on
// others): waking a sleeping thread takes longer than most gaps between the
// jobs of a frame.
const auto kWorkerSpin = std::chrono::microseconds(100);

// Workers wait for a job, then claim its shares one at a time until none is
// left; the sender claims shares too. A share is claimed by whoever comes
// first, so a worker the system is slow to wake costs the sender nothing but
// the shares it runs itself: the sender waits only for shares a worker has
// begun. Each thread claims its own run of the shares first (thread t of T
// the t-th part, in order), then the others' from their ends: bands of the
// frame's rows go to the same thread from one pass to the next while every
// thread keeps up, so its rows stay in its own cache.
//
// A share's slot holds the number of the job that may claim it, times two,
// plus one once it is claimed; the sender opens the slots before it sends
// the job. A worker that wakes late finds nothing open for its job number.
const int kSlots = 64;

struct Pool
{
    int threads = 1; // the sender and threads - 1 workers
    std::vector<std::thread> workers;
    // What waiting workers read, what claims write and what finished shares
    // count each sit on their own cache line, so that claiming and finishing
    // shares does not disturb the threads spinning for the next job.
    alignas(64) std::atomic<uint32_t> generation{0}; // moves when a job is sent (or at the end)
    alignas(64) std::atomic<uint64_t> slot[kSlots] = {};
    alignas(64) std::atomic<int> finished{0}; // shares of the job run to the end
    alignas(64) std::atomic<uint64_t> jobNumber{0};
    std::atomic<ShareJob> job{nullptr};
    std::atomic<void*> ctx{nullptr};
    // The job's shares first .. first + count - 1 of total.
    std::atomic<int> first{0}, count{0}, total{0};
    uint64_t sent = 0;
    bool stop = false;

    ~Pool() { shutDown(); }

    void shutDown()
    {
        if (workers.empty())
            return;
        stop = true;
        generation.fetch_add(1, std::memory_order_release);
        generation.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
        stop = false;
    }

    void start()
    {
        // A worker that starts late still sees the job sent after this.
        const uint32_t now = generation.load(std::memory_order_relaxed);
        for (int i = 1; i < threads; ++i)
            workers.emplace_back([this, i, now] { work(i, now); });
    }

    // Runs the shares of the job last sent that are still open, this
    // thread's own first.
    void runClaimed(int thread)
    {
        const uint64_t open = jobNumber.load(std::memory_order_acquire) << 1;
        const ShareJob j = job.load(std::memory_order_relaxed);
        void* const c = ctx.load(std::memory_order_relaxed);
        const int base = first.load(std::memory_order_relaxed);
        const int n = count.load(std::memory_order_relaxed);
        const int all = total.load(std::memory_order_relaxed);
        const auto tryRun = [&](int i) {
            uint64_t expect = open;
            if (slot[i].load(std::memory_order_relaxed) != open ||
                !slot[i].compare_exchange_strong(expect, open | 1, std::memory_order_acq_rel))
                return;
            j(base + i, all, thread, c);
            finished.fetch_add(1, std::memory_order_release);
        };
        const int t = threads;
        for (int i = thread * n / t, end = (thread + 1) * n / t; i < end; ++i)
            tryRun(i);
        for (int k = 1; k < t; ++k)
        {
            const int other = (thread + k) % t;
            for (int i = (other + 1) * n / t - 1, end = other * n / t; i >= end; --i)
                tryRun(i);
        }
    }

    void work(int index, uint32_t seen)
    {
        for (;;)
        {
            uint32_t now = seen;
            const auto until = std::chrono::steady_clock::now() + kWorkerSpin;
            while ((now = generation.load(std::memory_order_acquire)) == seen)
            {
                for (int i = 0; i < 16 && generation.load(std::memory_order_relaxed) == seen; ++i)
                    pause();
                if (std::chrono::steady_clock::now() >= until)
                    break;
            }
            while ((now = generation.load(std::memory_order_acquire)) == seen)
                generation.wait(seen, std::memory_order_acquire);
            seen = now;
            if (stop)
                return;
            runClaimed(index);
        }
    }

    void run(ShareJob j, void* c, int n)
    {
        if (workers.empty())
            start();
        // More shares than slots go as several jobs.
        for (int base = 0; base < n; base += kSlots)
        {
            const int m = std::min(kSlots, n - base);
            const uint64_t number = ++sent;
            job.store(j, std::memory_order_relaxed);
            ctx.store(c, std::memory_order_relaxed);
            first.store(base, std::memory_order_relaxed);
            count.store(m, std::memory_order_relaxed);
            total.store(n, std::memory_order_relaxed);
            finished.store(0, std::memory_order_relaxed);
            for (int i = 0; i < m; ++i)
                slot[i].store(number << 1, std::memory_order_relaxed);
            jobNumber.store(number, std::memory_order_release);
            generation.store(generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            generation.notify_all();
            runClaimed(0);
            for (int i = 0; i < kSpinRounds * 16 && finished.load(std::memory_order_acquire) != m; ++i)
                pause();
            while (finished.load(std::memory_order_acquire) != m)
                std::this_thread::yield();
        }
    }
};

// The pool, made at the first shared primitive; its size is settled from
// gfxSetThreads (0, the default: the cores this process may run on, so a
// game pinned to fewer cores starts no more threads than it has).
struct ThreadPoolState
{
    int wanted = 0;
    int count = 0; // 0: not settled yet
    std::unique_ptr<Pool> pool;
};
ThreadPoolState g_threadPool;

int settle(int n)
{
    if (n <= 0)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        n = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
    }
    return n < 1 ? 1 : n > gfxMaxThreads ? gfxMaxThreads : n;
}

} // namespace

void splitRowsByWork(const float* work, int rows, int bands, int* first)
{
    double total = 0.0;
    for (int r = 0; r < rows; ++r)
        total += work[r] > 0.0f ? work[r] : 0.0f;
    first[0] = 0;
    first[bands] = rows;
    if (!(total > 0.0) || total > 1e30)
    {
        for (int n = 1; n < bands; ++n)
            first[n] = int(int64_t(rows) * n / bands);
        return;
    }
    // A row goes to the band that holds the greater part of its work.
    double done = 0.0;
    int r = 0;
    for (int n = 1; n < bands; ++n)
    {
        const double goal = total * n / bands;
        while (r < rows)
        {
            const double w = work[r] > 0.0f ? work[r] : 0.0f;
            if (done + 0.5 * w >= goal)
                break;
            done += w;
            ++r;
        }
        first[n] = r;
    }
}

int shadingThreads()
{
    if (!g_threadPool.count)
        g_threadPool.count = settle(g_threadPool.wanted);
    return g_threadPool.count;
}

void runShares(ShareJob job, void* ctx, int shares)
{
    const int n = shadingThreads();
    if (n <= 1)
    {
        for (int i = 0; i < shares; ++i)
            job(i, shares, 0, ctx);
        return;
    }
    if (!g_threadPool.pool)
        g_threadPool.pool = std::make_unique<Pool>();
    if (g_threadPool.pool->threads != n)
    {
        g_threadPool.pool->shutDown();
        g_threadPool.pool->threads = n;
    }
    g_threadPool.pool->run(job, ctx, shares);
}

} // namespace gfxi

void gfxSetThreads(int n)
{
    gfxi::g_threadPool.wanted = n;
    gfxi::g_threadPool.count = 0;
}

int gfxGetThreads()
{
    return gfxi::shadingThreads();
}
