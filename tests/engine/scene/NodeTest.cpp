/*
 * Checks nodes and groups through what they show outside: flag words, the text of toString and
 * dump, message results, archive bytes and fatal reports. Small test types take part in the real
 * update, draw, message and archive paths: a controller feeds a chosen alpha to update, a leaf
 * notes the opacity it was drawn with, and a group records what its children pass up. Archive
 * tests save with saveRoot at a chosen version and read back through load; the refusal tests write
 * their bytes by hand in the field order that ArchiveForm spells out. In the trees an eRef usually
 * holds the root, while raw pointers reach children that their group keeps alive.
 */
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Group.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"
#include "engine/core/KeyToggles.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// A float controller with a fixed value.
class eTestFloatCtrl : public eCtrl<float>
{
    E_TYPE(eTestFloatCtrl)
public:
    eTestFloatCtrl() = default;
    eTestFloatCtrl(eTestFloatCtrl& s, eCloner& c) : eCtrl<float>(s, c), value(s.value) {}
    // Both overloads ignore their argument, so an update yields the same value whatever time or
    // animation it is given.
    float getValue(float) override { return value; }
    float getValue(eAnimate*) override { return value; }
    // The same operator serves saving and loading. Only the value is archived, which is enough for
    // a shared controller to be recognised after a round trip.
    void serialize(eArchive& ar) override { ar << value; }
    eObject* clone(eCloner& c) override { return new eTestFloatCtrl(*this, c); }
    float value = 0.0f;
};

// An axis-list box the tests can make, archive and clone.
class eTestBox : public eALBox
{
    E_TYPE(eTestBox)
public:
    eTestBox() = default;
    eTestBox(eTestBox& s, eCloner& c) : eALBox(s, c), tag(s.tag) {}
    void serialize(eArchive& ar) override { ar << tag; }
    eObject* clone(eCloner& c) override { return new eTestBox(*this, c); }
    int tag = 0;
};

// A node that counts its draws.
class eTestLeaf : public eNode
{
    E_TYPE(eTestLeaf)
public:
    eTestLeaf() = default;
    eTestLeaf(const eString& n, eGroup* p) : eNode(n, p) {}
    // The draw records are not copied: a cloned leaf starts again with no draws and an opacity of
    // -1.
    eTestLeaf(eTestLeaf& s, eCloner& c) : eNode(s, c) {}
    eObject* clone(eCloner& c) override { return new eTestLeaf(*this, c); }
    void innerDraw(eDrawContext* dc) override
    {
        ++draws;
        // Copied during the draw, because the context's opacity is back at its old value once
        // outerDraw returns. A null context is recorded as -1, which no case in these tests uses
        // as an expected opacity.
        seenOpacity = dc ? dc->opacity : -1.0f;
    }
    int draws = 0;
    float seenOpacity = -1.0f;
};

// A group that records what reaches its handler and its notifications.
class eTestGroup : public eGroup
{
    E_TYPE(eTestGroup)
public:
    eTestGroup() = default;
    eTestGroup(const eString& n, eGroup* p) : eGroup(n, p) {}
    // Takes every message and never falls back to the base handler. The unusual result 77 lets a
    // test tell an answer from this group apart from the 1 and -1 that a node gives.
    int vhandler(eMsg* msg) override
    {
        received.push_back(msg->name.c_str());
        return 77;
    }
    // Counts first, then lets the base class do its work; without that call the group's own pass
    // bits would no longer follow its children.
    void notifyChildDrawPassChanged() override
    {
        ++passNotifications;
        eGroup::notifyChildDrawPassChanged();
    }
    std::vector<std::string> received;
    int passNotifications = 0;
};

// Each type needs an id of its own, since an archive stores an object's class as a number and
// loading creates the object from it. The leaf and the group name eNode's handler, the other two
// the plain object's.
E_TYPE_IMPL(eTestFloatCtrl, eCtrl<float>, 0x7E5C0001, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestBox, eALBox, 0x7E5C0002, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestLeaf, eNode, 0x7E5C0003, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eTestGroup, eGroup, 0x7E5C0004, TYPE_CLASS, &eNode::handler, nullptr, 0)

// The one draw context in a frame (opacity 1).
struct TestDrawContext : eDrawContext
{
    // The frame lasts exactly as long as the object, so a context declared inside a loop body ends
    // its frame before the next pass begins one.
    TestDrawContext() { beginFrame(nullptr); }
    ~TestDrawContext() override { endFrame(); }
};

template <class T>
eRef<T> load(const Bytes& b)
{
    // The bounds 100 and 177 are the same for every load, so a test picks the archive version on
    // the saving side. The name given here is the one the fatal reports must repeat.
    return loadRootAs<T>(b, 100, 177, "n.ar");
}

std::vector<std::string> names(eGroup* g)
{
    std::vector<std::string> out;
    for (int i = 0; i < g->numChildren(); ++i)
        out.push_back(g->getIthChild(i)->name.c_str());
    return out;
}

// Returns what the receiver answered: 1 for a state message a node carried out, -1 for a message
// nobody took. The sender is a throwaway object that lives for this one call.
int send(eNode* to, const char* name)
{
    eObject sender;
    return sender.sendv(to, name);
}

} // namespace

TEST(Node, Defaults)
{
    // The counter is shared by all nodes in the process, so the test compares with its value
    // beforehand instead of with zero.
    int before = eNode::_InstanceCount;
    eRef<eNode> n = new eNode;
    EXPECT_EQ(eNode::_InstanceCount, before + 1);
    // The same default word appears in the bytes of ArchiveForm and in the hand-written bodies of
    // InconsistentTreesAreRefused; a changed default has to be changed there too.
    EXPECT_EQ(n->flags, 0x249Du);
    EXPECT_TRUE(n->isVisible());
    EXPECT_TRUE(n->isEnabled());
    EXPECT_TRUE(n->isSphBoundDirty());
    EXPECT_EQ(n->sphBound.radius, -1.0f);
    EXPECT_EQ(n->sphBound.centre.x, 0.0f);
    EXPECT_EQ(n->alpha, 1.0f);
    EXPECT_EQ(n->noCollisionFlags, 255);
    EXPECT_FALSE(n->isCollide());
    EXPECT_EQ(n->visMask, 0xFFFFFFFFu);
    EXPECT_EQ(n->overallColor, 0x00FFFFFFu);
    EXPECT_EQ(n->parent, nullptr);
    // 0x1FFFF is the index of a node that is not registered: begin replaces it and end puts it
    // back.
    EXPECT_EQ(n->getObjectIndex(), 0x1FFFFu);
    EXPECT_STREQ(n->toString(), "[eNode]: \"\"[-/V/_{[0x00FF]_____}/E/WSD/SD/__/_/_/_/_/_/U/_] / rc=1");
    n = nullptr;
    EXPECT_EQ(eNode::_InstanceCount, before);
}

TEST(Node, ToStringMarkers)
{
    eRef<eNode> n = new eNode;
    n->name = "door";
    n->setALBox(new eTestBox);
    n->noCollisionFlags = eNode::NO_HERO | eNode::NO_CAMERA_ST;
    // Assigned outright, not or-ed in, so the default visible and enabled bits are gone and the
    // text below shows H and D where a fresh node shows V and E.
    n->flags = eNode::ENABLED_ON_RESTART | eNode::SPH_STATIC | eNode::NO_VFC | eNode::D1 | eNode::D3 |
               eNode::HAS_DRAW_PASS | eNode::NO_COMMIT;
    n->alpha = 0.25f;
    // The collider letters show the kinds that are not ignored. With all bits set a fresh node
    // prints five underscores; with only the two bits of 0x0028 set, three letters appear. The
    // alpha suffix is present because alpha is not 1.
    EXPECT_STREQ(n->toString(),
                 "[eNode]: \"door\"[+/H/C{[0x0028]_S_EO}/D/_/__/SS/NoVFC/D1/_/D3/DA/_/T] / rc=1 / alpha=0.25");
}

TEST(Node, Dump)
{
    eRef<eNode> n = new eNode;
    n->name = "lamp";
    n->setVisCtrl(new eTestFloatCtrl);
    std::ostringstream plain;
    n->dump(plain, 2);
    EXPECT_EQ(plain.str(), "  + Node" + std::string(n->toString().c_str()) + "\n");

    // ':' adds the (refreshed) bound; the switch adds the controller.
    etoggleKey(':');
    // This switch and the ':' toggle are global state. Both are put back before the checks, so a
    // failing expectation does not change what later tests dump.
    g_node.eNode_IsDumpVisCtrlEnabled = true;
    std::string line = n->toString().c_str(); // while the bound is still dirty
    std::ostringstream full;
    n->dump(full, 0);
    etoggleKey(':');
    g_node.eNode_IsDumpVisCtrlEnabled = false;
    EXPECT_FALSE(n->isSphBoundDirty());
    // The header line matches the text taken before the dump, so dump formats it first and
    // refreshes the bound afterwards. Reversing the two would change the dirty marker in that
    // line.
    EXPECT_EQ(full.str(), "+ Node" + line +
                              "\n   .sphBound: (0, 0, 0) -1\nstatic vis ctrl: [eTestFloatCtrl] - ??? \n");
}

TEST(Node, VisibilitySets)
{
    eNode n;
    // A new node belongs to all sets (0xFFFFFFFF). The first call replaces that with the given set
    // alone, and later calls add to it: 4, then 4 | 1 = 5. The argument is the bit's value, not
    // its index.
    enableVisMaskBit(&n, 4);
    EXPECT_EQ(n.visMask, 4u);
    enableVisMaskBit(&n, 1);
    EXPECT_EQ(n.visMask, 5u);
}

TEST(Node, VisibilityControllerAndOpacity)
{
    eRef<eTestFloatCtrl> ctrl = new eTestFloatCtrl;
    eRef<eTestLeaf> n = new eTestLeaf;
    n->setVisCtrl(ctrl);
    struct Case
    {
        float alpha;
        bool visible;
        int draws;
        bool pushed;
    };
    // Visibility starts at 1/256 = 0.00390625, so 0.0039 falls just short and the node counts as
    // hidden, yet it is still drawn because its alpha is above zero. Close to 1 the alpha is not
    // pushed at all: 0.99999 is pushed, 0.999999 is treated as opaque. Zero and negative values
    // draw nothing.
    const Case cases[] = {
        {0.0039f, false, 1, true},     {0.00390625f, true, 1, true}, {0.99999f, true, 1, true},
        {0.9999990f, true, 1, false},  {1.0f, true, 1, false},       {0.0f, false, 0, false},
        {-0.5f, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        ctrl->value = c.alpha;
        // The update must come before the draw: it is what reads the controller, stores the alpha
        // and sets the visible state.
        n->update(nullptr, 1.0f, 0.0f, nullptr, false);
        EXPECT_EQ(n->alpha, c.alpha);
        EXPECT_EQ(n->isVisible(), c.visible);
        TestDrawContext dc;
        n->draws = 0;
        n->outerDraw(&dc);
        EXPECT_EQ(n->draws, c.draws);
        // A pushed node draws at its alpha times 1; the pop gives 1 back.
        if (c.draws)
        {
            // For 0.999999 the leaf must see exactly 1 and not its own alpha, which shows that the
            // push was skipped.
            EXPECT_EQ(n->seenOpacity, c.pushed ? c.alpha : 1.0f);
        }
        EXPECT_EQ(dc.opacity, 1.0f);
    }
    // Without a controller the update leaves the node alone.
    eRef<eNode> plain = new eNode;
    // An alpha of 0 would hide a node that has a controller; here nothing evaluates it, so the
    // visible flag keeps its default.
    plain->alpha = 0.0f;
    plain->update(nullptr, 1.0f, 0.0f, nullptr, false);
    EXPECT_TRUE(plain->isVisible());
}

TEST(Node, LazyBounds)
{
    eRef<eGroup> root = new eGroup;
    eRef<eGroup> mid = new eGroup(eString("mid"), root);
    eNode* leaf = new eNode(eString("leaf"), mid);
    // New nodes start dirty, and dirtying stops at a node that is already dirty. All three flags
    // are cleared so that the walk up the tree can be observed.
    for (eNode* n : {(eNode*)root.get(), (eNode*)mid.get(), leaf})
        n->flags &= ~unsigned(eNode::SPH_DIRTY);

    mid->setSphBoundStatic(true);
    leaf->dirtySphBound();
    EXPECT_TRUE(leaf->isSphBoundDirty());
    EXPECT_FALSE(mid->isSphBoundDirty()); // a static parent stops the walk
    EXPECT_FALSE(root->isSphBoundDirty());

    mid->setSphBoundStatic(false);
    leaf->dirtySphBound(); // already dirty: nothing more
    EXPECT_FALSE(mid->isSphBoundDirty());

    // Setting a bound cleans the node itself but dirties everything above it, since the parents'
    // bounds were built from the old sphere.
    leaf->setSphBound(eSphere(ePoint3(1, 2, 3), 4));
    EXPECT_FALSE(leaf->isSphBoundDirty());
    EXPECT_TRUE(mid->isSphBoundDirty());
    EXPECT_TRUE(root->isSphBoundDirty());

    // vfCull refreshes a dirty bound first; a plain node's bound is empty.
    TestDrawContext dc;
    // The leaf still holds the radius 4 set above. Marking it dirty makes vfCull work the bound
    // out again, which gives the empty radius -1 and the result 0.
    leaf->dirtySphBound();
    EXPECT_EQ(leaf->vfCull(&dc), 0);
    EXPECT_FALSE(leaf->isSphBoundDirty());
    EXPECT_EQ(leaf->sphBound.radius, -1.0f);
}

TEST(Node, DrawPassesAndCollisionAggregate)
{
    eRef<eTestGroup> g = new eTestGroup;
    eRef<eNode> a = new eNode, b = new eNode;
    g->attachChild(a, -1);
    g->attachChild(b, -1);
    // Attaching children can notify the group too, so the count starts only now.
    g->passNotifications = 0;

    a->setDrawPassMask(eNode::D1);
    // The mask 0x70800000 covers the three pass bits and the has-a-draw-pass bit. Setting D1 alone
    // gives 0x10800000, so the setter adds the latter by itself.
    EXPECT_EQ(a->flags & 0x70800000u, 0x10800000u);
    EXPECT_EQ(g->passNotifications, 1);
    a->setDrawPassMask(eNode::D1); // unchanged: the parent is not told
    EXPECT_EQ(g->passNotifications, 1);
    b->setDrawPassMask(eNode::D3);
    EXPECT_EQ(g->flags & 0x70800000u, unsigned(eNode::D1 | eNode::D3 | eNode::HAS_DRAW_PASS));
    a->setDrawPassMask(0);
    EXPECT_EQ(g->flags & 0x70800000u, unsigned(eNode::D3)); // D3 alone brings no has-a-draw-pass bit

    // Collision: the group ignores a kind of collider when every child does.
    g->noCollisionFlags = 0xAB00 | 0xFF;
    // The group's low byte is the AND of its children's low bytes. b still has the default 0xFF,
    // so a's two bits come through unchanged; once b keeps only NO_HERO, that bit alone is left.
    a->setNoCollisionFlags(eNode::NO_HERO | eNode::NO_ENEMY);
    EXPECT_EQ(g->noCollisionFlags, 0xAB00 | eNode::NO_HERO | eNode::NO_ENEMY); // b ignores everything
    b->setNoCollisionFlags(0x1000 | eNode::NO_HERO);
    EXPECT_EQ(g->noCollisionFlags, 0xAB00 | eNode::NO_HERO); // the high bytes stay each node's own
    g->detachChild(a);
    g->detachChild(b);
    // With no children the AND has nothing to clear, so the low byte returns to 0xFF while the
    // group's own 0xAB00 stays.
    EXPECT_EQ(g->noCollisionFlags, 0xABFF);
}

TEST(Node, StateMessagesAndCheckpoints)
{
    eRef<eNode> n = new eNode;
    EXPECT_EQ(send(n, "hide"), 1);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(send(n, "show"), 1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(send(n, "disable"), 1);
    EXPECT_FALSE(n->isEnabled());
    // Restart goes back to the state last recorded, not to the current one, so the enable sent
    // next is undone by it.
    n->commit(); // records "disabled"
    EXPECT_EQ(send(n, "enable"), 1);
    n->restart(nullptr);
    EXPECT_FALSE(n->isEnabled());
    n->begin(); // marks enabled on restart and registers
    EXPECT_NE(n->getObjectIndex(), 0x1FFFFu);
    n->restart(nullptr);
    EXPECT_TRUE(n->isEnabled());

    EXPECT_EQ(send(n, "disableForever"), 1);
    // The mask includes the enabled-on-restart state as well as the current one. That is why the
    // restart below, unlike the one after begin, leaves the node disabled.
    EXPECT_EQ(n->flags & 0x2009u, 0u);
    n->restart(nullptr);
    EXPECT_FALSE(n->isEnabled());
    n->end();
    EXPECT_EQ(n->getObjectIndex(), 0x1FFFFu);

    EXPECT_EQ(send(n, "Show"), -1); // names are compared exactly
}

TEST(Node, HierarchicalSwitches)
{
    eRef<eGroup> root = new eGroup;
    eRef<eGroup> mid = new eGroup(eString("mid"), root);
    eNode* leaf = new eNode(eString("leaf"), mid);
    // The hierarchical messages reach the receiver and everything below it, never what is above,
    // so the root stays enabled.
    EXPECT_EQ(send(mid, "hierarchicalDisable"), 1);
    EXPECT_TRUE(root->isEnabled());
    EXPECT_FALSE(mid->isEnabled());
    EXPECT_FALSE(leaf->isEnabled());
    EXPECT_EQ(send(root, "hierarchicalHide"), 1);
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(leaf->isVisible());
    send(root, "hierarchicalEnable");
    send(root, "hierarchicalShow");
    EXPECT_TRUE(leaf->isEnabled());
    EXPECT_TRUE(leaf->isVisible());
}

TEST(Node, Reattaching)
{
    eRef<eGroup> g = new eGroup;
    for (const char* n : {"a", "b", "c"})
        new eNode(eString(n), g);
    eNode* c = g->getIthChild(2);
    EXPECT_EQ(send(c, "reattachAsFirst"), 1);
    EXPECT_EQ(names(g), (std::vector<std::string>{"c", "a", "b"}));
    // The group holds the only reference to c. The move must keep the node alive between leaving
    // the list and entering it again, and must not leave an extra reference behind.
    EXPECT_EQ(c->getRefCount(), 1);
    EXPECT_EQ(send(c, "reattachAsLast"), 1);
    EXPECT_EQ(names(g), (std::vector<std::string>{"a", "b", "c"}));

    eRef<eNode> loose = new eNode;
    EXPECT_EQ(send(loose, "reattachAsFirst"), 1); // no parent: ignored
    EXPECT_EQ(loose->parent, nullptr);
}

TEST(Node, UpRoutedMessages)
{
    eRef<eTestGroup> g = new eTestGroup;
    eNode* child = new eNode(eString("c"), g);
    // These five names are forwarded to the parent, and the child returns the parent's answer,
    // here 77. Other names are not forwarded, and a node without a parent answers -1 even for
    // these.
    for (const char* m : {"tavik_stepped_onto", "tavik_stepped_out", "destroy", "touch", "untouch"})
        EXPECT_EQ(send(child, m), 77) << m;
    EXPECT_EQ(g->received.size(), 5u);
    EXPECT_EQ(send(child, "other"), -1);
    eRef<eNode> root = new eNode;
    EXPECT_EQ(send(root, "touch"), -1);
}

TEST(Node, EnumDeclaresMessagesAndMethods)
{
    struct Recorder : eEnumMsg
    {
        std::vector<std::string> msgs;
        struct Method
        {
            std::string name;
            eNativeMethod method;
            eNativeThunk thunk;
            std::vector<eScriptTypeDesc> types;
        };
        std::vector<Method> methods;
        void enumMsg(const char* name, const eTypeInfo* arg) override
        {
            EXPECT_EQ(arg, nullptr);
            msgs.push_back(name);
        }
        void enumStackExProc(const char* name, eNativeMethod m, const eTypeInfo* cls, eNativeThunk t, int n,
                             const eScriptTypeDesc* types) override
        {
            EXPECT_EQ(cls, &eNode::_TypeInfo);
            // The type list holds the return type followed by n argument types, hence n + 1
            // entries; setAlpha, with one argument, gives void and float.
            methods.push_back({name, m, t, std::vector<eScriptTypeDesc>(types, types + n + 1)});
        }
    } rec;
    // The declarations must not touch the object, because they are asked for with a null one. The
    // result stays -1 although the names were delivered.
    EXPECT_EQ(eNode::handler(nullptr, &rec), -1); // called with no object
    EXPECT_EQ(rec.msgs.size(), 11u);
    EXPECT_EQ(rec.msgs.front(), "show");
    EXPECT_EQ(rec.msgs.back(), "reattachAsFirst");
    ASSERT_EQ(rec.methods.size(), 8u);

    // An unknown name reports a failure and returns the first method, so there is always something
    // to refer to. The size assertion above guarantees that this entry exists.
    auto find = [&](const char* n) -> Recorder::Method& {
        for (auto& m : rec.methods)
            if (m.name == n)
                return m;
        ADD_FAILURE() << n;
        return rec.methods[0];
    };
    EXPECT_EQ(find("getParent").types, (std::vector<eScriptTypeDesc>{&eGroup::_TypeInfo}));
    EXPECT_EQ(find("setAlpha").types,
              (std::vector<eScriptTypeDesc>{eScriptTypeCode(SCRIPT_TYPE_VOID), eScriptTypeCode(SCRIPT_TYPE_FLOAT)}));
    EXPECT_EQ(find("getName").types, (std::vector<eScriptTypeDesc>{eScriptTypeCode(SCRIPT_TYPE_STR)}));

    // The declared functions run through their thunks.
    eRef<eGroup> g = new eGroup;
    eNode* n = new eNode(eString("old"), g);
    float a = 0.5f;
    // A thunk takes an array of pointers to the arguments and a pointer to storage for the result.
    // Either may be null when the function has no arguments or returns nothing.
    void* args[] = {&a};
    find("setAlpha").thunk(n, find("setAlpha").method, args, nullptr);
    EXPECT_EQ(n->alpha, 0.5f);
    eString newName("new");
    void* nameArgs[] = {&newName};
    find("setName").thunk(n, find("setName").method, nameArgs, nullptr);
    eString got;
    find("getName").thunk(n, find("getName").method, nullptr, &got);
    EXPECT_STREQ(got, "new");
    eGroup* parent = nullptr;
    find("getParent").thunk(n, find("getParent").method, nullptr, &parent);
    EXPECT_EQ(parent, g.get());
    bool visible = false;
    find("isVisible").thunk(n, find("isVisible").method, nullptr, &visible);
    EXPECT_TRUE(visible);

    // A plain message that merely carries the name is not a declaration.
    eObject sender;
    EXPECT_EQ(sender.sendv(n, "enum"), -1);
}

TEST(Node, Names)
{
    eRef<eGroup> world = new eGroup(eString("world"), nullptr);
    eGroup* level = new eGroup(eString("level"), world);
    eGroup* hidden = new eGroup(eString("#proxy"), level);
    eGroup* twin = new eGroup(eString("door"), hidden);
    eNode* door = new eNode(eString("door"), twin);
    EXPECT_STREQ(door->getFullName(), "world/level/#proxy/door/door");
    // The formatted name drops the '#' group and shows a node named like its parent once: of the
    // five parts world, level, #proxy, door, door, three are left.
    EXPECT_STREQ(door->formatFullName(), "world/level/door");
}

TEST(Node, ParentTransformIsTheNearestTransformAbove)
{
    eRef<eGroup> root = new eGroup;
    eNode* alone = new eNode(eString("alone"), new eGroup(eString("g0"), root));
    EXPECT_EQ(alone->getParentTransform(), nullptr); // no transform above

    eRef<eTransform> outer = new eTransform(eString("outer"), root);
    eTransform* inner = new eTransform(eString("inner"), outer);
    eGroup* g = new eGroup(eString("g"), inner);
    eNode* leaf = new eNode(eString("leaf"), g);
    // The search passes over the plain group g and stops at the first transform, so outer is not
    // reached. Asking a second time must give the same answer.
    EXPECT_EQ(leaf->getParentTransform(), inner); // the nearest one
    EXPECT_EQ(leaf->getParentTransform(), inner);
    EXPECT_EQ(g->getParentTransform(), inner);
}

TEST(Node, Cloning)
{
    eRef<eTestFloatCtrl> ctrl = new eTestFloatCtrl;
    eRef<eGroup> g = new eGroup(eString("g"), nullptr);
    eTestLeaf* leaf = new eTestLeaf(eString("leaf"), g);
    eTestBox* box = new eTestBox;
    box->tag = 9;
    leaf->setALBox(box);
    leaf->setVisCtrl(ctrl);
    leaf->overallColor = 0x123456;
    leaf->alpha = 0.5f;
    leaf->visMask = 6;
    leaf->noCollisionFlags = 0x0120;
    leaf->setSphBound(eSphere(ePoint3(1, 2, 3), 4));
    // Written past the setter, so neither the has-a-draw-pass bit nor the parent group's bits are
    // updated. The copied leaf must match this exactly.
    leaf->flags |= eNode::D2;

    eCloner cloner;
    eRef<eGroup> copy = static_cast<eGroup*>(cloner.cloneObject(g));
    ASSERT_EQ(copy->numChildren(), 1);
    auto* lc = static_cast<eTestLeaf*>(copy->getIthChild(0));
    EXPECT_NE(lc, leaf);
    EXPECT_EQ(lc->getType(), &eTestLeaf::_TypeInfo);
    EXPECT_EQ(lc->parent, copy.get());
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_STREQ(lc->name, "leaf");
    EXPECT_EQ(lc->flags, leaf->flags);
    EXPECT_EQ(lc->overallColor, 0x123456u);
    EXPECT_EQ(lc->alpha, 0.5f);
    EXPECT_EQ(lc->visMask, 6u);
    EXPECT_EQ(lc->noCollisionFlags, 0x0120);
    EXPECT_EQ(lc->sphBound.radius, 4.0f);
    EXPECT_EQ(lc->getVisCtrl(), ctrl.get()); // controllers are shared
    ASSERT_NE(lc->getALBox(), nullptr);
    EXPECT_NE(lc->getALBox(), box); // the box is copied
    EXPECT_EQ(static_cast<eTestBox*>(lc->getALBox())->tag, 9);
    // The source group was never told of D2, so these bits were gathered from the copied child
    // while the tree was being cloned.
    EXPECT_EQ(copy->flags & 0x70800000u, unsigned(eNode::D2 | eNode::HAS_DRAW_PASS));

    // A plain node has no copy of its own.
    eRef<eNode> plain = new eNode;
    eCloner c2;
    EXPECT_FATAL(c2.cloneObject(plain), "no clone in eNode.");
}

TEST(Node, ArchiveForm)
{
    eRef<eNode> n = new eNode;
    n->name = "n";
    n->sphBound.centre = ePoint3(5, 6, 7); // an empty sphere saves its centre as zero
    Bytes b = saveRoot(n, 177);
    // Numbers are little-endian. An object field starts with a tag: 0 means a new object whose
    // class id or data follows, 1 means null, and 2 or more refers back to entry tag - 2. The
    // flags 0x249D therefore read 9D 24 00 00.
    const unsigned char expected[] = {
        'q', 'u', 'i', 'b', 177, 0, 0, 0, 2, 0, 0, 0,
        0, 0, 0, 0, 0x00, 0x80, 0, 0,           // new eNode
        0, 0, 0, 0, 1, 0, 0, 0, 'n',            // name
        1, 0, 0, 0,                             // parent
        0xFF, 0xFF, 0xFF, 0x00,                 // overall colour
        1, 0, 0, 0,                             // box
        0x9D, 0x24, 0, 0,                       // flags
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // centre
        0, 0, 0x80, 0xBF,                       // radius -1
        1, 0, 0, 0,                             // visibility controller
        0xFF, 0x00,                             // no-collision bits
        0xFF, 0xFF, 0xFF, 0xFF,                 // visibility sets
    };
    EXPECT_EQ(b, Bytes(expected, expected + sizeof expected));
    // Saving clears the empty sphere's centre in the node itself, not just in the bytes.
    EXPECT_EQ(n->sphBound.centre.x, 0.0f);

    // Loading marks the node enabled on restart.
    n->flags &= ~unsigned(eNode::ENABLED_ON_RESTART);
    eRef<eNode> back = load<eNode>(saveRoot(n, 177));
    EXPECT_EQ(back->flags, 0x249Du);
    EXPECT_STREQ(back->name, "n");
}

TEST(Node, ArchiveVersionGates)
{
    struct Case
    {
        int version;
        unsigned mask;       // saved
        unsigned loadedMask; // read back
        size_t maskBytes;
    };
    // Version 140 stores no mask and loads as all sets; 141 to 143 store 16 bits and 144 stores
    // 32. The short form is sign-extended on loading, so 0x8000 comes back as 0xFFFF8000, while 4
    // comes back as 4.
    const Case cases[] = {
        {140, 4, 0xFFFFFFFF, 0}, {141, 0xFFFFFFFF, 0xFFFFFFFF, 2}, {142, 4, 4, 2},
        {143, 0x8000, 0xFFFF8000, 2}, {144, 0x12345678, 0x12345678, 4},
    };
    // Measured at version 140, where the mask takes no bytes, so each case's extra size is the
    // width of its mask alone.
    size_t base = saveRoot(eRef<eNode>(new eNode), 140).size();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        eRef<eNode> n = new eNode;
        n->visMask = c.mask;
        Bytes b = saveRoot(n, c.version);
        EXPECT_EQ(b.size(), base + c.maskBytes);
        EXPECT_EQ(load<eNode>(b)->visMask, c.loadedMask);
    }

    // Below 147 a node drawn in D1 or D2 gains the has-a-draw-pass bit.
    for (int version : {146, 147})
    {
        eRef<eNode> n = new eNode;
        // Set directly because setDrawPassMask would add the has-a-draw-pass bit itself, and both
        // versions would then load with it.
        n->flags |= eNode::D2;
        EXPECT_EQ((load<eNode>(saveRoot(n, version))->flags & eNode::HAS_DRAW_PASS) != 0, version == 146) << version;
    }
}

TEST(Node, TreesArchiveWithParentsAndReferences)
{
    eRef<eTestFloatCtrl> ctrl = new eTestFloatCtrl;
    ctrl->value = 0.75f;
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eGroup* mid = new eGroup(eString("mid"), root);
    eNode* a = new eNode(eString("a"), mid);
    eNode* b = new eNode(eString("b"), mid);
    a->setVisCtrl(ctrl);
    b->setVisCtrl(ctrl);
    eTestBox* box = new eTestBox;
    box->tag = 3;
    b->setALBox(box);
    b->setDrawPassMask(eNode::D1);

    eRef<eGroup> back = load<eGroup>(saveRoot(root, 160));
    ASSERT_EQ(back->numChildren(), 1);
    auto* m = static_cast<eGroup*>(back->getIthChild(0));
    ASSERT_EQ(m->numChildren(), 2);
    EXPECT_EQ(m->parent, back.get());
    EXPECT_EQ(m->getIthChild(0)->parent, m);
    EXPECT_EQ(m->getIthChild(1)->getFullName(), eString("root/mid/b"));
    eCtrl<float>* shared = m->getIthChild(0)->getVisCtrl();
    EXPECT_EQ(shared, m->getIthChild(1)->getVisCtrl());
    // Just the two nodes hold the controller: it was restored once, not once per node, and the
    // loader kept no reference of its own.
    EXPECT_EQ(shared->getRefCount(), 2);
    EXPECT_EQ(shared->getValue(0.0f), 0.75f);
    EXPECT_EQ(static_cast<eTestBox*>(m->getIthChild(1)->getALBox())->tag, 3);
    EXPECT_EQ(back->flags & eNode::D1, unsigned(eNode::D1));
    EXPECT_EQ(m->getIthChild(0)->getRefCount(), 1);
}

// Records that contradict the tree they describe end in the fatal report.
TEST(Node, InconsistentTreesAreRefused)
{
    auto u32 = [](Bytes& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    // A node body after its tag and class id: empty name (or a back-reference
    // to name buffer 1), parent tag, the rest of the defaults.
    auto body = [&](Bytes& b, uint32_t nameTag, uint32_t parentTag) {
        // Tag 3 refers to entry 3 - 2 = 1, the name buffer already read. A back-reference carries
        // no length, so only a new name writes the zero length after its tag.
        u32(b, nameTag);
        if (nameTag == 0)
            u32(b, 0);
        // The parent tag is 1 for none, or 2 for entry 0, the first object in the archive. The
        // fields after it follow the order and the defaults shown in ArchiveForm.
        u32(b, parentTag);
        u32(b, 0xFFFFFF);
        u32(b, 1);
        u32(b, 0x249D);
        for (int i = 0; i < 3; ++i)
            u32(b, 0);
        u32(b, 0xBF800000);
        u32(b, 1);
        b.push_back(0xFF);
        b.push_back(0);
        u32(b, 0xFFFFFFFF);
    };
    auto header = [&](Bytes& b) {
        b = {'q', 'u', 'i', 'b'};
        u32(b, 177);
        u32(b, 100);
    };

    // A group whose child names no parent.
    Bytes orphan;
    header(orphan);
    u32(orphan, 0);
    u32(orphan, 0x8111);
    body(orphan, 0, 1); // group: index 0, name index 1, no parent
    u32(orphan, 1);     // one child
    u32(orphan, 0);
    u32(orphan, 0x8000);
    // A consistent child would carry parent tag 2, the group at entry 0; tag 1 contradicts the
    // list that contains it.
    body(orphan, 3, 1); // the child names no parent
    EXPECT_FATAL(load<eGroup>(orphan), "archive n.ar failed to read.");

    // A group with a null child.
    Bytes nullChild;
    header(nullChild);
    u32(nullChild, 0);
    u32(nullChild, 0x8111);
    body(nullChild, 0, 1);
    u32(nullChild, 1);
    u32(nullChild, 1);
    EXPECT_FATAL(load<eGroup>(nullChild), "archive n.ar failed to read.");

    // A group that names itself as its parent.
    Bytes loop;
    header(loop);
    u32(loop, 0);
    u32(loop, 0x8111);
    // Tag 2 means entry 2 - 2 = 0, which is the group being read.
    body(loop, 0, 2);
    u32(loop, 0);
    EXPECT_FATAL(load<eGroup>(loop), "archive n.ar failed to read.");

    // A node whose parent field holds a node that is not a group.
    Bytes notGroup;
    header(notGroup);
    u32(notGroup, 0);
    u32(notGroup, 0x8000);
    u32(notGroup, 0);
    u32(notGroup, 0);
    u32(notGroup, 0);
    u32(notGroup, 0x8000); // parent: a plain node
    EXPECT_FATAL(load<eNode>(notGroup), "archive n.ar failed to read.");

    // A node whose box record is cut short.
    Bytes boxed;
    header(boxed);
    u32(boxed, 0);
    u32(boxed, 0x8000);
    u32(boxed, 0);
    u32(boxed, 0);
    u32(boxed, 1);
    u32(boxed, 0xFFFFFF);
    u32(boxed, 0);
    u32(boxed, 0x1231325);
    EXPECT_FATAL(load<eNode>(boxed), "archive n.ar failed to read.");
}

// A child listed twice by its group (a back-reference to a sibling) is
// refused in short lists and in the long ones a level's root holds.
TEST(Node, AGroupListingAChildTwiceIsRefused)
{
    // The repeated child is the middle one: index 0, 7 or 20 for the three sizes. The unchanged
    // group is loaded first, so the refusal can only come from the repetition.
    for (int n : {1, 15, 40})
    {
        eRef<eGroup> g = new eGroup(eString("g"), nullptr);
        for (int i = 0; i < n; ++i)
            g->attachChild(new eNode(eString("c"), nullptr), -1);
        const Bytes sound = saveRoot(g, 177);
        EXPECT_EQ(load<eGroup>(sound)->numChildren(), n);
        g->children.add(g->children[n / 2]); // past attachChild, which refuses it
        EXPECT_FATAL(load<eGroup>(saveRoot(g, 177)), "archive n.ar failed to read.") << n;
        // Takes the second entry off again, so the group is destroyed with each child listed once.
        g->children.pop();
    }
}

TEST(Group, AttachDetachAndTraverse)
{
    eRef<eGroup> g = new eGroup, other = new eGroup;
    eRef<eNode> a = new eNode(eString("a"), nullptr), b = new eNode(eString("b"), nullptr),
                c = new eNode(eString("c"), nullptr);
    g->attachChild(a, -1);
    // Any negative position appends, so -5 acts like -1, while 0 inserts at the front; the order
    // becomes c, a, b.
    g->attachChild(b, -5);
    g->attachChild(c, 0);
    EXPECT_EQ(names(g), (std::vector<std::string>{"c", "a", "b"}));
    g->attachChild(b, 0); // already a child: stays where it is
    EXPECT_EQ(names(g), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(a->getRefCount(), 2);

    c->setDrawPassMask(eNode::D1);
    // A node has one parent at a time, so attaching it elsewhere takes it out of the old group,
    // and both groups work out their pass bits again.
    other->attachChild(c, -1); // moves, and the old group's passes follow
    EXPECT_EQ(names(g), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c->parent, other.get());
    EXPECT_EQ(g->flags & eNode::D1, 0u);
    EXPECT_EQ(other->flags & eNode::D1, unsigned(eNode::D1));

    g->detachChild(c); // not a child here: nothing happens
    EXPECT_EQ(c->parent, other.get());

    // A child answering DETACH leaves and its next sibling is still visited.
    g->attachChild(c, -1);
    struct Visit : eTraverseAction
    {
        std::vector<std::string> seen;
        int action(eNode* n) override
        {
            seen.push_back(n->name.c_str());
            return n->name == "a" ? DETACH : CONTINUE;
        }
    } v;
    EXPECT_EQ(g->traverse(v), 0);
    // The traversal visits the group itself first, hence the empty name, and then its children in
    // order. Detaching a shortens the list during the walk, yet b must not be skipped.
    EXPECT_EQ(v.seen, (std::vector<std::string>{"", "a", "b", "c"}));
    EXPECT_EQ(names(g), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->getRefCount(), 1);

    struct Stop : eTraverseAction
    {
        int visits = 0;
        int action(eNode* n) override
        {
            ++visits;
            return n->name == "b" ? STOP : CONTINUE;
        }
    } s;
    // Here 2 is the result of a stopped traversal, against 0 for a complete one. The visit count
    // is 2 for another reason: g and b are visited, and c is not reached.
    EXPECT_EQ(g->traverse(s), 2);
    EXPECT_EQ(s.visits, 2);

    // Destroying a group clears its children's parent.
    eRef<eNode> keep = b.get();
    // Drops the group's last reference. The children outlive it through the references held here,
    // so a parent pointer left set would point at a destroyed group.
    g = nullptr;
    EXPECT_EQ(keep->parent, nullptr);
}
