#include "core/SmallBlockHeap.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>
#include <thread>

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
    bool unavailable = false; // the reservation failed: every request goes elsewhere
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
        while (g_small.busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~Hold() { g_small.busy.clear(std::memory_order_release); }
};

bool reserve()
{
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

void* smallBlockAlloc(size_t size)
{
    if (size == 0 || size > kSmallBlockMax)
        return nullptr;
    const size_t bytes = blockBytesFor(size);
    const size_t c = (bytes - kMinBlock) / 16;
    Hold hold;
    if (FreeBlock* b = g_small.freeList[c])
    {
        g_small.freeList[c] = b->next;
        return b;
    }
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
