// The ridden horse's motion: Euler angles, access control, the speed bands
// on a flat plane, steering, walls, splines and posing.
#include "HorseWorld.h"

#include "app/GlobalSettings.h"
#include "collision/OdeWorld.h"
#include "core/MathFuncs.h"
#include "game/riding/HorseAccessControl.h"
#include "game/riding/compEuler.h"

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
