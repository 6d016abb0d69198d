/*
 * Checks that the factory keeps one entry per normalised name, loader and mask, and that outside
 * references decide whether a clone is the cached object or a copy. Two small loaders raise a
 * shared counter, so a test can tell a cached answer from a new load. Each test gets its own
 * factory, but the counter is global and has to be reset.
 */
#include "engine/core/Factory.h"
#include "engine/core/Cloner.h"
#include "support/TestSupport.h"

namespace {
// A cloneable resource that counts its loads.
class eTestResource : public eRefCounter
{
    E_TYPE(eTestResource)
public:
    eObject* clone(eCloner& cloner) override
    {
        eTestResource* c = new eTestResource();
        cloner.addInstance(this, c);
        c->label = label;
        return c;
    }
    eString label;
};
E_TYPE_IMPL(eTestResource, eRefCounter, 0x7E5C0001, TYPE_CLASS, &eObject::handler, nullptr, 0)

int g_loads = 0;
eString g_lastName;
// Keeps the name exactly as it was passed in, which lets a test see that the loader is given the
// caller's spelling and not the entry's normalised one.
eRef<eRefCounter> loadResource(const char* name)
{
    ++g_loads;
    g_lastName = name;
    eTestResource* r = new eTestResource();
    r->label = name;
    return eRef<eRefCounter>(r);
}
// A load that fails: it is counted, but gives an empty reference.
eRef<eRefCounter> loadNothing(const char*)
{
    ++g_loads;
    return eRef<eRefCounter>();
}

struct FactoryTest : ::testing::Test
{
    eFactory f;
    void SetUp() override { g_loads = 0; }
};
} // namespace

TEST_F(FactoryTest, OneEntryPerNormalisedName)
{
    eRef<eRefCounter> a = f.get("Levels\\A.TGA", &loadResource);
    // The leading space, the capitals and the doubled slash go in normalising. Both spellings
    // become levels\a.tga, so this call loads nothing.
    eRef<eRefCounter> b = f.get(" levels//a.tga", &loadResource);
    EXPECT_EQ(a, b);
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(g_lastName, eString("Levels\\A.TGA")); // the loader gets the name as given
    EXPECT_EQ(f.entries.count, 1);
    EXPECT_EQ(f.entries[0].name, eString("levels\\a.tga"));
    // Another loader is another entry.
    eRef<eRefCounter> c = f.get("levels/a.tga", &loadNothing);
    EXPECT_EQ(f.entries.count, 2);
    EXPECT_EQ(f.find("LEVELS/A.tga", &loadResource), a.get());
    EXPECT_EQ(f.find("levels/b.tga", &loadResource), nullptr);
    EXPECT_EQ(f.entries.count, 2); // find never adds
    EXPECT_EQ(g_loads, 2);
}

TEST_F(FactoryTest, NullResultsAreCached)
{
    EXPECT_EQ(f.get("missing.tga", &loadNothing), nullptr);
    EXPECT_EQ(f.get("missing.tga", &loadNothing), nullptr);
    // Cloning a cached null gives null too, and does not try the load again.
    EXPECT_EQ(f.clone("missing.tga", &loadNothing), nullptr);
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(f.entries.count, 1);
}

TEST_F(FactoryTest, CloneSharesOnlyWhenNobodyElseHolds)
{
    eRef<eRefCounter> first = f.clone("r", &loadResource); // loaded: the object itself
    EXPECT_EQ(first.get(), f.entries[0].object.get());
    eRef<eRefCounter> second = f.clone("r", &loadResource); // held by first: a copy
    EXPECT_NE(second, first);
    EXPECT_EQ(static_cast<eTestResource*>(second.get())->label, eString("r"));
    // Leaves the cache as the only holder, which is what lets the next clone hand out the cached
    // object.
    first = nullptr;
    eRef<eRefCounter> third = f.clone("r", &loadResource); // only the cache: itself
    EXPECT_EQ(third.get(), f.entries[0].object.get());
    EXPECT_EQ(g_loads, 1);
}

TEST_F(FactoryTest, MaskVisibility)
{
    f.setBitMask(2);
    eRef<eRefCounter> a = f.get("c", &loadResource);
    EXPECT_EQ(f.get("c", &loadResource), a);
    f.setBitMask(1);
    // The entry made under mask 2 is hidden under mask 1, so the get below loads a second object
    // for the same name and loader.
    EXPECT_EQ(f.find("c", &loadResource), nullptr);
    eRef<eRefCounter> b = f.get("c", &loadResource);
    EXPECT_NE(a, b);
    EXPECT_EQ(f.entries.count, 2);
    f.setBitMask(2);
    EXPECT_EQ(f.get("c", &loadResource), a); // the first match wins
    f.addExternal("ext", a, &loadResource);
    EXPECT_EQ(f.find("EXT", &loadResource), a.get());
    f.purge();
    EXPECT_EQ(f.entries.count, 0);
    // After the purge only the test's own reference is left.
    EXPECT_EQ(a->getRefCount(), 1);
}
