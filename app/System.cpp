#include "app/System.h"

#include "core/Memory.h"
#include "platform/os/os.h"

int eSystem::getUsedMemory()
{
    if (!osHeapsInitialized())
        InitDefaultHeap();
    // Free bytes as a signed figure: on the host the general allocations may
    // outgrow the nominal MEM2 size.
    auto freeNow = [](int heap) { return (long long)osHeapSize(heap) - (long long)osHeapUsed(heap); };
    long long used = (long long)gcn_malloc_InitialMem1CheckHeapInBytes - freeNow(OS_HEAP_MEM1);
    used += (long long)gcn_malloc_InitialMem2CheckHeapInBytes - freeNow(OS_HEAP_MEM2);
    return int(used);
}

int eSystem::getInitialFreeMemory()
{
    if (!osHeapsInitialized())
        return -1;
    long long mem2 = gcn_malloc_InitialMem2CheckHeapInBytes;
    if (mem2 > 0x4000000)
        mem2 -= 0x4000000;
    return int((long long)gcn_malloc_InitialMem1CheckHeapInBytes + gcn_malloc_ElfSizeInBytes + mem2);
}
