// The benchmarks' counted allocator: every form of operator new is counted,
// and a block from any form may go back through any delete, as the engine
// mixes them (a buffer taken with the nothrow form, freed with delete[]).
#include "bench/CountedNew.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CountedNew, EveryFormIsCountedAndFreesThroughAnyDelete)
{
    const long before = g_allocations.load();
    char* plain = new char[40];
    char* nothrowArray = new (std::nothrow) char[40];
    int* nothrowOne = new (std::nothrow) int(7);
    int* one = new int(3);
    EXPECT_EQ(g_allocations.load() - before, 4);
    ASSERT_NE(nothrowArray, nullptr);
    ASSERT_NE(nothrowOne, nullptr);
    // Given back across the forms: each must reach the heap it came from.
    delete[] nothrowArray;
    delete nothrowOne;
    ::operator delete(plain, std::nothrow);
    ::operator delete(one, sizeof(int));
    void* big = ::operator new(64 * 1024, std::nothrow);
    ::operator delete[](big);
}

TEST(CountedNew, BlocksStartZeroFilledAsTheEnginesDo)
{
    for (size_t size : {size_t(24), size_t(600), size_t(9000), size_t(100000)})
    {
        unsigned char* p = new unsigned char[size];
        std::memset(p, 0xAB, size);
        delete[] p;
        unsigned char* q = new (std::nothrow) unsigned char[size];
        ASSERT_NE(q, nullptr);
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i)
            nonZero += q[i] != 0;
        EXPECT_EQ(nonZero, 0u) << size;
        delete[] q;
    }
}
