// Balls and thrown bodies over real collision meshes: a ball's bounces,
// sub-steps, friction, water and teleports; a throwable's launch, aim,
// circular volleys, speed from distance, rigid-body contact and crash; the
// fragments' fan; the falling prop; the floating raft.
#include "game/gadgets/GadgetWorld.h"
#include "engine/collision/MeshFixture.h"
#include "support/TestSupport.h"

#include "engine/collision/ALBox.h"
#include "engine/core/Factory.h"
#include "engine/core/Random.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/thrown/ExploadingPieces.h"
#include "game/combat/thrown/FloatObject.h"
#include "game/combat/thrown/Gravitation.h"
#include "game/combat/thrown/Rk4.h"
#include "game/combat/thrown/SphereBasedPhysics.h"
#include "game/combat/thrown/ThrowableObject.h"
#include "engine/render/Material.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
const unsigned int kKillWater = 0x30000009u;

eMaterial* surface(unsigned int value)
{
    eMaterial* m = new eMaterial();
    m->physicProp.surface = value;
    return m;
}

float length(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A compiled actor with the gadgets given, over whatever floors the test
// lays, inside a box that lists them; stepped in frames of 1.
struct ThrowWorld : GadgetWorld
{
    explicit ThrowWorld(const std::string& lines) : GadgetWorld(lines, false)
    {
        scene->setAsCurrent();
        theMPGame.detachAllPlayers();
        theMPGame.setupSPGame();
    }
    eTriMesh* floorAt(float z, eMaterial* m = nullptr) { return boxedMeshOf(scene, floorSquare(2000.0f, z), m); }
    // Boxes the actor (after the floors), begins it and puts it at p.
    void start(const ePoint3& p, bool box = true)
    {
        if (box)
        {
            eALBox* b = new eALBox(actor, eBox3(ePoint3(-3000.0f), ePoint3(3000.0f)));
            b->kind = eALBox::KIND_INTERACTIVE;
        }
        begin();
        put(p);
    }
    void put(const ePoint3& p)
    {
        actor->localSRP.position = actor->worldSRP.position = p;
        if (eALBox* b = actor->getALBox())
            b->setPos(ePoint3(0.0f));
    }
    int field(const char* name) const { return actor->fields[compiled->field(name)].i; }
    // A message to the actor's first gadget, as a script's call sends it.
    void send(const char* name)
    {
        eMsg m{eString(name)};
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* g = actor->gadgets[i].get(); g && g->instanceOf(&eSphereBasedPhysics::_TypeInfo))
            {
                g->vhandler(&m);
                return;
            }
    }
};

const char* const kBall = "  gadget eSphereBasedPhysics ball\n"
                          "  int _splash\n  int _finished\n  int _contact\n  int _infinity\n"
                          "  when ball.splash() { _splash = _splash + 1 }\n"
                          "  when ball.finishedPhysic() { _finished = _finished + 1 }\n"
                          "  when ball.contact() { _contact = _contact + 1 }\n"
                          "  when ball.fallInInfinity() { _infinity = _infinity + 1 }\n";
} // namespace

// A ball dropped on flat ground: each bounce leaves at half the impact speed
// times the damping, and it rests with "finishedPhysic" until "start".
TEST(SphereBasedPhysics, BouncesLowerAndRests)
{
    ThrowWorld w(kBall);
    w.floorAt(0.0f);
    w.start(ePoint3(0.0f, 0.0f, 100.0f));
    eSphereBasedPhysics* b = w.gadget<eSphereBasedPhysics>();
    ASSERT_NE(b, nullptr);
    b->radius = 10.0f;
    b->enableRotation = false;
    EXPECT_EQ(b->numQuants, 8);
    EXPECT_FLOAT_EQ(b->coeffRestitution, 0.5f);
    w.send("start");
    EXPECT_TRUE(b->active);
    int bounces = 0;
    for (int frame = 0; frame < 400 && b->active; ++frame)
    {
        const float before = b->velocity.z;
        w.frames(1);
        if (b->contact)
        {
            const float impact = before - b->gravityFactor; // one frame of gravity
            EXPECT_NEAR(b->velocity.z, -impact * 0.5f * b->dumpFactor, 1e-3f) << "bounce " << bounces;
            EXPECT_GE(w.actor->localSRP.position.z, 10.0f - 1e-3f);
            ++bounces;
        }
    }
    EXPECT_GE(bounces, 3);
    EXPECT_FALSE(b->active);
    EXPECT_EQ(w.field("_finished"), 1);
    EXPECT_EQ(w.field("_splash"), 0);
    EXPECT_EQ(w.field("_contact"), 0); // without notifyContact
    const ePoint3 rest = w.actor->localSRP.position;
    w.frames(10);
    EXPECT_EQ(w.actor->localSRP.position.z, rest.z);
    // Started again at rest, it settles again at the next contact.
    w.send("start");
    EXPECT_TRUE(b->active);
    w.frames(1);
    EXPECT_FALSE(b->active);
    EXPECT_EQ(w.field("_finished"), 2);
}

namespace
{
struct CountingBall : eSphereBasedPhysics
{
    int loads = 0;
    float lastH = 0.0f;
    void calcLoads(float, float h, int) override
    {
        ++loads;
        lastH = h;
    }
};
} // namespace

// Sub-steps: trunc((numQuants + 0.1) x delta), never fewer than one.
TEST(SphereBasedPhysics, SubStepsFollowTheDelta)
{
    struct Case
    {
        float delta;
        int quants, steps;
    } cases[] = {{0.5f, 8, 4}, {0.1f, 8, 1}, {1.0f, 8, 8}, {2.0f, 3, 6}, {0.0f, 8, 1}};
    for (const Case& c : cases)
    {
        ThrowWorld w("");
        w.start(ePoint3(0.0f, 0.0f, 500.0f));
        eRef<CountingBall> b = new CountingBall();
        b->actor = w.actor;
        b->numQuants = c.quants;
        b->radius = 10.0f;
        b->gravityFactor = 2.0f;
        b->active = true;
        w.scene->anim.setDelta(c.delta);
        b->update(&w.scene->anim);
        EXPECT_EQ(b->loads, c.steps) << c.delta << " x " << c.quants;
        EXPECT_FLOAT_EQ(b->lastH, c.delta / float(c.steps));
    }
}

// Contacts: friction stronger than the sliding stops it without reversing
// it; a huge move is a teleport; no radius means no sweep; an actor
// falling out of the level is told so every update.
TEST(SphereBasedPhysics, ContactsAndLimits)
{
    {
        ThrowWorld w(kBall);
        w.floorAt(0.0f);
        w.start(ePoint3(0.0f, 0.0f, 12.0f));
        eSphereBasedPhysics* b = w.gadget<eSphereBasedPhysics>();
        b->radius = 10.0f;
        b->frictionImpulse = 5.0f;
        b->dumpFactor = 1.0f;
        b->setForceVector(ePoint3(1.0f, 0.0f, -5.0f));
        b->active = true;
        w.frames(1);
        ASSERT_TRUE(b->contact);
        EXPECT_EQ(b->velocity.x, 0.0f);
        EXPECT_GT(b->velocity.z, 0.0f);
    }
    {
        ThrowWorld w(kBall);
        w.start(ePoint3(0.0f, 0.0f, 100.0f));
        eSphereBasedPhysics* b = w.gadget<eSphereBasedPhysics>();
        b->setForceVector(ePoint3(2000.0f, 0.0f, 0.0f));
        b->active = true;
        testing::internal::CaptureStdout();
        w.frames(1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, testing::HasSubstr("skipping collision check: direction: ("));
        EXPECT_EQ(w.actor->localSRP.position.x, 0.0f);
        EXPECT_EQ(w.actor->localSRP.position.z, 100.0f);
    }
    {
        ThrowWorld w(kBall);
        w.start(ePoint3(0.0f, 0.0f, 100.0f));
        eSphereBasedPhysics* b = w.gadget<eSphereBasedPhysics>();
        b->radius = 0.0f;
        b->active = true;
        w.frames(3);
        EXPECT_EQ(w.actor->localSRP.position.z, 100.0f);
    }
    {
        ThrowWorld w(kBall);
        w.start(ePoint3(0.0f, 0.0f, 100.0f));
        eSphereBasedPhysics* b = w.gadget<eSphereBasedPhysics>();
        b->setForceVector(ePoint3(0.0f, 0.0f, -250.0f));
        b->active = true;
        w.frames(3);
        EXPECT_EQ(w.field("_infinity"), 3);
    }
    {
        ThrowWorld w(kBall);
        EXPECT_THAT(FATAL_TEXT(w.start(ePoint3(0.0f), false)), testing::HasSubstr("need eALBox..."));
    }
}

// Water: one splash, a sink, a rise on buoyancy and a bob about the level
// that dies away; with fallInWater the ball passes the floor and still
// splashes.
TEST(SphereBasedPhysics, WaterSplashSinkAndBob)
{
    ThrowWorld w(kBall);
    w.floorAt(0.0f, surface(kKillWater));
    w.start(ePoint3(0.0f, 0.0f, 60.0f));
    eSphereBasedPhysics* b = w.gadget<eSphereBasedPhysics>();
    b->radius = 10.0f;
    b->active = true;
    float lowest = 1e9f;
    for (int i = 0; i < 300; ++i)
    {
        w.frames(1);
        lowest = std::fmin(lowest, w.actor->localSRP.position.z);
    }
    EXPECT_EQ(w.field("_splash"), 1);
    EXPECT_TRUE(b->inWater);
    EXPECT_TRUE(b->bobbing);
    EXPECT_LT(lowest, b->waterLevel - 10.0f);
    EXPECT_EQ(length(b->velocity), 0.0f);
    // Half the radius at most, and almost still after 300 frames.
    EXPECT_NEAR(w.actor->localSRP.position.z, b->waterLevel, 0.5f);

    ThrowWorld through(kBall);
    through.floorAt(50.0f, surface(kKillWater));
    through.floorAt(0.0f);
    through.start(ePoint3(0.0f, 0.0f, 80.0f));
    eSphereBasedPhysics* f = through.gadget<eSphereBasedPhysics>();
    f->radius = 10.0f;
    f->fallInWater = true;
    f->active = true;
    through.frames(20);
    EXPECT_EQ(through.field("_splash"), 1);
    EXPECT_LT(through.actor->localSRP.position.z, -10.0f);
}

// rk4 on y' = -y is the fourth-order polynomial of e^-h.
TEST(Rk4, MatchesTheClosedPolynomial)
{
    float y[2] = {1.0f, 2.0f};
    rk4(
        y, nullptr, [](float* d, const float* v, float, void*) { d[0] = -v[0], d[1] = -v[1]; }, 0.1f, 2);
    const float h = 0.1f;
    const float p = 1.0f - h + h * h / 2.0f - h * h * h / 6.0f + h * h * h * h / 24.0f;
    EXPECT_NEAR(y[0], p, 1e-6f);
    EXPECT_NEAR(y[1], 2.0f * p, 1e-6f);
    const eQuat q = multQuatByVector3(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.z, 3.0f);
    EXPECT_EQ(q.w, 0.0f);
}

namespace
{
const char* const kStone = "  gadget eThrowableObject stone\n";

eQuat aboutZ(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}

// A message with one value to the object's actor, as a thrower sends it.
void tell(eObject* to, const char* name, eRefCounter* value, eObject* sender = nullptr)
{
    eRefMsg m(eString(name), value);
    m.setSender(sender);
    to->vhandler(&m);
}

struct StoneWorld : ThrowWorld
{
    eThrowableObject* stone = nullptr;
    explicit StoneWorld(const std::string& lines = kStone) : ThrowWorld(lines)
    {
        floorAt(0.0f);
        start(ePoint3(0.0f, 0.0f, 100.0f));
        stone = gadget<eThrowableObject>();
        makeHero(ePoint3(0.0f, 0.0f, 100.0f));
        hero->localSRP.rotation = hero->worldSRP.rotation = aboutZ(30.0f);
        tell(actor, "eagle", hero.get());
    }
    ePoint3 worldBodyVelocity() const
    {
        return eThrowableObject::localToWorld(stone->bodyOrientation, stone->bodyVelocity);
    }
};

void expectNearP(const ePoint3& a, const ePoint3& b, float eps, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
} // namespace

// A throw with no target leaves along the thrower's rotation of the base
// vector at the power's speed, plus the velocity of a flying thrower; an
// aimed throw reaches a target 100 away and 20 up in 10 frames.
TEST(ThrowableObject, LaunchVelocities)
{
    {
        StoneWorld w;
        ASSERT_NE(w.stone, nullptr);
        EXPECT_FLOAT_EQ(w.stone->mass, 1.0f);
        EXPECT_TRUE(w.stone->useRigidBodyDynamics);
        w.stone->throwObject(10.0f);
        const ePoint3 dir = aboutZ(30.0f) * ePoint3(0.0f, -1.0f, 0.5f);
        const ePoint3 expected = dir * (10.0f / length(dir));
        expectNearP(w.stone->velocity, expected, 1e-4f, "point velocity");
        expectNearP(w.worldBodyVelocity(), expected, 1e-4f, "body velocity in world axes");
        EXPECT_TRUE(w.stone->active);
    }
    {
        StoneWorld w;
        // A thrower that is itself flying: a compiled actor with a throwable.
        CompiledScript script("actor Thrower {\n  gadget eThrowableObject fly\n}\n");
        ASSERT_TRUE(script.ok()) << script.fatal;
        Actor* thrower = script.actor.get();
        w.scene->attachChild(thrower, -1);
        thrower->localSRP = thrower->worldSRP = eSRP(aboutZ(30.0f), ePoint3(0.0f, 0.0f, 100.0f), 1.0f);
        eThrowableObject* flying = static_cast<eThrowableObject*>(thrower->findGadget(&eThrowableObject::_TypeInfo));
        ASSERT_NE(flying, nullptr);
        flying->active = true;
        flying->bodyVelocity = ePoint3(1.0f, 2.0f, 3.0f);
        tell(w.actor, "eagle", thrower);
        w.stone->throwObject(10.0f);
        const ePoint3 dir = aboutZ(30.0f) * ePoint3(0.0f, -1.0f, 0.5f);
        const ePoint3 expected = dir * (10.0f / length(dir)) + aboutZ(30.0f) * ePoint3(1.0f, 2.0f, 3.0f);
        expectNearP(w.worldBodyVelocity(), expected, 1e-4f, "inherited");

        // A crashed thrower is not inherited from.
        flying->crashed = true;
        testing::internal::CaptureStdout();
        w.stone->throwObject(10.0f);
        EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("is crashed. _inheritThrowerVelocity"));
        expectNearP(w.worldBodyVelocity(), dir * (10.0f / length(dir)), 1e-4f, "not inherited");
        w.scene->detachChild(thrower);
    }
    // Aimed by the thrower (the actor's listeners) or by the object's own
    // script (the gadget's messages): the same throw.
    for (bool byGadget : {false, true})
    {
        SCOPED_TRACE(byGadget ? "the gadget's messages" : "the thrower's messages");
        StoneWorld w;
        Actor* box = new Actor();
        w.scene->attachChild(box, -1);
        box->localSRP = box->worldSRP = eSRP(eQuat::identityQuat, ePoint3(100.0f, 0.0f, 20.0f), 1.0f);
        eRef<eEggTarget> target = new eEggTarget();
        target->actor = box;
        eRef<eTransform> hand = new eTransform();
        hand->worldSRP = eSRP(eCtorIDENTITY);
        eObject* to = byGadget ? static_cast<eObject*>(static_cast<Gadget*>(w.stone)) : w.actor;
        tell(to, "aim_to", target.get());
        tell(to, "position", hand.get());
        w.stone->throwObject(10.0f);
        EXPECT_TRUE(w.stone->aimed);
        expectNearP(w.stone->velocity, ePoint3(10.0f, 0.0f, 2.0f + 5.0f * w.stone->gravityFactor), 1e-4f, "aimed");
        expectNearP(w.worldBodyVelocity(), w.stone->velocity, 1e-3f, "aimed body");
        w.scene->detachChild(box);
    }
}

// Circular volleys turn each throw by 360 / n from 0; a volley of 0 is
// ignored.
TEST(ThrowableObject, CircularVolley)
{
    StoneWorld w;
    w.stone->enableCircularThrow = true;
    w.stone->enableDirRandomRot = true;
    // A single-player throw without a target takes the thrower's heading.
    w.stone->enableAutotargetingAtStart = false;
    w.stone->begin(w.actor, nullptr); // listens to "numThrowedEgss" now
    tell(w.actor, "eagle", w.hero.get());
    tell(w.actor, "numThrowedEgss", new eFloat(8.0f));
    EXPECT_FLOAT_EQ(w.stone->circularStep, 45.0f);
    tell(w.actor, "numThrowedEgss", new eFloat(0.0f));
    EXPECT_FLOAT_EQ(w.stone->circularStep, 45.0f);
    float previous = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        w.stone->throwObject(10.0f);
        const ePoint3 v = w.stone->velocity;
        const float heading = std::atan2(v.x, -v.y) * 180.0f / 3.14159265f;
        if (i == 0)
            EXPECT_NEAR(heading, 0.0f, 0.01f);
        else
            EXPECT_NEAR(std::fabs(std::remainder(heading - previous, 360.0f)), 45.0f, 0.02f) << i;
        previous = heading;
    }
}

// Speed from distance: straight up it is sqrt(2 g |powerZ|); landing at 45
// degrees on a target below changes the object's gravity.
TEST(ThrowableObject, SpeedFromPower)
{
    StoneWorld w;
    w.stone->enableAutotargetingAtStart = false;
    w.stone->calculateVelocityPower = true;
    w.stone->baseThrowVector = ePoint3(0.0f, 0.0f, 1.0f);
    tell(w.actor, "powerZ", new eFloat(-50.0f));
    tell(w.actor, "powerL", new eFloat(0.0f));
    w.stone->throwObject(3.0f);
    expectNearP(w.stone->velocity, ePoint3(0.0f, 0.0f, std::sqrt(2.0f * 2.0f * 50.0f)), 1e-4f, "up");

    w.stone->baseThrowVector = ePoint3(0.0f, -1.0f, 1.0f);
    w.stone->landAt45Angle = true;
    w.stone->powerL = 10.0f;
    w.stone->powerZ = -20.0f;
    w.stone->throwObject(3.0f);
    EXPECT_NE(w.stone->gravityFactor, 2.0f);
    EXPECT_TRUE(std::isfinite(w.stone->gravityFactor));
}

// The contact impulse: a point pressing into the ground bounces, one moving
// away gets nothing.
TEST(ThrowableObject, ContactImpulseOnlyWhenPressing)
{
    struct Case
    {
        const char* what;
        float vz;
        bool changes;
    } cases[] = {{"pressing", -10.0f, true}, {"leaving", 10.0f, false}};
    for (const Case& c : cases)
    {
        StoneWorld w;
        w.stone->throwObject(1.0f);
        w.stone->bodyOrientation = eQuat::identityQuat;
        w.stone->bodyVelocity = ePoint3(0.0f, 0.0f, c.vz);
        w.stone->bodyAngVelocity = ePoint3(0.0f);
        w.stone->responseCollision(ePoint3(0.0f, 0.0f, 2.0f), ePoint3(0.0f));
        if (c.changes)
        {
            // (1 + e) of the pressing speed, then the damping coefficient.
            EXPECT_NEAR(w.stone->bodyVelocity.z, 0.5f * 10.0f * 0.85f, 1e-3f) << c.what;
        }
        else
            EXPECT_EQ(w.stone->bodyVelocity.z, c.vz) << c.what;
    }
}

// A body that jumps too far in one sub-step, or whose state is not a
// number, freezes with the crash report; outside single player a throw away
// from the toucher needs one.
TEST(ThrowableObject, CrashesAndFatalTexts)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        ePoint3 v;
        float h;
    } cases[] = {{"a jump", ePoint3(200.0f, 200.0f, 200.0f), 20.0f}, {"not a number", ePoint3(nan, 0.0f, 0.0f), 0.125f}};
    for (const Case& c : cases)
    {
        StoneWorld w;
        w.stone->throwObject(1.0f);
        w.stone->bodyVelocity = c.v;
        testing::internal::CaptureStdout();
        const ePoint3 p = w.stone->integrate(ePoint3(1.0f, 2.0f, 3.0f), c.h);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, testing::HasSubstr("CRASH: ")) << c.what;
        EXPECT_THAT(out, testing::HasSubstr("localVelocity: ")) << c.what;
        EXPECT_TRUE(w.stone->crashed) << c.what;
        expectNearP(p, ePoint3(1.0f, 2.0f, 3.0f), 0.0f, c.what);
        expectNearP(w.stone->integrate(p, 0.125f), p, 0.0f, c.what);
    }
    StoneWorld w;
    w.stone->heroForceVector = true;
    theMPGame.activeViewport = 0; // a network client
    theMPGame.isServer = false;
    EXPECT_THAT(FATAL_TEXT(w.stone->throwObject(10.0f)), testing::HasSubstr("_touchActor not set !"));
    theMPGame.setupSPGame();
}

// Every machine starts a throw: one player, two sharing the screen, and both
// sides of a network match. The server's flight is the one the match sees;
// it once left the stone in the thrower's hand there, and no machine flew
// it.
TEST(ThrowableObject, ThrownOnEveryMachine)
{
    struct Case
    {
        const char* what;
        int players;
        int viewport;
        bool server;
    } const cases[] = {{"one player", 1, eMPGame::SPLIT_SCREEN, false},
                       {"split screen", 2, eMPGame::SPLIT_SCREEN, false},
                       {"one screen", 2, eMPGame::ONE_SCREEN, false},
                       {"network server", 2, 0, true},
                       {"network client", 2, 1, false}};
    for (const Case& c : cases)
    {
        StoneWorld w;
        const int players = theMPGame.numPlayers;
        theMPGame.numPlayers = c.players;
        theMPGame.activeViewport = c.viewport;
        theMPGame.isServer = c.server;
        w.stone->throwObject(10.0f);
        EXPECT_TRUE(w.stone->active) << c.what;
        const ePoint3 v = w.stone->bodyVelocity;
        EXPECT_GT(v.x * v.x + v.y * v.y + v.z * v.z, 0.0f) << c.what;
        theMPGame.setupSPGame();
        theMPGame.isServer = false;
        theMPGame.numPlayers = players;
    }
}

// Fragments fan out 95 degrees apart from 0 after a restart, at 0.7 to 1.1
// times the power; a step of 360 throws them all one way.
TEST(ExploadingPieces, FanOfFragments)
{
    for (float step : {95.0f, 360.0f})
    {
        ThrowWorld w("  gadget eExploadingPieces piece\n");
        w.start(ePoint3(0.0f, 0.0f, 100.0f));
        eRnd::randomSeed = 18;
        eRef<eExploadingPieces> pieces[4];
        for (eRef<eExploadingPieces>& p : pieces)
        {
            p = new eExploadingPieces();
            p->actor = w.actor;
            p->angleStep = step;
            p->baseThrowVector = ePoint3(0.0f, -1.0f, 0.5f);
            p->restart();
        }
        for (int i = 0; i < 4; ++i)
        {
            pieces[i]->throwObject(10.0f);
            const ePoint3 v = pieces[i]->velocity;
            const float heading = std::atan2(v.x, -v.y) * 180.0f / 3.14159265f;
            // The engine's rotation about +z turns (0, -1) towards -x.
            const float expected = -std::remainder(step * float(i), 360.0f);
            EXPECT_NEAR(std::remainder(heading - expected, 360.0f), 0.0f, 0.01f) << step << " #" << i;
            EXPECT_GE(length(v), 7.0f);
            EXPECT_LT(length(v), 11.0f);
            EXPECT_TRUE(pieces[i]->active);
        }
    }
}

// Falling props: the fall grows by g D^2 per step, lands on the floor, rises
// through it with a negative gravity, and never lands without a floor.
TEST(Gravitation, FallsAndLands)
{
    struct Case
    {
        const char* what;
        float D, g;
        bool ignoreFloor;
        float drops[4];  // z lost in each of the first updates
        bool landsAtEnd; // after 60 updates
    } cases[] = {
        {"frames of 1", 1.0f, 5.0f, false, {0.0f, 5.0f, 10.0f, 15.0f}, true},
        {"half frames", 0.5f, 5.0f, false, {0.0f, 0.625f, 1.25f, 1.875f}, true},
        {"rising", 1.0f, -1.0f, false, {0.0f, -1.0f, -2.0f, -3.0f}, false},
        {"no floor", 1.0f, 5.0f, true, {0.0f, 5.0f, 10.0f, 15.0f}, false},
    };
    for (const Case& c : cases)
    {
        ThrowWorld w("  gadget eGravitation fall\n");
        w.floorAt(0.0f);
        w.start(ePoint3(0.0f, 0.0f, 200.0f));
        eGravitation* g = w.gadget<eGravitation>();
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->useProps);
        g->gravityFactor = c.g;
        g->ignoreFloor = c.ignoreFloor;
        float z = w.actor->localSRP.position.z;
        for (int i = 0; i < 4; ++i)
        {
            w.step(1, c.D);
            const float now = w.actor->localSRP.position.z;
            EXPECT_NEAR(z - now, c.drops[i], 1e-3f) << c.what << " #" << i;
            z = now;
        }
        w.step(60, c.D);
        EXPECT_EQ(g->getStatus(eString("isOnTheFloor"), nullptr), c.landsAtEnd ? 1 : 0) << c.what;
        if (c.landsAtEnd)
            EXPECT_EQ(w.actor->localSRP.position.z, 0.0f) << c.what;
        else if (c.g < 0.0f)
            EXPECT_GT(w.actor->localSRP.position.z, 200.0f) << c.what;
        else
            EXPECT_LT(w.actor->localSRP.position.z, -100.0f) << c.what;
    }
}

// Without an axis-list box the ground test stops; a shadow resource that
// holds no mesh gives no shadow and a warning, and the fall goes on.
TEST(Gravitation, MissingBoxAndShadow)
{
    ThrowWorld w("  gadget eGravitation fall\n");
    w.floorAt(0.0f);
    w.start(ePoint3(0.0f, 0.0f, 50.0f));
    eGravitation* g = w.gadget<eGravitation>();
    ASSERT_NE(g, nullptr);
    eRef<eALBox> box(w.actor->getALBox());
    w.actor->setALBox(nullptr);
    EXPECT_THAT(FATAL_TEXT(g->begin(w.actor, nullptr)), testing::HasSubstr("eGroundTest needs eALBox."));
    w.actor->setALBox(box.get());
    // A resource without a mesh: no shadow, a warning, and the fall goes on.
    theFactory.addExternal(eString("shadow_without_mesh"), new eGroup(), &loadObjectProxy);
    g->castShadow = true;
    g->shadowMesh = eString("shadow_without_mesh");
    g->begin(w.actor, nullptr);
    EXPECT_EQ(g->shadow, nullptr);
    const float z = w.actor->localSRP.position.z;
    w.frames(2);
    EXPECT_LT(w.actor->localSRP.position.z, z);
}

// The blob shadow lies on the floor under the start, stays there while the
// prop falls, and fades out over 20 frames while growing to 1.3 times.
TEST(Gravitation, ShadowFades)
{
    eGroup* blob = new eGroup();
    boxedMeshOf(blob, floorSquare(16.0f, 0.0f));
    theFactory.addExternal(eString("shadow_blob"), blob, &loadObjectProxy);
    ThrowWorld w("  gadget eGravitation fall\n");
    w.floorAt(0.0f);
    w.start(ePoint3(0.0f, 0.0f, 300.0f));
    eGravitation* g = w.gadget<eGravitation>();
    ASSERT_NE(g, nullptr);
    g->castShadow = true;
    g->shadowMesh = eString("shadow_blob");
    g->shadowScale = 2.0f;
    g->begin(w.actor, nullptr);
    g->restart();
    ASSERT_NE(g->shadow, nullptr);
    EXPECT_NE(g->shadow->flags & eGravitation::kShadowFlag, 0u);
    EXPECT_EQ(g->shadow->getALBox(), nullptr);
    EXPECT_NEAR(g->shadowSRP.position.z, 0.0f, 1e-3f);
    w.frames(10);
    EXPECT_NEAR(g->shadowAlpha, 0.5f, 1e-4f);
    EXPECT_NEAR(g->shadowPivot->localSRP.scale, 2.0f * 1.15f, 1e-4f);
    EXPECT_NEAR(g->shadowPivot->worldSRP.position.z, 0.0f, 1e-3f);
    w.frames(15);
    EXPECT_EQ(g->shadowAlpha, 0.0f);
    EXPECT_NEAR(g->shadowPivot->localSRP.scale, 2.0f * 1.3f, 1e-4f);
}

namespace
{
// A raft over the water, the hero stepping on and off it by the physics'
// reports, and frames of 1.
struct RaftWorld : ThrowWorld
{
    eFloatObject* raft = nullptr;
    RaftWorld()
        : ThrowWorld("  gadget eFloatObject raft\n  int _down\n  int _up\n  int _float\n"
                     "  when raft.fallDown() { _down = _down + 1 }\n"
                     "  when raft.fallUp() { _up = _up + 1 }\n"
                     "  when raft.startFloat() { _float = _float + 1 }\n")
    {
        start(ePoint3(0.0f, 0.0f, 50.0f), false);
        raft = gadget<eFloatObject>();
        // The rest pose is the one at begin, before the test put the raft.
        raft->restPosition = actor->localSRP.position;
        raft->enter(nullptr);
        makeHero(ePoint3(0.0f, 0.0f, 60.0f));
    }
    void stepOn(float speed) { tell(actor, "tavik_stepped_onto", new eFloat(speed), hero.get()); }
    void stepOff() { tell(actor, "tavik_stepped_out", new eFloat(0.0f), hero.get()); }
    void update(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            eAnimate clock;
            clock.setDelta(1.0f);
            raft->update(&clock);
        }
    }
    float z() const { return actor->localSRP.position.z; }
};
} // namespace

// A hard landing sinks the raft by deep x 1.5 in 0.9 x totalTime; stepping
// off a settled raft starts the rise next update, which ends at rest after
// emergeTime / numCycles frames; a slow step after a hard one weighs 0.5.
TEST(FloatObject, SinksSettlesAndRises)
{
    RaftWorld w;
    ASSERT_NE(w.raft, nullptr);
    EXPECT_FLOAT_EQ(w.raft->emergeTime, 100.0f);
    w.stepOn(120.0f);
    EXPECT_FLOAT_EQ(w.raft->weight, 1.5f);
    w.update(1);
    EXPECT_TRUE(w.raft->sinking);
    EXPECT_FLOAT_EQ(w.raft->bounceDuration, 90.0f);
    EXPECT_FLOAT_EQ(w.raft->bounceDepth, 18.0f * 1.5f);
    // The bounce time runs faster and faster (dumpWave): settled within 90.
    int frames = 1;
    while (!w.raft->settled && frames < 200)
    {
        w.update(1);
        ++frames;
    }
    EXPECT_TRUE(w.raft->settled);
    EXPECT_LE(frames, 90);
    EXPECT_FLOAT_EQ(w.raft->waveAmplitude, 0.3f - 0.0f);
    // Standing still the bob dies at 0.01 a frame.
    w.update(10);
    EXPECT_NEAR(w.raft->waveAmplitude, 0.2f, 1e-4f);
    EXPECT_NEAR(w.z(), 50.0f - 27.0f, 18.0f * 0.25f * 0.3f + 1e-3f);
    // Walking over 1 a frame raises it by 0.1 a frame, to 1 at most.
    for (int i = 0; i < 12; ++i)
    {
        w.hero->localSRP.position.x += 2.0f;
        w.update(1);
    }
    EXPECT_FLOAT_EQ(w.raft->waveAmplitude, 1.0f);

    w.stepOff();
    w.update(1);
    EXPECT_TRUE(w.raft->rising);
    EXPECT_FLOAT_EQ(w.raft->bounceDuration, 100.0f / 3.0f);
    w.update(34);
    EXPECT_FALSE(w.raft->rising);
    EXPECT_NEAR(w.z(), 50.0f, 1e-3f);

    w.stepOn(10.0f);
    EXPECT_FLOAT_EQ(w.raft->weight, 0.5f);
    w.update(1);
    EXPECT_FALSE(w.raft->sinking); // too light to sink
}

// Stepping off while it still sinks waits fallDownInertiaTime first.
TEST(FloatObject, StepOffWhileSinkingWaits)
{
    RaftWorld w;
    w.stepOn(50.0f);
    EXPECT_FLOAT_EQ(w.raft->weight, 1.0f);
    w.update(5);
    w.stepOff();
    EXPECT_EQ(w.field("_down"), 1);
    EXPECT_EQ(w.field("_float"), 1);
    EXPECT_EQ(w.field("_up"), 1);
    w.stepOff(); // not on it any more: nothing
    EXPECT_EQ(w.field("_up"), 1);
    w.update(9);
    EXPECT_FALSE(w.raft->rising);
    EXPECT_TRUE(w.raft->sinking);
    w.update(1);
    EXPECT_TRUE(w.raft->rising);
    EXPECT_FALSE(w.raft->sinking);
}

// A ball bouncing straight up has no roll axis; its rotation stays a unit
// one (a zero axis would shrink the shown ball).
TEST(SphereBasedPhysics, StraightBounceKeepsAUnitRotation)
{
    ThrowWorld w(kBall);
    w.floorAt(0.0f);
    w.start(ePoint3(0.0f, 0.0f, 40.0f));
    eSphereBasedPhysics* b = w.gadget<eSphereBasedPhysics>();
    b->radius = 10.0f;
    b->active = true;
    for (int i = 0; i < 40 && b->active; ++i)
    {
        w.frames(1);
        const eQuat q = w.actor->localSRP.rotation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f) << i;
    }
}
