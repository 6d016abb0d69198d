#include "engine/core/Memory.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/SmallBlockHeap.h"
#include "platform/os/os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

MemoryState g_memory;

namespace {

void ensureHeaps()
{
    if (!osHeapsInitialized())
        InitDefaultHeap();
}

void* allocFromBothHeaps(int first, int second, size_t size)
{
    if (size == 0)
        return nullptr;
    ensureHeaps();
    void* p = osAllocFromHeap(first, size);
    if (!p)
        p = osAllocFromHeap(second, size);
    if (!p)
        errorf("allocFromBothHeaps: Unable to allocate %i bytes.", int(size));
    return p;
}
} // namespace

void InitDefaultHeap()
{
    osInitHeaps(g_memory.gcn_malloc_Mem1Budget, g_memory.gcn_malloc_Mem2Budget);
    g_memory.gcn_malloc_InitialMem1CheckHeapInBytes = int(osCheckHeap(OS_HEAP_MEM1));
    g_memory.gcn_malloc_InitialMem2CheckHeapInBytes = int(osCheckHeap(OS_HEAP_MEM2));
    char line[128];
    std::snprintf(line, sizeof line, "gcn_malloc.cpp: initializing default heaps: MEM1: %.1f MB, MEM2: %.1f MB\n",
                  g_memory.gcn_malloc_InitialMem1CheckHeapInBytes / 1048576.0,
                  g_memory.gcn_malloc_InitialMem2CheckHeapInBytes / 1048576.0);
    osReport(line);
}

void* __sys_alloc(size_t size)
{
    return allocFromBothHeaps(OS_HEAP_MEM2, OS_HEAP_MEM1, size);
}

void __sys_free(void* p)
{
    if (!p)
        return;
    ensureHeaps();
    osFreeToHeap(p);
}

void* OSMem1Alloc(size_t size)
{
    return allocFromBothHeaps(OS_HEAP_MEM2, OS_HEAP_MEM1, size);
}

void* OSMemFastAlloc(size_t size)
{
    return allocFromBothHeaps(OS_HEAP_MEM1, OS_HEAP_MEM2, size);
}

void OSMem1Free(void* p)
{
    osFreeToHeap(p);
}

void OSMemFastFree(void* p)
{
    osFreeToHeap(p);
}

void trackElfMemory()
{
    eMemoryTracker::addExternal("elf", g_memory.gcn_malloc_ElfSizeInBytes);
}

void setMemLeakChkPtr(void* p)
{
    g_memory.leakChkPtr = p;
}

void enableMemoryLeakCheck() {}
void mdump() {}

// ---------------------------------------------------------------------------
// Global allocation operators. They sit on the small-block heap and the
// host's malloc; what they hold is counted with MEM2, where the console's
// runtime library took it.

namespace {
const size_t kClearedHere = 16384;

[[noreturn]] void failedNew(size_t size, const char* kind)
{
    errorf("Failed to allocate %u bytes (%s).\n", unsigned(size), kind);
}

// Every block starts zero-filled, as the engine's objects always have: a
// member or buffer a class forgets to set then reads the same on every run
// and machine (demos, replays and reference frames depend on that) instead of
// whatever the block held before.
//
// Small blocks come from the small-block heap and are cleared here. Larger
// ones up to kClearedHere are taken with malloc and cleared here too: the C
// library's calloc never serves a block from its per-thread cache of recently
// freed ones (malloc does). The largest keep calloc, which skips the clearing
// where the block comes fresh from the system.
inline void* allocateCleared(size_t size)
{
    if (size == 0)
        size = 1;
    if (void* p = smallBlockAlloc(size))
    {
        std::memset(p, 0, size);
        osNoteGeneralAlloc(ptrdiff_t(smallBlockUsable(size)));
        return p;
    }
    void* p;
    if (size <= kClearedHere)
    {
        p = std::malloc(size);
        // The compiler would otherwise join the two calls into calloc, which
        // is what this branch avoids.
        asm volatile("" : "+r"(p));
        if (p)
            std::memset(p, 0, size);
    }
    else
        p = std::calloc(1, size);
    if (p)
        osNoteGeneralAlloc(ptrdiff_t(malloc_usable_size(p)));
    return p;
}

thread_local const void* t_lastCleared [[gnu::tls_model("initial-exec")]] = nullptr;

inline void* countedMalloc(size_t size)
{
    void* p = allocateCleared(size);
    t_lastCleared = p;
    return p;
}

inline void countedFree(void* p)
{
    if (!p)
        return;
    if (const size_t small = smallBlockFree(p))
    {
        osNoteGeneralAlloc(-ptrdiff_t(small));
        return;
    }
    osNoteGeneralAlloc(-ptrdiff_t(malloc_usable_size(p)));
    std::free(p);
}
} // namespace

bool heapBlockJustCleared(const void* p)
{
    return p && p == t_lastCleared;
}

void* heapAllocate(size_t size)
{
    return countedMalloc(size);
}

void heapRelease(void* p)
{
    countedFree(p);
}

size_t heapBlockSize(const void* p)
{
    if (const size_t small = smallBlockSize(p))
        return small;
    return p ? malloc_usable_size(const_cast<void*>(p)) : 0;
}

void* operator new(size_t size)
{
    void* p = countedMalloc(size);
    if (!p && size != 0)
        failedNew(size, "new");
    return p;
}

void* operator new[](size_t size)
{
    void* p = countedMalloc(size);
    if (!p && size != 0)
        failedNew(size, "new[]");
    return p;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return countedMalloc(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return countedMalloc(size);
}

void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }
