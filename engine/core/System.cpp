/*
 * Reports memory, time and text through static methods that hold no state of their own. Heap
 * figures come from the platform's os calls and from the sizes recorded in g_memory. Bytes in use
 * are a heap's recorded free size less what is free in it now, so the methods that compute them
 * create the default heaps first if need be.
 */
#include "engine/core/System.h"
#include "engine/core/Log.h"

#include "engine/core/Memory.h"
#include "platform/os/os.h"

#include <cstdio>

int eSystem::getUsedMemory()
{
    if (!osHeapsInitialized())
        InitDefaultHeap();
    // Free bytes as a signed figure: on the host the general allocations may
    // outgrow the nominal MEM2 size.
    auto freeNow = [](int heap) { return (long long)osHeapSize(heap) - (long long)osHeapUsed(heap); };
    // Counted from the recorded figure: 100 bytes free at first and 70 free now make 30 used.
    long long used = (long long)g_memory.gcn_malloc_InitialMem1CheckHeapInBytes - freeNow(OS_HEAP_MEM1);
    used += (long long)g_memory.gcn_malloc_InitialMem2CheckHeapInBytes - freeNow(OS_HEAP_MEM2);
    return int(used);
}

int eSystem::getInitialFreeMemory()
{
    if (!osHeapsInitialized())
        return -1;
    long long mem2 = g_memory.gcn_malloc_InitialMem2CheckHeapInBytes;
    // Above 64 MB the figure loses 64 MB: 80 MB counts as 16, while exactly 64 stays 64.
    if (mem2 > 0x4000000)
        mem2 -= 0x4000000;
    return int((long long)g_memory.gcn_malloc_InitialMem1CheckHeapInBytes + g_memory.gcn_malloc_ElfSizeInBytes + mem2);
}

uint64_t eSystem::getHardwareTimeUS()
{
    // Converting to double before the multiplication keeps a large tick count from overflowing 64
    // bits; the fraction of a microsecond is dropped.
    return uint64_t(double(osGetTime()) * 1e6 / double(osTicksPerSecond()));
}

void eSystem::microSleep(unsigned int microseconds)
{
    osSleepMicroseconds(microseconds);
}

void eSystem::print(const char* text)
{
    logWrite(text);
}

void eSystem::printTimeInfo(const char* name, float seconds)
{
    informationf("TIMEINFO: %30s: %.3f s", name, double(seconds));
}

void eSystem::printMemInfo(const char* name)
{
    if (!osHeapsInitialized())
        InitDefaultHeap();
    const double mb = 1048576.0;
    auto freeNow = [](int heap) { return double(osHeapSize(heap)) - double(osHeapUsed(heap)); };
    const double e = double(g_memory.gcn_malloc_ElfSizeInBytes) / mb;
    const double mem1Total = double(g_memory.gcn_malloc_InitialMem1CheckHeapInBytes) / mb;
    const double mem1Used = mem1Total - freeNow(OS_HEAP_MEM1) / mb;
    double mem2Total = double(g_memory.gcn_malloc_InitialMem2CheckHeapInBytes) / mb;
    const double mem2Used = mem2Total - freeNow(OS_HEAP_MEM2) / mb;
    // Cut only after mem2Used is taken from the full total; done earlier, usage would come out 64
    // MB too low.
    if (mem2Total > 64.0)
        mem2Total -= 64.0;
    const double all = 100.0 * (mem1Used + mem2Used) / (mem1Total + mem2Total);
    informationf("MEMINFO: %30s: a:%5.1f%% / u:%5.1f%% | mem1:%4.1f%% (%5.2f of %5.2f MB), mem2:%4.1f%% (%5.2f of "
                 "%5.2f MB) | e: %5.2f MB",
                 name, all, all, 100.0 * mem1Used / mem1Total, mem1Used, mem1Total, 100.0 * mem2Used / mem2Total,
                mem2Used, mem2Total, e);
}
