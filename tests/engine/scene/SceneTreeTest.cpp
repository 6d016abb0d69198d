// Groups, static switches, transforms and pivots: the update protocol, the
// draw culling of groups, bounds, messages, pivots' clocks and tracks.
#include "engine/app/Application.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Traverse.h"
#include "engine/core/FloatPair.h"
#include "engine/core/String2.h"
#include "game/sound/SndEmiter.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A leaf that records its updates and draws.
class eTreeLeaf : public eNode
{
    E_TYPE(eTreeLeaf)
public:
    eTreeLeaf() = default;
    eTreeLeaf(const char* n, eGroup* p) : eNode(eString(n), p) {}
    // Records what the parent hands down, then lets the base class do its own step. The count goes
    // up before anything else, so a test can tell a call that happened from one the group
    // withheld.
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override
    {
        ++updates;
        lastClock = clock;
        lastMoved = parentMoved;
        // A null parentWorld leaves lastWorld as it was, which is the identity until a first pose
        // arrives. A test that reads it has to put a transform or a pose above the leaf.
        if (parentWorld)
            lastWorld = *parentWorld;
        eNode::update(clock, dt, time, parentWorld, parentMoved);
    }
    // Does not call the base and never touches the context, so the count shows only that the
    // traversal reached the leaf.
    void innerDraw(eDrawContext*) override { ++draws; }
    int updates = 0, draws = 0;
    eAnimate* lastClock = nullptr;
    bool lastMoved = false;
    eSRP lastWorld = eSRP(eCtorIDENTITY);
};

// An SRP controller: a fixed pose, or a pose that moves by `step` along x
// per frame of its time.
class eTestSRPCtrl : public eCtrl<eSRP>
{
    E_TYPE(eTestSRPCtrl)
public:
    eSRP getValue(float t) override
    {
        eSRP s = pose;
        // The offset is added to the fixed pose, not accumulated: with step 2, time 3 gives pose.x
        // + 6 however often it is asked. With step 0 the value is the same at all times.
        s.position.x += step * t;
        return s;
    }
    eSRP pose = eSRP(eCtorIDENTITY);
    float step = 0.0f;
};

// An emitter that counts its updates.
class eTestEmiter : public eSndEmiter
{
    E_TYPE(eTestEmiter)
public:
    eTestEmiter() = default;
    // Only the base part is copied; updates starts again at 0 in the clone.
    eTestEmiter(eTestEmiter& s, eCloner& c) : eSndEmiter(s, c) {}
    eObject* clone(eCloner& c) override { return new eTestEmiter(*this, c); }
    void update(eAnimate*, float, float, const eSRP*, bool) override { ++updates; }
    int updates = 0;
};

// Each test type names the handler of an existing class, so it adds no messages of its own.
E_TYPE_IMPL(eTreeLeaf, eNode, 0x7E5D0001, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eTestSRPCtrl, eCtrl<eSRP>, 0x7E5D0002, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTestEmiter, eSndEmiter, 0x7E5D0003, TYPE_CLASS, &eTransform::handler, nullptr, 0)

eSRP at(float x, float y, float z)
{
    return eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(x, y, z), 1.0f);
}

// The tolerance is absolute. The largest coordinate compared here is about 100, where neighbouring
// floats lie less than 1e-5 apart, so rounding stays well inside it.
void expectNear(const ePoint3& a, const ePoint3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Sends from a throwaway object and passes on the handler's result. GroupMessagesDetachChildren
// shows that a 1 does not mean that the message changed anything.
int sendObject(eNode* to, const char* name, eRefCounter* value)
{
    eObject sender;
    return sender.sendr(to, name, value);
}

std::string captured(std::function<void()> f)
{
    // The test library allows one stdout capture at a time, so f must not start another, and
    // captured() calls must not be nested.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Draws one frame's pass through the draw context, all inside the frustum.
struct Frame
{
    eDrawContext dc;
    explicit Frame(unsigned int required)
    {
        dc.beginFrame(nullptr);
        dc.passMask = required;
        dc.cullState = CULL_INSIDE;
    }
    // Ending the frame in the destructor ties the pass to a scope: the checks on draw counts can
    // follow the closing brace, and every frame begun is also ended.
    ~Frame() { dc.endFrame(); }
};

} // namespace

TEST(SceneTree, UpdateComposesWorldAndPassesTheMovedFlagForOneStep)
{
    // Only the root is held by a reference. The nodes below attach themselves through the parent
    // argument and are used as plain pointers, so they must not be read once the root is gone.
    eRef<eTransform> root = new eTransform;
    root->setPos(ePoint3(1.0f, 0.0f, 0.0f));
    eTransform* arm = new eTransform(eString("arm"), root);
    arm->setPos(ePoint3(0.0f, 2.0f, 0.0f));
    eTreeLeaf* leaf = new eTreeLeaf("leaf", arm);
    eSRP origin(eCtorIDENTITY);

    // The caller says that its parent did not move, yet the leaf sees a moved parent, because the
    // setPos calls above changed the transforms. The world position is the sum (1, 0, 0) + (0, 2,
    // 0).
    root->update(nullptr, 1.0f, 1.0f, &origin, false);
    expectNear(arm->getPos(), ePoint3(1.0f, 2.0f, 0.0f));
    expectNear(arm->getLocalPos(), ePoint3(0.0f, 2.0f, 0.0f));
    EXPECT_TRUE(leaf->lastMoved);
    EXPECT_TRUE(arm->flags & eNode::WORLD_MOVED);

    // Nothing moved in the second step: the flag clears all the way down.
    root->update(nullptr, 1.0f, 2.0f, &origin, false);
    EXPECT_FALSE(leaf->lastMoved);
    EXPECT_FALSE(arm->flags & eNode::WORLD_MOVED);
    EXPECT_EQ(leaf->updates, 2);

    // A plain group passes its parent's world on unchanged.
    eGroup* g = new eGroup(eString("g"), arm);
    eTreeLeaf* deep = new eTreeLeaf("deep", g);
    root->update(nullptr, 1.0f, 3.0f, &origin, false);
    expectNear(deep->lastWorld.position, ePoint3(1.0f, 2.0f, 0.0f));
}

TEST(SceneTree, UpdateSkipsDisabledNotUpdatableAndInvisibleSets)
{
    eRef<eGroup> g = new eGroup;
    eTreeLeaf* on = new eTreeLeaf("on", g);
    eTreeLeaf* off = new eTreeLeaf("off", g);
    eTreeLeaf* frozen = new eTreeLeaf("frozen", g);
    eTreeLeaf* elsewhere = new eTreeLeaf("elsewhere", g);
    off->setEnable(false);
    frozen->setUpdatable(false);
    elsewhere->setVisMask(4);
    // This is a global, not a member of the group. Mask 4 shares no bit with 3, so "elsewhere"
    // drops out; the test later sets all bits, and that value stays for whatever runs next.
    theVisMask = 3;
    g->update(nullptr, 1.0f, 1.0f, nullptr, false);
    EXPECT_EQ(on->updates, 1);
    EXPECT_EQ(off->updates, 0);
    EXPECT_EQ(frozen->updates, 0);
    EXPECT_EQ(elsewhere->updates, 0);

    // Drawing skips the set too; the required flags pick the pass.
    on->flags |= eNode::D1;
    // The disabled leaf gets the pass flag as well, so that it is left out for being disabled and
    // not for belonging to another pass.
    off->flags |= eNode::D1;
    {
        Frame f(eNode::VISIBLE | eNode::ENABLED | eNode::D1);
        g->innerDraw(&f.dc);
    }
    EXPECT_EQ(on->draws, 1);
    EXPECT_EQ(off->draws, 0);
    EXPECT_EQ(elsewhere->draws, 0);

    // The 'v' toggle updates disabled nodes too.
    etoggleKey('v');
    theVisMask = 0xFFFFFFFF;
    g->update(nullptr, 1.0f, 2.0f, nullptr, false);
    // The key flips a state that outlives this test, so a second call puts it back. The toggle
    // overrides only the enable state: "frozen" still has no update, and "elsewhere" gets one
    // because of the wider mask.
    etoggleKey('v');
    EXPECT_EQ(off->updates, 1);
    EXPECT_EQ(elsewhere->updates, 1);
    EXPECT_EQ(frozen->updates, 0);
}

TEST(SceneTree, StaticSwitchSelectsOneChild)
{
    eRef<eStaticSwitch> sw = new eStaticSwitch;
    eTreeLeaf* kids[3] = {new eTreeLeaf("a", sw), new eTreeLeaf("b", sw), new eTreeLeaf("c", sw)};
    kids[1]->setVisMask(0); // the switch ignores the sets
    // Each row holds the index and then the expected draws of a, b and c. Index 5 lies past the
    // last child and draws none. With -1 no child is selected and the sets count again, so b with
    // its mask 0 is the one left out.
    const int table[][4] = {{1, 0, 1, 0}, {5, 0, 0, 0}, {-1, 1, 0, 1}};
    for (const auto& row : table)
    {
        // The index is static and so shared by all switches. It has to be back at -1 when the test
        // ends, or switches in later tests would start with a child selected.
        eStaticSwitch::_childIndex = row[0];
        for (eTreeLeaf* k : kids)
            k->draws = 0;
        Frame f(eNode::VISIBLE);
        sw->innerDraw(&f.dc);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kids[i]->draws, row[i + 1]) << "index " << row[0] << " child " << i;
    }
    eStaticSwitch::_childIndex = 1;
    sw->update(nullptr, 1.0f, 1.0f, nullptr, false);
    // A total of 1 together with the next check proves that neither a nor c was updated, and that
    // b was, in spite of its mask 0.
    EXPECT_EQ(kids[0]->updates + kids[1]->updates + kids[2]->updates, 1);
    EXPECT_EQ(kids[1]->updates, 1);
    eStaticSwitch::_childIndex = -1;
}

TEST(SceneTree, BoundsOfGroupsAndTransforms)
{
    eRef<eTransform> t = new eTransform;
    t->setPos(ePoint3(10.0f, 0.0f, 0.0f));
    t->setScl(2.0f);
    eGroup* g = new eGroup(eString("g"), t);
    eTreeLeaf* a = new eTreeLeaf("a", g);
    eTreeLeaf* b = new eTreeLeaf("b", g);
    a->setSphBound(eSphere(ePoint3(-1.0f, 0.0f, 0.0f), 1.0f));
    b->setSphBound(eSphere(ePoint3(3.0f, 0.0f, 0.0f), 1.0f));
    EXPECT_TRUE(t->isSphBoundDirty());
    // One call on the top node also computes the bound of the group below it, which is read first.
    t->recomputeSphBound();
    // The children's box runs from -2 to 4: centre 1, radius 3, then the
    // transform's scale 2 and offset 10.
    expectNear(g->sphBound.centre, ePoint3(1.0f, 0.0f, 0.0f));
    // The radius is half the longest side, (4 - -2) / 2 = 3. It is not half the diagonal of the
    // box, which would be about 3.32, since each child also reaches from -1 to 1 in y and z.
    EXPECT_FLOAT_EQ(g->sphBound.radius, 3.0f);
    expectNear(t->sphBound.centre, ePoint3(12.0f, 0.0f, 0.0f));
    // The scale acts before the offset: the centre is 1 * 2 + 10 = 12 and the radius 3 * 2 = 6,
    // which the offset leaves alone.
    EXPECT_FLOAT_EQ(t->sphBound.radius, 6.0f);

    // Empty children keep the group empty; a group without children too.
    eRef<eGroup> empty = new eGroup;
    new eTreeLeaf("x", empty);
    empty->recomputeSphBound();
    // A negative radius stands for an empty bound. A radius of 0 would be a point, so the check is
    // for less than 0.
    EXPECT_LT(empty->sphBound.radius, 0.0f);
    empty->notifyChildCollisionChanged();
    EXPECT_EQ(empty->noCollisionFlags & 0xFF, 0xFF);
}

TEST(SceneTree, TransformDrawsNothingAtScaleZeroAndRestoresTheStack)
{
    eRef<eTransform> t = new eTransform;
    eTreeLeaf* leaf = new eTreeLeaf("leaf", t);
    Frame f(eNode::VISIBLE);
    t->setScl(0.0f);
    t->outerDraw(&f.dc);
    EXPECT_EQ(leaf->draws, 0);
    t->setScl(1.0f);
    // The depth is read before the draw, so the comparison below holds whatever the frame itself
    // has put on the stack.
    int depth = f.dc.modelview.getDepth();
    t->outerDraw(&f.dc);
    EXPECT_EQ(leaf->draws, 1);
    EXPECT_EQ(f.dc.modelview.getDepth(), depth);
    EXPECT_EQ(f.dc.currentTransform, nullptr);
}

TEST(SceneTree, ControllerDrivesTheTransformOnlyWhenItChanges)
{
    eRef<eTransform> t = new eTransform;
    eRef<eTestSRPCtrl> ctrl = new eTestSRPCtrl;
    ctrl->pose = at(5.0f, 0.0f, 0.0f);
    t->setSRPCtrl(ctrl);
    t->update(nullptr, 1.0f, 1.0f, nullptr, false);
    expectNear(t->getLocalPos(), ePoint3(5.0f, 0.0f, 0.0f));
    // The first update dirtied the bound, so the flag is cleared by hand; otherwise the check
    // after the second update could not tell an old mark from a new one.
    t->flags &= ~unsigned(eNode::SPH_DIRTY);
    t->update(nullptr, 1.0f, 2.0f, nullptr, false);
    EXPECT_FALSE(t->isSphBoundDirty()); // the same pose does not dirty the bound

    // Restart without a clock leaves every placement alone.
    t->setPos(ePoint3(9.0f, 9.0f, 9.0f));
    t->restart(nullptr);
    // setPos wrote only the local pose and no update has run since, so the world position is still
    // 5 from the controller while the local one is already 9.
    expectNear(t->getPos(), ePoint3(5.0f, 0.0f, 0.0f));
    expectNear(t->getLocalPos(), ePoint3(9.0f, 9.0f, 9.0f));
}

TEST(SceneTree, GroupMessagesDetachChildren)
{
    eRef<eGroup> g = new eGroup;
    eGroup* sub = new eGroup(eString("sub"), g);
    // Both leaves are held by references because detaching takes away the group's hold on them,
    // and their parent is read afterwards.
    eRef<eTreeLeaf> deep = new eTreeLeaf("deep", sub);
    eRef<eTreeLeaf> top = new eTreeLeaf("top", g);
    eRef<eString2> name = new eString2(eString("deep"));
    EXPECT_EQ(sendObject(g, "detachChild", name), 1); // not a direct child
    EXPECT_EQ(deep->parent, sub);
    EXPECT_EQ(sendObject(g, "findAndDetachChild", name), 1);
    EXPECT_EQ(deep->parent, nullptr);
    // The same message takes either a name or the child itself, here the node. Afterwards only
    // "sub" is left in g, which gives the count of 1.
    EXPECT_EQ(sendObject(g, "detachChild", top), 1);
    EXPECT_EQ(top->parent, nullptr);
    EXPECT_EQ(g->numChildren(), 1);
    EXPECT_EQ(g->getIthChild(7), nullptr);
}

TEST(Pivot, DefaultsAndInheritanceSwitches)
{
    eRef<ePivot> p = new ePivot;
    EXPECT_EQ(p->flags & 0x71000u, 0x71000u);
    EXPECT_EQ(p->flags & eNode::DEFAULT_FLAGS, unsigned(eNode::DEFAULT_FLAGS));

    // Without SRP inheritance the pivot keeps its local pose as its world
    // pose under a parent that moved, and its bound goes dirty.
    eRef<eTransform> parent = new eTransform;
    parent->setPos(ePoint3(100.0f, 0.0f, 0.0f));
    parent->attachChild(p, -1);
    p->setPos(ePoint3(1.0f, 2.0f, 3.0f));
    eObject sender;
    sender.sendv(p, "disableSRPInheritance");
    eTreeLeaf* leaf = new eTreeLeaf("leaf", p);
    p->flags &= ~unsigned(eNode::SPH_DIRTY);
    // The parent sits at x = 100, but the pivot stays at its local (1, 2, 3). It still reports
    // itself as moved to its children, since the leaf sees lastMoved set.
    parent->update(nullptr, 1.0f, 1.0f, nullptr, false);
    expectNear(p->getPos(), ePoint3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(p->isSphBoundDirty());
    EXPECT_TRUE(leaf->lastMoved);
    expectNear(leaf->lastWorld.position, ePoint3(1.0f, 2.0f, 3.0f));
    // Children run on the pivot's own clock unless they inherit the parent's.
    EXPECT_EQ(leaf->lastClock, p->getAnimate());
    eAnimate outer;
    sender.sendv(p, "enableAnimInheritance");
    p->update(&outer, 1.0f, 1.0f, nullptr, false);
    EXPECT_EQ(leaf->lastClock, &outer);

    sender.sendv(p, "enableSRPInheritance");
    parent->update(nullptr, 1.0f, 2.0f, nullptr, false);
    // With inheritance back on, the parent's offset is added again: 100 + 1 = 101 in x.
    expectNear(p->getPos(), ePoint3(101.0f, 2.0f, 3.0f));
}

TEST(Pivot, DeltaModeAddsTheControllersChange)
{
    eRef<ePivot> p = new ePivot;
    p->setPos(ePoint3(1.0f, 0.0f, 0.0f));
    eRef<eTestSRPCtrl> ctrl = new eTestSRPCtrl;
    p->setSRPCtrl(ctrl);
    // An unchanging controller gives the identity change: the pose stays.
    p->update(nullptr, 1.0f, 1.0f, nullptr, false);
    expectNear(p->getLocalPos(), ePoint3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p->getLocalRot().norm(), 1.0f, 1e-6f);
    // One that moves 2 per frame moves the pose on by 2 every frame step.
    ctrl->step = 2.0f;
    // For any frame time t the controller's change over one step is 2t - 2(t - 1) = 2, so the two
    // updates take x from 1 to 3 and then to 5.
    p->update(nullptr, 1.0f, 2.0f, nullptr, false);
    p->update(nullptr, 1.0f, 3.0f, nullptr, false);
    expectNear(p->getLocalPos(), ePoint3(5.0f, 0.0f, 0.0f));
    // Switched off, the controller is not evaluated.
    eObject sender;
    sender.sendv(p, "disableRelativeCtrl");
    p->update(nullptr, 1.0f, 4.0f, nullptr, false);
    // One more evaluated step would have given 7.
    expectNear(p->getLocalPos(), ePoint3(5.0f, 0.0f, 0.0f));
}

TEST(Pivot, RotZQuantisesToAngleUnits)
{
    const struct
    {
        // The expected values are the sine and cosine of half the angle after wrapping into one
        // turn. 450 gives the result of 90. -90 becomes 270, whose half is 135 degrees, hence the
        // negative w; the opposite signs would describe the same rotation.
        float degrees, z, w;
    } table[] = {{90.0f, 0.70710677f, 0.70710677f}, {450.0f, 0.70710677f, 0.70710677f},
                 {-90.0f, 0.70710677f, -0.70710677f}, {0.0f, 0.0f, 1.0f}};
    eRef<ePivot> p = new ePivot;
    for (const auto& row : table)
    {
        eRef<eFloat> v = new eFloat(row.degrees);
        EXPECT_EQ(sendObject(p, "setRotZ", v), 1);
        EXPECT_NEAR(p->getLocalRot().z, row.z, 1e-4f) << row.degrees;
        EXPECT_NEAR(p->getLocalRot().w, row.w, 1e-4f) << row.degrees;
    }
    // getRotZ reads the world rotation's heading back.
    p->setRot(ePivot_rotZ(90.0f));
    // The update carries the local rotation into the world rotation, which is the one getRotZ
    // reads. Without it the heading set above would not show yet.
    p->update(nullptr, 1.0f, 1.0f, nullptr, false);
    EXPECT_NEAR(p->getRotZ(), 90.0f, 0.01f);
}

TEST(Pivot, PlayChecksTracksAndTerminalPivotsIgnoreIt)
{
    eRef<eGroup> world = new eGroup(eString("world"), nullptr);
    ePivot* p = new ePivot(eString("horse"), world);
    // The order of adding gives the indices: "walk-loop" is 0 and "trot" is 1. The number 2 is
    // therefore the first one out of range, and a refused play leaves the current track in place.
    p->anim.tracks.add(eRef<eTrack>(new eTrack(eString("walk-loop"), 0.0f, 10.0f, ANIM_REPEAT)));
    p->anim.tracks.add(eRef<eTrack>(new eTrack(eString("trot"), 20.0f, 30.0f, ANIM_ONCE)));

    eRef<eFloat> two = new eFloat(2.0f), one = new eFloat(1.0f);
    EXPECT_EQ(captured([&] { sendObject(p, "play", two); }), "world/horse trackID 2 out of range.\n");
    EXPECT_EQ(p->anim.newest().trackIndex, 0);
    sendObject(p, "play", one);
    EXPECT_EQ(p->anim.newest().trackIndex, 1);
    eRef<eString2> walk = new eString2(eString("walk"));
    // "walk" finds the track named "walk-loop", so a request need not spell out the whole track
    // name.
    sendObject(p, "play", walk);
    EXPECT_EQ(p->anim.newest().trackIndex, 0);
    eRef<eString2> gallop = new eString2(eString("gallop"));
    EXPECT_EQ(captured([&] { sendObject(p, "play", gallop); }),
              "WARNING: ePivot::play(): Anim <gallop> not found in actor 'horse'.\n");

    p->terminalize();
    sendObject(p, "play", one);
    EXPECT_EQ(p->anim.newest().trackIndex, 0);
    p->setPos(ePoint3(3.0f, 0.0f, 0.0f));
    p->restart(nullptr);
    expectNear(p->getLocalPos(), ePoint3(3.0f, 0.0f, 0.0f)); // restart ignored
    // A begin and end pair lifts the terminal state, after which play and restart take effect
    // again.
    p->begin();
    p->end();
    sendObject(p, "play", one);
    EXPECT_EQ(p->anim.newest().trackIndex, 1);
    p->restart(nullptr);
    // setPos changed the current pose but not the initial one, which was never set here and so
    // lies at the origin.
    expectNear(p->getLocalPos(), ePoint3(0.0f, 0.0f, 0.0f)); // back to the initial pose

    // setRate takes a pair or a single rate.
    eRef<eFloatPair> pair = new eFloatPair(2.0f, 10.0f);
    sendObject(p, "setRate", pair);
    EXPECT_EQ(p->anim.rateTo, 2.0f);
    EXPECT_EQ(p->anim.rateDuration, 10.0f);
    eRef<eFloat> three = new eFloat(3.0f);
    sendObject(p, "setRate", three);
    // A single rate takes effect at once: computeRate gives 3 with no clock update in between.
    EXPECT_EQ(p->anim.computeRate(), 3.0f);
}

TEST(Pivot, CommitMarksTerminalOnceTheClockChanged)
{
    eRef<ePivot> p = new ePivot;
    p->anim.tracks.add(eRef<eTrack>(new eTrack(eString("a"), 0.0f, 10.0f, ANIM_ONCE)));
    p->anim.playOnRestart = false;
    p->anim.restart();
    // The order matters. The first commit follows the restart with no step in between and leaves
    // the pivot open; a single update of one frame is enough for the second to close it.
    p->commit();
    EXPECT_FALSE(p->isTerminal());
    p->anim.update(1.0f);
    p->commit();
    EXPECT_TRUE(p->isTerminal());
}

TEST(Pivot, DegradationUpdatesOnlyTheEmittersFarFromTheObserver)
{
    struct App : eApplication
    {
    } app;
    eRef<eObserver> observer = new eObserver(eString("observer"), ePoint3(0.0f), 0.0f, 0.0f);
    observer->setPos(ePoint3(2000.0f, 0.0f, 0.0f));
    app.observer = observer.get();

    eRef<ePivot> p = new ePivot;
    eTreeLeaf* child = new eTreeLeaf("child", p);
    eRef<eTestEmiter> emitter = new eTestEmiter;
    p->registerSndEmiter(emitter);
    p->degradationDist = 10.0f;
    // The limit is 10 + 1024 = 1034. At 2000 the pivot lies beyond it, so its child gets no update
    // while the registered emitter still does.
    p->update(nullptr, 1.0f, 1.0f, nullptr, false);
    EXPECT_EQ(child->updates, 0);
    EXPECT_EQ(emitter->updates, 1);

    observer->setPos(ePoint3(500.0f, 0.0f, 0.0f)); // within 10 + 1024
    p->update(nullptr, 1.0f, 2.0f, nullptr, false);
    EXPECT_EQ(child->updates, 1);
    // The count stays at 1 from the far step: within the limit, registration alone brings the
    // emitter no update.
    EXPECT_EQ(emitter->updates, 1);
}

TEST(Pivot, CloneSharesTracksAndClonesEmitters)
{
    eRef<ePivot> p = new ePivot;
    eRef<eTrack> track = new eTrack(eString("idle"), 0.0f, 5.0f, ANIM_REPEAT);
    p->anim.tracks.add(track);
    p->registerSndEmiter(new eTestEmiter);
    p->setInitialSRP(at(1.0f, 2.0f, 3.0f));
    p->baseScale = 2.5f;
    p->anim.pause();
    eCloner cloner;
    eRef<ePivot> copy = static_cast<ePivot*>(cloner.cloneObject(p));
    // A failed count stops the test here, before tracks[0] is read from an empty list.
    ASSERT_EQ(copy->anim.numTracks(), 1);
    // The track is the same object in both pivots, so a change to it through one shows in the
    // other. The emitters are separate objects.
    EXPECT_EQ(copy->anim.tracks[0].get(), track.get());
    EXPECT_EQ(copy->sndEmiters.count, 1);
    EXPECT_NE(copy->sndEmiters[0].get(), p->sndEmiters[0].get());
    expectNear(copy->getInitialPos(), ePoint3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy->baseScale, 2.5f);
    EXPECT_TRUE(copy->anim.isPaused());
    EXPECT_EQ(copy->anim.newest().loopType, ANIM_CLOCK); // one track: played as a clock
}
