/*
 * Drives an actor's height and tilt from who stands on it. Two listeners feed steppedOnto and
 * steppedOut, which keep the stepper list, the landing weight and the steppedOn flag and raise
 * events on the actor. The update method turns those into motion: it starts a sinking or a rising
 * bounce, adds a small wave, tilts towards the steppers and writes both the local and the world
 * transform. The sinking and rising flags are never set together, and with both clear and nobody
 * standing on it update leaves the actor alone.
 */
#include "game/combat/thrown/FloatObject.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/SRP.h"
#include "game/combat/thrown/SphereBasedPhysics.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eFloatObject, Gadget, 0x3a5611b7, TYPE_CLASS, eFloatObject::handler, nullptr, 0)

namespace
{
const float kPi = 3.14159265358979f;

int onSteppedOnto(eObject* self, eMsg* msg)
{
    float s = 0.0f;
    eGetMessageNumber(msg, s);
    static_cast<eFloatObject*>(static_cast<Gadget*>(self))->steppedOnto(msg->sender, s);
    return -1;
}

int onSteppedOut(eObject* self, eMsg* msg)
{
    static_cast<eFloatObject*>(static_cast<Gadget*>(self))->steppedOut(msg->sender);
    return -1;
}

// The world transform of the nearest ancestor that is a transform.
eSRP parentWorld(eNode* n)
{
    eTransform* t = n ? n->getParentTransform() : nullptr;
    return t ? t->worldSRP : eSRP(eCtorIDENTITY);
}
} // namespace

eFloatObject::eFloatObject()
    : bounceTime(0.0f), wavePhase(0.0f), restPosition(0.0f), sinking(false), rising(false), bounceDepth(0.0f),
      bounceBase(0.0f), bounceDuration(0.0f), offTime(0.0f), timeSpeed(0.0f), waveAmplitude(0.0f),
      restRotation(eQuat::identityQuat), steppedOn(false), settled(false), fallDownInertiaTime(0.0f),
      totalTime(0.0f), numCycles(0.0f), dumpWave(0.0f), objectLength(0.0f), downAngleInterpolation(0.0f),
      upAngleInterpolation(0.0f), deep(0.0f), emergeTime(0.0f), weight(1.0f), lastStepperPosition(0.0f)
{
}

eFloatObject::~eFloatObject() = default;

int eFloatObject::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eFloatObject F;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoFProp3("fallDownInertiaTime", E_OFFSETOF(F, fallDownInertiaTime), 10.0f);
            e->enumAutoFProp3("totalTime", E_OFFSETOF(F, totalTime), 100.0f);
            e->enumAutoFProp3("emergeTime", E_OFFSETOF(F, emergeTime), -1.0f);
            e->enumAutoFProp3("deep", E_OFFSETOF(F, deep), 18.0f);
            e->enumAutoFProp3("numCycles", E_OFFSETOF(F, numCycles), 3.0f);
            e->enumAutoFProp3("dumpWave", E_OFFSETOF(F, dumpWave), 0.003f);
            e->enumAutoFProp3("objectLength", E_OFFSETOF(F, objectLength), 150.0f);
            e->enumAutoFProp3("downAngleInterpolation", E_OFFSETOF(F, downAngleInterpolation), 0.05f);
            e->enumAutoFProp3("upAngleInterpolation", E_OFFSETOF(F, upAngleInterpolation), 0.05f);
            e->enumEvent("fallDown", nullptr);
            e->enumEvent("fallUp", nullptr);
            e->enumEvent("startFloat", nullptr);
        }
        return eObject::handler(self, msg);
    }
    if (msg->equals("play"))
        return 1;
    return eObject::handler(self, msg);
}

void eFloatObject::raise(const char* name)
{
    if (!actor)
        return;
    eMsg m{eString(name)};
    send(actor, &m);
}

void eFloatObject::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!actor)
        return;
    actor->addListener(this, &onSteppedOnto, "tavik_stepped_onto", &eFloat::_TypeInfo);
    actor->addListener(this, &onSteppedOut, "tavik_stepped_out", &eFloat::_TypeInfo);
    // The pose at begin is the rest pose: update tilts back to this rotation, and rises back to
    // this height plus that of the parent.
    restPosition = actor->localSRP.position;
    restRotation = actor->localSRP.rotation;
    sinking = rising = steppedOn = false;
    waveAmplitude = bounceTime = wavePhase = 0.0f;
}

void eFloatObject::enter(State*)
{
    // -1, the default, means that rising takes its time from totalTime. The value is replaced
    // here, so later enters see the resolved number.
    if (emergeTime == -1.0f)
        emergeTime = totalTime;
    if (actor)
        actor->setSRPCtrl(nullptr);
}

void eFloatObject::restart()
{
    if (actor)
    {
        actor->localSRP.position = restPosition;
        actor->dirtySphBound();
    }
    sinking = rising = steppedOn = false;
    waveAmplitude = bounceTime = wavePhase = 0.0f;
    weight = 1.0f;
    steppers.empty();
}

void eFloatObject::steppedOnto(eObject* sender, float speed)
{
    steppedOn = true;
    raise("fallDown");
    const float a = std::fabs(speed);
    const float before = weight;
    // The weight scales the sinking depth. A speed of 15 gives 0.61 + 0.4 * 15 / 30 = 0.81, speeds
    // from 30 to 100 give 1, and faster ones 1.5. The lowest value, 0.61, stays just above the 0.6
    // that update asks for before it starts to sink.
    if (a < 30.0f)
        weight = 0.61f + 0.4f * a / 30.0f;
    else if (a > 100.0f)
        weight = 1.5f;
    else
        weight = 1.0f;
    // A soft step right after a hard one (below a speed of about 21.75) gets 0.5, which is under
    // the 0.6 threshold, so it starts no new sinking by itself.
    if (before == 1.5f && weight < 0.9f)
        weight = 0.5f;
    if (sender && sender->instanceOf(&eRefCounter::_TypeInfo))
        steppers.add(eRef<eRefCounter>(static_cast<eRefCounter*>(sender)));
    raise("startFloat");
}

void eFloatObject::steppedOut(eObject* sender)
{
    for (int i = 0; i < steppers.count; ++i)
    {
        if (steppers[i].get() != sender)
            continue;
        // The last entry fills the gap, so the order of steppers is not kept. One entry goes per
        // call, and an unknown sender changes nothing.
        steppers[i] = steppers[steppers.count - 1];
        steppers.pop();
        if (steppers.count == 0)
        {
            steppedOn = false;
            raise("fallUp");
        }
        return;
    }
}

void eFloatObject::update(eAnimate* clock)
{
    if (!actor || !(steppedOn || sinking || rising))
        return;
    const float Da = clock ? clock->getDelta() : 0.0f;
    const eSRP P = parentWorld(actor);
    eSRP W = actor->localSRP + P;
    const ePoint3 R = restPosition + P.position;

    // The mean position of the steppers that are transforms; it stays zero when there are none.
    ePoint3 m(0.0f);
    int counted = 0;
    for (int i = 0; i < steppers.count; ++i)
        if (eRefCounter* s = steppers[i].get(); s && s->instanceOf(&eTransform::_TypeInfo))
        {
            m = m + static_cast<eTransform*>(s)->localSRP.position;
            ++counted;
        }
    if (counted > 0)
        m = m * (1.0f / float(counted));

    wavePhase += Da;
    // The wave repeats about every 30 units of delta (2 pi / 0.2093333) and reaches a quarter of
    // deep at full amplitude: 4.5 for the default 18.
    const float b = waveAmplitude * deep * 0.25f * std::sin(0.2093333f * wavePhase);
    // Once the sinking bounce has ended, walking about feeds the wave ten times faster than
    // standing still calms it. Left alone, an amplitude of 0.3 dies out in 30 units of delta.
    if (settled && (std::fabs(m.x - lastStepperPosition.x) > 1.0f || std::fabs(m.y - lastStepperPosition.y) > 1.0f))
        waveAmplitude += 0.1f * Da;
    else
        waveAmplitude -= 0.01f * Da;
    waveAmplitude = waveAmplitude < 0.0f ? 0.0f : (waveAmplitude > 1.0f ? 1.0f : waveAmplitude);
    lastStepperPosition = m;

    const eQuat rest = P.rotation * restRotation;
    if (steppedOn)
    {
        if (!sinking && weight > 0.6f)
        {
            sinking = true;
            rising = false;
            // The depth is measured from the present height, so the end point does not depend on
            // where sinking starts. With deep 18 and weight 1, an object 5 below rest gets -5 + 18
            // = 13 and still ends 18 below rest.
            bounceDepth = (W.position.z - R.z) + deep * weight;
            bounceTime = 0.0f;
            bounceBase = W.position.z;
            bounceDuration = weight > 1.4f ? 0.9f * totalTime : totalTime;
            offTime = 0.0f;
            timeSpeed = 1.0f;
        }
        const ePoint3 d(m.x - W.position.x, m.y - W.position.y, 0.0f);
        const ePoint3 dn = eSafeNormalize(d);
        eQuat target = rest;
        // |dn x (0, 0, 1)| is the length of (dn.y, -dn.x, 0).
        if (std::sqrt(dn.y * dn.y + dn.x * dn.x) > 0.001f)
        {
            // The tilt is 10 degrees per objectLength of distance from the centre: standing 75
            // away with the default 150 gives 5 degrees, about the horizontal axis at right angles
            // to that direction.
            const float dl = std::sqrt(d.x * d.x + d.y * d.y);
            target = rest * eQuatFromDegrees(ePoint3(dn.y, -dn.x, 0.0f), 10.0f * dl / objectLength);
        }
        eQuat q;
        // Each update closes a fixed share of the remaining turn, and that share is not scaled by
        // the clock's delta.
        q.slerp(W.rotation, target, downAngleInterpolation);
        W.rotation = q;
    }
    else
    {
        offTime += Da;
        if (offTime >= fallDownInertiaTime)
        {
            // Testing sinking makes the rise start once. Its depth is negative, so the shared
            // bounce formula moves upwards: from 18 below rest the depth is -18 and the curve ends
            // at bounceBase + 18, the rest height.
            if (sinking)
            {
                rising = true;
                bounceTime = 0.0f;
                bounceBase = W.position.z;
                bounceDepth = W.position.z - R.z;
                bounceDuration = emergeTime / numCycles;
                waveAmplitude = 0.0f;
            }
            sinking = false;
            settled = false;
        }
        eQuat q;
        q.slerp(W.rotation, rest, upAngleInterpolation);
        W.rotation = q;
    }

    float height = W.position.z;
    bool bouncing = false;
    if (sinking)
    {
        bounceTime += timeSpeed * Da;
        // Time itself speeds up a little with each update, so the later swings of the sinking pass
        // faster than the first ones.
        timeSpeed += dumpWave;
        if (bounceTime >= bounceDuration)
        {
            bounceTime = bounceDuration;
            // A finished sinking counts as having waited long enough: the rise then begins in the
            // first update after the last stepper leaves. Leaving earlier still waits for
            // fallDownInertiaTime.
            offTime = fallDownInertiaTime;
            // The wave gets its starting push once per sinking; repeating it would hold the
            // amplitude at 0.3 and hide what walking adds.
            if (!settled)
            {
                waveAmplitude = 0.3f;
                settled = true;
            }
        }
        // A zero duration jumps straight to the end of the curve instead of dividing by zero.
        const float u = bounceDuration != 0.0f ? bounceTime / bounceDuration : 1.0f;
        // The curve starts at bounceBase and ends bounceDepth below it, with swings that shrink as
        // (1 - u) squared. For depth 18 and 3 cycles, u = 0.5 gives 0.25 * cos(5.25 pi) - 1 =
        // -1.18, or 21.2 below the base, an overshoot past the final 18.
        height = bounceBase + bounceDepth * ((1.0f - u) * (1.0f - u) * std::cos(3.5f * kPi * numCycles * u) - 1.0f);
        bouncing = true;
    }
    else if (rising)
    {
        bounceTime += Da;
        if (bounceTime >= bounceDuration)
        {
            bounceTime = bounceDuration;
            rising = false;
        }
        const float u = bounceDuration != 0.0f ? bounceTime / bounceDuration : 1.0f;
        // numCycles has already shortened the duration here, so it is left out of the cosine.
        height = bounceBase + bounceDepth * ((1.0f - u) * (1.0f - u) * std::cos(3.5f * kPi * u) - 1.0f);
        bouncing = true;
    }
    // The wave is added to a height computed afresh from bounceBase. Added to the height read back
    // from the actor, which already holds the last wave, it would pile up from update to update.
    if (bouncing)
        height += b;
    const eSRP world(W.rotation, ePoint3(W.position.x, W.position.y, height), W.scale);
    // The parent's transform is taken out again for the local one; writing both keeps them in step
    // within this frame.
    actor->localSRP = world + P.inverse();
    actor->worldSRP = world;
    actor->dirtySphBound();
}
