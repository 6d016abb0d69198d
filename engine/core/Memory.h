// The two memory heaps and the direct allocators.
//
// MEM1 is the small fast heap, MEM2 the large one. Every allocation is served
// from one of them; running out of both is fatal.
#pragma once

#include <cstddef>

// Creates the heaps; runs at the first allocation.
void InitDefaultHeap();

// Hook allocation: MEM2 first, then MEM1; fatal when both fail. 0 gives null.
// The usable size of a block from the global operator new (or malloc).
size_t heapBlockSize(const void* p);
// Whether p is the block this thread's last call of the global operator new
// returned from this file's allocator, which clears every block: false under
// an allocator that stands in for it (a sanitizer's, a memory checker's).
bool heapBlockJustCleared(const void* p);

// The allocator behind the global operator new and delete, for a program that
// replaces those operators (a benchmark counting its allocations) and must
// still hand the engine the same zero-filled blocks from the same heap, in
// every form of the operators alike. heapAllocate answers null when the heaps
// are spent; heapRelease takes a block of either (null does nothing).
void* heapAllocate(size_t size);
void heapRelease(void* p);

void* __sys_alloc(size_t size);
void __sys_free(void* p);

// MEM2 first, then MEM1 (the name notwithstanding).
void* OSMem1Alloc(size_t size);
// MEM1 first, then MEM2.
void* OSMemFastAlloc(size_t size);
void OSMem1Free(void* p);
void OSMemFastFree(void* p);


// Records the program image in the memory tracker as the tag "elf".
void trackElfMemory();

// Leak-check hooks kept for their callers; they have no effect.
void setMemLeakChkPtr(void* p);
void enableMemoryLeakCheck();
void mdump();

// The heaps' figures. They live as long as the program: the budgets are set
// before the first allocation, the rest is recorded once when the heaps are
// made.
struct MemoryState
{
    // Heap figures, as recorded right after the heaps were made.
    unsigned int gcn_malloc_ElfSizeInBytes = 0;
    int gcn_malloc_InitialMem1CheckHeapInBytes = 0;
    int gcn_malloc_InitialMem2CheckHeapInBytes = 0;
    // Heap budgets used when the heaps are first made (bytes): the console's
    // arenas, 24 MB of MEM1 and the 128 MB MEM2 of a development unit.
    size_t gcn_malloc_Mem1Budget = 24u << 20;
    size_t gcn_malloc_Mem2Budget = 128u << 20;
    // The pointer handed to the leak check (kept, never read).
    void* leakChkPtr = nullptr;
};
extern MemoryState g_memory;
