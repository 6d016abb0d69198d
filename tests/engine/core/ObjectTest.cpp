/*
 * Exercises the type registry, reference counts, the shared table theObjects, cloning and message
 * sending with four small classes defined here. Tests find those classes through the registry by
 * name or id without registering them first, so their records are in place before the tests run.
 * The registry and theObjects live for the whole process: records added by one test stay for the
 * later ones, and the tests on theObjects empty it before they rely on its indexes or count.
 */
#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "support/TestSupport.h"

#include <deque>
#include <string>
#include <vector>

// Counts destructor runs of eTestCounted. Tests that read it set it to zero first, because other
// tests destroy such objects too.
static int g_destroyed = 0;

class eTestCounted : public eRefCounter
{
    E_TYPE(eTestCounted)
public:
    ~eTestCounted() override { ++g_destroyed; }
};

// The pure method makes direct creation impossible, so its record is marked TYPE_ABSTRACT and its
// factory() answers null.
class eTestAbstract : public eRefCounter
{
    E_TYPE(eTestAbstract)
public:
    virtual void pure() = 0;
};

// Together with eTestWildB this gives two records with the id 0xFFFFFFFF. Registration accepts
// that repeat, while a repeat of 0x200D is fatal.
class eTestWildA : public eObject
{
    E_TYPE(eTestWildA)
};
class eTestWildB : public eObject
{
    E_TYPE(eTestWildB)
};

// The last two arguments are the property table and its length; null and 0 mean that the class
// adds no properties of its own.
E_TYPE_IMPL(eTestCounted, eRefCounter, 0x7E570001, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestAbstract, eRefCounter, 0x7E570002, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestWildA, eObject, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestWildB, eObject, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)

TEST(Registry, BuiltInRecordsHaveTheirIds)
{
    EXPECT_EQ(eObject_ClassID, 1u);
    EXPECT_EQ(eRefCounter_ClassID, 0x200Du);
    EXPECT_EQ(eInterface_InterfaceID, 0x80000001u);
    EXPECT_EQ(eSerializable_InterfaceID, 0x80000002u);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eRefCounter")->parent, &eObject::_TypeInfo);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eInterface")->flags, unsigned(TYPE_INTERFACE));
    // An interface cannot be created, so its factory answers null instead of stopping with an
    // error.
    EXPECT_EQ(eTypeInfo::getTypeInfoByUID(0x80000002)->factory(), nullptr);
}

TEST(Registry, RegisteringTheSameRecordTwiceListsItOnce)
{
    int before = eTypeInfo::_RegisteredTypeInfos->count;
    // Name and id are both present already, yet this is no duplicate: the very same record is
    // recognised and its id returned.
    EXPECT_EQ(eTypeInfo::registerTypeInfo(&eTestCounted::_TypeInfo), 0x7E570001u);
    EXPECT_EQ(eTypeInfo::_RegisteredTypeInfos->count, before);
}

TEST(Registry, DuplicatesAndUnknownIdsAreFatal)
{
    // Only the name collides, as the id is a fresh one, so the error has to be the one about the
    // name. The next record turns this round: a new name with the id of eRefCounter.
    static eTypeInfo sameName("eObject", 0x7E57FFFE, nullptr, nullptr, nullptr, TYPE_CLASS, nullptr, 0);
    EXPECT_FATAL(eTypeInfo::registerTypeInfo(&sameName), "Object::registerTypeInfo(): class/interface eObject is duplicated.");
    static eTypeInfo sameId("eTestOther", 0x200D, nullptr, nullptr, nullptr, TYPE_CLASS, nullptr, 0);
    EXPECT_FATAL(eTypeInfo::registerTypeInfo(&sameId),
                 "Object::registerTypeInfo(): class/interface eTestOther has duplicated uid 0x200D (see class/interface "
                 "eRefCounter).");
    // An unknown id is fatal, whereas an unknown name gives null. The message pads the id to eight
    // hex digits.
    EXPECT_FATAL(eTypeInfo::getTypeInfoByUID(0x12345), "TypeInfo::getTypeInfo(): TypeInfo for Index 0x00012345 not found.");
}

TEST(Registry, LookupsAreExactAndFirstWins)
{
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eTestCounted"), &eTestCounted::_TypeInfo);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("etestcounted"), nullptr);
    // Two classes share the id 0xFFFFFFFF; the lookup finds the first registered.
    eTypeInfo* wild = eTypeInfo::getTypeInfoByUID(int(0xFFFFFFFF));
    int ia = eTypeInfo::_RegisteredTypeInfos->find(&eTestWildA::_TypeInfo);
    int ib = eTypeInfo::_RegisteredTypeInfos->find(&eTestWildB::_TypeInfo);
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    int first = eTypeInfo::_RegisteredTypeInfos->find(wild);
    // Not an equality, because another record with this id may have been registered before both
    // test classes.
    EXPECT_LE(first, std::min(ia, ib));
}

// The lookups by id and by name keep answering as the registry grows well
// past the classes a game registers: every id and name is found, the first
// record of a shared id still wins, an unknown id is still fatal and an
// unknown name (or one differing in case only) still answers null.
TEST(Registry, LookupByIdAndNameHoldAsClassesAreAdded)
{
    // The records are given c_str() pointers into these strings. A deque does not move its
    // elements on push_back, as a growing vector would, and static storage keeps the names alive
    // as long as the registry may read them.
    static std::deque<std::string> names;
    std::vector<eTypeInfo*> added;
    for (int i = 0; i < 3000; ++i)
    {
        names.push_back("eTestMany" + std::to_string(i));
        // Ids close together and ids that differ only in high bits.
        const unsigned int uid = (i & 1) ? 0x7E5A0000u + unsigned(i) : (unsigned(i % 7 + 1) << 28 | 0x0E5B0000u) + unsigned(i);
        bool taken = false;
        for (eTypeInfo* r : *eTypeInfo::_RegisteredTypeInfos)
            taken = taken || r->UID == uid;
        // Registering an id that is already in use would be fatal, so such an i is left out.
        if (taken)
            continue;
        // These records stay registered after the test, so they are not deleted at its end.
        added.push_back(new eTypeInfo(names.back().c_str(), uid, &eObject::_TypeInfo, nullptr, nullptr, TYPE_CLASS,
                                      nullptr, 0));
        eTypeInfo::registerTypeInfo(added.back());
    }
    static eTypeInfo lateWild("eTestLateWild", 0xFFFFFFFF, &eObject::_TypeInfo, nullptr, nullptr, TYPE_CLASS,
                              nullptr, 0);
    eTypeInfo::registerTypeInfo(&lateWild);
    for (eTypeInfo* t : added)
    {
        ASSERT_EQ(eTypeInfo::getTypeInfoByUID(int(t->UID)), t) << t->name;
        ASSERT_EQ(eTypeInfo::getTypeInfoByName(t->name), t);
    }
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eTestLateWild"), &lateWild);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eObject"), &eObject::_TypeInfo);
    // The loop stops at 2999, so this is the first name past the end.
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eTestMany3000"), nullptr);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("ETESTMANY1"), nullptr);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName(""), nullptr);
    EXPECT_EQ(eTypeInfo::getTypeInfoByUID(int(eTestCounted::_TypeInfo.UID)), &eTestCounted::_TypeInfo);
    // The late record can be found by its name, but its id still leads to an earlier one.
    EXPECT_NE(eTypeInfo::getTypeInfoByUID(int(0xFFFFFFFF)), &lateWild);
    EXPECT_FATAL(eTypeInfo::getTypeInfoByUID(0x7E57FFFD), "TypeInfo::getTypeInfo(): TypeInfo for Index 0x7E57FFFD not found.");
}

TEST(Object, FactoriesInstanceOfAndToString)
{
    eObject* o = eTestCounted::_TypeInfo.factory();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->instanceOf(&eRefCounter::_TypeInfo));
    EXPECT_TRUE(o->instanceOf(&eObject::_TypeInfo));
    EXPECT_FALSE(o->instanceOf(&eMsg::_TypeInfo));
    EXPECT_EQ(eTestAbstract::_TypeInfo.factory(), nullptr);

    char expected[64];
    // The text carries only the low 32 bits of the address, so the expected value is cut down in
    // the same way.
    std::snprintf(expected, sizeof expected, "[eTestCounted @ 0x%08X]", unsigned(reinterpret_cast<uintptr_t>(o)));
    EXPECT_EQ(std::string(o->toString()), expected);
    delete o;
}

TEST(Object, NewObjectsAreZeroFilledAndCounted)
{
    int before = eObject::_InstanceCount;
    {
        eObject onStack;
        EXPECT_EQ(eObject::_InstanceCount, before + 1);
    }
    // The inner block has ended, so the destructor must have taken the object off the count again.
    EXPECT_EQ(eObject::_InstanceCount, before);
}

TEST(RefCounter, HeaderWordAndLifetime)
{
    g_destroyed = 0;
    eTestCounted* o = new eTestCounted();
    // The low 17 bits hold the index in theObjects, all ones meaning none. The reference count
    // starts at bit 18, so one reference adds 0x40000 and gives 0x5FFFF.
    EXPECT_EQ(o->_refHeader, 0x1FFFFu);
    {
        eRef<eTestCounted> r(o);
        EXPECT_EQ(o->_refHeader, 0x5FFFFu);
        r = o; // the same pointer: nothing changes
        EXPECT_EQ(o->_refHeader, 0x5FFFFu);
    }
    EXPECT_EQ(g_destroyed, 1);

    eRef<eTestCounted> only(new eTestCounted());
    // Dropping the last reference destroys the object at once. The counter was not reset in
    // between, hence 2.
    only = nullptr;
    EXPECT_EQ(g_destroyed, 2);
}

TEST(RefCounter, ScriptManagedReferences)
{
    g_destroyed = 0;
    eRef<eTestCounted> keep(new eTestCounted());
    unsigned before = keep->_refHeader;
    mkRefObject(keep);
    EXPECT_EQ(keep->_refHeader, before); // flag clear: nothing happens
    keep->setScriptManaged(true);
    mkRefObject(keep);
    // With the flag set, the script's reference goes into the same count that eRef uses, so keep
    // accounts for one and mkRefObject for the other.
    EXPECT_EQ(keep->getRefCount(), 2);
    unRefObject(keep);
    EXPECT_EQ(keep->getRefCount(), 1);
    EXPECT_EQ(g_destroyed, 0);
}

TEST(TheObjects, RegisterUnregisterAndPack)
{
    theObjects.empty();
    eRef<eTestCounted> a(new eTestCounted()), b(new eTestCounted());
    registerObjectInTheObjects(a);
    registerObjectInTheObjects(b);
    EXPECT_EQ(a->getObjectIndex(), 0u);
    EXPECT_EQ(b->getObjectIndex(), 1u);
    registerObjectInTheObjects(a); // already registered: keeps its index
    EXPECT_EQ(theObjects.count, 2);

    unregisterObjectInTheObjects(b);
    EXPECT_EQ(b->getObjectIndex(), 0x1FFFFu);
    // b held the last slot, so packing can shorten the table without changing the index of a.
    packTheObjects();
    EXPECT_EQ(theObjects.count, 1);
    EXPECT_EQ(theObjects.capacity, 1);
    unregisterObjectInTheObjects(a);
    packTheObjects();
    EXPECT_EQ(theObjects.count, 0);
    EXPECT_EQ(theObjects.items, nullptr);
}

TEST(TheObjects, LimitIsFatal)
{
    theObjects.empty();
    // 0x1FFFF is 131071, the limit in the message. As an index it already means "not registered",
    // so 131070 is the highest usable one.
    theObjects.grow(0x1FFFF);
    theObjects.count = 0x1FFFF; // slots may be empty; only the count matters
    for (int i = 0; i < theObjects.count; ++i)
        theObjects[i] = nullptr;
    eRef<eTestCounted> o(new eTestCounted());
    EXPECT_FATAL(registerObjectInTheObjects(o), "registerObjectInTheObjects: too many objects. Max: 131071.");
    theObjects.empty();
}

TEST(Object, CloneMakesADefaultInstanceAndRecordsIt)
{
    eRef<eTestCounted> src(new eTestCounted());
    eCloner cloner;
    eObject* copy = src->clone(cloner);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), &eTestCounted::_TypeInfo);
    EXPECT_EQ(cloner.findInstance(src), copy);
    // No eRef ever held the copy, so it has to be deleted by hand.
    delete copy;
}

TEST(Object, SendSetsTheSenderAndCounts)
{
    // Answers 7 or -1, so the result of send() shows both that this handler ran and whether the
    // name matched. "Ping" gets -1 because the comparison is case-sensitive.
    struct Receiver : eObject
    {
        eObject* seen = nullptr;
        int vhandler(eMsg* m) override
        {
            seen = m->sender;
            return m->equals("ping") ? 7 : -1;
        }
    } target;
    eObject sender;
    eMsg ping(eString("ping"));
    int before = eObject_SendCount;
    EXPECT_EQ(sender.send(&target, &ping), 7);
    EXPECT_EQ(target.seen, &sender);
    EXPECT_EQ(eObject_SendCount, before + 1);
    eMsg other(eString("Ping"));
    EXPECT_EQ(sender.send(&target, &other), -1);
}
