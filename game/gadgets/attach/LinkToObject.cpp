/*
 * Moves an actor along with a linked transform, one step per postUpdate call. link records the
 * starting placement and resets the clocks; postUpdate then reads the target, runs at most one of
 * the two placement blends, settles the rotation by the chosen option and writes localSRP.
 * interpolateToAndUnlink only arms the closing blend, and postUpdate calls unlink once that blend
 * has run out. The clocks advance by the current scene's frame step, so they stand still without a
 * scene.
 */
#include "game/gadgets/attach/LinkToObject.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>

E_TYPE_IMPL(eLinkToObject, Gadget, 0x3ba2cfff, TYPE_CLASS, eLinkToObject::handler, nullptr, 0)

namespace
{
// Gives null for a message that carries no reference, a null reference or an object that is not a
// transform; link accepts null as no target.
eTransform* transformOf(eMsg* msg)
{
    if (!msg->instanceOf(&eRefMsg::_TypeInfo))
        return nullptr;
    eRefCounter* o = static_cast<eRefMsg*>(msg)->getParam();
    return o && o->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(o) : nullptr;
}

// The current scene's animation step, in frames. A stopped or reversed clock
// does not move the blends.
float frameStep()
{
    eScene* s = eScene::current();
    const float f = s ? s->anim.getDelta() : 0.0f;
    return f > 0.0f ? f : 0.0f;
}
} // namespace

eLinkToObject::eLinkToObject()
    : posOffset(0.0f), ignoreRotation(false), startRot(eQuat::identityQuat), rotationMaxInterpTime(-1.0f),
      linkTime(0.0f), disableSRPInheritance(false), targetStartRot(eQuat::identityQuat), startSRP(eCtorIDENTITY),
      destSRP(eCtorIDENTITY), interpClock(0.0f), interpolationTime(0.0f), unlinkClock(-1.0f),
      keepStartRotation(false), useUpdate(false), registered(false)
{
}

// The application holds a raw pointer to this gadget while registered, so it must be withdrawn
// before the memory goes.
eLinkToObject::~eLinkToObject()
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

int eLinkToObject::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("linkTo", &eTransform::_TypeInfo);
            e->enumMsg("unlink", nullptr);
            enumMethod<&eLinkToObject::interpolateToAndUnlink>(e, "interpolateToAndUnlink", &_TypeInfo);
            // The three components are listed as separate floats at consecutive offsets, which
            // needs posOffset to store x, y and z side by side.
            const int at = int(E_OFFSETOF(eLinkToObject, posOffset));
            e->enumAutoFProp3("posOffset.x", at, 0.0f);
            e->enumAutoFProp3("posOffset.y", at + int(sizeof(float)), 0.0f);
            e->enumAutoFProp3("posOffset.z", at + 2 * int(sizeof(float)), 0.0f);
            enumMethod<&eLinkToObject::setPosOffset>(e, "setPosOffset", &_TypeInfo);
            e->enumAutoFProp3("rotationMaxInterpTime", E_OFFSETOF(eLinkToObject, rotationMaxInterpTime), -1.0f);
            e->enumAutoBProp3("disableSRPInheritance", E_OFFSETOF(eLinkToObject, disableSRPInheritance), false);
            e->enumAutoBProp3("ignoreRotation", E_OFFSETOF(eLinkToObject, ignoreRotation), false);
            e->enumAutoBProp3("keepStartRotation", E_OFFSETOF(eLinkToObject, keepStartRotation), false);
            e->enumAutoBProp3("useUpdate", E_OFFSETOF(eLinkToObject, useUpdate), false);
            e->enumAutoFProp3("interpolationTime", E_OFFSETOF(eLinkToObject, interpolationTime), 0.0f);
        }
        return Gadget::handler(self, msg);
    }
    if (self && msg->equals("linkTo"))
    {
        static_cast<eLinkToObject*>(static_cast<Gadget*>(self))->link(transformOf(msg));
        return 1;
    }
    if (self && msg->equals("unlink"))
    {
        static_cast<eLinkToObject*>(static_cast<Gadget*>(self))->unlink();
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eLinkToObject::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    target = nullptr;
    // The present world placement becomes both the initial and the local one, so the actor does
    // not jump when its parent's transform stops counting.
    if (disableSRPInheritance && a)
    {
        a->enableSRPInheritance(false);
        a->setInitialSRP(a->worldSRP);
        a->localSRP = a->worldSRP;
    }
    // useUpdate is looked at here only once for registration. Switching it on later would run
    // postUpdate twice a frame and advance the blend clocks at double speed.
    if (!useUpdate && eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
    if (a)
        a->addListener(this, &eLinkToObject::handler, "linkTo", &eTransform::_TypeInfo);
}

void eLinkToObject::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    // Cleared even when the application is already gone, so a later begin can register again.
    registered = false;
}

void eLinkToObject::update(eAnimate*)
{
    if (useUpdate)
        postUpdate();
}

void eLinkToObject::restart()
{
    Gadget::restart();
    target = nullptr;
    if (!disableSRPInheritance && actor)
        actor->enableSRPInheritance(true);
}

// Linking again while linked is allowed: it takes a new starting placement, rewinds both blends
// and cancels a closing blend under way.
void eLinkToObject::link(eTransform* t)
{
    target = t;
    if (!actor)
        return;
    startRot = actor->worldSRP.rotation;
    actor->enableSRPInheritance(false);
    linkTime = 0.0f;
    targetStartRot = t ? t->worldSRP.rotation : eQuat::identityQuat;
    startSRP = actor->localSRP;
    interpClock = 0.0f;
    unlinkClock = -1.0f;
    // Without a start blend the position is taken over at once; posOffset is added from the next
    // postUpdate on.
    if (ignoreRotation && t)
        actor->localSRP.position = interpolationTime <= 0.0f ? t->worldSRP.position : startSRP.position;
}

void eLinkToObject::unlink()
{
    if (!disableSRPInheritance && actor)
        actor->enableSRPInheritance(true);
    target = nullptr;
}

void eLinkToObject::interpolateToAndUnlink(ePoint3 position, eQuat rotation)
{
    destSRP = eSRP(rotation, position, actor ? actor->worldSRP.scale : 1.0f);
    unlinkClock = 0.0f;
    if (interpolationTime <= 0.0f)
        unlink();
}

// The weight is s = 1 - (1 - t/T)^2, fast at first and slow at the end: t = 2 with T = 10 gives
// 0.36, t = 5 gives 0.75. The first test also catches T = 0, so there is no division by zero.
eSRP eLinkToObject::interpolateSRP(float t, float T, const eSRP& a, const eSRP& b)
{
    if (!(t < T))
        return b;
    const float u = 1.0f - t / T;
    const float s = 1.0f - u * u;
    eSRP r;
    r.rotation.slerp(a.rotation, b.rotation, s);
    r.position = a.position * (1.0f - s) + b.position * s;
    r.scale = a.scale * (1.0f - s) + b.scale * s;
    return r;
}

void eLinkToObject::postUpdate()
{
    eTransform* t = target.get();
    if (!t || !actor)
        return;
    const float f = frameStep();
    linkTime += f;
    eSRP srp = t->worldSRP;
    srp.position = srp.position + posOffset;
    // The start blend goes first. An unlink asked for meanwhile waits with its clock at 0 until
    // this one has finished. The end point is the target's live placement, so a moving target is
    // still met.
    if (interpClock < interpolationTime)
    {
        interpClock += f;
        srp = interpolateSRP(interpClock, interpolationTime, startSRP, srp);
    }
    else if (unlinkClock >= 0.0f)
    {
        // With an interpolationTime of 10 and steps of 4 the clock reads 4, 8, 12: the third step
        // yields destSRP and lets go. t is not read after this point, since unlink clears the
        // target.
        unlinkClock += f;
        srp = interpolateSRP(unlinkClock, interpolationTime, srp, destSRP);
        if (unlinkClock > interpolationTime)
            unlink();
    }
    if (ignoreRotation)
    {
        actor->localSRP.position = srp.position;
        actor->localSRP.rotation = startRot;
        return;
    }
    // The actor keeps its own scale; the target's and any blended scale are dropped.
    srp.scale = actor->worldSRP.scale;
    // Applies the target's turn since linking to the actor's starting rotation. Outside a blend, a
    // target that has not turned leaves the actor as it was.
    if (keepStartRotation)
        srp.rotation = (srp.rotation / targetStartRot) * startSRP.rotation;
    else if (rotationMaxInterpTime > 0.0f)
    {
        // This turn has its own length, apart from interpolationTime: 5 frames after linking with
        // a maximum of 20, k is 0.25. From 20 on the target's rotation is taken whole.
        float k = linkTime / rotationMaxInterpTime;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        eQuat q;
        q.slerp(startRot, srp.rotation, k);
        srp.rotation = q;
    }
    actor->localSRP = srp;
    actor->dirtySphBound();
}
