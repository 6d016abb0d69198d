/*
 * Checks property descriptors, their lookup along the class chain, the attribute classes and the
 * event queue that joins outputs to inputs. Firing an eNgOutput calls no one directly: it posts
 * one event per link to theNgEventSys, and update() advances the clock and calls the input methods
 * whose time has come. The queue and ePTMid::deliveries are shared by all tests, so those that
 * post events call resetEvents() first.
 */
#include "engine/core/Attribute.h"
#include "engine/core/Msg.h"
#include "engine/core/NgEventSys.h"
#include "engine/core/Point.h"
#include "engine/core/Property.h"
#include "engine/core/Ref.h"
#include "support/TestSupport.h"

#include <vector>

// A three-level fixture: the middle class redeclares "_shared" with another
// type and adds an input named like a field of the base.
class ePTBase : public eRefCounter
{
    E_TYPE(ePTBase)
public:
    int _a;
    float _shared;
    // Shares its name with the input of ePTMid; the kind of descriptor asked for tells the two
    // apart.
    int go;
    eNgOutput done;
};

// Its input method notes the receiving object, which lets the tests check who was called and in
// what order.
class ePTMid : public ePTBase
{
    E_TYPE(ePTMid)
public:
    void onGo() { deliveries.push_back(this); }
    // Published under the name "_shared", so the descriptor and the member are named differently
    // on purpose of hiding the base field.
    int _shared2;
    // Plain pointers that keep nothing alive. They are meant for comparing, and resetEvents()
    // clears them.
    static std::vector<ePTMid*> deliveries;
};
std::vector<ePTMid*> ePTMid::deliveries;

class ePTLeaf : public ePTMid
{
    E_TYPE(ePTLeaf)
public:
    eArray<ePoint3> __colors;
};

// The tests compare lookup results with the addresses of single elements, such as &s_baseProps[1],
// so the order in these tables matters.
static const ePropDesc s_baseProps[] = {
    ePropDesc::field("_a", PT_INT, E_OFFSETOF(ePTBase, _a)),
    ePropDesc::field("_shared", PT_FLOAT, E_OFFSETOF(ePTBase, _shared)),
    ePropDesc::field("go", PT_INT, E_OFFSETOF(ePTBase, go)),
    ePropDesc::output("done", E_OFFSETOF(ePTBase, done)),
};
static const ePropDesc s_midProps[] = {
    ePropDesc::input("go", &ePTMid::onGo),
    ePropDesc::field("_shared", PT_INT, E_OFFSETOF(ePTMid, _shared2)),
};
static const ePropDesc s_leafProps[] = {
    ePropDesc::field("__colors", PT_COLOR3F | PT_ARRAY, E_OFFSETOF(ePTLeaf, __colors)),
};

// Each record names its parent and carries only the properties its own class adds; a lookup
// reaches the rest through the parent.
E_TYPE_IMPL(ePTBase, eRefCounter, 0x7E571001, TYPE_CLASS, &eObject::handler, s_baseProps, E_COUNTOF(s_baseProps))
E_TYPE_IMPL(ePTMid, ePTBase, 0x7E571002, TYPE_CLASS, &eObject::handler, s_midProps, E_COUNTOF(s_midProps))
E_TYPE_IMPL(ePTLeaf, ePTMid, 0x7E571003, TYPE_CLASS, &eObject::handler, s_leafProps, E_COUNTOF(s_leafProps))

namespace {

// Puts the queue back to time zero and sequence zero. The tests check absolute due times and
// sequence numbers, so leftovers from an earlier test would break them.
void resetEvents()
{
    theNgEventSys.clear();
    theNgEventSys.clock = 0.0f;
    theNgEventSys.nextSequence = 0;
    ePTMid::deliveries.clear();
}

} // namespace

TEST(Property, LookupWalksTheClassChainAndTheFirstMatchWins)
{
    ePTLeaf leaf;
    // Found in the parent when only the parent declares it.
    EXPECT_EQ(ePropDesc::getFieldByName(&leaf, "_a"), &s_baseProps[0]);
    // A subclass descriptor hides the parent's of the same name...
    EXPECT_EQ(ePropDesc::getFieldByName(&leaf, "_shared"), &s_midProps[1]);
    // ...unless a typed lookup asks for the parent's type.
    EXPECT_EQ(ePropDesc::getPropDescByName(&leaf, "_shared", PROP_FIELD, PT_FLOAT), &s_baseProps[1]);
    // Neither "_shared" is a PT_BOOL, so the answer is null and not the nearest match by name.
    EXPECT_EQ(ePropDesc::getPropDescByName(&leaf, "_shared", PROP_FIELD, PT_BOOL), nullptr);
    // The type must match exactly, the array flag included.
    EXPECT_EQ(ePropDesc::getOutputByName(&leaf, "done", PT_VOID), &s_baseProps[3]);
    EXPECT_EQ(ePropDesc::getOutputByName(&leaf, "done", PT_INT), nullptr);
    EXPECT_EQ(ePropDesc::getPropDescByName(&leaf, "__colors", PROP_FIELD, PT_COLOR3F | PT_ARRAY), &s_leafProps[0]);
    EXPECT_EQ(ePropDesc::getPropDescByName(&leaf, "__colors", PROP_FIELD, PT_COLOR3F), nullptr);
    // A field lookup never returns an input, even one declared nearer.
    EXPECT_EQ(ePropDesc::getInputByName(&leaf, "go", PT_VOID), &s_midProps[0]);
    EXPECT_EQ(ePropDesc::getFieldByName(&leaf, "go"), &s_baseProps[2]);
    EXPECT_EQ(ePropDesc::getFieldByName(&leaf, "done"), nullptr);
    // Names are case-sensitive; a parent does not see its subclass's fields.
    EXPECT_EQ(ePropDesc::getFieldByName(&leaf, "_A"), nullptr);
    ePTBase base;
    EXPECT_EQ(ePropDesc::getFieldByName(&base, "_shared"), &s_baseProps[1]);
    // ePTBase does have a "go", but it is a field, and the input exists only in the subclass.
    EXPECT_EQ(ePropDesc::getInputByName(&base, "go", PT_VOID), nullptr);
}

TEST(Property, DisplayNamesAndTypeTable)
{
    // Exactly one leading underscore is removed: "__a" keeps its second one, and "_" becomes
    // empty.
    struct Case
    {
        const char* name;
        const char* display;
    } cases[] = {{"_score", "score"}, {"exit", "exit"}, {"__a", "_a"}, {"_", ""}, {"", ""}};
    for (const Case& c : cases)
    {
        ePropDesc d(PROP_FIELD, PT_INT, 0, c.name);
        EXPECT_STREQ(d.getDisplayName().c_str(), c.display) << c.name;
    }
    ePTBase o;
    EXPECT_TRUE(o.formatFeature(&s_baseProps[0]) == eStringW(eString("a")));

    EXPECT_STREQ(g_propTypesDescs[PT_OBJECTREF].name, "objectRef");
    EXPECT_STREQ(g_propTypesDescs[PT_SOUND].name, "sound");
    // Three floats of four bytes each.
    EXPECT_EQ(g_propTypesDescs[PT_COLOR3F].size, 12);
    EXPECT_EQ(g_propTypesDescs[PT_STRING].size, int(sizeof(eString)));
    EXPECT_EQ(g_propTypesDescs[PT_WEAKPTR].size, int(sizeof(void*)));
    EXPECT_EQ(int(PT_OBJECTREF | PT_ARRAY), 0x29);

    ePropDesc empty;
    EXPECT_EQ(empty.kind, PROP_NONE);
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_EQ(empty.typeArg, nullptr);
}

TEST(Property, AttributeClasses)
{
    struct Case
    {
        const char* name;
        unsigned int uid;
        const char* parent;
        unsigned int flags;
    } cases[] = {
        {"eAttribute", 0x09070411, "eRefCounter", TYPE_ABSTRACT},
        {"eDeprecatedAttribute", 0x09070312, "eAttribute", TYPE_CLASS},
        {"eHiddenAttribute", 0x09070313, "eAttribute", TYPE_CLASS},
        {"eMinMaxStepAttribute", 0x09070314, "eAttribute", TYPE_ABSTRACT},
        {"eIntMinMaxStepAttribute", 0x09070315, "eMinMaxStepAttribute", TYPE_CLASS},
        {"eFloatMinMaxStepAttribute", 0x09070316, "eMinMaxStepAttribute", TYPE_CLASS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eTypeInfo* t = eTypeInfo::getTypeInfoByName(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->UID, c.uid);
        EXPECT_STREQ(t->parent->name, c.parent);
        EXPECT_EQ(t->flags, c.flags);
        eObject* made = t->factory();
        // Only TYPE_CLASS records can create an object. The others give null, which delete
        // accepts, so no branch is needed.
        EXPECT_EQ(made != nullptr, c.flags == TYPE_CLASS);
        delete made;
    }
    eRef<eIntMinMaxStepAttribute> zero(static_cast<eIntMinMaxStepAttribute*>(eIntMinMaxStepAttribute::newObject()));
    // The OR of the three is zero only if each of them is zero.
    EXPECT_EQ(zero->min | zero->max | zero->step, 0);
    eIntMinMaxStepAttribute* score = new eIntMinMaxStepAttribute(-100, 100, 5);
    // The header of an object that has no reference and no index yet.
    EXPECT_EQ(score->_refHeader, 0x1FFFFu);
    EXPECT_EQ(score->min, -100);
    EXPECT_EQ(score->max, 100);
    EXPECT_EQ(score->step, 5);
    eFloatMinMaxStepAttribute f(0.5f, 2.0f, 0.25f);
    EXPECT_EQ(f.step, 0.25f);
    ePropDesc scored = ePropDesc::field("_score", PT_INT, 0, nullptr, score);
    // Tested against the abstract parent, which the int and float variants have in common.
    EXPECT_TRUE(scored.attribute->instanceOf(&eMinMaxStepAttribute::_TypeInfo));
    delete score;
}

TEST(PropertyEvents, AnOutputPostsOneEventPerLinkInLinkOrder)
{
    resetEvents();
    eRef<ePTMid> a(new ePTMid()), b(new ePTMid()), c(new ePTMid());
    const ePropDesc* in = ePropDesc::getInputByName(a, "go", PT_VOID);
    ASSERT_NE(in, nullptr);

    eNgOutput out;
    // An output without links posts nothing and does not stay marked as firing.
    out.fire();
    EXPECT_EQ(theNgEventSys.events.count, 0);
    EXPECT_FALSE(out.firing);

    eNgLink* first = out.addEvent(b, in);
    out.addEvent(a, in);
    out.addEvent(c, in);
    // links still points to the first link after two more were added, so new ones go to the end of
    // the list.
    EXPECT_EQ(out.links, first);
    out.fire();
    ASSERT_EQ(theNgEventSys.events.count, 3);
    const eNgPendingEvent& root = theNgEventSys.events[0];
    EXPECT_EQ(root.target, b.get());
    EXPECT_EQ(root.source, nullptr);
    EXPECT_EQ(root.parameter, nullptr);
    EXPECT_EQ(root.input, in);
    EXPECT_EQ(root.due, 0.0f);

    // The events are due at 0 and the clock stays at 0: an event whose due time equals the clock
    // is delivered.
    theNgEventSys.update(0.0f);
    EXPECT_EQ(theNgEventSys.events.count, 0);
    // The links were made in the order b, a, c, which differs from the order of creation, so only
    // link order can give this result.
    EXPECT_EQ(ePTMid::deliveries, (std::vector<ePTMid*>{b, a, c}));
    resetEvents();
}

TEST(PropertyEvents, HeapOrdersByDueTimeThenPostingOrder)
{
    resetEvents();
    eRef<ePTMid> t[5];
    for (auto& r : t)
        r = new ePTMid();
    // The descriptor belongs to the class and not to the object, so the one found through t[0]
    // serves all five targets.
    const ePropDesc* in = ePropDesc::getInputByName(t[0], "go", PT_VOID);
    eNgEventSys& q = theNgEventSys;

    // Three events without delay keep posting order: the first is the root.
    for (int i = 0; i < 3; ++i)
        q.addPendingEvent(nullptr, t[i], in, 0.0f, nullptr);
    EXPECT_EQ(q.events[0].target, t[0].get());
    EXPECT_EQ(q.events[0].sequence, 0);
    EXPECT_EQ(q.events[1].target, t[1].get());
    EXPECT_EQ(q.events[2].target, t[2].get());
    q.clear();

    // A later event that is due sooner becomes the root.
    q.clock = 10.0f;
    // The due time is the clock plus the delay: 10 + 2 = 12 here and 10 + 1 = 11 for the next,
    // which therefore moves up to the root.
    q.addPendingEvent(nullptr, t[0], in, 2.0f, nullptr);
    q.addPendingEvent(nullptr, t[1], in, 1.0f, nullptr);
    EXPECT_EQ(q.events[0].target, t[1].get());
    EXPECT_EQ(q.events[0].due, 11.0f);
    EXPECT_EQ(q.events[1].due, 12.0f);
    // With equal due times the smaller sequence stays nearer the root.
    q.addPendingEvent(nullptr, t[2], in, 1.0f, nullptr);
    EXPECT_EQ(q.events[0].target, t[1].get());
    EXPECT_EQ(q.events[2].target, t[2].get());

    // Delivery follows the heap order and waits for the due time.
    q.addPendingEvent(nullptr, t[3], in, 0.5f, nullptr);
    q.addPendingEvent(nullptr, t[4], in, 1.0f, nullptr);
    // The clock reaches 10.9, past only t[3], which is due at 10.5.
    q.update(0.9f);
    EXPECT_EQ(ePTMid::deliveries, (std::vector<ePTMid*>{t[3]}));
    // At 11 three events are due together and come in posting order: t[1], t[2], t[4].
    q.update(0.1f);
    EXPECT_EQ(ePTMid::deliveries, (std::vector<ePTMid*>{t[3], t[1], t[2], t[4]}));
    // t[0] was posted first of these but is due at 12, so it comes last.
    q.update(1.0f);
    EXPECT_EQ(ePTMid::deliveries, (std::vector<ePTMid*>{t[3], t[1], t[2], t[4], t[0]}));
    EXPECT_EQ(q.events.count, 0);
    resetEvents();
}

// An object whose input fires its own output straight back at itself.
class ePTLoop : public eRefCounter
{
    E_TYPE(ePTLoop)
public:
    // Firing here only posts another event, so the method does not call itself.
    void in()
    {
        ++calls;
        out.fire();
    }
    eNgOutput out;
    // Has no initialiser; the test counts from zero and so depends on a new object being
    // zero-filled.
    int calls;
};
static const ePropDesc s_loopProps[] = {
    ePropDesc::input("in", &ePTLoop::in),
    ePropDesc::output("out", E_OFFSETOF(ePTLoop, out)),
};
E_TYPE_IMPL(ePTLoop, eRefCounter, 0x7E571004, TYPE_CLASS, &eObject::handler, s_loopProps, E_COUNTOF(s_loopProps))

TEST(PropertyEvents, DeliveryOfALoopWaitsForTheNextUpdateAndDeadTargetsAreDropped)
{
    resetEvents();
    eRef<ePTLoop> loop(new ePTLoop());
    loop->out.addEvent(loop, ePropDesc::getInputByName(loop, "in", PT_VOID));
    loop->out.fire();
    theNgEventSys.update(0.016f);
    // The event posted during the delivery is due at the current clock, yet it is left for the
    // next update. If it were taken at once, update() would never return.
    EXPECT_EQ(loop->calls, 1);
    theNgEventSys.update(0.016f);
    EXPECT_EQ(loop->calls, 2);
    EXPECT_EQ(theNgEventSys.events.count, 1);

    // An object on its way out takes its pending events with it.
    eRef<ePTMid> other(new ePTMid());
    theNgEventSys.addPendingEvent(loop, other, ePropDesc::getInputByName(other, "go", PT_VOID), 5.0f, nullptr);
    theNgEventSys.addPendingEvent(nullptr, other, ePropDesc::getInputByName(other, "go", PT_VOID), 1.0f, nullptr);
    // Three events are pending: the loop's own, one from loop to other, and one to other without a
    // source. The first two go, since loop is target or source in them.
    theNgEventSys.removeEventsFor(loop);
    ASSERT_EQ(theNgEventSys.events.count, 1);
    EXPECT_EQ(theNgEventSys.events[0].source, nullptr);
    theNgEventSys.update(2.0f);
    // Only the event without a source is left. It was due one second after posting, and this
    // update moves the clock by two.
    EXPECT_EQ(ePTMid::deliveries.size(), 1u);
    EXPECT_EQ(loop->calls, 2);
    resetEvents();
}

TEST(PropertyEvents, QueueClass)
{
    eTypeInfo* t = eTypeInfo::getTypeInfoByName("eNgEventSys");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->UID, 0xE7E42596u);
    EXPECT_EQ(t->parent, &eObject::_TypeInfo);
    // A queue of its own, separate from theNgEventSys, so it starts at zero whatever the tests
    // before it did.
    eNgEventSys* fresh = static_cast<eNgEventSys*>(t->factory());
    EXPECT_EQ(fresh->clock, 0.0f);
    EXPECT_EQ(fresh->events.count, 0);
    delete fresh;
}
