/*
 * Turns the pad gadget's accelerations into motion estimates and raises gesture events on the
 * actor. update() splits a sub-step into several computations; each handles the Remote and then
 * the Nunchuk, and both pass through computeMotion(), which keeps their integrals and shake timers
 * in motion[]. The Nunchuk's smoothed result also feeds the knife and side-move detectors, which
 * share one reload timer, so either gesture holds off the other. Without a pad gadget found in
 * begin(), update() does nothing.
 */
#include "game/input/Accelerometer.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/input/PadGadget.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eAccelerometer, Gadget, 0x7020110, TYPE_CLASS, eAccelerometer::handler, nullptr, 0)

namespace
{
// The share of an integral lost per frame. Under a steady input x, an integral settles at x / 0.4,
// or 2.5 times x.
constexpr float LEAK = 0.4f;
// Reload timeouts must stay below this: a timer held at 100 is never greater than 100, so its
// gesture could not fire.
constexpr float TIMER_CAP = 100.0f;
constexpr float SHAKE_ARM_FRAMES = 2.0f;
constexpr float JERK_FLOOR = 0.02f;
constexpr float KNIFE_RATE = 60.0f;       // degrees a frame
constexpr float SIDE_MOVE_RATE = 100.0f;  // degrees a frame
constexpr float SIDE_MOVE_LIMIT = 2.25f;
constexpr float DEGREES = 57.2958f;

// The values index the names in eventName(), so both must keep the same order.
enum Event
{
    WIIMOTE_SHAKE,
    NUNCHUCK_SHAKE,
    DOUBLE_SHAKE,
    KNIFE_HIT,
    SIDE_HAND_MOVE
};

// The event names as strings shared by every message that carries them, so
// that raising an event copies no text.
const eString& eventName(Event e)
{
    static const eString names[5] = {eString("wiimoteShake"), eString("nunchuckShake"), eString("doubleShake"),
                                     eString("knifeHit"), eString("sideHandMove")};
    return names[e];
}

float capped(float t)
{
    return t > TIMER_CAP ? TIMER_CAP : t;
}

float absSum(const ePoint3& v, const ePoint3& j)
{
    // Sizes are added so that axes cannot cancel: (1, -2, 0) and (3, 1, 0) give 3 + 2 = 5, where a
    // dot product gives 1.
    return std::fabs(v.x * j.x) + std::fabs(v.y * j.y) + std::fabs(v.z * j.z);
}

// The vertical part of a swing: |v.y| when it is at least the rest.
float verticalSpeed(const ePoint3& v)
{
    const float y = std::fabs(v.y);
    // The velocity (3, 4, 0) gives 4, while (4, 3, 0) is mostly sideways and gives 0.
    return y >= std::sqrt(v.x * v.x + v.z * v.z) ? y : 0.0f;
}
} // namespace

// --- eBoxFilter ---------------------------------------------------------------------

ePoint3 eBoxFilter::filter(ePoint3 x, float)
{
    // The weights add up to 1, so a steady input comes through unchanged once six samples are in.
    // After a restart, the first input x comes out as 0.3 x.
    const ePoint3 out = x * 0.3f + e1 * 0.2f + e2 * 0.15f + e3 * 0.15f + e4 * 0.1f + e5 * 0.1f;
    // Shifted from the oldest end; the other way round would copy one sample into every tap.
    e5 = e4;
    e4 = e3;
    e3 = e2;
    e2 = e1;
    e1 = x;
    return out;
}

void eBoxFilter::restart()
{
    e1 = e2 = e3 = e4 = e5 = ePoint3(0.0f);
}

// --- eDrawTrajectory ----------------------------------------------------------------

void eDrawTrajectory::addVec(const ePoint3& p)
{
    if (points.length() < MAX_POINTS)
    {
        points.add(p);
        return;
    }
    // When full, the oldest point at index 0 drops out and the rest move down.
    for (int i = 1; i < MAX_POINTS; ++i)
        points[i - 1] = points[i];
    points[MAX_POINTS - 1] = p;
}

void eDrawTrajectory::restart()
{
    points.empty();
}

// --- eAccelerometer -------------------------------------------------------------------

eAccelerometer::eAccelerometer()
    : padGadget(nullptr), useBothShifts(false), useSingleKeyOrOnlyNunchuck(false), isWii(false),
      timeoutReloadWiimote(20.0f), timeoutReloadNunchuck(20.0f), thresholdNunchuckShake(1.75f),
      thresholdWiimoteShake(2.75f), powerWiimote(0.0f), powerNunchuck(0.0f), powerLine(0.0f), knifeSideMove(0.0f),
      knifeTimer(0.0f), iterations(1), timeoutReloadKnife(5.0f), knifePrevAngle(0.0f), knifeRate(0.0f)
{
    trajectories[1].setUseBndBoxCenter(true);
}

eAccelerometer::~eAccelerometer() = default;

int eAccelerometer::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("isWii", int(offsetof(eAccelerometer, isWii)), false);
        e->enumEvent("nunchuckShake", nullptr);
        e->enumEvent("wiimoteShake", nullptr);
        e->enumEvent("doubleShake", nullptr);
        e->enumEvent("sideHandMove", nullptr);
        e->enumEvent("knifeHit", nullptr);
        enumMethod<&eAccelerometer::getPowerWiimote>(e, "getPowerWiimote", &_TypeInfo);
        enumMethod<&eAccelerometer::getPowerNunchuck>(e, "getPowerNunchuck", &_TypeInfo);
        enumMethod<&eAccelerometer::getPowerSum>(e, "getPowerSum", &_TypeInfo);
        enumMethod<&eAccelerometer::getPowerLine>(e, "getPowerLine", &_TypeInfo);
        enumMethod<&eAccelerometer::hasWiimote>(e, "hasWiimote", &_TypeInfo);
        e->enumAutoBProp3("useBothShifts", int(offsetof(eAccelerometer, useBothShifts)), false);
        e->enumAutoBProp3("useSingleKeyOrOnlyNunchuck", int(offsetof(eAccelerometer, useSingleKeyOrOnlyNunchuck)),
                          false);
        e->enumAutoFProp3("timeoutReloadNunchuck", int(offsetof(eAccelerometer, timeoutReloadNunchuck)), 20.0f);
        e->enumAutoFProp3("timeoutReloadWiimote", int(offsetof(eAccelerometer, timeoutReloadWiimote)), 20.0f);
        e->enumAutoFProp3("timeoutReloadKnife", int(offsetof(eAccelerometer, timeoutReloadKnife)), 5.0f);
        e->enumAutoFProp3("thresholdNunchuckShake", int(offsetof(eAccelerometer, thresholdNunchuckShake)), 1.75f);
        e->enumAutoFProp3("thresholdWiimoteShake", int(offsetof(eAccelerometer, thresholdWiimoteShake)), 2.75f);
    }
    return Gadget::handler(self, msg);
}

void eAccelerometer::raise(const eString& event)
{
    eMsg msg(event);
    send(actor, &msg);
}

void eAccelerometer::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    padGadget = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
    if (!padGadget)
        error("Need ePadGadget...");
}

void eAccelerometer::restart()
{
    // A fresh Motion has its reload timer at 0, so no single-controller shake can arm until the
    // timeout has passed again, 20 frames by default. Thresholds, timeouts and the pad pointer are
    // kept.
    for (Motion& m : motion)
        m = Motion();
    powerWiimote = powerNunchuck = powerLine = 0.0f;
    knifeSideMove = knifeTimer = knifePrevAngle = knifeRate = 0.0f;
    iterations = 1;
    wiimoteFilter.restart();
    nunchuckFilter.restart();
    for (eDrawTrajectory& t : trajectories)
        t.restart();
    trajectories[1].setUseBndBoxCenter(true);
}

int eAccelerometer::iterationsFor(float frames)
{
    // Written as a negation so that NaN is caught along with zero and negative steps.
    if (!(frames > 0.0f))
        return 1;
    // The sub-steps in a second. A step of 0.5 frames gives 60 and one computation, 1 frame gives
    // 30 and two, 1.5 frames give 20 and three, and 2 frames give 15 and four.
    const float rate = 30.0f / frames;
    if (rate >= 50.0f)
        return 1;
    if (rate >= 25.0f)
        return 2;
    if (rate >= 17.5f)
        return 3;
    return 4;
}

// Uses the count set by the last update(), so direct callers of the velocity methods depend on it.
// It gives 0 without a scene, which callers treat as a stopped clock.
float eAccelerometer::step() const
{
    eScene* s = eScene::current();
    const float frames = s ? s->getAnimate()->getDelta() : 0.0f;
    return frames / float(iterations);
}

void eAccelerometer::update(eAnimate*)
{
    eScene* s = eScene::current();
    const float frames = s ? s->getAnimate()->getDelta() : 0.0f;
    // A paused or frozen clock: nothing moves, and nothing is divided by it.
    if (!(frames > 0.0f) || !padGadget)
        return;
    iterations = iterationsFor(frames);
    for (int i = 0; i < iterations; ++i)
    {
        const ePoint3 wiimote = padGadget->wiimoteAcc;
        const ePoint3 nunchuck = padGadget->nunchuckAcc;
        computeWiiLocVelocities(wiimote);
        computeNunchuckLocVelocities(nunchuck);
        // Tests the raw readings with no arming or reload timer, so the event comes on each pass
        // in which both are over their thresholds.
        if (wiimote.length() > thresholdWiimoteShake && nunchuck.length() > thresholdNunchuckShake)
            raise(eventName(DOUBLE_SHAKE));
    }
}

// Needs dt above zero, which both callers check. The shake test uses raw and the motion estimate
// uses acc. prevAcc is still the old value on return: the caller must store the result there, or
// the next difference is wrong.
ePoint3 eAccelerometer::computeMotion(int which, const ePoint3& raw, const ePoint3& acc, float dt)
{
    Motion& m = motion[which];
    const bool wii = which == WIIMOTE;
    const float threshold = wii ? thresholdWiimoteShake : thresholdNunchuckShake;
    const float reload = wii ? timeoutReloadWiimote : timeoutReloadNunchuck;

    // A strong reading arms the shake, and the event follows once the arm timer passes 2 frames,
    // even if the reading has dropped by then. With dt 0.5 the timer stands at 2.0 after four
    // passes and 2.5 after five, so the event comes on the fifth pass after the arming one.
    if (raw.length() > threshold && !m.shakeArmed && m.shakeReloadTimer > reload)
    {
        m.shakeArmTimer = 0.0f;
        m.shakeArmed = true;
    }
    if (m.shakeArmTimer > SHAKE_ARM_FRAMES && m.shakeArmed && m.shakeReloadTimer > reload)
    {
        raise(eventName(wii ? WIIMOTE_SHAKE : NUNCHUCK_SHAKE));
        m.shakeReloadTimer = 0.0f;
        m.shakeArmed = false;
    }
    m.shakeArmTimer = capped(m.shakeArmTimer + dt);
    m.shakeReloadTimer = capped(m.shakeReloadTimer + dt);

    const ePoint3 p = (wii ? wiimoteFilter : nunchuckFilter).filter(acc, 1.0f);
    const ePoint3 d = (p - m.prevAcc) / dt;
    // Integrating the change in acceleration, with a leak, lets a constant pull such as gravity
    // fade out of the estimate.
    m.jerkIntegral += (d - m.jerkIntegral * LEAK) * dt;
    // With the controller nearly still, the remainder is dropped at once so that it does not keep
    // feeding the velocity.
    if (d.length() < JERK_FLOOR)
        m.jerkIntegral = ePoint3(0.0f);
    m.velocity += (m.jerkIntegral - m.velocity * LEAK) * dt;
    m.position += m.velocity * dt;
    (wii ? powerWiimote : powerNunchuck) = absSum(m.velocity, m.jerkIntegral);
    return p;
}

ePoint3 eAccelerometer::computeWiiLocVelocities(ePoint3 acc)
{
    Motion& m = motion[WIIMOTE];
    const float dt = step();
    if (!(dt > 0.0f))
        return m.velocity;
    // Shakes are judged by the pad's own reading, even when a direct caller passes a different
    // acceleration.
    const ePoint3 raw = padGadget ? padGadget->wiimoteAcc : acc;
    m.prevAcc = computeMotion(WIIMOTE, raw, acc, dt);
    trajectories[1].addVec(m.position * 10.0f);
    trajectories[1].draw(ePoint3(0.0f, 0.0f, 200.0f), 0.0f, 1.0f, 0.0f);
    return m.velocity;
}

ePoint3 eAccelerometer::computeNunchuckLocVelocities(ePoint3 acc)
{
    Motion& m = motion[NUNCHUCK];
    const float dt = step();
    if (!(dt > 0.0f))
        return m.velocity;
    const ePoint3 raw = padGadget ? padGadget->nunchuckAcc : acc;
    const ePoint3 p = computeMotion(NUNCHUCK, raw, acc, dt);
    // Runs before the side movement is brought up to date, so it judges by the previous pass. It
    // sets knifeRate for the test below, and a knife hit resets knifeTimer, which at the default
    // timeout keeps both events out of one pass.
    getPowerKnifeWii(p);
    // Settles at 2.5 times a steady sideways speed, so the limit of 2.25 is passed when |v.x|
    // holds above 0.9.
    knifeSideMove += dt * (std::fabs(m.velocity.x) - LEAK * knifeSideMove);
    if (std::fabs(knifeSideMove) > SIDE_MOVE_LIMIT && knifeTimer > timeoutReloadKnife &&
        knifeRate * DEGREES < SIDE_MOVE_RATE)
    {
        knifeTimer = 0.0f;
        raise(eventName(SIDE_HAND_MOVE));
    }
    m.prevAcc = p;
    return m.velocity;
}

void eAccelerometer::getPowerKnifeWii(ePoint3 p)
{
    const float dt = step();
    if (!(dt > 0.0f))
        return;
    // Without a tilt to measure (y and z both 0) the angle stays as it was.
    float angle = knifePrevAngle;
    const float r = std::sqrt(p.y * p.y + p.z * p.z);
    if (r > 0.0f)
    {
        float sine = p.y / r;
        // Rounding could carry the quotient just past 1, for which asin gives NaN.
        sine = sine > 1.0f ? 1.0f : (sine < -1.0f ? -1.0f : sine);
        // The tilt out of the z axis: y 1 and z 1 give 45 degrees. The sign of z makes no
        // difference.
        angle = std::asin(sine);
    }
    const float rate = (angle - knifePrevAngle) / dt;
    knifeRate = std::fabs(rate);
    // The rate is signed, so only a rising angle counts. With dt 0.5 the angle must grow by more
    // than 30 degrees in one pass.
    if (rate * DEGREES > KNIFE_RATE && knifeTimer > timeoutReloadKnife && std::fabs(knifeSideMove) < SIDE_MOVE_LIMIT)
    {
        raise(eventName(KNIFE_HIT));
        knifeTimer = 0.0f;
    }
    knifeTimer = capped(knifeTimer + dt);
    knifePrevAngle = angle;
}

// Not a plain read: each call moves powerLine on by the current step, so the result depends on how
// often it is called. A steady c settles at c / 0.15.
float eAccelerometer::getPowerLineWii()
{
    eScene* s = eScene::current();
    const float frames = s ? s->getAnimate()->getDelta() : 0.0f;
    const float c = (verticalSpeed(motion[WIIMOTE].velocity) + verticalSpeed(motion[NUNCHUCK].velocity)) / 50.0f;
    const int n = iterations > 0 ? iterations : 1;
    for (int i = 0; i < n; ++i)
        powerLine += frames * (c - 0.15f * powerLine) / float(n);
    return powerLine;
}

float eAccelerometer::getPowerWiimote()
{
    return std::fabs(powerWiimote);
}

float eAccelerometer::getPowerNunchuck()
{
    return std::fabs(powerNunchuck);
}

float eAccelerometer::getPowerSum()
{
    // With both powers at 5, the Nunchuk alone gives 10 / 10 = 1, and the two together give 15 /
    // 20 = 0.75.
    if (useSingleKeyOrOnlyNunchuck)
        return 2.0f * std::fabs(powerNunchuck) / 10.0f;
    return (std::fabs(powerWiimote) + 2.0f * std::fabs(powerNunchuck)) / 20.0f;
}

float eAccelerometer::getPowerLine()
{
    return getPowerLineWii();
}
