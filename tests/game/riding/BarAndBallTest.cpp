// Physics props of the course: a knocked bar wakes with the horse's
// velocity, falls, thins, reports reaching the ground once per restart and
// goes to sleep where it lies; a ball rolls, reports what it touched and is
// pushed by the horse.
#include "../physics/ControllerWorld.h"

#include "engine/collision/OdeWorld.h"
#include "engine/core/MathFuncs.h"
#include "game/riding/BallPhysics.h"
#include "game/riding/Belka.h"
#include "game/riding/ode_horse.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr float kGround = 40.0f;

ePoint3 bodyPos(dxBody* b)
{
    const dReal* p = dBodyGetPosition(b);
    return ePoint3(float(p[0]), float(p[1]), float(p[2]));
}

void expectNear(const ePoint3& a, const ePoint3& b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}

ePoint3 bodyVel(dxBody* b)
{
    const dReal* p = dBodyGetLinearVel(b);
    return ePoint3(float(p[0]), float(p[1]), float(p[2]));
}

// A prop actor over a ground square, optionally under a parent transform
// of the given name and optionally with a "$hero" horse whose body the test
// moves by hand (the horse itself is not started).
struct PropWorld : ControllerWorld
{
    PropWorld(const char* source, const ePoint3& at, const char* parentName, bool withHero)
        : ControllerWorld(source, at, false)
    {
        start = at;
        if (!actor)
            return;
        floor(ePoint3(0.0f, 0.0f, kGround), 3000.0f);
        if (withHero)
        {
            hero = std::make_unique<CompiledScript>("actor Hero {\n  gadget eOde_horse horse\n}\n");
            if (!hero->actor)
                return;
            hero->actor->setName("$hero");
            scene->attachChild(hero->actor.get(), -1);
        }
        if (parentName)
        {
            parent = new eTransform(eString(parentName), scene.get());
            parent->localSRP = parent->worldSRP = eSRP(buildQuat(0.0f, 0.0f, 1.0f, 0.5f), ePoint3(0.0f), 1.0f);
            scene->detachChild(actor);
            parent->attachChild(actor, -1);
        }
        begin();
        if (withHero)
        {
            // The horse's body, a heavy sphere with the horse-body material,
            // floating without gravity.
            horseBody = dBodyCreate(theOdeWorld.world);
            dBodySetGravityMode(horseBody, 0);
            dMass m;
            dMassSetSphereTotal(&m, 1000.0, 60.0);
            dBodySetMass(horseBody, &m);
            horseGeom = dCreateSphere(theOdeWorld.space, 60.0);
            dGeomSetBody(horseGeom, horseBody);
            eOdeWorld::setMaterialBits(horseGeom, 0x200000);
            horse()->body = horseBody;
            placeHorse(ePoint3(0.0f, 2000.0f, 2000.0f), ePoint3(0.0f));
        }
    }
    ~PropWorld()
    {
        if (horse())
            horse()->body = nullptr;
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        if (parent && actor)
        {
            parent->detachChild(actor);
            scene->attachChild(actor, -1);
        }
        if (hero && hero->actor)
            scene->detachChild(hero->actor.get());
    }
    eOde_horse* horse() const
    {
        return hero && hero->actor ? static_cast<eOde_horse*>(hero->actor->findGadget(&eOde_horse::_TypeInfo))
                                   : nullptr;
    }
    void placeHorse(const ePoint3& p, const ePoint3& v)
    {
        dBodySetPosition(horseBody, p.x, p.y, p.z);
        dBodySetLinearVel(horseBody, v.x, v.y, v.z);
        dBodySetAngularVel(horseBody, 0.0, 0.0, 0.0);
    }
    // Steps of 1/30 s run two sub-steps of half a frame each; steps of
    // 1/60 s run one.
    static void physics(int n = 1, float dt = 1.0f / 30.0f)
    {
        for (int i = 0; i < n; ++i)
            invokeOdeWorldStep(dt);
    }
    // What a level restart does to the prop: its actor back at its initial
    // place, then the gadgets' restart.
    void restart()
    {
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), start, 1.0f);
        scene->restart(nullptr);
    }

    ePoint3 start;
    std::unique_ptr<CompiledScript> hero;
    eTransform* parent = nullptr;
    dxBody* horseBody = nullptr;
    dxGeom* horseGeom = nullptr;
};

const char* const kBar = "actor Bar {\n  gadget eBelka bar\n}\n";
const char* const kBall = "actor Ball {\n  gadget eBallPhysics ball\n}\n";

float capsuleRadius(eBelka* b)
{
    dReal r = 0, l = 0;
    dGeomCapsuleGetParams(b->barCapsule, &r, &l);
    return float(r);
}
} // namespace

TEST(ObstacleBar, LengthFromTheParentName)
{
    const struct
    {
        const char* name;
        float length;
    } rows[] = {{"g_obstacle_130_300_20", 300.0f},       {"g_obstacle_100_450_25", 450.0f},
                {"g_obstacle_130_5_20", 300.0f},         {"g_obstacle_130_-300_20", 300.0f},
                {"g_obstacle_1_99999999999999_2", 300.0f}, {"obstacle_130_300_20", 300.0f},
                {"g_obstacle_130", 300.0f},              {"", 300.0f}};
    for (const auto& r : rows)
        EXPECT_EQ(eBelka::lengthFromParentName(r.name), r.length) << r.name;
    EXPECT_EQ(eBelka::lengthFromParentName(nullptr), 300.0f);
}

TEST(ObstacleBar, HitFallsThinsReportsTheGroundOnceAndSleeps)
{
    PropWorld w(kBar, ePoint3(50.0f, 0.0f, 300.0f), "g_obstacle_130_400_20", true);
    eBelka* bar = w.gadget<eBelka>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->body, nullptr);
    ASSERT_EQ(bar->horse, w.horse());

    // At rest: disabled, no contacts, on the actor's spot, turned like the
    // obstacle, and the actor stays on the body.
    EXPECT_EQ(bar->length, 400.0f);
    dReal r = 0, len = 0;
    dGeomCapsuleGetParams(bar->barCapsule, &r, &len);
    EXPECT_EQ(r, 15.0);
    EXPECT_EQ(len, 390.0);
    EXPECT_EQ(eOdeWorld::getSensorID(bar->barTransformGeom), 6u);
    EXPECT_EQ(eOdeWorld::getMaterialBits(bar->barTransformGeom), 0x80000u);
    EXPECT_EQ(dGeomGetCategoryBits(bar->barTransformGeom), 2ul);
    EXPECT_EQ(dGeomGetCollideBits(bar->barTransformGeom), ~2ul & 0xffffffffUL);
    w.physics(3);
    EXPECT_FALSE(dBodyIsEnabled(bar->body));
    expectNear(bodyPos(bar->body), ePoint3(50.0f, 0.0f, 300.0f), 1e-3f);
    expectNear(w.actor->localSRP.position, ePoint3(50.0f, 0.0f, 300.0f), 1e-3f);
    const eQuat q = w.actor->localSRP.rotation, pq = w.parent->localSRP.rotation;
    EXPECT_NEAR(std::fabs(q.x * pq.x + q.y * pq.y + q.z * pq.z + q.w * pq.w), 1.0f, 1e-5f);

    // Two hits before a step make one impulse, at the next step: the bar
    // takes the horse's velocity (and one step of gravity).
    w.placeHorse(ePoint3(150.0f, 300.0f, 300.0f), ePoint3(0.0f, -300.0f, 0.0f));
    bar->enterHit();
    bar->enterHit();
    EXPECT_FALSE(dBodyIsEnabled(bar->body));
    w.placeHorse(ePoint3(150.0f, 2000.0f, 2000.0f), ePoint3(0.0f, -300.0f, 0.0f));
    testing::internal::CaptureStderr();
    w.physics();
    EXPECT_TRUE(dBodyIsEnabled(bar->body));
    EXPECT_TRUE(dGeomIsEnabled(bar->barTransformGeom));
    EXPECT_EQ(eOdeWorld::getMaterialBits(bar->barTransformGeom), 0x200000u);
    // (The second half-frame sub-step already drags 1.5 %.)
    expectNear(bodyVel(bar->body), ePoint3(0.0f, -300.0f, -1000.0f / 30.0f), 6.0f);
    EXPECT_EQ(w.events(), "");

    // Thin from frame 31, on the ground with one report, asleep after 300.
    w.physics(29);
    EXPECT_EQ(capsuleRadius(bar), 15.0f);
    w.physics(1);
    EXPECT_EQ(capsuleRadius(bar), 5.0f);
    w.physics(269);
    EXPECT_TRUE(dBodyIsEnabled(bar->body));
    w.physics(1);
    EXPECT_FALSE(dBodyIsEnabled(bar->body));
    EXPECT_FALSE(bar->hit);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.events(), "hitGround");
    const std::string line = "hitGroundhitGroundhitGroundhitGroundhitGroundhitGround \n";
    ASSERT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos) << out;
    const ePoint3 lies = bodyPos(bar->body);
    EXPECT_LT(lies.z, kGround + 20.0f);
    EXPECT_GT(lies.z, kGround);
    w.physics(10);
    expectNear(bodyPos(bar->body), lies, 1e-3f);
    expectNear(w.actor->localSRP.position, lies, 1e-3f);

    // Woken again it falls again, but the ground is not reported twice
    // before a restart.
    w.placeHorse(ePoint3(150.0f, 2000.0f, 2000.0f), ePoint3(0.0f, 0.0f, 300.0f));
    bar->enterHit();
    w.physics(40);
    EXPECT_TRUE(dBodyIsEnabled(bar->body));
    EXPECT_EQ(w.events(), "");

    // A restart puts it back at rest on its spot; it reports again.
    w.restart();
    EXPECT_FALSE(dBodyIsEnabled(bar->body));
    EXPECT_EQ(capsuleRadius(bar), 15.0f);
    EXPECT_EQ(eOdeWorld::getMaterialBits(bar->barTransformGeom), 0x80000u);
    expectNear(bodyPos(bar->body), ePoint3(50.0f, 0.0f, 300.0f), 1e-3f);
    w.physics();
    expectNear(w.actor->localSRP.position, ePoint3(50.0f, 0.0f, 300.0f), 1e-3f);
    w.placeHorse(ePoint3(150.0f, 2000.0f, 2000.0f), ePoint3(0.0f));
    bar->enterHit();
    w.physics(40);
    EXPECT_EQ(w.events(), "hitGround");
}

TEST(ObstacleBar, WithoutAHorseAHitIsRefused)
{
    // No "$hero", and a parent name without sizes: a default length, and
    // the bar stays where it is.
    PropWorld w(kBar, ePoint3(0.0f, 0.0f, 300.0f), "bars", false);
    eBelka* bar = w.gadget<eBelka>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->horse, nullptr);
    EXPECT_EQ(bar->length, eBelka::DEFAULT_LENGTH);
    bar->enterHit();
    w.physics(5);
    EXPECT_FALSE(dBodyIsEnabled(bar->body));
    EXPECT_FALSE(bar->hit);
    expectNear(w.actor->localSRP.position, ePoint3(0.0f, 0.0f, 300.0f), 1e-3f);
}

TEST(Ball, RestsOnTheGroundAndIsPushedOnlyWhileTheHorseTouches)
{
    PropWorld w(kBall, ePoint3(0.0f, 0.0f, kGround + 200.0f), nullptr, true);
    eBallPhysics* ball = w.gadget<eBallPhysics>();
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->body, nullptr);
    EXPECT_EQ(eOdeWorld::getSensorID(ball->ballGeom), 11u);
    EXPECT_EQ(eOdeWorld::getMaterialBits(ball->ballGeom), 0x200000u);

    w.physics(60);
    EXPECT_TRUE(ball->isContactWithGround());
    EXPECT_FALSE(ball->isContactWithHorse());
    EXPECT_EQ(ball->getImpulse(), 0.0f);
    EXPECT_LT(ball->getAngularVel(), 5.0f);
    EXPECT_NEAR(bodyPos(ball->body).z, kGround + 150.0f, 3.0f);

    // The horse runs into its side: one step of contact pushes it a
    // thirtieth of the way to the horse's velocity.
    const ePoint3 hv(0.0f, -600.0f, 0.0f);
    const ePoint3 c = bodyPos(ball->body);
    w.placeHorse(c + ePoint3(0.0f, 205.0f, 0.0f), hv);
    const ePoint3 v0 = bodyVel(ball->body);
    w.physics(1, 1.0f / 60.0f);
    EXPECT_TRUE(ball->isContactWithHorse());
    EXPECT_NEAR(ball->getImpulse(), (hv - v0).length(), 1e-3f);
    EXPECT_LT(bodyVel(ball->body).y, -10.0f);

    // Out of reach again: no push, no impulse.
    w.placeHorse(ePoint3(0.0f, 2000.0f, 2000.0f), ePoint3(0.0f));
    w.physics();
    EXPECT_FALSE(ball->isContactWithHorse());
    EXPECT_EQ(ball->getImpulse(), 0.0f);

    // A restart clears the flags and puts it back.
    w.restart();
    EXPECT_FALSE(ball->isContactWithGround());
    expectNear(bodyPos(ball->body), ePoint3(0.0f, 0.0f, kGround + 200.0f), 1e-3f);
}

TEST(Ball, APushWithoutABodyContactGoesThroughTheCentre)
{
    // Horse-body material on geometry without a body (a person standing in
    // the way): the push must not be applied at the world's origin, which
    // would set the ball spinning.
    PropWorld w(kBall, ePoint3(3000.0f, 0.0f, kGround + 150.0f), nullptr, true);
    eBallPhysics* ball = w.gadget<eBallPhysics>();
    ASSERT_NE(ball, nullptr);
    dxGeom* person = dCreateSphere(theOdeWorld.space, 40.0);
    eOdeWorld::setMaterialBits(person, 0x200000);
    dGeomSetPosition(person, 3000.0, 180.0, kGround + 150.0);
    w.placeHorse(ePoint3(0.0f, 2000.0f, 2000.0f), ePoint3(0.0f, -900.0f, 0.0f));
    w.physics(1, 1.0f / 60.0f);
    EXPECT_TRUE(ball->isContactWithHorse());
    EXPECT_NEAR(ball->getImpulse(), 900.0f, 1.0f);
    EXPECT_LT(bodyVel(ball->body).y, -10.0f);
    // Pushed at the origin, 3000 away, it would turn about z at some
    // 10 radians per second.
    const dReal* spin = dBodyGetAngularVel(ball->body);
    EXPECT_LT(std::fabs(spin[2]), 0.01);
    dGeomDestroy(person);
}
