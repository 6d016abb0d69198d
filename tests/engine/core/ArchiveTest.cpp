#include "engine/core/Archive.h"
#include "engine/core/Box.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "engine/core/RingRelease.h"
#include "engine/core/String2.h"
#include "engine/core/Cloner.h"
#include "engine/core/EventSys.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Builds archive images by hand, little-endian.
struct Image
{
    Bytes b;
    Image& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Image& text(const char* s)
    {
        b.insert(b.end(), s, s + std::strlen(s));
        return *this;
    }
    Image& header(int version, int count)
    {
        text("quib").u32(uint32_t(version));
        if (count != NO_COUNT)
            u32(uint32_t(count));
        return *this;
    }
    static constexpr int NO_COUNT = 0x7FFFFFFF;
};

Bytes saved(eArchive& ar)
{
    return Bytes(ar.data(), ar.data() + ar.length());
}

// A counted test object with the field kinds archives carry: a string, a
// counted link, an uncounted pointer and a typed back-link.
class eTestLink : public eRefCounter
{
    E_TYPE(eTestLink)
public:
    eTestLink() { ++live; }
    ~eTestLink() override { --live; }
    static inline int live = 0;
    void serialize(eArchive& ar) override
    {
        ar << label;
        ar << next;
        ar.serializeObject(plain);
        ar << value;
    }
    eString label;
    eRef<eTestLink> next;
    eObject* plain = nullptr;
    int value = 0;
};

// Another class, for references of the wrong class.
class eTestOther : public eRefCounter
{
    E_TYPE(eTestOther)
public:
    void serialize(eArchive& ar) override { ar << value; }
    int value = 0;
};

class eTestAbstractLink : public eTestLink
{
    E_TYPE(eTestAbstractLink)
};

E_TYPE_IMPL(eTestLink, eRefCounter, 0x7E5A0001, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestOther, eRefCounter, 0x7E5A0002, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestAbstractLink, eTestLink, 0x7E5A0003, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)

eObject* loadImage(const Bytes& b, int minimum = 139, int current = 177)
{
    return loadRoot(b, minimum, current, "x.ar");
}

} // namespace

TEST(Archive, WorkedExampleOfAnIntMessage)
{
    eRef<eIntMsg> msg = new eIntMsg(eString("abc"), 3);
    Bytes b = saveRoot(msg.get(), 160);
    Bytes expected = Image()
                         .header(160, 2)
                         .u32(0)
                         .u32(0x1020F046)
                         .u32(0)
                         .u32(3)
                         .text("abc")
                         .u32(1)
                         .u32(3)
                         .b;
    EXPECT_EQ(b, expected);
    ASSERT_EQ(b.size(), 39u);

    eRef<eIntMsg> back = static_cast<eIntMsg*>(loadImage(b));
    ASSERT_TRUE(back->instanceOf(&eIntMsg::_TypeInfo));
    EXPECT_STREQ(back->name, "abc");
    EXPECT_EQ(back->sender, nullptr);
    EXPECT_EQ(numberIn(back.get()), 3);
    EXPECT_EQ(back->getRefCount(), 1);
    EXPECT_EQ(back->name.buffer()->refCount, 1); // the string table let go
}

TEST(Archive, ValuesAreLittleEndian)
{
    eArchive ar;
    ar.saveBegin(177, false);
    int one = 1;
    float fone = 1.0f;
    short s = -2;
    unsigned long long big = 0x0102030405060708ull;
    bool t = true;
    eInterval range(1.0f, 2.0f);
    ar << one << fone << s << big << t << range;
    ar.saveClose();
    Bytes b = saved(ar);
    Bytes expected = {0x01, 0, 0, 0, 0, 0, 0x80, 0x3F, 0xFE, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1, 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40};
    EXPECT_EQ(Bytes(b.begin() + 12, b.end()), expected);

    eArchive in;
    in.loadFromMemory(b.data(), b.size());
    in.loadBegin(177, 177, false);
    int one2 = 0;
    float fone2 = 0;
    short s2 = 0;
    unsigned long long big2 = 0;
    bool t2 = false;
    eInterval range2(0, 0);
    in << one2 << fone2 << s2 << big2 << t2 << range2;
    in.loadClose();
    EXPECT_EQ(one2, 1);
    EXPECT_EQ(fone2, 1.0f);
    EXPECT_EQ(s2, -2);
    EXPECT_EQ(big2, big);
    EXPECT_TRUE(t2);
    EXPECT_EQ(range2.min, 1.0f);
    EXPECT_EQ(range2.max, 2.0f);
}

// Which versions carry the reference-count field, and where the body starts.
TEST(Archive, HeaderCountFieldByVersion)
{
    struct Case
    {
        int version;
        bool counted;
        size_t padTo; // total length
    };
    const Case cases[] = {
        {11, true, 0},   // counted, count 0 still loads
        {177, true, 0},  // the newest accepted
        {6, true, 150},  // version 6 only when the archive is 150 bytes
        {6, false, 149}, //
        {6, false, 0},   //
        {7, false, 0},   //
        {10, false, 0},  //
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Image im;
        im.header(c.version, c.counted ? 0 : Image::NO_COUNT);
        im.u32(0).u32(0x1020F156).u32(42); // an eInt box with 42
        im.b.resize(std::max(im.b.size(), c.padTo), 0xEE);
        eRef<eInt> box = static_cast<eInt*>(loadImage(im.b, 6, 177));
        ASSERT_TRUE(box);
        EXPECT_EQ(numberIn(box.get()), 42);
    }
}

TEST(Archive, HeaderErrors)
{
    Image badMagic;
    badMagic.text("quix").u32(160).u32(1).u32(1);
    EXPECT_FATAL(loadImage(badMagic.b), "x.ar: invalid archive magic [0x78697571].");

    Image low;
    low.header(138, 1).u32(1);
    EXPECT_FATAL(loadImage(low.b), "x.ar: invalid archive version 138 (versions: current: 177, minimum: 139).");

    Image high;
    high.header(178, 1).u32(1);
    EXPECT_FATAL(loadImage(high.b),
                 "x.ar: invalid archive version 178 (versions: required: 178, current: 177, minimum: 139).");

    Image boundary;
    boundary.header(139, 1).u32(1);
    EXPECT_EQ(loadImage(boundary.b), nullptr); // the minimum is accepted, root null

    Image unknown;
    unknown.header(160, 1).u32(0).u32(0x7E5AFFFF);
    EXPECT_FATAL(loadImage(unknown.b), "TypeInfo::getTypeInfo(): TypeInfo for Index 0x7E5AFFFF not found.");

    Image abstract;
    abstract.header(160, 1).u32(0).u32(0x7E5A0003);
    EXPECT_FATAL(loadImage(abstract.b),
                 "abstract object deserialization [TypeInfo: 0x7E5A0003 - eTestAbstractLink].");
}

TEST(Archive, SelfReferenceIsWrittenAsABackReference)
{
    eRef<eTestLink> a = new eTestLink;
    a->next = a.get();
    a->plain = a.get();
    Bytes b = saveRoot(a.get(), 160);
    Bytes expected = Image()
                         .header(160, 2)
                         .u32(0)
                         .u32(0x7E5A0001) // a, index 0
                         .u32(0)
                         .u32(0)          // empty label, index 1
                         .u32(2)          // next: a
                         .u32(2)          // plain: a
                         .u32(0)          // value
                         .b;
    EXPECT_EQ(b, expected);
    a->next = nullptr;

    eRef<eTestLink> back = static_cast<eTestLink*>(loadImage(b));
    EXPECT_EQ(back->next.get(), back.get());
    EXPECT_EQ(back->plain, back.get());
    EXPECT_EQ(back->getRefCount(), 2); // ours and its own
    back->next = nullptr;
}

TEST(Archive, SharedStringsAndObjectsComeBackShared)
{
    eString name("abc");
    eRef<eTestLink> a = new eTestLink;
    eRef<eTestLink> shared = new eTestLink;
    a->label = name;
    a->next = new eTestLink;
    a->next->label = name;   // same buffer: a back-reference
    a->next->next = shared;
    a->plain = shared.get(); // the same object through another field
    Bytes b = saveRoot(a.get(), 160);

    // a (0), "abc" (1), a->next (2): its label is "03 00 00 00" (index 1 + 2).
    Bytes head = Image().header(160, 5).u32(0).u32(0x7E5A0001).u32(0).u32(3).text("abc").u32(0).u32(0x7E5A0001).u32(3).b;
    ASSERT_GE(b.size(), head.size());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + head.size()), head);

    eRef<eTestLink> back = static_cast<eTestLink*>(loadImage(b));
    EXPECT_EQ(back->label.buffer(), back->next->label.buffer());
    EXPECT_EQ(back->label.buffer()->refCount, 2); // one per holder
    EXPECT_EQ(back->plain, back->next->next.get());
    EXPECT_EQ(back->next->next->getRefCount(), 1);
}

TEST(Archive, EmptyStringIsABufferOfLengthZero)
{
    eRef<eStringMsg> m = new eStringMsg(eString(), eString());
    Bytes b = saveRoot(m.get(), 160);
    // name: new buffer of length 0 (index 1); the value shares it (tag 3).
    Bytes expected = Image().header(160, 2).u32(0).u32(0x1020F042).u32(0).u32(0).u32(1).u32(3).b;
    EXPECT_EQ(b, expected);
    eRef<eStringMsg> back = static_cast<eStringMsg*>(loadImage(b));
    EXPECT_TRUE(back->name.isEmpty());
    EXPECT_TRUE(back->value.isEmpty());
}

TEST(Archive, PreRegisteredObjectsAreReferencedNotCopied)
{
    eRef<eTestLink> live1 = new eTestLink;
    eRef<eTestLink> live2 = new eTestLink;
    eRef<eTestLink> root = new eTestLink;
    root->next = live2;
    root->plain = live1.get();

    eArchive ar;
    ar.saveBegin(20, true);
    EXPECT_EQ(ar.addRef(live1), 0);
    EXPECT_EQ(ar.addRef(live2), 1);
    eTestLink* r = root.get();
    ar.serializeObject(r);
    ar.saveClose();
    Bytes b = saved(ar);
    Bytes expected = Image().header(20, 4).u32(0).u32(0x7E5A0001).u32(0).u32(0).u32(3).u32(2).u32(0).b;
    EXPECT_EQ(b, expected);

    eArchive in;
    in.loadFromMemory(b.data(), b.size());
    in.loadBegin(6, 20, true);
    EXPECT_TRUE(in.isQuickSave());
    in.addRef(live1);
    in.addRef(live2);
    eTestLink* loaded = nullptr;
    in.serializeObject(loaded);
    in.loadClose();
    eRef<eTestLink> hold = loaded;
    EXPECT_EQ(loaded->next.get(), live2.get());
    EXPECT_EQ(loaded->plain, live1.get());
    EXPECT_EQ(live2->getRefCount(), 3); // ours, root's and the loaded copy's
}

TEST(Archive, TypeRecordReferences)
{
    eArchive ar;
    ar.saveBegin(177, false);
    const eTypeInfo* t = &eTestOther::_TypeInfo;
    const eTypeInfo* none = nullptr;
    ar << t << none;
    ar.saveClose();
    Bytes b = saved(ar);
    EXPECT_EQ(Bytes(b.begin() + 12, b.end()), Image().u32(0x7E5A0002).u32(0).b);

    eArchive in;
    in.loadFromMemory(b.data(), b.size());
    in.loadBegin(177, 177, false);
    const eTypeInfo* t2 = nullptr;
    const eTypeInfo* none2 = &eObject::_TypeInfo;
    in << t2 << none2;
    in.loadClose();
    EXPECT_EQ(t2, &eTestOther::_TypeInfo);
    EXPECT_EQ(none2, nullptr);
}

// Hostile images: every one ends in the fatal report, never in an overrun or
// in a field holding something it cannot hold.
TEST(Archive, MalformedDataIsAFatalReadFailure)
{
    auto link = [](Image& im) -> Image& { return im.u32(0).u32(0x7E5A0001); };
    std::vector<std::pair<const char*, Bytes>> cases;
    {
        Image im; // header count negative
        im.header(160, -1).u32(1);
        cases.push_back({"negative count", im.b});
    }
    {
        Image im; // truncated inside the root
        link(im.header(160, 5)).u32(0);
        cases.push_back({"truncated", im.b});
    }
    {
        Image im;
        im.header(160, 5).u32(0xFFFFFFFE);
        cases.push_back({"negative tag", im.b});
    }
    {
        Image im; // the smallest tag: its table index cannot be made from it
        im.header(160, 5).u32(0x80000000);
        cases.push_back({"smallest tag", im.b});
    }
    {
        Image im; // back-reference to an entry not loaded yet
        link(im.header(160, 5)).u32(7);
        cases.push_back({"tag beyond the table", im.b});
    }
    {
        Image im; // a string length past the end
        link(im.header(160, 5)).u32(0).u32(1000).text("abc");
        cases.push_back({"string too long", im.b});
    }
    {
        Image im;
        link(im.header(160, 5)).u32(0).u32(0xFFFFFFFF);
        cases.push_back({"negative string length", im.b});
    }
    {
        Image im; // label refers back to the object itself, not a string
        link(im.header(160, 5)).u32(2);
        cases.push_back({"object where a string belongs", im.b});
    }
    {
        Image im; // next refers back to the label's string buffer
        link(im.header(160, 5)).u32(0).u32(0).u32(3);
        cases.push_back({"string where an object belongs", im.b});
    }
    {
        Image im; // next is a new eTestOther
        link(im.header(160, 5)).u32(0).u32(0).u32(0).u32(0x7E5A0002).u32(1);
        cases.push_back({"new object of the wrong class", im.b});
    }
    {
        Image im; // more entries than the header's count
        link(im.header(160, 1)).u32(0).u32(0).u32(1).u32(1).u32(0);
        cases.push_back({"more entries than counted", im.b});
    }
    {
        Image im; // array count
        im.header(160, 5).u32(0).u32(0x1020F156);
        cases.push_back({"short box", im.b});
    }
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_FATAL(loadImage(c.second), "archive x.ar failed to read.");
    }

    // A field that takes any object reads an eTestOther; a field typed
    // eTestLink then refers back to it.
    Image im;
    im.header(160, 5).u32(0).u32(0x7E5A0002).u32(0).u32(2);
    eArchive ar;
    ar.loadFromMemory(im.b.data(), im.b.size(), "x.ar");
    ar.loadBegin(160, 160, false);
    eObject* any = nullptr;
    ar.serializeObject(any);
    EXPECT_TRUE(any->instanceOf(&eTestOther::_TypeInfo));
    eTestLink* typed = nullptr;
    EXPECT_FATAL(ar.serializeObject(typed), "archive x.ar failed to read.");
    EXPECT_EQ(typed, nullptr);
    ar.loadClose();
    delete any;
}

TEST(Archive, ArrayCountsAreBoundedByTheData)
{
    for (uint32_t count : {0xFFFFFFFFu, 0x10000000u, 3u})
    {
        SCOPED_TRACE(count);
        Image im;
        im.header(160, 5).u32(count).u32(1).u32(1); // two records where three are claimed
        eArchive ar;
        ar.loadFromMemory(im.b.data(), im.b.size(), "x.ar");
        ar.loadBegin(160, 160, false);
        eArray<eRef<eTestLink>> items;
        EXPECT_FATAL(ar << items, "archive x.ar failed to read.");
    }
}

// Far more distinct entries than the save table's 4,099 places: the table
// grows and the output is what it would be with a table that never fills.
TEST(Archive, SavesMoreEntriesThanTheInitialTable)
{
    const int n = 10000;
    std::vector<eRef<eTestOther>> objects;
    eArray<eRef<eTestOther>> list;
    for (int i = 0; i < n; ++i)
    {
        objects.push_back(new eTestOther);
        objects.back()->value = i;
        list.add(objects.back());
    }
    list.add(objects[5]); // a back-reference after the table grew

    eArchive ar;
    ar.saveBegin(177, false);
    ar << list;
    ar.saveClose();
    Bytes b = saved(ar);
    EXPECT_EQ(b[8] | b[9] << 8, n);
    Bytes tail = Image().u32(7).b; // index 5 + 2
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), tail);

    eArchive in;
    in.loadFromMemory(b.data(), b.size());
    in.loadBegin(177, 177, false);
    eArray<eRef<eTestOther>> back;
    in << back;
    in.loadClose();
    ASSERT_EQ(back.count, n + 1);
    EXPECT_EQ(back[n - 1]->value, n - 1);
    EXPECT_EQ(back[n].get(), back[5].get());
}

TEST(Archive, NestingIsBounded)
{
    Image im;
    im.header(160, 100000);
    for (int i = 0; i < eArchive::MAX_NESTING + 1; ++i)
        im.u32(0).u32(0x7E5A0001).u32(0).u32(0); // a link, its empty label, then its next
    EXPECT_FATAL(loadImage(im.b), "archive x.ar failed to read.");
}

TEST(Archive, ObjectsDroppedByTheirReaderStayValidUntilTheLoadEnds)
{
    // An eRefMsg reads its value; a second eRefMsg refers back to it. The
    // first message is released by nothing during the load, so both see a
    // live object.
    eRef<eInt> box = new eInt(9);
    eRef<eRefMsg> inner = new eRefMsg(eString("i"), box);
    eRef<eRefMsg> outer = new eRefMsg(eString("o"), inner);
    Bytes b = saveRoot(outer.get(), 160);
    eRef<eRefMsg> back = static_cast<eRefMsg*>(loadImage(b));
    auto* in = static_cast<eRefMsg*>(back->getParam());
    ASSERT_TRUE(in->instanceOf(&eRefMsg::_TypeInfo));
    EXPECT_EQ(in->getRefCount(), 1);
    EXPECT_EQ(numberIn(in->getParam()), 9);
    EXPECT_EQ(in->getParam()->getRefCount(), 1);
}

TEST(Archive, ObjectsLeftWithoutAnOwnerAreFreedAndTheirLinksCleared)
{
    // The root's sender (an uncounted link) is a message that nothing holds;
    // it holds a second one, which holds the value the root holds too. Both
    // messages go when the load ends: the root's value is then held once and
    // the root's link to its sender is cleared rather than left dangling.
    eRef<eInt> box = new eInt(5);
    eRef<eRefMsg> held = new eRefMsg(eString("held"), box);
    eRef<eRefMsg> loose = new eRefMsg(eString("loose"), held);
    eRef<eRefMsg> root = new eRefMsg(eString("root"), box);
    root->setSender(loose.get());
    eRef<eRefMsg> back = static_cast<eRefMsg*>(loadImage(saveRoot(root.get(), 160)));
    EXPECT_EQ(back->sender, nullptr);
    EXPECT_EQ(numberIn(back->getParam()), 5);
    EXPECT_EQ(back->getParam()->getRefCount(), 1);

    // A sender that the root holds, or the root itself, stays.
    root->setSender(root.get());
    back = static_cast<eRefMsg*>(loadImage(saveRoot(root.get(), 160)));
    EXPECT_EQ(back->sender, back.get());
    eRef<eRefMsg> owner = new eRefMsg(eString("owner"), held);
    owner->setSender(held.get());
    back = static_cast<eRefMsg*>(loadImage(saveRoot(owner.get(), 160)));
    ASSERT_NE(back->sender, nullptr);
    EXPECT_EQ(back->sender, back->getParam());
    EXPECT_EQ(back->getParam()->getRefCount(), 1);
    root->setSender(nullptr);
}

TEST(Archive, RingsThatOnlyHoldThemselvesGoWithTheirRoot)
{
    const int before = eTestLink::live;
    auto loadLinks = [](eTestLink* saved) { return static_cast<eTestLink*>(loadImage(saveRoot(saved, 160))); };
    auto ring = [](std::vector<eRef<eTestLink>>& made, int n) {
        for (int i = 0; i < n; ++i)
            made.push_back(new eTestLink);
        for (int i = 0; i < n; ++i)
            made[size_t(i)]->next = made[size_t((i + 1) % n)].get();
    };
    {
        // A root that holds itself, and a root whose ring lies below it.
        std::vector<eRef<eTestLink>> self, below;
        ring(self, 1);
        ring(below, 3);
        eRef<eTestLink> top = new eTestLink;
        top->next = below[0].get();
        for (eTestLink* saved : {self[0].get(), top.get()})
        {
            const int loaded = eTestLink::live;
            eTestLink* back = loadLinks(saved);
            back->addRef(); // what a holder of the root takes
            EXPECT_GT(eTestLink::live, loaded);
            EXPECT_EQ(eReleaseGraph(back), saved == top.get() ? 4 : 1);
            EXPECT_EQ(eTestLink::live, loaded);
        }
        for (auto* made : {&self, &below})
            for (auto& l : *made)
                l->next = nullptr;
    }
    {
        // A ring that something outside still holds stays whole, and so does
        // everything it reaches; the plain release is all that happens.
        std::vector<eRef<eTestLink>> two;
        ring(two, 2);
        eRef<eTestLink> back = loadLinks(two[0].get());
        eRef<eTestLink> other = back->next.get();
        EXPECT_EQ(eReleaseGraph(back.detach()), 0);
        EXPECT_EQ(other->next->next.get(), other.get());
        EXPECT_EQ(other->getRefCount(), 2);
        other->next->next = nullptr;
        two[0]->next = nullptr;
    }
    EXPECT_EQ(eTestLink::live, before);

    // A message that carries itself holds its value with a plain pointer.
    int messages = eObject::_InstanceCount;
    eRefMsg* m = new eRefMsg(eString("self"), nullptr);
    m->addRef();
    m->value = m;
    m->addRef();
    EXPECT_EQ(eReleaseGraph(m), 1);
    EXPECT_EQ(eObject::_InstanceCount, messages);

    // An event table whose action is sent to the table itself, with the
    // table as its argument: both are counted links of the ring.
    const int objects = eObject::_InstanceCount;
    {
        eRef<eActionTable> table = new eActionTable;
        table->actions.add(eAction(table.get(), eString("ping"), table.get(), 0.5f, true));
        eObject* back = loadImage(saveRoot(table.get(), 160));
        table->actions.empty();
        ASSERT_TRUE(back);
        eActionTable* loaded = static_cast<eActionTable*>(back);
        ASSERT_EQ(loaded->actions.length(), 1);
        EXPECT_EQ(loaded->actions[0].target.get(), loaded);
        loaded->addRef();
        EXPECT_EQ(eReleaseGraph(loaded), 1);
    }
    EXPECT_EQ(eObject::_InstanceCount, objects);

    // The same table in a file cut short: the ring closes through the
    // action's fields, which live in the table's array, not in the table,
    // and the abandoned load frees it all the same.
    {
        eRef<eActionTable> table = new eActionTable;
        table->actions.add(eAction(table.get(), eString("ping"), table.get(), 0.5f, true));
        Bytes b = saveRoot(table.get(), 160);
        table->actions.empty();
        for (size_t cut : {size_t(2), size_t(4)})
        {
            const int loading = eObject::_InstanceCount;
            EXPECT_NE(FATAL_TEXT(loadImage(Bytes(b.begin(), b.end() - long(cut)))), "") << cut;
            EXPECT_EQ(eObject::_InstanceCount, loading) << cut;
        }
    }
    EXPECT_EQ(eObject::_InstanceCount, objects);
}

// Rings a hostile file makes are freed by the load itself: rings no root
// reaches when it ends, and rings in a load cut short, closed through a
// record read to the end or through one left half read (the truncated
// files end inside the root's record, after its ring has closed).
TEST(Archive, RingsALoadLeavesBehindAreFreed)
{
    const int links = eTestLink::live;
    auto ring = [](std::vector<eRef<eTestLink>>& made, int n) {
        for (int i = 0; i < n; ++i)
            made.push_back(new eTestLink);
        for (int i = 0; i < n; ++i)
            made[size_t(i)]->next = made[size_t((i + 1) % n)].get();
    };
    struct Case
    {
        int ring;     // links in the saved ring
        bool reached; // the root holds the ring, or names it only by a plain link
        bool cut;     // the file loses its last word
    };
    for (const Case& c : {Case{1, false, false}, Case{3, false, false}, Case{1, true, true}, Case{3, true, true},
                          Case{2, false, true}})
    {
        SCOPED_TRACE(testing::Message() << "ring " << c.ring << (c.reached ? " held" : " aside") << (c.cut ? " cut" : ""));
        std::vector<eRef<eTestLink>> made;
        ring(made, c.ring);
        eRef<eTestLink> root = new eTestLink;
        if (c.reached)
            root = made[0];
        else
            root->plain = made[0].get();
        Bytes b = saveRoot(root.get(), 160);
        if (c.cut)
            b = Bytes(b.begin(), b.end() - 4);
        const int saved = eTestLink::live;
        if (c.cut)
            EXPECT_NE(FATAL_TEXT(loadImage(b)), "");
        else
        {
            eRef<eTestLink> back = static_cast<eTestLink*>(loadImage(b));
            ASSERT_TRUE(back);
            EXPECT_EQ(eTestLink::live, saved + 1); // the root alone: a plain link owns nothing
            back->plain = nullptr;
        }
        EXPECT_EQ(eTestLink::live, saved);
        root->plain = nullptr;
        for (auto& l : made)
            l->next = nullptr;
    }
    EXPECT_EQ(eTestLink::live, links);
}

// The boxed string keeps its text through a copy (sharing the characters)
// and through an archive; a fresh one is empty.
TEST(Archive, BoxedStringsCloneAndRoundTrip)
{
    eRef<eString2> text = new eString2(eString("canter"));
    eCloner cloner;
    eRef<eString2> copy = static_cast<eString2*>(cloner.cloneObject(text.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), text.get());
    EXPECT_EQ(eString(*copy), eString("canter"));
    EXPECT_EQ(copy->value.c_str(), text->value.c_str());

    Bytes b = saveRoot(text.get(), 160);
    eRef<eString2> back = loadRootAs<eString2>(b, 139, 177);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, eString("canter"));

    eRef<eString2> fresh(static_cast<eString2*>(eString2::_TypeInfo.factory()));
    EXPECT_TRUE(fresh->value.isEmpty());
}
