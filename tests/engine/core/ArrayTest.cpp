#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "support/TestSupport.h"

namespace {
int g_alive = 0;
struct Tracked : eRefCounter
{
    Tracked() { ++g_alive; }
    ~Tracked() override { --g_alive; }
};
} // namespace

TEST(Array, GrowthRule)
{
    eArray<int> a;
    int caps[6];
    for (int i = 0; i < 6; ++i)
    {
        a.add(i);
        caps[i] = a.capacity;
    }
    EXPECT_EQ(caps[0], 2);
    EXPECT_EQ(caps[1], 2);
    EXPECT_EQ(caps[2], 6);
    EXPECT_EQ(caps[5], 6);
    a.add(6);
    EXPECT_EQ(a.capacity, 14);

    eArray<int> zero(0);
    EXPECT_EQ(zero.items, nullptr);
    zero.add(1);
    EXPECT_EQ(zero.capacity, 2);

    eArray<int> g;
    g.add(1);
    g.grow(5); // room for 5 more: 2 x (1 + 5)
    EXPECT_EQ(g.capacity, 12);
}

TEST(Array, EditingKeepsOrderAndReleasesReferences)
{
    eArray<eString> s;
    s.add("a");
    s.add("b");
    s.add("c");
    s.cutByIndex(0);
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s[0], "b");
    EXPECT_EQ(s[1], "c");
    EXPECT_EQ(s.find("c"), 1);
    EXPECT_EQ(s.find("a"), -1);
    EXPECT_EQ(s.pop(), "c");
    EXPECT_EQ(s.count, 1);

    g_alive = 0;
    {
        eArray<eRef<Tracked>> refs;
        for (int i = 0; i < 5; ++i)
            refs.add(eRef<Tracked>(new Tracked()));
        EXPECT_EQ(g_alive, 5);
        refs.resize(2); // the dropped references are released
        EXPECT_EQ(g_alive, 2);
        EXPECT_EQ(refs.capacity, 2);
        eRef<Tracked> kept = refs.pop(); // the reference moves to the result
        EXPECT_EQ(kept->getRefCount(), 1);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(Array, AppendSlotAndSort)
{
    eArray<eString> a;
    // gcc pairs the slot's placement delete (which runs only if the
    // constructor throws, and frees nothing) with the array's own allocation
    // and calls it mismatched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
    new (a, nullptr) eString("zeta");
    new (a, nullptr) eString("alpha");
#pragma GCC diagnostic pop
    a.add("mid");
    a.sort();
    EXPECT_EQ(a[0], "alpha");
    EXPECT_EQ(a[1], "mid");
    EXPECT_EQ(a[2], "zeta");

    eArray<int> n;
    for (int i = 0; i < 1000; ++i)
        n.add((i * 7919) % 1000);
    n.sort();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(n[i], i);
}

TEST(Array, AddingAnItemOfTheSameArrayWhileGrowing)
{
    eArray<eString> a;
    a.add("x");
    a.add("y");
    a.add(a[0]); // the storage moves during this add
    EXPECT_EQ(a[2], "x");
}
