// Eggs, water and glove bullets and their targets over real collision data:
// the egg's release blend, flight and touches; the bullet's life, sub-step
// positions, contacts, spline wrap and trace tolerance; the glove's player
// cylinder; the targets' aim points, marks and set-up errors.
#include "game/gadgets/EventLog.h"
#include "game/gadgets/GadgetWorld.h"
#include "engine/collision/MeshFixture.h"
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/DebugState.h"
#include "engine/core/Msg.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/projectiles/FlyingEgg.h"
#include "game/combat/projectiles/GloveBullet.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/throwers/ProjectileMath.h"
#include "game/combat/projectiles/WaterBullet.h"
#include "engine/render/Material.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
eMaterial* surface(unsigned int value)
{
    eMaterial* m = new eMaterial();
    m->physicProp.surface = value;
    return m;
}

bool finite(const ePoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void expectSameQuat(const eQuat& a, const eQuat& b, float eps = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

// Counts the named message an actor receives and keeps its last value.
struct Heard : eRefCounter
{
    int count = 0;
    eRefCounter* value = nullptr;
    static int listen(eObject* self, eMsg* m)
    {
        Heard* h = static_cast<Heard*>(static_cast<eRefCounter*>(self));
        ++h->count;
        h->value = m->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(m)->getParam() : nullptr;
        return -1;
    }
};

void tell(eObject* to, const char* name, eRefCounter* value)
{
    eRefMsg m(eString(name), value);
    to->vhandler(&m);
}

void say(Gadget* g, const char* name, float v)
{
    eRefMsg m(eString(name), new eFloat(v));
    g->vhandler(&m);
}

void say(Gadget* g, const char* name)
{
    eMsg m{eString(name)};
    g->vhandler(&m);
}

// A compiled projectile (or target) in a scene of its own, boxed for the
// broad phase, stepped in frames of 1; other actors join with actorAt.
struct ShotWorld : GadgetWorld
{
    std::vector<eRef<Actor>> others;

    explicit ShotWorld(const std::string& lines) : GadgetWorld(lines, false)
    {
        scene->setAsCurrent();
        theMPGame.detachAllPlayers();
        theMPGame.setupSPGame();
    }
    void start(const ePoint3& p, bool box = true)
    {
        if (box)
        {
            eALBox* b = new eALBox(actor, eBox3(ePoint3(-400.0f), ePoint3(400.0f)));
            b->kind = eALBox::KIND_INTERACTIVE;
        }
        begin();
        put(actor, p);
    }
    eTriMesh* floorAt(float z) { return boxedMeshOf(scene.get(), floorSquare(2000.0f, z)); }
    static void put(Actor* a, const ePoint3& p)
    {
        a->localSRP.position = a->worldSRP.position = p;
        if (eALBox* b = a->getALBox())
            b->setPos(p);
    }
    // A plain actor at p with a box of half size 50 and a mesh cube of half
    // size 30 (material m) as its body.
    Actor* actorAt(const ePoint3& p, eMaterial* m = nullptr)
    {
        eRef<Actor> a = scripted();
        a->setNoCollisionFlags(0);
        const float s = 30.0f;
        eGeoSet* g = triangles({ePoint3(-s, -s, -s), ePoint3(s, -s, -s), ePoint3(s, -s, s), ePoint3(-s, -s, -s),
                                ePoint3(s, -s, s), ePoint3(-s, -s, s), ePoint3(-s, s, -s), ePoint3(s, s, s),
                                ePoint3(s, s, -s), ePoint3(-s, s, -s), ePoint3(-s, s, s), ePoint3(s, s, s),
                                ePoint3(-s, -s, -s), ePoint3(-s, s, s), ePoint3(-s, s, -s), ePoint3(-s, -s, -s),
                                ePoint3(-s, -s, s), ePoint3(-s, s, s), ePoint3(s, -s, -s), ePoint3(s, s, -s),
                                ePoint3(s, s, s), ePoint3(s, -s, -s), ePoint3(s, s, s), ePoint3(s, -s, s)});
        g->buildAB();
        meshOf(a.get(), g, m);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        eALBox* b = new eALBox(a.get(), eBox3(ePoint3(-50.0f), ePoint3(50.0f)));
        b->kind = eALBox::KIND_INTERACTIVE;
        b->setPos(p);
        others.push_back(a);
        return a.get();
    }
    // A bare scripted actor (listeners need a script), not in the scene.
    Actor* scriptedOff()
    {
        scripts.emplace_back(new CompiledScript("actor Other {\n  int _x\n}\n"));
        EXPECT_TRUE(scripts.back()->ok()) << scripts.back()->fatal;
        return scripts.back()->actor.get();
    }
    eRef<Actor> scripted()
    {
        eRef<Actor> a = scriptedOff();
        scene->attachChild(a.get(), -1);
        return a;
    }
    std::vector<std::unique_ptr<CompiledScript>> scripts;
    // type: the class of the value the message carries (null: none).
    Heard* listen(Actor* a, const char* name, const eTypeInfo* type = nullptr)
    {
        eRef<Heard> h = new Heard();
        hearers.push_back(h);
        a->addListener(h.get(), &Heard::listen, name, type);
        return h.get();
    }
    std::vector<eRef<Heard>> hearers;
    ~ShotWorld()
    {
        for (eRef<Actor>& a : others)
            scene->detachChild(a.get());
        others.clear();
    }
};

const char* const kEgg = "  gadget eFlyingEgg egg\n"
                         "  int _released\n"
                         "  when egg.released() { _released = _released + 1 }\n";
} // namespace

// The vertical release speed blends from start to end over releaseTime and
// stays clamped; "released" comes at the first update with the timer at
// releaseTime and at every update after it.
TEST(FlyingEgg, ReleaseBlend)
{
    struct Row
    {
        float start, end;
        int frames;
        float z;
        int released;
    };
    const Row rows[] = {
        {400.0f, 100.0f, 50, 250.0f, 0},  {400.0f, 100.0f, 99, 103.0f, 0}, {400.0f, 100.0f, 100, 100.0f, 1},
        {400.0f, 100.0f, 103, 100.0f, 4}, {100.0f, 400.0f, 1, 400.0f, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.frames);
        ShotWorld w(kEgg);
        w.start(ePoint3(0.0f, 0.0f, 100000.0f), false);
        eFlyingEgg* g = w.gadget<eFlyingEgg>();
        g->startZVelocity = r.start;
        g->endZVelocity = r.end;
        g->extraVelocity = 0.0f;
        say(g, "release");
        EXPECT_EQ(g->_flyState, eFlyingEgg::RELEASED);
        w.frames(r.frames);
        EXPECT_FLOAT_EQ(g->_zVelocity, r.z);
        EXPECT_EQ(w.compiled->intField("_released"), r.released);
        EXPECT_EQ(g->_flyState, eFlyingEgg::RELEASED);
    }
}

// Flying: the speed grows by acceleration per frame up to maxVelocity, the
// egg moves along its front; "fly" with a value but no target is plain
// flight.
TEST(FlyingEgg, AcceleratesToTheCap)
{
    ShotWorld w(kEgg);
    w.start(ePoint3(0.0f), false);
    eFlyingEgg* g = w.gadget<eFlyingEgg>();
    g->acceleration = 10.0f;
    g->maxVelocity = 25.0f;
    say(g, "fly", 1.0f);
    EXPECT_EQ(g->_flyState, eFlyingEgg::FLYING);
    const float speeds[] = {10.0f, 20.0f, 25.0f, 25.0f};
    float y = 0.0f;
    for (float s : speeds)
    {
        w.frames(1);
        y -= s;
        EXPECT_FLOAT_EQ(g->_speed, s);
        EXPECT_FLOAT_EQ(w.actor->worldSRP.position.y, y);
    }
}

// A vertical flight direction keeps the yaw: only the pitch is put on top
// of the current orientation (with the egg's 1.57, not pi / 2).
TEST(FlyingEgg, VerticalFlightKeepsYaw)
{
    ShotWorld w(kEgg);
    w.start(ePoint3(0.0f), false);
    eFlyingEgg* g = w.gadget<eFlyingEgg>();
    const eQuat yaw = eBinaryRotation(ePoint3(0.0f, 0.0f, 1.0f), 1.0f);
    g->_orientation = yaw;
    g->_velocity = ePoint3(0.0f, 0.0f, -5.0f);
    say(g, "fly", 0.0f);
    w.frames(1);
    const eQuat pitch = eBinaryRotation(ePoint3(1.0f, 0.0f, 0.0f), 1.57f + std::atan2(-0.0f, -1.0f));
    expectSameQuat(g->_orientation, pitch * yaw);
    expectSameQuat(w.actor->worldSRP.rotation, pitch * yaw);
}

// Flying at a target the egg stays put but still tests its sphere: the
// basket it reaches hears "touch", the egg reports the collision and the
// target's mark is cleared, which drops the egg back to plain flight.
TEST(FlyingEgg, AtTargetStaysAndTouches)
{
    ShotWorld w(kEgg);
    w.start(ePoint3(0.0f, 0.0f, 0.0f));
    Actor* basket = w.actorAt(ePoint3(0.0f, -200.0f, 0.0f));
    eRef<eEggTarget> target = new eEggTarget();
    target->actor = basket;
    Heard* touched = w.listen(basket, "touch");
    eFlyingEgg* g = w.gadget<eFlyingEgg>();
    tell(w.actor, "aim_to", target.get());
    EXPECT_TRUE(target->isEggTarget());
    say(g, "fly", 1.0f);
    EXPECT_EQ(g->_flyState, eFlyingEgg::FLYING_AT_TARGET);
    w.frames(1);
    EXPECT_EQ(w.actor->worldSRP.position.y, 0.0f);
    EXPECT_EQ(touched->count, 1);
    EXPECT_TRUE(g->anyWorldCollision());
    EXPECT_FALSE(target->isEggTarget());
    w.frames(1);
    EXPECT_EQ(g->_flyState, eFlyingEgg::FLYING);
    // Far from everything: no contact.
    ShotWorld::put(w.actor, ePoint3(0.0f, 3000.0f, 0.0f));
    w.frames(1);
    EXPECT_FALSE(g->anyWorldCollision());
}

// "anyWorldCollision" beyond maxDistance from the eagle without contact;
// without an eagle (or once it is freed) only the sphere's contact counts.
TEST(FlyingEgg, WorldCollisionByDistance)
{
    ShotWorld w(kEgg);
    w.start(ePoint3(0.0f), false);
    eFlyingEgg* g = w.gadget<eFlyingEgg>();
    g->maxDistance = 1000.0f;
    eRef<Actor> eagle = new Actor();
    tell(w.actor, "eagle", eagle.get());
    EXPECT_EQ(g->getEagle(), eagle.get());
    ShotWorld::put(w.actor, ePoint3(1000.5f, 0.0f, 0.0f));
    EXPECT_TRUE(g->getStatus(eString("anyWorldCollision"), nullptr));
    ShotWorld::put(w.actor, ePoint3(999.5f, 0.0f, 0.0f));
    EXPECT_FALSE(g->getStatus(eString("anyWorldCollision"), nullptr));
    ShotWorld::put(w.actor, ePoint3(5000.0f, 0.0f, 0.0f));
    eagle = nullptr;
    EXPECT_EQ(g->getEagle(), nullptr);
    EXPECT_FALSE(g->getStatus(eString("anyWorldCollision"), nullptr));
}

// A paused clock: no velocity is measured from a step of 0, and a release
// time of 0 ends the release at once; nothing becomes NaN.
TEST(FlyingEgg, ZeroStepLeavesNoNaN)
{
    ShotWorld w(kEgg);
    w.start(ePoint3(0.0f), false);
    eFlyingEgg* g = w.gadget<eFlyingEgg>();
    eAnimate paused;
    paused.setDelta(0.0f);
    ShotWorld::put(w.actor, ePoint3(10.0f, 0.0f, 0.0f));
    g->update(&paused);
    EXPECT_TRUE(finite(g->_velocity));
    EXPECT_TRUE(std::isfinite(g->_speed));
    g->releaseTime = 0.0f;
    say(g, "release");
    g->update(&paused);
    say(g, "fly", 0.0f);
    g->update(&paused);
    EXPECT_TRUE(finite(g->_velocity));
    EXPECT_TRUE(finite(w.actor->worldSRP.position));
    EXPECT_EQ(w.compiled->intField("_released"), 1);
}

// ---------------------------------------------------------------------------

// The aim point: the offset in the world, or in the aim node's axes; a
// missing aim node is a set-up error naming it.
TEST(EggTarget, AimPointAndMissingNode)
{
    for (bool local : {false, true})
    {
        ShotWorld w(std::string("  gadget eEggTarget target\n  prop target.zOffset = 100.0\n") +
                    (local ? "  prop target.offsetInLocal = true\n" : ""));
        w.start(ePoint3(10.0f, 20.0f, 30.0f), false);
        w.actor->worldSRP.rotation = eBinaryRotation(ePoint3(1.0f, 0.0f, 0.0f), E_PI / 2.0f);
        const ePoint3 p = w.gadget<eEggTarget>()->getTargetPos();
        if (local)
        {
            const ePoint3 turned = w.actor->worldSRP.rotation * ePoint3(0.0f, 0.0f, 100.0f);
            EXPECT_NEAR(std::fabs(turned.y), 100.0f, 1e-3f);
            expectNear(p, ePoint3(10.0f, 20.0f, 30.0f) + turned, 1e-3f);
        }
        else
            expectNear(p, ePoint3(10.0f, 20.0f, 130.0f), 0.0f);
    }
    {
        ShotWorld w("  gadget eEggTarget target\n  prop target.boneName = \"head\"\n");
        w.start(ePoint3(0.0f), false);
        expectNear(w.gadget<eEggTarget>()->getTargetPos(), w.head->worldSRP.position, 0.0f);
    }
    ShotWorld w("  gadget eEggTarget target\n  prop target.boneName = \"tail\"\n");
    const std::string fatal = FATAL_TEXT(w.start(ePoint3(0.0f), false));
    EXPECT_NE(fatal.find("no bone was found : 'tail'. actor was dumped to log."), std::string::npos) << fatal;
}

// The current-target mark set at frame 0 expires at the first update with
// maxCurrentTime frames passed; disabling clears both marks; the glove
// target forgets its bullet on restart and is no water target to the
// class registry.
TEST(EggTarget, MarksAndKinds)
{
    ShotWorld w("  gadget eEggTarget target\n");
    w.start(ePoint3(0.0f), false);
    eEggTarget* t = w.gadget<eEggTarget>();
    EXPECT_EQ(t->maxCurrentTime, 5.0f);
    EXPECT_EQ(t->priority, 1.0f);
    t->setAsCurrentTarget(true);
    w.frames(4);
    EXPECT_TRUE(t->getStatus(eString("isCurrentTarget"), nullptr));
    w.frames(1);
    EXPECT_FALSE(t->getStatus(eString("isCurrentTarget"), nullptr));
    say(t, "setEnabled");
    t->setAsCurrentTarget(true);
    t->setAsEggTarget(true);
    EXPECT_TRUE(t->isEnabled());
    say(t, "setDisabled");
    EXPECT_FALSE(t->isCurrentTarget() || t->isEggTarget() || t->isEnabled());

    eRef<eGloveTarget> glove = new eGloveTarget();
    eRef<Actor> bullet = new Actor();
    glove->setBullet(bullet.get());
    EXPECT_EQ(glove->getBullet(), bullet.get());
    glove->restart();
    EXPECT_EQ(glove->getBullet(), nullptr);
    EXPECT_TRUE(glove->instanceOf(&eEggTarget::_TypeInfo));
    EXPECT_FALSE(glove->instanceOf(&eWaterTarget::_TypeInfo));
    eRef<eWaterTarget> water = new eWaterTarget();
    EXPECT_TRUE(water->instanceOf(&eEggTarget::_TypeInfo));
    EXPECT_EQ(water->getBullet(), nullptr);
}

// A target is in the throwers' list from its begin to its end; a bullet
// aimed at it reads it as gone once it is freed.
TEST(EggTarget, ThrowerListAndFreedTarget)
{
    auto listed = [](eEggTarget* t) { return eMultiTargetThrower::_Targets.find(t) >= 0; };
    eRef<eEggTarget> kept;
    {
        ShotWorld w("  gadget eGloveTarget target\n");
        w.start(ePoint3(0.0f), false);
        kept = w.gadget<eEggTarget>();
        EXPECT_TRUE(listed(kept.get()));
        w.actor->end();
        w.begun = false;
        EXPECT_FALSE(listed(kept.get()));
    }
    eRef<eWaterBullet> bullet = new eWaterBullet();
    bullet->setTarget(kept.get());
    EXPECT_EQ(bullet->getTarget(), kept.get());
    kept = nullptr;
    EXPECT_EQ(bullet->getTarget(), nullptr);
}

// ---------------------------------------------------------------------------

namespace
{
const char* const kBullet = "  gadget eWaterBullet shot\n";
const char* const kGlove = "  gadget eGloveBullet shot\n";
} // namespace

// The flight lasts while flightTime is at most liveTime: "finished" comes
// at the first update after it exceeds it, the speed blends linearly.
TEST(WaterBullet, LiveTime)
{
    ShotWorld w(kBullet);
    w.start(ePoint3(0.0f), false);
    listenTo(w.actor);
    eWaterBullet* b = w.gadget<eWaterBullet>();
    b->initialVelocity = 100.0f;
    b->endVelocity = 0.0f;
    say(b, "start");
    w.frames(26);
    EXPECT_FLOAT_EQ(b->speed, 50.0f);
    w.frames(25);
    EXPECT_TRUE(b->active);
    EXPECT_TRUE(eventsNamed({"finished"}).empty());
    w.frames(1);
    EXPECT_FALSE(b->active);
    EXPECT_EQ(eventsNamed({"finished"}).size(), 1u);
}

// The sphere is tested at n + 1 positions, n = ceil(|move| / 1.8 r) kept to
// 1 ... 3; the glove bullet cuts its player test the same way, and both
// survive a radius of 0.
TEST(WaterBullet, SubStepPositions)
{
    struct Row
    {
        float length; // in radii
        float radius;
        int tests;
    };
    const Row rows[] = {{0.0f, 40.0f, 2},  {1.8f, 40.0f, 2},   {3.6f, 40.0f, 3},
                        {5.0f, 40.0f, 4}, {100.0f, 40.0f, 4}, {1.0f, 0.0f, 4}};
    for (bool glove : {false, true})
        for (const Row& r : rows)
        {
            SCOPED_TRACE(testing::Message() << (glove ? "glove " : "water ") << r.length << " radii");
            ShotWorld w(glove ? kGlove : kBullet);
            w.start(ePoint3(0.0f));
            eWaterBullet* b = w.gadget<eWaterBullet>();
            b->radius = r.radius;
            b->active = true;
            const int before = g_collisionDebug.iterateColliders;
            const float len = r.radius > 0.0f ? r.length * r.radius : 10.0f;
            const ePoint3 m = b->collisionCheck(ePoint3(0.0f), ePoint3(len, 0.0f, 0.0f));
            EXPECT_EQ(g_collisionDebug.iterateColliders - before, r.tests);
            EXPECT_EQ(m.x, len);
        }
}

// A sphere contact leaves the bullet where it was with the identity
// rotation and ends the flight: "anyContact" then "finished" for the
// scene, "actorContact" for an actor; a destructible mesh hears "destroy",
// a mesh of kind 3 is not met at all.
TEST(WaterBullet, SphereContacts)
{
    struct Row
    {
        const char* name;
        unsigned int kind;
        bool inActor;
        const char* end; // null: no contact
        int destroyed;
    };
    const Row rows[] = {
        {"wall", 0u, false, "finished", 0},
        {"pot", 0x80000000u, true, "actorContact", 1},
        {"plain actor", 0u, true, "actorContact", 0},
        {"kind 3", 3u, false, nullptr, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        ShotWorld w(kBullet);
        w.start(ePoint3(0.0f));
        Heard* destroyed = nullptr;
        if (r.inActor)
        {
            Actor* pot = w.actorAt(ePoint3(0.0f, -200.0f, 0.0f), surface(r.kind));
            destroyed = w.listen(pot, "destroy");
        }
        else
            boxedMeshOf(w.scene.get(), triangles({ePoint3(-500.0f, -170.0f, -500.0f), ePoint3(500.0f, -170.0f, -500.0f),
                                                  ePoint3(0.0f, -170.0f, 500.0f)}),
                        surface(r.kind));
        listenTo(w.actor);
        eWaterBullet* b = w.gadget<eWaterBullet>();
        b->radius = 20.0f;
        b->initialVelocity = b->endVelocity = 100.0f;
        say(b, "start");
        w.frames(1); // to y = -100, tested to -133: clear
        EXPECT_FLOAT_EQ(w.actor->worldSRP.position.y, -100.0f);
        w.frames(1);
        if (!r.end)
        {
            EXPECT_FLOAT_EQ(w.actor->worldSRP.position.y, -200.0f);
            EXPECT_TRUE(b->active);
            continue;
        }
        EXPECT_FLOAT_EQ(w.actor->worldSRP.position.y, -100.0f);
        expectSameQuat(w.actor->worldSRP.rotation, eQuat::identityQuat, 0.0f);
        EXPECT_FALSE(b->active);
        EXPECT_EQ(eventsNamed({"anyContact", "finished", "actorContact"}),
                  (std::vector<std::string>{"anyContact", r.end}));
        if (destroyed)
        {
            EXPECT_EQ(destroyed->count, r.destroyed);
        }
    }
}

// In trace mode a hit within 0.01 of the segment's end is no contact; a
// nearer one stops the bullet at the hit.
TEST(WaterBullet, TraceTolerance)
{
    for (float extra : {0.005f, 0.02f})
    {
        SCOPED_TRACE(extra);
        ShotWorld w(std::string(kBullet) + "  prop shot.useTraceLineCollisions = true\n");
        w.start(ePoint3(0.0f, 0.0f, 100.0f));
        w.floorAt(0.0f);
        listenTo(w.actor);
        eWaterBullet* b = w.gadget<eWaterBullet>();
        b->active = true;
        const ePoint3 m = b->collisionCheck(ePoint3(0.0f, 0.0f, 100.0f), ePoint3(0.0f, 0.0f, -100.0f - extra));
        const bool hit = extra > 0.01f;
        EXPECT_NEAR(m.z, hit ? -100.0f : -100.0f - extra, 1e-4f);
        EXPECT_EQ(b->active, !hit);
        EXPECT_EQ(eventsNamed({"anyContact", "finished"}).size(), hit ? 2u : 0u);
    }
}

// On the spline the parameter wraps at exactly 1 to 0 and at exactly 0 to 1
// (a still bullet takes the point at its parameter); a missing spline is a
// set-up error with the bullet's own text.
TEST(WaterBullet, SplineWrapAndMissingSpline)
{
    const char* const lines = "  gadget eWaterBullet shot\n  prop shot.splineMode = true\n";
    {
        ShotWorld w(lines);
        eBezierSplineNode* circle = new eBezierSplineNode();
        circle->setName("circle01_pond");
        eSpline3D* s = new eSpline3D();
        s->addKnot(ePoint3(0.0f), ePoint3(0.0f), ePoint3(100.0f, 0.0f, 0.0f), eString(""));
        s->addKnot(ePoint3(300.0f, 0.0f, 0.0f), ePoint3(200.0f, 0.0f, 0.0f), ePoint3(300.0f, 0.0f, 0.0f),
                   eString(""));
        s->calculateSplineLength();
        circle->addSpline(s);
        w.scene->attachChild(circle, -1);
        w.start(ePoint3(0.0f), false);
        eWaterBullet* b = w.gadget<eWaterBullet>();
        ASSERT_EQ(b->spline.get(), circle);
        b->initialVelocity = b->endVelocity = 0.0f;
        ShotWorld::put(w.actor, ePoint3(290.0f, 5.0f, 0.0f));
        say(b, "start");
        EXPECT_GT(b->splineParam, 0.9f);
        for (float param : {1.0f, 0.0f})
        {
            b->splineParam = param;
            w.frames(1);
            EXPECT_EQ(b->splineParam, 1.0f - param);
            EXPECT_NEAR(w.actor->worldSRP.position.x, 300.0f * param, 1e-3f);
        }
        // Moving, it follows the path in x and y.
        b->initialVelocity = b->endVelocity = 30.0f;
        b->splineParam = 0.5f;
        ShotWorld::put(w.actor, ePoint3(150.0f, 0.0f, 0.0f));
        w.frames(1);
        EXPECT_NEAR(w.actor->worldSRP.position.x, 180.0f, 1.0f);
    }
    ShotWorld w(lines);
    const std::string fatal = FATAL_TEXT(w.start(ePoint3(0.0f), false));
    EXPECT_NE(fatal.find("_spineMode is turned on. No spline named 'Circle01' found in scene. "), std::string::npos)
        << fatal;
}

// Orientation messages: an offset of whole turns changes nothing, a
// quarter turns the front; "orientation" before the first update (speed 0)
// leaves the actor unturned.
TEST(WaterBullet, OrientationMessages)
{
    ShotWorld w(kBullet);
    w.start(ePoint3(0.0f), false);
    eWaterBullet* b = w.gadget<eWaterBullet>();
    const eQuat q = eBinaryRotation(ePoint3(0.0f, 0.0f, 1.0f), 0.3f);
    b->orientation = q;
    say(b, "setOrientationOffset", 360.0f);
    expectSameQuat(b->orientation, q, 0.0f);
    say(b, "setOrientationOffset", 720.0f);
    expectSameQuat(b->orientation, q, 0.0f);
    b->orientation = eQuat::identityQuat;
    say(b, "setOrientationOffset", 90.0f);
    const ePoint3 front = b->orientation * ePoint3(0.0f, -1.0f, 0.0f);
    EXPECT_NEAR(std::fabs(front.x), 1.0f, 1e-4f);
    EXPECT_NEAR(front.y, 0.0f, 1e-4f);

    eRef<eTransform> hand = new eTransform();
    hand->worldSRP = eSRP(q, ePoint3(0.0f), 1.0f);
    w.actor->worldSRP.rotation = q;
    tell(w.actor, "orientation", hand.get());
    expectSameQuat(b->orientation, q, 0.0f);
    expectSameQuat(w.actor->worldSRP.rotation, eQuat::identityQuat, 0.0f);
}

// The glove's player cylinder, players standing relative to the first test
// position (the bullet moves 10 along -y from the origin, radius 40): the
// sides are strict, the shooter and disabled players are never hit, and
// of two players at one place the later slot is hit.
TEST(GloveBullet, PlayerCylinder)
{
    struct Row
    {
        const char* name;
        ePoint3 at;
        bool shooter;
        bool disabled;
        bool hit;
    };
    const Row rows[] = {
        {"radius + 30 across", ePoint3(70.0f, -10.0f, 0.0f), false, false, false},
        {"just inside", ePoint3(69.9f, -10.0f, 0.0f), false, false, true},
        {"115 + radius below", ePoint3(0.0f, -10.0f, -155.0f), false, false, false},
        {"just under that", ePoint3(0.0f, -10.0f, -154.9f), false, false, true},
        {"radius above", ePoint3(0.0f, -10.0f, 40.0f), false, false, false},
        {"the shooter", ePoint3(0.0f, -10.0f, 0.0f), true, false, false},
        {"disabled", ePoint3(0.0f, -10.0f, 0.0f), false, true, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        ShotWorld w(kGlove);
        w.start(ePoint3(0.0f), false);
        eGloveBullet* b = w.gadget<eGloveBullet>();
        listenTo(w.actor);
        eRef<Actor> player = w.scriptedOff();
        player->worldSRP = eSRP(eQuat::identityQuat, r.at, 1.0f);
        player->setEnable(!r.disabled);
        theMPGame.attachPlayer(player.get(), nullptr);
        if (r.shooter)
            tell(w.actor, "eagle", player.get());
        Heard* touched = w.listen(player.get(), "touch", &Actor::_TypeInfo);
        say(b, "start");
        const ePoint3 m = b->collisionCheck(ePoint3(0.0f), ePoint3(0.0f, -10.0f, 0.0f));
        EXPECT_EQ(m.y, -10.0f);
        EXPECT_EQ(touched->count, r.hit ? 1 : 0);
        EXPECT_EQ(b->active, !r.hit);
        if (r.hit)
        {
            EXPECT_EQ(touched->value, w.actor);
            EXPECT_EQ(eventsNamed({"actorContact"}).size(), 1u);
        }
        theMPGame.detachAllPlayers();
    }

    ShotWorld w(kGlove);
    w.start(ePoint3(0.0f), false);
    eGloveBullet* b = w.gadget<eGloveBullet>();
    eRef<Actor> first = w.scriptedOff(), second = w.scriptedOff();
    Heard* heard[2] = {w.listen(first.get(), "touch", &Actor::_TypeInfo),
                       w.listen(second.get(), "touch", &Actor::_TypeInfo)};
    for (Actor* a : {first.get(), second.get()})
    {
        a->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, -10.0f, 0.0f), 1.0f);
        a->setEnable(true);
        theMPGame.attachPlayer(a, nullptr);
    }
    say(b, "start");
    // No move: no player test (the scene's, without a box, passes).
    b->collisionCheck(ePoint3(0.0f), ePoint3(0.0f));
    EXPECT_EQ(heard[0]->count + heard[1]->count, 0);
    EXPECT_TRUE(b->active);
    b->collisionCheck(ePoint3(0.0f), ePoint3(0.0f, -10.0f, 0.0f));
    EXPECT_EQ(heard[0]->count, 0);
    EXPECT_EQ(heard[1]->count, 1);
    theMPGame.detachAllPlayers();
}

// A glove bullet needs a radius above 0.
TEST(GloveBullet, RadiusZeroIsASetUpError)
{
    ShotWorld w(std::string(kGlove) + "  prop shot.radius = 0.0\n");
    const std::string fatal = FATAL_TEXT(w.start(ePoint3(0.0f), false));
    EXPECT_NE(fatal.find("radius must be greater than 0"), std::string::npos) << fatal;
}
