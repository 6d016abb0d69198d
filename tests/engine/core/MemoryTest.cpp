#include "engine/core/Memory.h"
#include "engine/core/Object.h"
#include "engine/core/TempArea.h"
#include "platform/os/os.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>

TEST(Heaps, PreferenceOrderAndFallback)
{
    EXPECT_EQ(__sys_alloc(0), nullptr);
    void* p = OSMem1Alloc(100);
    EXPECT_EQ(osHeapOfBlock(p), OS_HEAP_MEM2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    void* q = OSMemFastAlloc(100);
    EXPECT_EQ(osHeapOfBlock(q), OS_HEAP_MEM1);
    OSMemFastFree(p); // the block goes back to MEM2 whatever free call is used
    OSMem1Free(q);

    size_t mem1 = osHeapSize(OS_HEAP_MEM1), mem2 = osHeapSize(OS_HEAP_MEM2);
    osInitHeaps(mem1, 0); // MEM2 full
    void* a = __sys_alloc(64);
    void* b = OSMem1Alloc(64);
    EXPECT_EQ(osHeapOfBlock(a), OS_HEAP_MEM1);
    EXPECT_EQ(osHeapOfBlock(b), OS_HEAP_MEM1);
    osInitHeaps(0, mem2); // MEM1 full
    void* c = OSMemFastAlloc(64);
    EXPECT_EQ(osHeapOfBlock(c), OS_HEAP_MEM2);
    osInitHeaps(0, 0);
    EXPECT_FATAL(OSMemFastAlloc(64), "allocFromBothHeaps: Unable to allocate 64 bytes.");
    osInitHeaps(mem1, mem2);
    __sys_free(a);
    __sys_free(b);
    __sys_free(c);
    __sys_free(nullptr);
}

TEST(Heaps, OperatorNewOfZeroIsNotFatal)
{
    void* p = ::operator new(0);
    ::operator delete(p);
}

// An object's block starts zeroed when it held other bytes just before,
// small, mid-sized or large, whichever allocator serves the global operator
// new; a block is taken as cleared only right after operator new gave it.
TEST(Heaps, ObjectsStartZeroedInAReusedBlock)
{
    for (size_t size : {size_t(40), size_t(600), size_t(4000), size_t(40000)})
    {
        void* old = eObject::operator new(size);
        std::memset(old, 0xAB, size);
        eObject::operator delete(old);
        unsigned char* p = static_cast<unsigned char*>(eObject::operator new(size));
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i)
            nonZero += p[i] != 0;
        EXPECT_EQ(nonZero, 0u) << size;
        eObject::operator delete(p);
    }
    void* fromNew = ::operator new(48);
    void* fromMalloc = std::malloc(48);
    EXPECT_FALSE(heapBlockJustCleared(fromMalloc));
    EXPECT_FALSE(heapBlockJustCleared(nullptr));
    std::free(fromMalloc);
    ::operator delete(fromNew);
}

class TempAreaTest : public ::testing::Test
{
protected:
    void SetUp() override { tempArea_init(); }
    void TearDown() override
    {
        g_tempAreaLocks.owner[0] = 0;
        g_tempAreaLocks.topOwner[0] = 0;
        tempArea_free();
    }
};

TEST_F(TempAreaTest, CursorsAndSharedGap)
{
    char* start = static_cast<char*>(tempArea_start());
    tempArea_lock("a");
    void* p = tempArea_alloc(1);
    EXPECT_EQ(p, start);
    EXPECT_EQ(tempArea_bottomCursor(), start + 32);
    tempArea_topLock("t");
    void* t = tempArea_topAlloc(33);
    EXPECT_EQ(t, start + TEMP_AREA_SIZE - 64);
    EXPECT_TRUE(tempArea_isPtrInside(t));
    EXPECT_FALSE(tempArea_isPtrInside(start + TEMP_AREA_SIZE));

    size_t gap = tempArea_freeBytes();
    EXPECT_EQ(gap, size_t(TEMP_AREA_SIZE - 96));
    EXPECT_FATAL(tempArea_alloc(gap + 1),
                 "tempArea_alloc: Can't allocate 2047936 bytes for 'a'.\n(tempArea: 2047904 bytes free, 2000 kBytes of "
                 "capacity).");
    tempArea_alloc(gap); // exactly the gap fits
    EXPECT_EQ(tempArea_freeBytes(), 0u);

    tempArea_unlock("a"); // the top end keeps its allocation
    EXPECT_EQ(tempArea_bottomCursor(), start);
    EXPECT_EQ(tempArea_topCursor(), t);
    tempArea_topUnlock("t");
}

TEST_F(TempAreaTest, LockErrors)
{
    EXPECT_FATAL(tempArea_alloc(8), "tempArea_alloc: Could not alloc, because tempArea is not locked.");
    EXPECT_FATAL(tempArea_topAlloc(8), "tempArea_topAlloc: Could not alloc, because tempArea is not topLocked.");
    EXPECT_FATAL(tempArea_unlock("x"), "tempArea_unlock: Could not unlock tempArea by 'x', because is not locked.");
    tempArea_lock("a");
    EXPECT_FATAL(tempArea_lock("b"), "tempArea_lock: Could not lock tempArea by 'b', because is already locked by 'a'.");
    EXPECT_FATAL(tempArea_unlock("b"), "tempArea_unlock: Could not unlock tempArea by 'b', because is locked by 'a'.");
    EXPECT_FATAL(tempArea_free(), "tempArea_free: Could not free tempArea, because is still locked by 'a'.");
    tempArea_unlock("a");
    tempArea_topLock("t");
    EXPECT_FATAL(tempArea_free(), "tempArea_free: Could not free tempArea, because is still topLocked by 't'.");
    tempArea_topUnlock("t");
}

#include "engine/core/SmallBlockHeap.h"

#include <cstring>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif

#ifdef UNDER_ASAN
// The sanitizer watches the C library's blocks only: the heap hands out none.
TEST(SmallBlockHeap, EveryRequestGoesToTheCLibraryUnderTheSanitizer)
{
    EXPECT_EQ(smallBlockAlloc(16), nullptr);
    EXPECT_EQ(smallBlockAlloc(kSmallBlockMax), nullptr);
    void* p = ::operator new(16);
    EXPECT_EQ(smallBlockSize(p), 0u);
    EXPECT_GE(heapBlockSize(p), 16u);
    ::operator delete(p);
}
#else

// The usable size of each block is what the C library's heap gives the same
// request, so the memory figures read the same; blocks are aligned for any
// type and a freed block serves the next request of its class.
TEST(SmallBlockHeap, SizesAlignmentAndReuse)
{
    const struct
    {
        size_t request, usable;
    } cases[] = {{1, 24}, {24, 24}, {25, 40}, {40, 40}, {41, 56}, {100, 104}, {1000, 1000}, {1001, 1016}, {1016, 1016}};
    for (const auto& c : cases)
    {
        void* p = smallBlockAlloc(c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.request;
        EXPECT_EQ(smallBlockSize(p), c.usable) << c.request;
        EXPECT_EQ(smallBlockUsable(c.request), c.usable) << c.request;
        std::memset(p, 0xA5, c.usable);
        EXPECT_EQ(smallBlockFree(p), c.usable);
        EXPECT_EQ(smallBlockAlloc(c.usable), p) << c.request; // same class, the block just freed
        EXPECT_EQ(smallBlockFree(p), c.usable);
    }
    EXPECT_EQ(smallBlockAlloc(0), nullptr);
    EXPECT_EQ(smallBlockAlloc(kSmallBlockMax + 1), nullptr);

    // Pointers from anywhere else are not the heap's.
    int local = 0;
    void* big = ::operator new(4096);
    EXPECT_EQ(smallBlockSize(nullptr), 0u);
    EXPECT_EQ(smallBlockSize(&local), 0u);
    EXPECT_EQ(smallBlockFree(&local), 0u);
    EXPECT_EQ(smallBlockSize(big), 0u);
    EXPECT_GE(heapBlockSize(big), 4096u);
    ::operator delete(big);
}

// Blocks of every class taken and given back from several threads at once
// stay distinct: each keeps the pattern its thread wrote.
TEST(SmallBlockHeap, ThreadsNeverShareABlock)
{
    auto work = [](unsigned char tag, bool* ok) {
        std::vector<unsigned char*> held;
        for (int round = 0; round < 4; ++round)
        {
            for (size_t n = 1; n <= kSmallBlockMax; n += 37)
            {
                unsigned char* p = static_cast<unsigned char*>(smallBlockAlloc(n));
                if (!p)
                    continue;
                std::memset(p, tag, n);
                held.push_back(p);
            }
            for (size_t i = 0; i < held.size(); ++i)
            {
                const size_t n = 1 + 37 * (i % ((kSmallBlockMax + 36) / 37));
                for (size_t k = 0; k < n; ++k)
                    if (held[i][k] != tag)
                        *ok = false;
                smallBlockFree(held[i]);
            }
            held.clear();
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, static_cast<unsigned char>(0x10 + t), &ok[t]);
    for (auto& t : threads)
        t.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}
#endif
