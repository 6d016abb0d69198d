// The shading threads' pool: workers that wait for a job and run shares of
// it beside the thread that sent it, which returns when every share is done,
// or that draw the batches of small triangles queued while that thread goes
// on with the next primitives. A thread with nothing to run sleeps: it spins
// only a few microseconds for the next job or the share it waits for, since
// spinning longer costs more processor time than the wake-up it saves.
#include "platform/gfx/gfxThreads.h"

#include "platform/gfx/gfxInternal.h"

#include <algorithm>
#include <atomic>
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

// Pauses a waiting thread spins before it sleeps (a pause costs from a few
// cycles to a hundred and more, by processor): enough to catch a job sent
// or a share finished right behind the last, not more.
const int kSpinPauses = 64;

// Spins while pending() holds, at most kSpinPauses pauses; whether it still
// holds.
template <class Pending>
bool spinWhile(Pending&& pending)
{
    for (int i = 0; i < kSpinPauses; ++i)
    {
        if (!pending())
            return false;
        pause();
    }
    return pending();
}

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

// Jobs queued to run while the sender goes on (queueShares), in order: a
// share of a job may start once every share of the job before whose rows
// meet its rows is done, so that each row sees the jobs in the order they
// were sent. A share's state holds its job's number, times four, plus
// kOpen, kClaimed or kDone; a slot is used again only once every share of
// its job is done.
const int kQueued = kQueuedJobs;
const uint64_t kOpen = 0, kClaimed = 1, kDone = 2;
// "Up to the last job queued", as a job number.
const uint64_t kAllQueued = ~uint64_t(0) - 1;

struct Queued
{
    std::atomic<ShareJob> job{nullptr};
    std::atomic<void*> ctx{nullptr};
    std::atomic<int> shares{0};
    std::atomic<int64_t> rowFirst[kSlots + 1] = {};
    alignas(64) std::atomic<uint64_t> state[kSlots] = {};
    alignas(64) std::atomic<int> left{0}; // shares not done
};

// Calls tryRun(i) for shares 0 .. n - 1 in the order thread (of threads)
// claims them: its own run first (thread t of T the t-th part, in order),
// then the others' from their ends.
template <class TryRun>
void inClaimOrder(int thread, int threads, int n, TryRun&& tryRun)
{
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
    // Moves when any share (of a job sent or queued) is done: what a thread
    // waiting for other threads' shares sleeps on.
    alignas(64) std::atomic<uint32_t> progress{0};
    alignas(64) std::atomic<uint64_t> jobNumber{0};
    std::atomic<ShareJob> job{nullptr};
    std::atomic<void*> ctx{nullptr};
    // The job's shares first .. first + count - 1 of total.
    std::atomic<int> first{0}, count{0}, total{0};
    uint64_t sent = 0;
    std::atomic<bool> stop{false}; // read by workers as they wake

    ~Pool() { shutDown(); }

    void shutDown()
    {
        finish();
        if (workers.empty())
            return;
        stop.store(true, std::memory_order_relaxed);
        generation.fetch_add(1, std::memory_order_release);
        generation.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
        stop.store(false, std::memory_order_relaxed);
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
            shareDone();
        };
        inClaimOrder(thread, threads, n, tryRun);
    }

    // Tells the threads waiting for other threads' shares that one is done.
    void shareDone()
    {
        progress.fetch_add(1, std::memory_order_release);
        progress.notify_all();
    }

    // Sleeps until a share is done after the progress seen was read (at
    // once where one was already).
    void waitProgress(uint32_t seen)
    {
        if (spinWhile([&] { return progress.load(std::memory_order_acquire) == seen; }))
            progress.wait(seen, std::memory_order_acquire);
    }

    void work(int index, uint32_t seen)
    {
        for (;;)
        {
            if (spinWhile([&] { return generation.load(std::memory_order_acquire) == seen; }))
                while (generation.load(std::memory_order_acquire) == seen)
                    generation.wait(seen, std::memory_order_acquire);
            seen = generation.load(std::memory_order_acquire);
            if (stop.load(std::memory_order_relaxed))
                return;
            runQueued(index, kAllQueued);
            runClaimed(index);
        }
    }

    Queued queue[kQueued];
    std::atomic<uint64_t> queueHead{1}, queueTail{1}; // jobs head .. tail - 1 may still run

    void send(ShareJob j, void* c, int base, int m, int n)
    {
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
        wake();
    }

    void wake()
    {
        generation.store(generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        generation.notify_all();
    }

    // Whether every share of the jobs queued before job n whose rows meet
    // rows lo .. hi is done (so a share of job n drawing those may start).
    // A job's shares cover only the rows its batch reaches, so each job
    // still in the queue is looked at, not only the one before.
    bool before(uint64_t n, int64_t lo, int64_t hi)
    {
        for (uint64_t k = 1; k < uint64_t(kQueued) && k < n; ++k)
        {
            const uint64_t prev = n - k;
            Queued& q = queue[prev % kQueued];
            for (int j = 0; j < kSlots; ++j)
            {
                const uint64_t st = q.state[j].load(std::memory_order_acquire);
                if ((st >> 2) != prev)
                    break; // done with: its slot is used again
                if ((st & 3) == kDone)
                    continue;
                // Not done: the slot stays this job's, its rows can be read.
                const int64_t a = q.rowFirst[j].load(std::memory_order_relaxed);
                const int64_t b = q.rowFirst[j + 1].load(std::memory_order_relaxed) - 1;
                if (a <= b && a <= hi && lo <= b)
                    return false;
            }
        }
        return true;
    }

    // Runs the shares of queued jobs up to job last as they may start, this
    // thread's own part of each first, until none of those is left open. A
    // thread whose open shares wait for earlier shares that others run
    // sleeps until a share is done.
    void runQueued(int thread, uint64_t last)
    {
        for (;;)
        {
            const uint32_t seen = progress.load(std::memory_order_acquire);
            const uint64_t head = queueHead.load(std::memory_order_acquire);
            const uint64_t tail = std::min(queueTail.load(std::memory_order_acquire), last + 1);
            bool open = false, ran = false;
            for (uint64_t n = head; n < tail && !ran; ++n)
            {
                Queued& q = queue[n % kQueued];
                const uint64_t mine = n << 2;
                const int m = q.shares.load(std::memory_order_relaxed);
                const auto tryRun = [&](int i) {
                    if (ran || q.state[i].load(std::memory_order_acquire) != (mine | kOpen))
                        return;
                    open = true;
                    const int64_t lo = q.rowFirst[i].load(std::memory_order_relaxed);
                    const int64_t hi = q.rowFirst[i + 1].load(std::memory_order_relaxed) - 1;
                    if (n > head && lo <= hi && !before(n, lo, hi))
                        return;
                    uint64_t expect = mine | kOpen;
                    if (!q.state[i].compare_exchange_strong(expect, mine | kClaimed, std::memory_order_acq_rel))
                        return;
                    q.job.load(std::memory_order_relaxed)(i, m, thread, q.ctx.load(std::memory_order_relaxed));
                    q.state[i].store(mine | kDone, std::memory_order_release);
                    q.left.fetch_sub(1, std::memory_order_acq_rel);
                    shareDone();
                    ran = true;
                };
                inClaimOrder(thread, threads, m, tryRun);
            }
            if (!open)
                return;
            if (!ran)
                waitProgress(seen);
        }
    }

    // Drops the finished jobs from the front of the queue (the sender only).
    void retire()
    {
        uint64_t head = queueHead.load(std::memory_order_relaxed);
        const uint64_t tail = queueTail.load(std::memory_order_relaxed);
        while (head < tail && queue[head % kQueued].left.load(std::memory_order_acquire) == 0)
            ++head;
        queueHead.store(head, std::memory_order_release);
    }

    // Runs and waits for every queued job up to job last.
    void finishQueued(uint64_t last)
    {
        const auto finished = [&] {
            retire();
            const uint64_t head = queueHead.load(std::memory_order_relaxed);
            return head > last || head == queueTail.load(std::memory_order_relaxed);
        };
        if (finished())
            return;
        runQueued(0, last);
        for (;;)
        {
            const uint32_t seen = progress.load(std::memory_order_acquire);
            if (finished())
                return;
            waitProgress(seen);
        }
    }

    void finish() { finishQueued(kAllQueued); }

    // Queues a job; its number.
    uint64_t queueJob(ShareJob j, void* c, int n, const int64_t* rowFirst)
    {
        if (workers.empty())
            start();
        const uint64_t number = queueTail.load(std::memory_order_relaxed);
        if (number - queueHead.load(std::memory_order_relaxed) >= kQueued)
            finishQueued(number - kQueued);
        Queued& q = queue[number % kQueued];
        q.job.store(j, std::memory_order_relaxed);
        q.ctx.store(c, std::memory_order_relaxed);
        q.shares.store(n, std::memory_order_relaxed);
        for (int i = 0; i <= n; ++i)
            q.rowFirst[i].store(rowFirst[i], std::memory_order_relaxed);
        q.left.store(n, std::memory_order_relaxed);
        for (int i = 0; i < kSlots; ++i)
            q.state[i].store(i < n ? (number << 2) | kOpen : (number << 2) | kDone, std::memory_order_release);
        queueTail.store(number + 1, std::memory_order_release);
        wake();
        return number;
    }

    bool queuedDone(uint64_t number)
    {
        retire();
        return number < queueHead.load(std::memory_order_relaxed);
    }

    // Runs a job and waits for it; queued jobs finish first, unless the job
    // may run beside them.
    void run(ShareJob j, void* c, int n, bool beside)
    {
        if (!beside)
            finish();
        if (workers.empty())
            start();
        // More shares than slots go as several jobs.
        for (int base = 0; base < n; base += kSlots)
        {
            const int m = std::min(kSlots, n - base);
            send(j, c, base, m, n);
            runClaimed(0);
            for (;;)
            {
                const uint32_t seen = progress.load(std::memory_order_acquire);
                if (finished.load(std::memory_order_acquire) == m)
                    break;
                waitProgress(seen);
            }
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
    // What finishShares does once every queued job is done.
    void (*done)(void*) = nullptr;
    void* doneCtx = nullptr;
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

void finishShares()
{
    ThreadPoolState& tp = g_threadPool;
    if (tp.pool)
        tp.pool->finish();
    if (!tp.done)
        return;
    void (*const done)(void*) = tp.done;
    tp.done = nullptr;
    done(tp.doneCtx);
}

namespace {

// The pool for n threads, its workers started for that many.
Pool& poolFor(int n)
{
    ThreadPoolState& tp = g_threadPool;
    if (!tp.pool)
        tp.pool = std::make_unique<Pool>();
    if (tp.pool->threads != n)
    {
        tp.pool->shutDown();
        tp.pool->threads = n;
    }
    return *tp.pool;
}

void runSharesOf(ShareJob job, void* ctx, int shares, bool beside)
{
    const int n = shadingThreads();
    if (n <= 1)
    {
        for (int i = 0; i < shares; ++i)
            job(i, shares, 0, ctx);
        return;
    }
    poolFor(n).run(job, ctx, shares, beside);
}

} // namespace

void runShares(ShareJob job, void* ctx, int shares)
{
    finishShares();
    runSharesOf(job, ctx, shares, false);
}

void runSharesBesideQueued(ShareJob job, void* ctx, int shares)
{
    runSharesOf(job, ctx, shares, true);
}

uint64_t queueShares(ShareJob job, void* ctx, int shares, const int64_t* rowFirst, void (*done)(void*),
                     void* doneCtx)
{
    ThreadPoolState& tp = g_threadPool;
    const int n = shadingThreads();
    const bool queued = n > 1 && shares <= kSlots;
    if (!queued)
        runShares(job, ctx, shares);
    tp.done = done;
    tp.doneCtx = doneCtx;
    return queued ? poolFor(n).queueJob(job, ctx, shares, rowFirst) : 0;
}

bool sharesDone(uint64_t number)
{
    const ThreadPoolState& tp = g_threadPool;
    return !number || !tp.pool || tp.pool->queuedDone(number);
}

void waitShares(uint64_t number)
{
    ThreadPoolState& tp = g_threadPool;
    if (number && tp.pool)
        tp.pool->finishQueued(number);
}

} // namespace gfxi

void gfxSetThreads(int n)
{
    gfxi::finishShares();
    gfxi::g_threadPool.wanted = n;
    gfxi::g_threadPool.count = 0;
}

int gfxGetThreads()
{
    return gfxi::shadingThreads();
}
