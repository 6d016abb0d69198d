#include "engine/core/Attribute.h"
#include "engine/core/Box.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "support/TestSupport.h"

// A stand-in for a bitmap: only its class id matters to the cloner. Its
// record is kept out of the registry so that it never collides with the real
// bitmap class.
class eCTBitmap : public eRefCounter
{
public:
    static eTypeInfo _TypeInfo;
    const eTypeInfo* getType() const override { return &_TypeInfo; }
};
eTypeInfo eCTBitmap::_TypeInfo("eCTBitmap", 0x1001, &eRefCounter::_TypeInfo, nullptr, &eObject::handler, TYPE_CLASS,
                               nullptr, 0);

class eCTRoot;

// The child: points back at its owner without a count, and at something
// outside the cloned graph.
class eCTChild : public eRefCounter
{
    E_TYPE(eCTChild)
public:
    bool postEdit() override
    {
        ++postEdits;
        return true;
    }
    eCTRoot* _owner;
    eRefCounter* _outside;
    eArray<eRefCounter*> _peers;
    int postEdits;
};

class eCTRoot : public eRefCounter
{
    E_TYPE(eCTRoot)
public:
    eCTRoot() = default;
    // The clone constructor fills what the generic copy must replace or keep.
    eCTRoot(eCTRoot& source, eCloner& cloner) : eRefCounter(source, cloner)
    {
        for (int i = 0; i < 5; ++i)
            _names.add(eString("stale"));
        _range = eInterval(7, 8);
        _flag = true;
    }
    eObject* clone(eCloner& cloner) override { return new eCTRoot(*this, cloner); }
    bool postEdit() override
    {
        ++postEdits;
        return false;
    }

    eRef<eCTChild> _first;
    eRef<eCTChild> _second;
    eRef<eRefCounter> _bitmap;
    eRef<eRefCounter> _none;
    eArray<eString> _names;
    eArray<eRef<eCTChild>> _children;
    eArray<ePoint3> _colors;
    eString _label;
    int _count;
    float _speed;
    bool _flag;
    ePoint2 _size;
    ePoint3 _pos;
    eQuat _rot;
    int _mode;
    eInterval _range; // a type that carries no value: left to the clone constructor
    int postEdits;
};

static const ePropDesc s_childProps[] = {
    ePropDesc::field("_owner", PT_WEAKPTR, E_OFFSETOF(eCTChild, _owner), &eCTRoot::_TypeInfo),
    ePropDesc::field("_outside", PT_WEAKPTR, E_OFFSETOF(eCTChild, _outside), &eRefCounter::_TypeInfo),
    ePropDesc::field("_peers", PT_WEAKPTR | PT_ARRAY, E_OFFSETOF(eCTChild, _peers), &eRefCounter::_TypeInfo),
};
static const ePropDesc s_rootProps[] = {
    ePropDesc::field("_first", PT_OBJECTREF, E_OFFSETOF(eCTRoot, _first), &eCTChild::_TypeInfo),
    ePropDesc::field("_second", PT_OBJECTREF, E_OFFSETOF(eCTRoot, _second), &eCTChild::_TypeInfo),
    ePropDesc::field("_bitmap", PT_OBJECTREF, E_OFFSETOF(eCTRoot, _bitmap), &eRefCounter::_TypeInfo),
    ePropDesc::field("_none", PT_OBJECTREF, E_OFFSETOF(eCTRoot, _none), &eRefCounter::_TypeInfo),
    ePropDesc::field("_names", PT_STRING | PT_ARRAY, E_OFFSETOF(eCTRoot, _names)),
    ePropDesc::field("_children", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eCTRoot, _children), &eCTChild::_TypeInfo),
    ePropDesc::field("_colors", PT_COLOR3F | PT_ARRAY, E_OFFSETOF(eCTRoot, _colors)),
    ePropDesc::field("_label", PT_STRING, E_OFFSETOF(eCTRoot, _label)),
    ePropDesc::field("_count", PT_INT, E_OFFSETOF(eCTRoot, _count)),
    ePropDesc::field("_speed", PT_FLOAT, E_OFFSETOF(eCTRoot, _speed)),
    ePropDesc::field("_flag", PT_BOOL, E_OFFSETOF(eCTRoot, _flag)),
    ePropDesc::field("_size", PT_FLOAT2, E_OFFSETOF(eCTRoot, _size)),
    ePropDesc::field("_pos", PT_FLOAT3, E_OFFSETOF(eCTRoot, _pos)),
    ePropDesc::field("_rot", PT_QUAT, E_OFFSETOF(eCTRoot, _rot)),
    ePropDesc::field("_mode", PT_ENUM, E_OFFSETOF(eCTRoot, _mode)),
    ePropDesc::field("_range", PT_INTERVAL, E_OFFSETOF(eCTRoot, _range)),
    ePropDesc::output("changed", 0),
};

E_TYPE_IMPL(eCTChild, eRefCounter, 0x7E572001, TYPE_CLASS, &eObject::handler, s_childProps, E_COUNTOF(s_childProps))
E_TYPE_IMPL(eCTRoot, eRefCounter, 0x7E572002, TYPE_CLASS, &eObject::handler, s_rootProps, E_COUNTOF(s_rootProps))

TEST(Cloner, FixtureGraph)
{
    eRef<eRefCounter> outside(new eRefCounter());
    eRef<eCTBitmap> bitmap(new eCTBitmap());
    eRef<eCTRoot> a(new eCTRoot());
    eRef<eCTChild> b(new eCTChild()), c(new eCTChild());
    a->_first = b;
    a->_second = b; // held twice
    a->_bitmap = bitmap.get();
    a->_children.add(c);
    a->_children.add(b);
    b->_owner = a;
    b->_outside = outside;
    c->_owner = a;
    c->_peers.add(b);
    c->_peers.add(outside);
    const char* names[] = {"one", "two", "three"};
    for (const char* n : names)
        a->_names.add(eString(n));
    a->_colors.add(ePoint3(1, 2, 3));
    a->_colors.add(ePoint3(4, 5, 6));
    a->_label = "root";
    a->_count = -7;
    a->_speed = 2.5f;
    a->_flag = false;
    a->_size = ePoint2(3, 4);
    a->_pos = ePoint3(5, 6, 7);
    a->_rot = eQuat(0.1f, 0.2f, 0.3f, 0.9f);
    a->_mode = 3;
    a->_range = eInterval(1, 2);
    int bitmapRefs = bitmap->getRefCount();

    eCloner cloner;
    eRef<eCTRoot> copy(static_cast<eCTRoot*>(cloner.cloneObject(a)));
    ASSERT_NE(copy.get(), nullptr);
    ASSERT_NE(copy.get(), a.get());

    // One copy of the child held twice, distinct from the source.
    eCTChild* b2 = copy->_first;
    ASSERT_NE(b2, nullptr);
    EXPECT_NE(b2, b.get());
    EXPECT_EQ(copy->_second.get(), b2);
    EXPECT_EQ(b2->getRefCount(), 3); // _first, _second and the array
    ASSERT_EQ(copy->_children.count, 2);
    EXPECT_EQ(copy->_children[1].get(), b2);
    eCTChild* c2 = copy->_children[0];
    EXPECT_NE(c2, c.get());

    // Weak pointers point into the copy, or stay outside when their target
    // was not copied; the owners were post-edited after the fix-up.
    EXPECT_EQ(b2->_owner, copy.get());
    EXPECT_EQ(c2->_owner, copy.get());
    EXPECT_EQ(b2->_outside, outside.get());
    ASSERT_EQ(c2->_peers.count, 2);
    EXPECT_EQ(c2->_peers[0], b2);
    EXPECT_EQ(c2->_peers[1], outside.get());
    EXPECT_EQ(copy->postEdits, 1);
    EXPECT_EQ(b2->postEdits, 2); // once copied, once after its weak pointer was fixed
    EXPECT_EQ(c2->postEdits, 3); // once copied, once for each of its two fixed pointers
    EXPECT_EQ(b->_owner, a.get()); // the source is untouched

    // The bitmap is shared, with one more reference.
    EXPECT_EQ(copy->_bitmap.get(), bitmap.get());
    EXPECT_EQ(bitmap->getRefCount(), bitmapRefs + 1);
    EXPECT_EQ(copy->_none.get(), nullptr);

    // Three strings replace the five the clone constructor left, sharing the
    // source's buffers.
    ASSERT_EQ(copy->_names.count, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(copy->_names[i].c_str(), names[i]);
        EXPECT_EQ(copy->_names[i].buffer(), a->_names[i].buffer());
    }
    EXPECT_EQ(copy->_label.buffer(), a->_label.buffer());

    // Plain values, a colour array stepping 12 bytes, and a type without
    // values left as the clone constructor set it.
    ASSERT_EQ(copy->_colors.count, 2);
    EXPECT_EQ(copy->_colors[1].z, 6.0f);
    EXPECT_EQ(copy->_count, -7);
    EXPECT_EQ(copy->_speed, 2.5f);
    EXPECT_FALSE(copy->_flag);
    EXPECT_EQ(copy->_size.y, 4.0f);
    EXPECT_EQ(copy->_pos.z, 7.0f);
    EXPECT_EQ(copy->_rot.w, 0.9f);
    EXPECT_EQ(copy->_mode, 3);
    EXPECT_EQ(copy->_range.min, 7.0f);
    EXPECT_EQ(copy->_range.max, 8.0f);

    // Every copy is in the instance list, in order of creation.
    ASSERT_EQ(cloner.instances.count, 3);
    EXPECT_EQ(cloner.instances[0].source, a.get());
    EXPECT_EQ(cloner.instances[1].source, b.get());
    EXPECT_EQ(cloner.instances[2].source, c.get());
    // The same cloner answers the same copy again.
    EXPECT_EQ(cloner.cloneObject(a), copy.get());
    EXPECT_EQ(cloner.clone(b), b2);
    EXPECT_EQ(cloner.instances.count, 3);

    // The copies are released with the copied root.
    copy = nullptr;
    EXPECT_EQ(bitmap->getRefCount(), bitmapRefs);
}

TEST(Cloner, NullAbstractAndLaterCalls)
{
    eCloner cloner;
    EXPECT_TRUE(cloner.isDefaultType());
    EXPECT_EQ(cloner.cloneObject(nullptr), nullptr);
    EXPECT_TRUE(cloner.outermost);
    EXPECT_EQ(cloner.instances.count, 0);

    eRef<eAttribute> abstract(new eAttribute());
    EXPECT_FATAL(cloner.cloneObject(abstract), "no clone in eAttribute.");

    // Weak pointers met by a second outermost call are not fixed up.
    eCloner twice;
    eRef<eCTChild> first(new eCTChild());
    eRef<eCTChild> firstCopy(static_cast<eCTChild*>(twice.cloneObject(first)));
    eRef<eCTRoot> root(new eCTRoot());
    eRef<eCTChild> child(new eCTChild());
    root->_first = child;
    child->_owner = root;
    eRef<eCTRoot> rootCopy(static_cast<eCTRoot*>(twice.cloneObject(root)));
    EXPECT_EQ(rootCopy->_first->_owner, root.get());
    twice.fixupWeakEntries();
    EXPECT_EQ(rootCopy->_first->_owner, rootCopy.get());
}

TEST(Cloner, EmptyArrayItems)
{
    eArray<eString> strings;
    strings.add(eString("x"));
    addEmptyItemsToArray(reinterpret_cast<unsigned char*>(&strings), 3, PT_STRING);
    ASSERT_EQ(strings.count, 3);
    EXPECT_EQ(strings.capacity, 6); // appended one at a time: 2, then 6
    EXPECT_TRUE(strings[2].isEmpty());
    // A type without values leaves the array alone.
    addEmptyItemsToArray(reinterpret_cast<unsigned char*>(&strings), 1, PT_BOX);
    EXPECT_EQ(strings.count, 3);
}
