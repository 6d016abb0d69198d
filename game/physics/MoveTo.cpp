/*
 * Moves an actor by writing its pose directly each update, either toward a target node or up and
 * down along a parabola. A script message starts the motion, update then advances a private timer
 * by the animation step, and an event sent to the actor reports the end. The flight recomputes its
 * aim every step, so a moving target is followed, and from the second step on it continues from
 * the world pose it wrote itself. Both gadgets do nothing until started, and a restart disarms
 * them.
 */
#include "game/physics/MoveTo.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/powerup/PowerUp.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

E_TYPE_IMPL(eMoveTo, Gadget, 0x4DE45EDF, TYPE_CLASS, eMoveTo::handler, nullptr, 0)
E_TYPE_IMPL(eGoUpAndDown, Gadget, 0x4DE45EE0, TYPE_CLASS, eGoUpAndDown::handler, nullptr, 0)

namespace
{
// An angle in radians about an axis, quantised to 1/65536 of a turn.
eQuat quantisedAxisQuat(float radians, int axis)
{
    // The factor is 65536 / (2 * pi), and the shift halves the angle for the quaternion. A quarter
    // turn gives 16384 units, then 8192, an eighth of a turn. The mask also wraps negative angles:
    // minus a quarter turn gives 24576 units, the half angle of three quarters of a turn, which is
    // the same rotation.
    const int32_t a = eFloatToInt(radians * 10430.378f);
    const unsigned int units = (uint32_t(a) >> 1) & 0x7FFFu;
    const float half = float(units) * E_ANGLE_TO_RAD;
    const float s = std::sin(half);
    return axis == 0 ? eQuat(s, 0.0f, 0.0f, std::cos(half)) : eQuat(0.0f, 0.0f, s, std::cos(half));
}

float clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

float animStep(eAnimate* clock)
{
    // Without a clock the step is zero, so the timers stand still.
    return clock ? clock->getDelta() : 0.0f;
}
} // namespace

// ---------------------------------------------------------------------------
// eMoveTo

eMoveTo::eMoveTo()
    : maxTime(50.0f), time(0.0f), initialVelocity(100.0f), endVelocity(0.0f), notifyDistance(20.0f), initialDist(0.0f),
      moveToZOffset(50.0f), minDistScale(-1.0f), useDistanceScale(false), allowOscilation(true), started(false),
      worldPosKnown(false), powerUp(nullptr)
{
}

eMoveTo::~eMoveTo() = default;

int eMoveTo::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("start", nullptr);
            e->enumEvent("targetReached", nullptr);
            e->enumEvent("timeOut", nullptr);
            e->enumAutoFProp3("initialVelocity", E_OFFSETOF(eMoveTo, initialVelocity), 100.0f);
            e->enumAutoFProp3("endVelocity", E_OFFSETOF(eMoveTo, endVelocity), 0.0f);
            e->enumAutoFProp3("maxTime", E_OFFSETOF(eMoveTo, maxTime), 50.0f);
            e->enumAutoFProp3("notifyDistance", E_OFFSETOF(eMoveTo, notifyDistance), 20.0f);
            e->enumAutoBProp3("allowOscilation", E_OFFSETOF(eMoveTo, allowOscilation), true);
            e->enumAutoBProp3("useDistanceScale", E_OFFSETOF(eMoveTo, useDistanceScale), false);
            e->enumAutoFProp3("moveToZOffset", E_OFFSETOF(eMoveTo, moveToZOffset), 50.0f);
            e->enumAutoFProp3("minDistScale", E_OFFSETOF(eMoveTo, minDistScale), -1.0f);
        }
        return Gadget::handler(self, msg);
    }
    if (self && msg->equals("start"))
    {
        static_cast<eMoveTo*>(static_cast<Gadget*>(self))->start();
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eMoveTo::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    powerUp = static_cast<ePowerUp*>(findGadget(s, &ePowerUp::_TypeInfo));
}

void eMoveTo::end(Actor* a, State* s)
{
    powerUp = nullptr;
    started = false;
    Gadget::end(a, s);
}

void eMoveTo::restart()
{
    Gadget::restart();
    // Clearing worldPosKnown makes the next flight compute the world pose from the hierarchy again
    // instead of relying on the stored one.
    started = worldPosKnown = false;
    time = 0.0f;
}

Actor* eMoveTo::targetActor() const
{
    // A power-up without a target actor does not fall back to the hero; targetNode then goes
    // straight to the observer.
    if (powerUp)
        return powerUp->getTargetActor();
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

eTransform* eMoveTo::targetNode() const
{
    if (Actor* a = targetActor())
        return a;
    return eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
}

float eMoveTo::speed() const
{
    // With the defaults, 100 falling to 0 over 50, the speed at time 25 is 50. A zero maxTime
    // would divide by zero, so it yields the end velocity.
    return maxTime != 0.0f ? initialVelocity + (endVelocity - initialVelocity) * time / maxTime : endVelocity;
}

void eMoveTo::start()
{
    started = true;
    time = 0.0f;
    eTransform* t = targetNode();
    // Without a target the distance of an earlier start stays in place; update uses it only for
    // the distance scale.
    if (actor && t)
        initialDist = (computeWorldSRP(actor).position - t->worldSRP.position).length();
}

void eMoveTo::reached()
{
    // Cleared before the event goes out, so that a start made in answer to it is not undone here.
    started = false;
    if (actor)
        sendv(actor, "targetReached");
}

void eMoveTo::update(eAnimate* clock)
{
    if (!started || !actor)
        return;
    const float a = animStep(clock);
    time += a;
    if (time > maxTime)
    {
        reached(); // a flight that takes too long still ends as arrived
        return;
    }
    const float v = speed();
    eTransform* t = targetNode();
    if (!t)
        return;
    // The offset is turned with the target, so the aim point stays above it along its own z axis
    // even when it leans.
    const ePoint3 aim = t->worldSRP.position + t->worldSRP.rotation * ePoint3(0.0f, 0.0f, moveToZOffset);
    const eSRP own = worldPosKnown ? actor->worldSRP : computeWorldSRP(actor);
    const ePoint3 p = own.position;
    const ePoint3 d = aim - p;
    const float dist = d.length();
    // With a positive notifyDistance this test also keeps a zero distance out of the division
    // below.
    if (dist < notifyDistance)
    {
        reached();
        return;
    }
    const ePoint3 s = d / dist * (v * a);
    if (s.length() > dist)
    {
        reached(); // no overshoot
        return;
    }

    // The approach factor: how far along the shrinking and the spiral are.
    float w;
    // By distance, the factor stays 0 until the actor is nearer than ref, then grows with the
    // square: ref 200 and distance 100 give k = 0.5 and w = 0.25. By time it is simply the share
    // of maxTime used up, at most 1 because of the time-out test above.
    if (useDistanceScale)
    {
        w = 0.0f;
        if (initialDist > 1e-6f)
        {
            // A negative minDistScale means the distance at the start, a positive one is a
            // distance of its own, and zero switches the shrinking off.
            const float ref = minDistScale > 0.0f ? minDistScale : (minDistScale < 0.0f ? initialDist : 0.0f);
            if (ref != 0.0f && dist < ref)
            {
                const float k = 1.0f - clamp01(dist / ref);
                w = k * k;
            }
        }
    }
    else
        w = maxTime != 0.0f ? time / maxTime : 1.0f;

    // The heading along the flight.
    const float horizontal = std::sqrt(s.x * s.x + s.y * s.y);
    // Both stay at identity when the step is too short to give a direction. Level flight gives a
    // pitch near 0, and flight straight up gives about a quarter turn.
    eQuat yaw(0.0f, 0.0f, 0.0f, 1.0f), pitch(0.0f, 0.0f, 0.0f, 1.0f);
    if (horizontal > 0.001f)
        yaw = quantisedAxisQuat(std::atan2(s.x, s.y) + 3.14f, 2);
    if (s.length() > 0.001f)
        pitch = quantisedAxisQuat(std::atan2(-horizontal, s.z) + 1.57f, 0);
    const eQuat q = yaw * pitch;
    eQuat r;
    // A tenth of the remaining turn is made per update, whatever the length of the step.
    r.slerp(actor->worldSRP.rotation, q, 0.1f);

    ePoint3 offset(0.0f);
    if (allowOscilation)
    {
        // The two parts trade places as w grows: at w = 0 the offset is 20 units sideways, at w =
        // 0.25 it is 5 units along the turned z axis, and at w = 1 it has died away, so the path
        // closes on the aim.
        const float turn = 2.0f * E_PI * w;
        offset = (q * ePoint3(0.0f, 0.0f, 20.0f * std::sin(turn))) * w +
                 (q * ePoint3(20.0f * std::cos(turn), 0.0f, 0.0f)) * (1.0f - w);
    }

    // The factor is applied to the scale left by the previous step, so the shrinking compounds:
    // from scale 1, w = 0.1 and then 0.2 give 0.9 and then 0.72.
    const eSRP world(r, p + s + offset, (1.0f - w) * actor->worldSRP.scale);
    actor->worldSRP = world;
    eTransform* parent = actor->getParentTransform();
    // The local pose must match the world pose just written, so it is taken relative to the parent
    // only when the actor inherits its transform.
    if ((actor->flags & ePivot::SRP_INHERITANCE) && parent)
        actor->localSRP = world - parent->worldSRP;
    else
        actor->localSRP = world;
    actor->dirtySphBound();
    worldPosKnown = true;
}

// ---------------------------------------------------------------------------
// eGoUpAndDown

eGoUpAndDown::eGoUpAndDown()
    : active(false), startVelocity(30.0f), gravity(-1.0f), time(0.0f), maxTime(40.0f), basePos(0.0f)
{
}

eGoUpAndDown::~eGoUpAndDown() = default;

int eGoUpAndDown::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("startActivity", nullptr);
            e->enumEvent("stopped", nullptr);
            e->enumAutoFProp3("startVelocity", E_OFFSETOF(eGoUpAndDown, startVelocity), 30.0f);
            e->enumAutoFProp3("gravity", E_OFFSETOF(eGoUpAndDown, gravity), -1.0f);
            e->enumAutoFProp3("maxTime", E_OFFSETOF(eGoUpAndDown, maxTime), 40.0f);
        }
        return Gadget::handler(self, msg);
    }
    if (self && msg->equals("startActivity"))
    {
        static_cast<eGoUpAndDown*>(static_cast<Gadget*>(self))->startActivity();
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eGoUpAndDown::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    active = false;
    time = 0.0f;
}

void eGoUpAndDown::restart()
{
    Gadget::restart();
    active = false;
    time = 0.0f;
    if (actor)
        basePos = actor->worldSRP.position;
}

void eGoUpAndDown::startActivity()
{
    active = true;
    time = 0.0f;
    if (actor)
        basePos = actor->worldSRP.position;
}

void eGoUpAndDown::update(eAnimate* clock)
{
    if (!active || !actor)
        return;
    time += animStep(clock);
    if (time > maxTime)
    {
        active = false;
        sendv(actor, "stopped");
        return;
    }
    // Height comes from the total time rather than from step to step, so the step length does not
    // change the curve. With the defaults it peaks at 450 at time 30 and is 400 at time 40; the
    // actor then stays where the last step put it.
    const float h = startVelocity * time + 0.5f * gravity * time * time;
    actor->localSRP.position = ePoint3(basePos.x, basePos.y, basePos.z + h);
    actor->dirtySphBound();
}
