// Pushing: who may take hold (facing, height, walking into the object,
// handles), the walk onto the hold point, motion only along a handle axis,
// letting go when pushing or pulling is not allowed, friction that stops
// but never turns the object, a push into the world refused whole, and a
// crate that ends while held.
#include "ControllerWorld.h"

#include "game/physics/PushPhysics.h"
#include "game/powerup/PowerUpManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kPusher = "actor Pusher {\n"
                            "  gadget eHistory hist\n"
                            "  gadget ePadGadget pad\n"
                            "  gadget ePowerUpManager pum\n"
                            "  gadget ePushPhysics phys\n"
                            "}\n";
const char* const kCrate = "actor Crate {\n"
                           "  gadget ePushableObject push\n"
                           "}\n";

std::vector<std::string> theCrateEvents;
int logCrateEvent(eObject*, eMsg* msg)
{
    if (msg->sender && msg->sender->instanceOf(&Gadget::_TypeInfo))
        theCrateEvents.push_back(msg->name.c_str());
    return -1;
}

// A hero at the origin facing -y on a wide floor, and a crate `at`.
struct PushWorld : ControllerWorld
{
    explicit PushWorld(const ePoint3& at = ePoint3(0.0f, -200.0f, 0.0f), int handles = 0)
        : ControllerWorld(kPusher, ePoint3(0.0f), false), crateScript(kCrate)
    {
        floor(ePoint3(0.0f), 3000.0f);
        begin();
        crate = crateScript.actor.get();
        scene->attachChild(crate, -1);
        crate->setInitialPos(at);
        crate->localSRP = crate->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), at, 1.0f);
        new eALBox(crate, eBox3(at - ePoint3(150.0f, 150.0f, 0.0f), at + ePoint3(150.0f, 150.0f, 250.0f)));
        crate->begin();
        if (ePushableObject* o = object())
        {
            o->_numHandles = handles;
            // The hero plays player slot 0.
            o->powerUpManagers[0] = gadget<ePowerUpManager>();
            eMsg reg{eString("register")};
            ePushableObject::handler(o, &reg);
        }
        theCrateEvents.clear();
        crate->addListener(nullptr, logCrateEvent, nullptr, nullptr);
        physics()->gravity = 0.0f;
        pad()->cameraDir = ePoint3(0.0f, -1.0f, 0.0f);
    }
    ~PushWorld()
    {
        if (crate)
        {
            crate->end();
            scene->detachChild(crate);
        }
    }
    ePushableObject* object() const
    {
        return static_cast<ePushableObject*>(crate->findGadget(&ePushableObject::_TypeInfo));
    }
    ePushPhysics* push() const { return gadget<ePushPhysics>(); }
    // Walks into the crate and takes hold; false when refused.
    bool takeHold()
    {
        const ePoint3 toward = crate->worldSRP.position - actor->worldSRP.position;
        push()->setActorVelocity(toward.normalize());
        const bool ok = gadget<ePowerUpManager>()->canPush();
        if (ok)
        {
            eMsg link{eString("link")};
            ePushPhysics::handler(push(), &link);
        }
        return ok;
    }
    std::string crateEvents()
    {
        std::string s;
        for (const std::string& e : theCrateEvents)
            s += (s.empty() ? "" : " ") + e;
        theCrateEvents.clear();
        return s;
    }
    CompiledScript crateScript;
    Actor* crate = nullptr;
};

ePoint3 around(float degrees, float distance, float z = 0.0f)
{
    const float a = degrees * 3.14159265f / 180.0f;
    return ePoint3(distance * std::sin(a), -distance * std::cos(a), z);
}
} // namespace

// Within 30 degrees of the facing and 50 of the height, and only walking
// into it, the hero takes hold.
TEST(Push, WhoMayTakeHold)
{
    struct Row
    {
        ePoint3 at;
        bool moving;
        bool taken;
    };
    const Row rows[] = {{around(29.0f, 200.0f), true, true},   {around(31.0f, 200.0f), true, false},
                        {around(-29.0f, 200.0f), true, true},  {around(-31.0f, 200.0f), true, false},
                        {around(0.0f, 200.0f, 49.0f), true, true}, {around(0.0f, 200.0f, 51.0f), true, false},
                        {around(0.0f, 200.0f, -51.0f), true, false}, {around(0.0f, 200.0f), false, false}};
    for (const Row& r : rows)
    {
        PushWorld w(r.at);
        ASSERT_TRUE(w.object() && w.push());
        w.crate->worldSRP.position = r.at; // no settling onto the floor
        w.push()->setActorVelocity(r.moving ? r.at.normalize() : ePoint3(0.0f));
        EXPECT_EQ(w.push()->acceptPushable(w.object()), r.taken) << r.at << " moving " << r.moving;
    }
}

// With correctionTime 0 the hero stands at the hold point after one step,
// holdDist from the crate's centre and facing it.
TEST(Push, AlignmentSnapsWithoutCorrectionTime)
{
    PushWorld w(around(20.0f, 300.0f));
    ASSERT_TRUE(w.takeHold());
    EXPECT_EQ(w.crateEvents(), "startPush");
    ePushPhysics* p = w.push();
    EXPECT_NEAR(p->holdDist, 160.0f, 1e-3f);
    w.frames(1);
    const ePoint3 c = w.crate->worldSRP.position;
    const ePoint3 h = w.position();
    EXPECT_NEAR(std::sqrt((c.x - h.x) * (c.x - h.x) + (c.y - h.y) * (c.y - h.y)), 160.0f, 0.5f);
}

// Two handles: the crate moves only along its y axis; a stick across the
// axis gives no motion, one along it does; with canPush false a push along
// the axis lets go.
TEST(Push, HandlesAllowOnlyTheAxis)
{
    {
        PushWorld w(ePoint3(0.0f, -200.0f, 0.0f), 2);
        ASSERT_TRUE(w.takeHold());
        w.frames(1); // aligned
        const ePoint3 before = w.crate->worldSRP.position;
        w.stick(0.9f, 0.0f); // across
        w.frames(5);
        EXPECT_NEAR((w.crate->worldSRP.position - before).length(), 0.0f, 1e-3f);
        EXPECT_EQ(w.push()->_wVelocity.length(), 0.0f);
        w.stick(0.0f, 0.9f); // along
        w.frames(5);
        const ePoint3 moved = w.crate->worldSRP.position - before;
        EXPECT_GT(moved.length(), 1.0f);
        EXPECT_NEAR(moved.x, 0.0f, 1e-2f);
        EXPECT_NE(w.crateEvents().find("startSnd"), std::string::npos);
    }
    {
        PushWorld w(ePoint3(0.0f, -200.0f, 0.0f), 2);
        w.object()->canPush = false;
        ASSERT_TRUE(w.takeHold());
        w.frames(1);
        w.events();
        w.stick(0.0f, 0.9f);
        w.frames(2);
        EXPECT_NE(w.events().find("pushableObjectDetached"), std::string::npos);
        EXPECT_FALSE(w.object()->linked);
        EXPECT_EQ(w.crateEvents(), "startPush endPush");
    }
}

// Friction slows the crate after the stick is released and stops it in one
// step rather than turning it round.
TEST(Push, FrictionNeverReverses)
{
    PushWorld w;
    ASSERT_TRUE(w.takeHold());
    w.frames(1);
    w.stick(0.0f, 0.9f);
    w.frames(4);
    w.stick(0.0f, 0.0f);
    ePushPhysics* p = w.push();
    const ePoint3 dir = p->_wVelocity.normalize();
    ASSERT_GT(p->_wVelocity.length(), 0.0f);
    float last = p->_wVelocity.length();
    for (int i = 0; i < 20 && last > 0.0f; ++i)
    {
        w.frames(1);
        EXPECT_GE(p->_wVelocity % dir, 0.0f) << i;
        EXPECT_LT(p->_wVelocity.length(), last);
        last = p->_wVelocity.length();
    }
    EXPECT_EQ(last, 0.0f);
    EXPECT_NE(w.crateEvents().find("endSnd"), std::string::npos);
}

// A push that would put the crate into a wall is refused whole: neither
// hero nor crate moves, and the crate reports that it stopped.
TEST(Push, AMoveIntoTheWorldIsRefused)
{
    PushWorld w;
    w.wall(ePoint3(-500.0f, -330.0f, 0.0f), ePoint3(500.0f, -330.0f, 0.0f), -10.0f, 600.0f);
    ASSERT_TRUE(w.takeHold());
    w.frames(1);
    w.stick(0.0f, 0.9f);
    w.frames(40);
    const ePoint3 crate = w.crate->worldSRP.position, hero = w.position();
    EXPECT_GT(crate.y, -330.0f + 100.0f - 1.0f) << crate;
    w.frames(5);
    EXPECT_EQ(w.crate->worldSRP.position.y, crate.y);
    EXPECT_EQ(w.position().y, hero.y);
    const std::string events = w.crateEvents();
    EXPECT_NE(events.rfind("endSnd"), std::string::npos) << events;
    EXPECT_FALSE(w.object()->pushing);
}

// The crate ends while held: the hero lets go, and its steps go on.
TEST(Push, ACrateEndingWhileHeldLeavesNothingBehind)
{
    PushWorld w;
    ASSERT_TRUE(w.takeHold());
    w.frames(1);
    w.stick(0.0f, 0.9f);
    w.frames(2);
    w.crate->end();
    w.scene->detachChild(w.crate);
    w.crate = nullptr;
    EXPECT_FALSE(w.push()->pushable);
    EXPECT_EQ(w.gadget<ePowerUpManager>()->pushables.length(), 0);
    w.frames(3);
    EXPECT_FALSE(w.gadget<ePowerUpManager>()->canPush());
}

// A rotatable object: a stick across the hold turns the hero round it and
// holds on; pulling straight away from it (below -0.9) lets go.
TEST(Push, PullingARotatableObjectLetsGo)
{
    PushWorld w;
    w.object()->canRotate = true;
    ASSERT_TRUE(w.takeHold());
    w.frames(1);
    w.events();
    const float orbit = w.push()->orbitAngle;
    w.stick(0.9f, 0.0f);
    w.frames(3);
    EXPECT_TRUE(w.object()->linked);
    EXPECT_NE(w.push()->orbitAngle, orbit);
    EXPECT_LE(std::fabs(w.push()->getLocalAngularVel()), 2.0f + 1e-3f) << "2 degrees a unit of time at most";
    w.stick(0.0f, -0.9f);
    w.frames(1);
    EXPECT_NE(w.events().find("pushableObjectDetached"), std::string::npos);
    EXPECT_FALSE(w.object()->linked);
}
