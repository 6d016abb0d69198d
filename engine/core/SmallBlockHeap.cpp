#include "engine/core/SmallBlockHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>

// Under AddressSanitizer every request goes to the C library, as it does
// under valgrind's memory checker (found at the first request): both watch
// the C library's blocks for use after free, overflows and leaks, and would
// see nothing of blocks handed out from this heap's slabs.
#if defined(__SANITIZE_ADDRESS__)
#define SMALL_BLOCKS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SMALL_BLOCKS_OFF 1
#endif
#endif
#ifndef SMALL_BLOCKS_OFF
#define SMALL_BLOCKS_OFF 0
#endif

namespace {

// Address space only: pages are committed as slabs are first written.
constexpr size_t kReserveBytes = size_t(1) << 30;
constexpr size_t kSlabBytes = size_t(64) << 10;
constexpr size_t kSlabs = kReserveBytes / kSlabBytes;
// Block sizes 32, 48, ... 1024.
constexpr size_t kMinBlock = 32;
constexpr size_t kClasses = (kSmallBlockMax + 8 - kMinBlock) / 16 + 1;

struct FreeBlock
{
    FreeBlock* next;
};

// Constant-initialised, never destroyed: the global operator new runs
// before main and after it.
struct SmallBlockState
{
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    // The reservation failed or a memory checker watches: every request goes
    // elsewhere.
    bool unavailable = false;
    // Set once, before the first block is handed out; read without the lock
    // by every free.
    std::atomic<char*> base{nullptr};
    // Slab 0 holds the class of every slab (one byte each); the others are
    // handed out in order.
    unsigned char* slabClass = nullptr;
    size_t slabsUsed = 0;
    FreeBlock* freeList[kClasses] = {};
    char* carve[kClasses] = {}; // the next never-used block of the class's newest slab
    char* carveEnd[kClasses] = {};
};
SmallBlockState g_small;

inline size_t blockBytesFor(size_t size)
{
    return smallBlockUsable(size) + 8;
}

class Hold
{
public:
    Hold()
    {
        if (g_small.busy.test_and_set(std::memory_order_acquire))
            wait();
    }
    ~Hold() { g_small.busy.clear(std::memory_order_release); }

private:
    [[gnu::noinline]] static void wait()
    {
        do
            std::this_thread::yield();
        while (g_small.busy.test_and_set(std::memory_order_acquire));
    }
};

bool reserve()
{
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "vgpreload_memcheck"))
    {
        g_small.unavailable = true;
        return false;
    }
    void* p = mmap(nullptr, kReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
    {
        g_small.unavailable = true;
        return false;
    }
    g_small.slabClass = static_cast<unsigned char*>(p);
    g_small.slabsUsed = (kSlabs + kSlabBytes - 1) / kSlabBytes; // the class table's slabs
    g_small.base.store(static_cast<char*>(p), std::memory_order_release);
    return true;
}

// The start of the reserve when p lies inside it, else null.
inline char* baseOf(const void* p)
{
    char* base = g_small.base.load(std::memory_order_relaxed);
    const char* c = static_cast<const char*>(p);
    return base && c >= base && c < base + kReserveBytes ? base : nullptr;
}

} // namespace

namespace {

// A block of class c from never-used space, a new slab when the class's
// newest one is full; called with the lock held. Kept out of line so that the
// common case (a free block at hand) stays short.
[[gnu::noinline]] void* carveBlock(size_t c, size_t bytes)
{
    if (g_small.carve[c] == g_small.carveEnd[c])
    {
        if (g_small.unavailable || (!g_small.slabClass && !reserve()) || g_small.slabsUsed == kSlabs)
            return nullptr;
        const size_t slab = g_small.slabsUsed++;
        g_small.slabClass[slab] = static_cast<unsigned char>(c);
        g_small.carve[c] = g_small.base.load(std::memory_order_relaxed) + slab * kSlabBytes;
        g_small.carveEnd[c] = g_small.carve[c] + kSlabBytes / bytes * bytes;
    }
    void* b = g_small.carve[c];
    g_small.carve[c] += bytes;
    return b;
}

} // namespace

void* smallBlockAlloc(size_t size)
{
    if (SMALL_BLOCKS_OFF || size == 0 || size > kSmallBlockMax)
        return nullptr;
    const size_t bytes = blockBytesFor(size);
    const size_t c = (bytes - kMinBlock) / 16;
    Hold hold;
    if (FreeBlock* b = g_small.freeList[c])
    {
        g_small.freeList[c] = b->next;
        return b;
    }
    return carveBlock(c, bytes);
}

size_t smallBlockSize(const void* p)
{
    const char* base = baseOf(p);
    if (!base)
        return 0;
    const size_t slab = size_t(static_cast<const char*>(p) - base) / kSlabBytes;
    return kMinBlock + 16 * size_t(g_small.slabClass[slab]) - 8;
}

size_t smallBlockFree(void* p)
{
    const char* base = baseOf(p);
    if (!base)
        return 0;
    const size_t slab = size_t(static_cast<char*>(p) - base) / kSlabBytes;
    const size_t c = g_small.slabClass[slab];
    Hold hold;
    FreeBlock* b = static_cast<FreeBlock*>(p);
    b->next = g_small.freeList[c];
    g_small.freeList[c] = b;
    return kMinBlock + 16 * c - 8;
}
