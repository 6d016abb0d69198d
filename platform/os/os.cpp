/*
 * Runs the host layer on the C++ library and POSIX calls. A heap block carries a header, written
 * by osAllocFromHeap and read back by osFreeToHeap to credit the right budget. A first signal only
 * sets flags in the handler; osPollSignals takes them later and runs the callbacks on its caller's
 * thread. osSetCommandLine has to come before osRestart, which replaces the process and hands its
 * text on in an environment variable that osTakeResumeState removes.
 */
#include "platform/os/os.h"
#include "platform/os/osFile.h"
#include "platform/os/osThreadStart.h"

#include <atomic>
#include <cstdarg>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

// ---------------------------------------------------------------------------
// Heaps

namespace {

// Every heap block starts with this header, padded to 32 bytes so that the
// caller's part keeps the 32-byte alignment the graphics code expects.
struct BlockHeader
{
    uint32_t magic;
    int32_t heap;
    uint64_t size;
    // 4 + 4 + 8 + 16 = 32 bytes, so a caller's part that starts right after the header is as
    // aligned as the raw block.
    uint8_t pad[16];
};
static_assert(sizeof(BlockHeader) == 32, "block header must keep 32-byte alignment");

const uint32_t kBlockMagic = 0x48454150; // "HEAP"

struct Heap
{
    std::atomic<size_t> size{0};
    std::atomic<size_t> used{0};
};

// The heaps' accounts, for the length of the program (blocks may be taken
// and given back before main and after it).
struct HeapState
{
    Heap heaps[OS_HEAP_COUNT];
    std::atomic<bool> ready{false};
    std::atomic<ptrdiff_t> general{0};
    std::atomic<size_t> generalCount{0};
    std::mutex mutex;
};
HeapState g_heap;

} // namespace

void osInitHeaps(size_t mem1Bytes, size_t mem2Bytes)
{
    g_heap.heaps[OS_HEAP_MEM1].size = mem1Bytes;
    g_heap.heaps[OS_HEAP_MEM2].size = mem2Bytes;
    g_heap.ready = true;
}

bool osHeapsInitialized()
{
    return g_heap.ready;
}

void* osAllocFromHeap(int heap, size_t size)
{
    if (size == 0 || heap < 0 || heap >= OS_HEAP_COUNT)
        return nullptr;
    // Rounds up to a multiple of 32: 1 becomes 32, 33 becomes 64. A size too near the top of
    // size_t wraps to 0, which the next test refuses.
    size_t rounded = (size + 31) & ~size_t(31);
    if (rounded < size)
        return nullptr;
    Heap& h = g_heap.heaps[heap];
    {
        // Test and charge share one lock, so two allocations cannot both claim the same last
        // bytes. Comparing with cap - rounded avoids a sum that could wrap: cap 100, used 64,
        // rounded 64 is refused, as 64 > 36.
        std::lock_guard<std::mutex> lock(g_heap.mutex);
        size_t used = h.used.load();
        size_t cap = h.size.load();
        // Only the direct allocations count against the budget: the host's
        // general allocations are reported with MEM2 but never make a direct
        // allocation fail.
        if (rounded > cap || used > cap - rounded)
            return nullptr;
        h.used = used + rounded;
    }
    // The bytes are already charged, so this needs no lock, but a refusal has to take the charge
    // back.
    void* raw = std::aligned_alloc(32, sizeof(BlockHeader) + rounded);
    if (!raw)
    {
        h.used -= rounded;
        return nullptr;
    }
    BlockHeader* hdr = static_cast<BlockHeader*>(raw);
    hdr->magic = kBlockMagic;
    hdr->heap = heap;
    hdr->size = rounded;
    return hdr + 1;
}

void osFreeToHeap(void* p)
{
    if (!p)
        return;
    // A pointer without the mark ends the process here, since its heap number and size would spoil
    // the accounts.
    BlockHeader* hdr = static_cast<BlockHeader*>(p) - 1;
    if (hdr->magic != kBlockMagic || hdr->heap < 0 || hdr->heap >= OS_HEAP_COUNT)
    {
        osReport("osFreeToHeap: block does not belong to a heap\n");
        std::abort();
    }
    g_heap.heaps[hdr->heap].used -= hdr->size;
    hdr->magic = 0;
    std::free(hdr);
}

int osHeapOfBlock(const void* p)
{
    const BlockHeader* hdr = static_cast<const BlockHeader*>(p) - 1;
    return hdr->heap;
}

size_t osHeapSize(int heap)
{
    return g_heap.heaps[heap].size;
}

size_t osHeapUsed(int heap)
{
    size_t used = g_heap.heaps[heap].used;
    if (heap == OS_HEAP_MEM2)
        used += osGeneralAllocated();
    return used;
}

// General allocations can push MEM2 past its budget, so the result stops at 0 instead of wrapping.
// Budget 1000, 320 direct and 900 general bytes give 0, yet a direct request for 512 still fits
// the budget.
size_t osCheckHeap(int heap)
{
    size_t used = osHeapUsed(heap);
    size_t size = g_heap.heaps[heap].size;
    return used >= size ? 0 : size - used;
}

// A block given back comes as a negative amount and leaves the block count alone. Relaxed order is
// enough for totals that guard no other data.
void osNoteGeneralAlloc(ptrdiff_t bytes)
{
    g_heap.general.fetch_add(bytes, std::memory_order_relaxed);
    if (bytes > 0)
        g_heap.generalCount.fetch_add(1, std::memory_order_relaxed);
}

size_t osGeneralAllocCount()
{
    return g_heap.generalCount.load(std::memory_order_relaxed);
}

size_t osGeneralAllocated()
{
    ptrdiff_t v = g_heap.general.load(std::memory_order_relaxed);
    return v < 0 ? 0 : size_t(v);
}

// ---------------------------------------------------------------------------
// Time

namespace {

uint64_t steadyTicks()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

// Where the clock reads, for the length of the program (tests replace it).
struct TimeState
{
    // Never null: osSetTimeSource puts steadyTicks in place of null, so osGetTime calls it
    // untested.
    std::atomic<osTimeSource> source{&steadyTicks};
};
TimeState g_time;

} // namespace

uint64_t osGetTime()
{
    return g_time.source.load()();
}

uint64_t osTicksPerSecond()
{
    // steadyTicks counts nanoseconds, so the two must change together.
    return 1000000000ull;
}

osTimeSource osSetTimeSource(osTimeSource source)
{
    return g_time.source.exchange(source ? source : &steadyTicks);
}

void osSleepMicroseconds(uint64_t us)
{
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// ---------------------------------------------------------------------------
// Debug report

void osReport(const char* text)
{
    std::fputs(text, stderr);
}

void osLog(const char* text)
{
    std::fflush(stdout);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void osLogRefusal(const char* text)
{
    osLog(text);
    if (!osReportSharesStdout())
    {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

// With name "-size=", "-SIZE=Ab" gives "Ab"; a bare "-v" matches "-V" but not "-verbose", since
// arg has to end there. The result points into arg and lives no longer than it.
const char* osOptionValue(const char* arg, const char* name)
{
    if (!arg || !name)
        return nullptr;
    const size_t n = std::strlen(name);
    if (strncasecmp(arg, name, n) != 0)
        return nullptr;
    if (n > 0 && name[n - 1] == '=')
        return arg + n;
    return arg[n] == 0 ? arg + n : nullptr;
}

bool osOptionNumber(const char* text, long lo, long hi, long* out)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    long n = 0;
    for (const char* p = text; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        const long digit = *p - '0';
        // Tested before the digit is added, so n never passes hi or overflows. With hi 255, "256"
        // stops at n = 25: equal to 25, and 6 is over 5.
        if (n > hi / 10 || (n == hi / 10 && digit > hi % 10))
            return false;
        n = n * 10 + digit;
    }
    if (n < lo)
        return false;
    *out = n;
    return true;
}

namespace
{
// Who is told of a fatal error before the program ends.
struct FatalState
{
    osFatalHandler handler = nullptr;
};
FatalState g_fatal;
} // namespace

osFatalHandler osSetFatalHandler(osFatalHandler handler)
{
    osFatalHandler old = g_fatal.handler;
    g_fatal.handler = handler;
    return old;
}

void osFatalAt(const char* file, int line, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // A handler may end by throwing or by leaving the process; one that returns falls through to
    // the plain message and exit, so the noreturn promise holds.
    if (g_fatal.handler)
        g_fatal.handler(file, line, message);
    std::fprintf(stderr, "\nError: %s\n", message);
    std::exit(1);
}

// ---------------------------------------------------------------------------
// Semaphore

struct osSemaphore::Impl
{
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
};

osSemaphore::osSemaphore() : m_impl(new Impl) {}
osSemaphore::~osSemaphore() { delete m_impl; }

void osSemaphore::init(int count)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->count = count;
}

void osSemaphore::wait()
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    // The count is tested again under the lock after each wake, so a spurious wake, or another
    // thread taking the count first, only leads back to waiting.
    m_impl->cv.wait(lock, [this] { return m_impl->count > 0; });
    --m_impl->count;
}

bool osSemaphore::tryWait()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->count <= 0)
        return false;
    --m_impl->count;
    return true;
}

void osSemaphore::signal()
{
    {
        // Raised under the lock so that a waiter between its test and its sleep cannot miss the
        // notification.
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        ++m_impl->count;
    }
    m_impl->cv.notify_one();
}

int osSemaphore::value() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->count;
}

// ---------------------------------------------------------------------------
// Threads

struct osThread::Impl
{
    std::thread thread;
    std::atomic<bool> running{false};
};

osThread::osThread() : m_impl(new Impl) {}

osThread::~osThread()
{
    // Destroying a joinable std::thread ends the program, and the thread still writes running in
    // Impl, so the join comes before the delete.
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    delete m_impl;
}

void osThread::start(Entry entry, void* arg, int, int)
{
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    // Set before the thread exists: set afterwards, it could overwrite the false of a short entry
    // that had already finished.
    m_impl->running = true;
    Impl* impl = m_impl;
    int cause = osStartThread(m_impl->thread, [impl, entry, arg] {
        entry(arg);
        impl->running = false;
    });
    if (cause)
    {
        // Put back first, because a fatal handler may throw and leave this object in use.
        m_impl->running = false;
        osThreadStartFailed(cause);
    }
}

namespace {
// Thread starts that are to fail, as a test asked for them.
struct ThreadFaultState
{
    std::atomic<int> failures{0};
};
ThreadFaultState g_threadFaults;
} // namespace

void osInjectThreadStartFailures(int count)
{
    g_threadFaults.failures = count;
}

bool osTakeInjectedThreadFailure()
{
    int n = g_threadFaults.failures.load();
    // A failed exchange reloads n, so two starts at once cannot both use up the last failure.
    while (n > 0)
        if (g_threadFaults.failures.compare_exchange_weak(n, n - 1))
            return true;
    return false;
}

void osThreadStartFailed(int cause)
{
    osFatal("Cannot start a thread: %s.", std::strerror(cause));
}

void osThread::join()
{
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

void osThread::detach()
{
    // A detached console thread runs on its own; here the handle stays with
    // the object, which joins it when destroyed, so no thread outlives its
    // record.
}

bool osThread::running() const
{
    return m_impl->running;
}

// ---------------------------------------------------------------------------
// Reset and power

namespace {

// The buttons' and signals' state, for the length of the program: the
// flags are set by the signal handler and taken at the next safe point.
struct SignalState
{
    volatile std::sig_atomic_t resetRaised = 0;
    volatile std::sig_atomic_t powerRaised = 0;
    volatile std::sig_atomic_t interrupted = 0;
    // Counts the signals received and is not cleared by osPollSignals, so a second signal ends the
    // process even after the first was handled.
    volatile std::sig_atomic_t count = 0;
    std::atomic<bool> interruptIsReset{false};
    std::atomic<osButtonCallback> resetCb{nullptr};
    std::atomic<osButtonCallback> powerCb{nullptr};
};
SignalState g_signal;

// Leaves through _exit because exit may not be called from a signal handler. A second SIGTERM
// gives 128 + 15 = 143.
extern "C" void onSignal(int sig)
{
    // The first signal asks for an orderly end at the next safe point; a
    // second one does not wait for it.
    const std::sig_atomic_t seen = g_signal.count;
    g_signal.count = seen + 1;
    if (seen > 0)
        _exit(128 + sig);
    if (sig == SIGINT && g_signal.interruptIsReset.load())
        g_signal.resetRaised = 1;
    else
    {
        if (sig == SIGINT)
            g_signal.interrupted = 1;
        g_signal.powerRaised = 1;
    }
}

} // namespace

void osSetResetCallback(osButtonCallback cb) { g_signal.resetCb = cb; }
void osSetPowerCallback(osButtonCallback cb) { g_signal.powerCb = cb; }

void osInstallSignalHandlers()
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

void osSetInterruptIsReset(bool reset) { g_signal.interruptIsReset = reset; }
bool osSignalPending() { return g_signal.resetRaised || g_signal.powerRaised; }
int osShutdownStatus() { return g_signal.interrupted ? 130 : 0; }

void osRaiseReset() { g_signal.resetRaised = 1; }
void osRaisePower() { g_signal.powerRaised = 1; }

void osPollSignals()
{
    if (g_signal.resetRaised)
    {
        // Cleared before the callback, so a reset raised during it is kept for the next poll.
        // Without a callback the request is dropped.
        g_signal.resetRaised = 0;
        if (osButtonCallback cb = g_signal.resetCb.load())
            cb();
    }
    if (g_signal.powerRaised)
    {
        g_signal.powerRaised = 0;
        if (osButtonCallback cb = g_signal.powerCb.load())
            cb();
    }
}

// ---------------------------------------------------------------------------
// Restart

namespace
{
// What a restart needs, kept from start-up: the command line, and the state
// a restarted program was handed.
struct RestartState
{
    std::vector<std::string> commandLine;
    std::string resume;
};
RestartState g_restart;
const char* const kResumeVariable = "ENGINE_RESUME";
} // namespace

void osSetCommandLine(int argc, char** argv)
{
    g_restart.commandLine.assign(argv, argv + argc);
}

void osRestart(const char* resume)
{
    std::fflush(nullptr);
    if (g_restart.commandLine.empty())
        osFatal("cannot start again: no command line was kept.");
    std::vector<char*> args;
    for (std::string& a : g_restart.commandLine)
        args.push_back(a.data());
    args.push_back(nullptr);
    setenv(kResumeVariable, resume ? resume : "", 1);
    // The program file itself, wherever the command line found it.
    execv("/proc/self/exe", args.data());
    // Reached only when execv failed. errno is saved before the calls below can change it.
    const int cause = errno;
    std::fprintf(stderr, "\nError: cannot start again: %s\n", std::strerror(cause));
    std::fflush(nullptr);
    _exit(1);
}

const char* osTakeResumeState()
{
    const char* v = std::getenv(kResumeVariable);
    if (!v)
        return nullptr;
    // Copied first, since unsetenv may invalidate getenv's text. A second call finds no variable
    // and returns null.
    g_restart.resume = v;
    unsetenv(kResumeVariable);
    return g_restart.resume.c_str();
}

bool osReportSharesStdout()
{
    // The same device and inode number mean one file. When either descriptor cannot be examined
    // the answer is false, and osLogRefusal then writes to both.
    struct stat out, err;
    if (fstat(1, &out) != 0 || fstat(2, &err) != 0)
        return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}
