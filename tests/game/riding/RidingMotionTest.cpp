// The ridden horse's motion: Euler angles, access control, the speed bands
// on a flat plane, steering, walls, splines and posing.
#include "HorseWorld.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/MathFuncs.h"
#include "game/riding/HorseAccessControl.h"
#include "game/riding/SplineSearch.h"
#include "game/riding/compEuler.h"
#include "engine/scene/Spline.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;

// n frames of 1/30 s: the scene's update, then the physics world's step
// (two half-frame sub-steps), as the application's frame runs them.
void ride(HorseWorld& w, int n)
{
    for (int i = 0; i < n; ++i)
    {
        w.frames(1, 1.0f);
        invokeOdeWorldStep(1.0f / 30.0f);
    }
}
} // namespace

TEST(RidingMotion, CompEuler)
{
    const ePoint3 id = compEuler(eQuat::identityQuat);
    EXPECT_TRUE(id.x == 0.0f && std::signbit(id.x));
    EXPECT_TRUE(id.y == 0.0f && std::signbit(id.y));
    EXPECT_TRUE(id.z == 0.0f && std::signbit(id.z));

    const ePoint3 z30 = compEuler(buildQuat(0.0f, 0.0f, 1.0f, 30.0f * kPi / 180.0f));
    EXPECT_NEAR(z30.x, 0.0f, 1e-6f);
    EXPECT_NEAR(z30.y, 0.0f, 1e-6f);
    EXPECT_NEAR(z30.z, -0.5235988f, 1e-6f);

    // Single-axis rotations: (-a, 0, 0) about y, (0, -a, 0) about x.
    const ePoint3 y20 = compEuler(buildQuat(0.0f, 1.0f, 0.0f, 0.35f));
    EXPECT_NEAR(y20.x, -0.35f, 1e-6f);
    const ePoint3 x20 = compEuler(buildQuat(1.0f, 0.0f, 0.0f, 0.35f));
    EXPECT_NEAR(x20.y, -0.35f, 1e-6f);

    // A quarter turn about x: the degenerate branch, third angle -0.
    const float h = std::sqrt(0.5f);
    const ePoint3 x90 = compEuler(eQuat(h, 0.0f, 0.0f, h));
    EXPECT_TRUE(x90.z == 0.0f && std::signbit(x90.z)) << x90;
    EXPECT_NEAR(std::fabs(x90.y), kPi / 2.0f, 1e-3f);
}

// On a flat plane a steady request settles the horse at about 30 x the pace
// (the drag balances the drive at 30 x the target; the over-speed impulse
// starts at 1.05 x that), with the body at its ride height.
TEST(RidingMotion, SpeedBandsOnAFlatPlane)
{
    HorseWorld w("$hero", 0.0f);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h && h->body);
    h->restart();
    h->maxVelocityXY = 5.0f;
    float lo = 1e9f, hi = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        ride(w, 1);
        EXPECT_GE(h->getVelocityPercent(), 0.0f);
        EXPECT_LE(h->getVelocityPercent(), 1.0f);
        if (i >= 200)
        {
            const float s = length2D(h->getVelocity());
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    }
    EXPECT_GT(lo, 140.0f);
    EXPECT_LT(hi, 160.0f);
    EXPECT_NEAR(h->getPos().z, 100.0f, 1.0f);

    // Any request in (0, 1.2) stops the horse within a few sub-steps.
    for (float slow : {0.5f, 1.1f, 1.19f})
    {
        eOdeWorld::setBodyPos(h->body, ePoint3(10.0f, 1000.0f, 100.0f));
        h->maxVelocityXY = 5.0f;
        ride(w, 30);
        h->maxVelocityXY = slow;
        ride(w, 3);
        EXPECT_LT(length2D(h->getVelocity()), 1.0f) << slow;
        // Below 1 the percentage divides by 30.
        EXPECT_NEAR(h->getVelocityPercent(), std::min(length2D(h->getVelocity()) / 30.0f, 1.0f), 1e-6f);
    }

    // 0 with the height hold: the body stays where it is.
    eOdeWorld::setBodyPos(h->body, ePoint3(10.0f, 20.0f, 100.0f));
    h->maxVelocityXY = 0.0f;
    ride(w, 5);
    const ePoint3 at = h->getPos();
    ride(w, 60);
    EXPECT_LT((h->getPos() - at).length(), 1.0f);
    EXPECT_NEAR(h->getPos().z, 100.0f, 1.0f);

    // Exactly 1.2 neither stops nor drives: the target only smooths
    // towards 1.2, so the drive never starts and the body stays put.
    h->maxVelocityXY = 1.2f;
    h->speedTarget = 0.0f;
    ride(w, 60);
    EXPECT_LE(h->speedTarget, 1.2f);
    EXPECT_LT(length2D(h->getVelocity()), 1.0f);
}

namespace
{
const char* const kControlled = "actor Rider {\n"
                                "  gadget eHorseAccessControl ac\n"
                                "  int _speeds\n"
                                "  int _brakes\n"
                                "  bool _gt\n"
                                "  bool _lt\n"
                                "  bool _other\n"
                                "  when ac.speed() { _speeds = _speeds + 1 }\n"
                                "  when ac.brake() { _brakes = _brakes + 1 }\n"
                                "  default state S {\n"
                                "    update {\n"
                                "      _gt = ac.leftXGt(0.25)\n"
                                "      _lt = ac.leftXLt(0.25)\n"
                                "      _other = ac.stick() || ac.stickLeft() || ac.stickRight()\n"
                                "    }\n"
                                "  }\n"
                                "}\n";
} // namespace

TEST(RidingMotion, AccessControl)
{
    ControllerWorld w(kControlled);
    ASSERT_TRUE(w.actor);
    eHorseAccessControl* ac = w.gadget<eHorseAccessControl>();
    ASSERT_TRUE(ac);
    EXPECT_EQ(ac->pad, nullptr);
    // Without a pad the thresholds read `stick` x, strictly.
    ac->restart();
    EXPECT_EQ(ac->stick.x, 0.0f);
    ac->stick = ePoint3(0.25f, 0.0f, 0.0f);
    w.frames(1);
    EXPECT_FALSE(w.compiled->intField("_gt"));
    EXPECT_FALSE(w.compiled->intField("_lt"));
    ac->stick = ePoint3(0.5f, 0.0f, 0.0f);
    w.frames(1);
    EXPECT_TRUE(w.compiled->intField("_gt"));
    EXPECT_FALSE(w.compiled->intField("_other"));
    // Switching steering without a pad does nothing.
    ac->enableSteering();
    ac->disableSteering();

    // "speed" every update until a driver asks for the brake, then "brake".
    const int speeds = w.compiled->intField("_speeds");
    EXPECT_GT(speeds, 0);
    w.frames(3);
    EXPECT_EQ(w.compiled->intField("_speeds"), speeds + 3);
    ac->brakeRequested = true;
    w.frames(2);
    EXPECT_EQ(w.compiled->intField("_brakes"), 2);
    EXPECT_EQ(w.compiled->intField("_speeds"), speeds + 3);
    ac->restart();
    EXPECT_FALSE(ac->brakeRequested);

    // With a pad, a written `stick` is ignored: the pad's stick counts.
    HorseWorld hw("$hero", 0.0f);
    hw.begin();
    eOde_horse* h = hw.horse();
    ASSERT_TRUE(h);
    eHorseAccessControl withPad;
    withPad.pad = h->pad;
    ASSERT_TRUE(withPad.pad);
    withPad.stick = ePoint3(0.9f, 0.0f, 0.0f);
    EXPECT_FALSE(withPad.leftXGt(0.5f));
    EXPECT_EQ(withPad.stickX(), h->pad->getLeftStick().x);
}

TEST(RidingMotion, Steering)
{
    HorseWorld hero("$hero", 0.0f);
    hero.begin();
    eOde_horse* h = hero.horse();
    ASSERT_TRUE(h);
    eHorseAccessControl ac;
    h->accessControl = &ac;
    h->isWii = h->expertMode = false;
    struct Row
    {
        float stickX, stickY;
        bool left;
        float expected;
    } heroRows[] = {{0.5f, 0.5f, false, -1.0f}, {-0.5f, 0.5f, false, 1.0f}, {0.3f, 0.9f, false, -0.3162278f}};
    for (const Row& r : heroRows)
    {
        ac.stick = ePoint3(r.stickX, r.stickY, 0.0f);
        h->obstacleLeft = r.left;
        h->steering(0.5f);
        EXPECT_FLOAT_EQ(h->getTurnSter(), r.expected) << r.stickX;
    }
    // With the turn spring on, the turn is its position over 35 degrees.
    h->turnSpringOn = true;
    h->turnSpringPos = 0.3f;
    h->steering(0.5f);
    EXPECT_FLOAT_EQ(h->getTurnSter(), 0.3f / 0.6108652353286743f);
    h->turnSpringOn = false;
    h->turnSpringPos = 0.0f;

    // The turn spring settles on its target at any frame length: the usual
    // half frame is one explicit step, and slow frames (a whole step there
    // would grow without bound above about 0.72 frame) settle as well.
    for (float dt : {0.5f, 1.0f, 2.0f, 6.0f})
    {
        h->turnSpringTarget = 0.3f;
        h->turnSpringPos = h->turnSpringVel = 0.0f;
        h->integrateTurnSpring(dt);
        if (dt == 0.5f)
        {
            EXPECT_FLOAT_EQ(h->turnSpringVel, 0.5f * 0.9f);
            EXPECT_FLOAT_EQ(h->turnSpringPos, 0.5f * 0.9f * 0.5f / 3.0f);
        }
        for (int k = 0; k < int(400.0f / dt); ++k)
            h->integrateTurnSpring(dt);
        EXPECT_NEAR(h->turnSpringPos, 0.3f, 1e-3f) << dt;
        EXPECT_NEAR(h->turnSpringVel, 0.0f, 1e-3f) << dt;
    }
    h->turnSpringTarget = h->turnSpringPos = h->turnSpringVel = 0.0f;

    // Rein mode: swings of the two hands, without the stick.
    ac.stick = ePoint3(0.0f);
    h->isWii = h->expertMode = true;
    ePadGadget* pad = h->pad;
    ASSERT_TRUE(pad);
    struct Swing
    {
        ePoint3 remote, nunchuk;
        float hand;
    } swings[] = {{ePoint3(0.5f, 0.0f, 0.5f), ePoint3(-0.5f, 0.0f, 0.5f), 0.0f},
                  {ePoint3(0.15f, 0.0f, 0.5f), ePoint3(0.0f, 0.0f, 0.5f), 0.0f},
                  {ePoint3(1.0f, 0.0f, 0.5f), ePoint3(0.0f, 0.0f, 0.5f), -1.0f},
                  {ePoint3(0.0f, 0.0f, 0.5f), ePoint3(-1.0f, 0.0f, 0.5f), 1.0f}};
    for (const Swing& s : swings)
    {
        pad->wiimoteAcc = s.remote;
        pad->nunchuckAcc = s.nunchuk;
        h->steering(0.5f);
        EXPECT_FLOAT_EQ(h->getHandForce(), s.hand) << s.remote << s.nunchuk;
        EXPECT_FLOAT_EQ(h->getTurnSter(), s.hand);
    }
    // Button 4 pulls the reins: the brake value rises to 1 and is held.
    pad->wiimoteAcc = pad->nunchuckAcc = ePoint3(0.0f, 0.0f, 1.0f);
    pad->padState |= 1u << (4 + ePadGadget::FIRST_BUTTON_BIT);
    for (int i = 0; i < 400; ++i)
        h->steering(0.5f);
    EXPECT_FLOAT_EQ(h->getBrakeSter(), 1.0f);
    EXPECT_TRUE(h->stick());
    h->accessControl = nullptr;

    // Another owner: the raw stick x, and an obstacle on the left turns
    // fully unless the turn is already -0.95 or harder.
    HorseWorld other("rival", 0.0f);
    other.scene->setAsCurrent();
    other.begin();
    eOde_horse* r = other.horse();
    ASSERT_TRUE(r);
    eHorseAccessControl ac2;
    r->accessControl = &ac2;
    r->isWii = r->expertMode = false;
    Row otherRows[] = {{0.5f, 0.5f, false, -0.5f}, {0.0005f, 0.0f, false, 0.0f}, {0.5f, 0.0f, true, 1.0f},
                       {0.96f, 0.0f, true, -0.96f}, {0.95f, 0.0f, true, -0.95f}, {0.94f, 0.0f, true, 1.0f}};
    for (const Row& row : otherRows)
    {
        ac2.stick = ePoint3(row.stickX, row.stickY, 0.0f);
        r->obstacleLeft = row.left;
        r->steering(0.5f);
        EXPECT_FLOAT_EQ(r->getTurnSter(), row.expected) << row.stickX;
    }
    r->accessControl = nullptr;
}

namespace
{
const char* const kPlotHorse = "actor Horse {\n"
                               "  gadget eHistory hist\n"
                               "  gadget ePadGadget pad\n"
                               "  gadget eOde_horse horse\n"
                               "  int _plots\n"
                               "  when horse.plot() { _plots = _plots + 1 }\n"
                               "  default state Ride {\n"
                               "  }\n"
                               "}\n";

// Writes the record of one of the horse's sensors, as a collision pass does.
void touch(eOde_horse* h, int slot, unsigned int bits, const ePoint3& normal, const ePoint3& at)
{
    const unsigned int id = unsigned(h->playerIndex) * eOde_horse::SENSOR_SLOTS + unsigned(slot);
    theOdeWorld.sensorMaterials[id] = bits;
    eSensorContact& c = theOdeWorld.sensorContacts[id];
    c = eSensorContact{};
    c.normal = normal;
    c.position = at;
}
} // namespace

TEST(RidingMotion, WallsFencesAndFoals)
{
    HorseWorld w("$hero", 0.0f, 0.0f, nullptr, kPlotHorse);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h && h->body);
    h->restart();
    const ePoint3 p = h->getPos();
    dBodySetLinearVel(h->body, 0.0, -150.0, 0.0);

    // A wall met head-on, 200 ahead: seen, on the left, at that distance.
    touch(h, 3, 0x40000, ePoint3(0.0f, 1.0f, 0.0f), p + ePoint3(0.0f, -200.0f, 0.0f));
    EXPECT_TRUE(h->hasRayContact());
    EXPECT_TRUE(h->obstacleLeft);
    EXPECT_FALSE(h->obstacleRight);
    EXPECT_TRUE(h->wallAhead);
    EXPECT_NEAR(h->obstacleDistance, 200.0f, 1e-3f);
    // Under the front ray a normal with |z| > 0.7 is ground.
    touch(h, 3, 0x40000, ePoint3(0.0f, 0.6f, 0.8f), p + ePoint3(0.0f, -200.0f, -100.0f));
    EXPECT_FALSE(h->hasRayContact());
    EXPECT_FALSE(h->obstacleLeft || h->obstacleRight || h->wallAhead);

    // In a jump zone a lone horse drops the wall's steering flags for the
    // step; outside one they stay.
    touch(h, 3, 0x40000, ePoint3(0.0f, 1.0f, 0.0f), p + ePoint3(0.0f, -200.0f, 0.0f));
    for (bool zone : {false, true})
    {
        h->jumpZone = zone;
        h->computeLoads(0.5f);
        EXPECT_EQ(h->obstacleLeft, !zone) << zone;
        EXPECT_FALSE(h->obstacleRight) << zone;
    }
    h->jumpZone = false;
    h->restart();
    dBodySetLinearVel(h->body, 0.0, -150.0, 0.0);
    touch(h, 3, 0, ePoint3(0.0f), ePoint3(0.0f));

    // Running into a fence: "plot" once for two hits within 200 frames.
    touch(h, 1, 0x40000, ePoint3(0.0f, 1.0f, 0.0f), p + ePoint3(0.0f, -150.0f, 0.0f));
    ASSERT_TRUE(h->hasHorseContact());
    h->frameCounter = 300.0f;
    h->checkContact(0.5f);
    EXPECT_EQ(w.intVar("_plots"), 1);
    EXPECT_EQ(h->frameCounter, 0.0f);
    EXPECT_EQ(length2D(h->getVelocity()), 0.0f);
    dBodySetLinearVel(h->body, 0.0, -150.0, 0.0);
    h->frameCounter = 150.0f;
    h->checkContact(0.5f);
    EXPECT_EQ(w.intVar("_plots"), 1);
    EXPECT_EQ(length2D(h->getVelocity()), 150.0f); // the second hit does not stop it either

    // A foal stops the horse without "plot".
    touch(h, 1, 0x40000 | 0x100000, ePoint3(0.0f, 1.0f, 0.0f), p + ePoint3(0.0f, -150.0f, 0.0f));
    h->frameCounter = 300.0f;
    h->checkContact(0.5f);
    EXPECT_EQ(w.intVar("_plots"), 1);
    EXPECT_EQ(length2D(h->getVelocity()), 0.0f);
    touch(h, 1, 0, ePoint3(0.0f), ePoint3(0.0f));

    // The alignment torques: none at all without the height hold.
    eOdeWorld::setBodyRot(h->body, buildQuat(0.0f, 1.0f, 0.0f, 0.2f));
    dBodySetAngularVel(h->body, 0.1, 0.2, 0.3);
    h->heightHoldOn = false;
    dBodySetTorque(h->body, 0.0, 0.0, 0.0);
    h->alignHorse(10.0f);
    const dReal* t = dBodyGetTorque(h->body);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1], 0.0);
    EXPECT_EQ(t[2], 0.0);
    h->heightHoldOn = true;
    h->alignHorse(10.0f);
    t = dBodyGetTorque(h->body);
    EXPECT_NE(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 0.0);
}

namespace
{
// A straight spline of `length` along -y from the origin, knots every
// quarter, its control points at the thirds so that t runs evenly.
eBezierSplineNode* straightSpline(float length, const char* name = "ride")
{
    eBezierSplineNode* node = new eBezierSplineNode();
    node->name = eString(name);
    eSpline3D* c = new eSpline3D();
    const float q = length / 4.0f;
    for (int i = 0; i <= 4; ++i)
    {
        const ePoint3 at(0.0f, -q * float(i), 0.0f);
        c->addKnot(at, at + ePoint3(0.0f, q / 3.0f, 0.0f), at - ePoint3(0.0f, q / 3.0f, 0.0f), eString("k"));
    }
    c->calculateSplineLength();
    node->addSpline(c);
    return node;
}
} // namespace

// Turning on the spot pushes six times harder once the clip it plays is
// past its 20th frame: the active animation state's time, not the time
// since the turn began.
TEST(RidingMotion, TurningOnTheSpotFollowsTheClipsTime)
{
    HorseWorld w("$hero", 0.0f, 0.0f, nullptr, kPlotHorse);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h && h->body);
    double pushed[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        h->restart();
        h->standRot = true;
        eAnimate* anim = w.actor->getAnimate();
        ASSERT_GT(anim->activeCount, 0);
        anim->newest().time = i == 0 ? 10.0f : 30.0f;
        dBodySetForce(h->body, 0.0, 0.0, 0.0);
        h->computeLoads(0.5f);
        const dReal* f = dBodyGetForce(h->body);
        pushed[i] = std::hypot(f[0], f[1]);
    }
    ASSERT_GT(pushed[0], 0.0);
    EXPECT_NEAR(pushed[1] / pushed[0], 6.0, 0.5);
}

TEST(RidingMotion, SplineSearches)
{
    eRef<eBezierSplineNode> node = straightSpline(10000.0f);
    // Past the end of an open curve: the clamp stops at t = 1.
    float t = 0.5f;
    cyclicSplinePlaneIntegrate(t, node.get(), ePoint3(0.0f, -12000.0f, 0.0f), 1e-6f, false, 0);
    EXPECT_EQ(t, 1.0f);
    // A point beside the middle: the plane through it.
    t = 0.1f;
    cyclicSplinePlaneIntegrate(t, node.get(), ePoint3(300.0f, -4000.0f, 0.0f), 1e-6f, false, 0);
    EXPECT_NEAR(t, 0.4f, 1e-4f);
    // No sign change in 200 steps: t stays; 201 evaluations after the first.
    t = 0.25f;
    cyclicSplinePlaneIntegrateGeneric(
        t, node.get(), nullptr, [](float, const void*, eSpline3D*) { return 1.0f; }, 1e-6f, true, 0);
    EXPECT_EQ(t, 0.25f);
    EXPECT_EQ(g_splineSearch.evaluations, 202);
    // From an obstacle's parameter the sphere of 3000 is found behind it.
    t = 0.6f;
    cyclicSplineSphere3DIntegrate(t, node.get(), ePoint3(0.0f, -6000.0f, 0.0f), 3000.0f, 1e-6f, false, 0);
    EXPECT_NEAR(t, 0.3f, 1e-4f);
    // A distance further on moves forward.
    t = 0.2f;
    cyclicSplinePlaneDistIntegrate(t, node.get(), 1000.0f, 1e-6f, false, 0);
    EXPECT_NEAR(t, 0.3f, 1e-4f);
    // The start segment by the knots, then the plane search.
    t = 0.0f;
    cyclicSplinePlaneIntegrateAnyLocation(t, node.get(), ePoint3(50.0f, -8000.0f, 0.0f), 1e-6f, false, 0);
    EXPECT_NEAR(t, 0.8f, 1e-4f);
}

TEST(RidingMotion, SplineRiding)
{
    HorseWorld w("$hero", 0.0f);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h && h->body);
    h->restart();
    eRef<eBezierSplineNode> node = straightSpline(4000.0f);
    // Before the first loads the horse is placed on the curve, heading along it.
    eOdeWorld::setBodyPos(h->body, ePoint3(80.0f, -1000.0f, 100.0f));
    h->loadsStarted = false;
    eRefMsg msg(eString("setHorseSpline"), node.get());
    EXPECT_EQ(h->vhandler(&msg), 1);
    EXPECT_TRUE(h->onMotionSpline);
    EXPECT_NEAR(h->motionSplineTime, 0.25f, 1e-4f);
    expectNear(h->getPos(), ePoint3(0.0f, -1000.0f, 100.0f), 1e-2f);
    const ePoint3 forward = h->getRot() * ePoint3(0.0f, -1.0f, 0.0f);
    expectNear(forward, ePoint3(0.0f, -1.0f, 0.0f), 1e-4f);

    // Later it only follows.
    h->loadsStarted = true;
    eOdeWorld::setBodyPos(h->body, ePoint3(80.0f, -2000.0f, 100.0f));
    EXPECT_EQ(h->vhandler(&msg), 1);
    EXPECT_EQ(h->motionSplineTime, 0.0f);
    expectNear(h->getPos(), ePoint3(80.0f, -2000.0f, 100.0f), 1e-2f);

    // Past 0.998 the ride ends.
    h->motionSplineTime = 0.999f;
    h->maxVelocityXY = 0.5f;
    h->computeLoads(0.5f);
    EXPECT_TRUE(h->isAtEndSpline());
    EXPECT_FALSE(h->onMotionSpline);
    EXPECT_EQ(h->motionSpline, nullptr);
}

TEST(RidingMotion, Posing)
{
    HorseWorld w("$hero", 0.0f);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h && h->body && h->spine2Pivot);
    h->restart();
    h->maxVelocityXY = 5.0f;
    h->turnSter = 0.3f;
    h->spineBendOn = true;
    const float tau = 0.3f / 15.0f;
    for (int i = 0; i < 4000; ++i)
        h->rotateHeadAndSpine(0.5f);
    EXPECT_NEAR(h->headYaw, 5.0f * tau, 1e-4f);
    EXPECT_NEAR(h->turnAngle, h->turnForce * tau / h->turnSpring, 1e-4f);
    EXPECT_GT(std::fabs(h->spineAngle), 0.01f);

    // A large steady force stops at the 38 degree limit.
    h->turnForce = 5.0f;
    for (int i = 0; i < 2000; ++i)
        h->rotateHeadAndSpine(0.5f);
    EXPECT_NEAR(h->turnAngle, 38.0f * kPi / 180.0f, 1e-5f);
    h->turnForce = 0.25f;

    // At a request of 0 all returns to rest.
    h->maxVelocityXY = 0.0f;
    for (int i = 0; i < 6000; ++i)
        h->rotateHeadAndSpine(0.5f);
    EXPECT_NEAR(h->headYaw, 0.0f, 1e-5f);
    EXPECT_NEAR(h->turnAngle, 0.0f, 1e-5f);
    const eQuat& q = h->spine2Pivot->localSRP.rotation;
    const eQuat& r = h->spine2Rest;
    EXPECT_NEAR(std::fabs(q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w), 1.0f, 1e-5f);
}
