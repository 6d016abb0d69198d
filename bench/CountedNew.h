// Counts every heap allocation of the benchmark program that includes it
// (in one source file only: it replaces the global operator new and
// delete). The engine's objects come through the global operator new too,
// so a benchmark reads g_allocations before and after its loop to report
// allocations per step.
//
// Every form the engine itself defines is replaced here, and all of them
// take their blocks from the engine's own allocator: a block from one form
// may be given back through another (the nothrow form's block through the
// plain delete), and the engine's objects count on blocks that start
// zero-filled.
#pragma once

#include "engine/core/Memory.h"

#include <atomic>
#include <cstddef>
#include <new>

inline std::atomic<long> g_allocations{0};

inline void* countedAllocate(size_t n) noexcept
{
    ++g_allocations;
    return heapAllocate(n);
}

void* operator new(size_t n)
{
    if (void* p = countedAllocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    return ::operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    return countedAllocate(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    return countedAllocate(n);
}
void operator delete(void* p) noexcept
{
    heapRelease(p);
}
void operator delete[](void* p) noexcept
{
    heapRelease(p);
}
void operator delete(void* p, size_t) noexcept
{
    heapRelease(p);
}
void operator delete[](void* p, size_t) noexcept
{
    heapRelease(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    heapRelease(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    heapRelease(p);
}
