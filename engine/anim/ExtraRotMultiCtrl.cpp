/*
 * Adds an extra rotation to a bone's animation and eases it towards a target over successive
 * evaluations. Evaluating by clock moves the controller's own state on: currentRot holds the
 * rotation reached so far and is the start of the next call, and stepTime holds time not yet used
 * up. The attach function puts such a controller around the one a bone already has, or reuses one
 * attached earlier.
 */
#include "engine/anim/ExtraRotMultiCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/scene/Transform.h"

#include <cmath>

E_TYPE_IMPL(eExtraRotMultiCtrl, eCtrl<eSRP>, 0x9010affa, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eExtraRotCtrl, eCtrl<eQuat>, 0xa001affc, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace
{
constexpr eQuat kZeroQuat(0.0f, 0.0f, 0.0f, 0.0f);
// The longest stretch of time one evaluation catches up on.
constexpr float kMaxStepTime = 4.0f;
constexpr float kStep = 0.1f;
} // namespace

eQuat nlerpQuat(const eQuat& a, const eQuat& b, float t)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // Opposite signs stand for the same rotation, so b is flipped when it lies on the far side.
    // Blending (0,0,0,1) with (0,0,0,-1) by 0.5 thus gives (0,0,0,1) and not zero.
    const float u = d < 0.0f ? -t : t;
    const float k = 1.0f - t;
    eQuat r(k * a.x + u * b.x, k * a.y + u * b.y, k * a.z + u * b.z, k * a.w + u * b.w);
    const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    // Two zero quaternions, as the constructor leaves them, stay zero here instead of becoming
    // NaN.
    if (len > 0.0f)
        r = eQuat(r.x / len, r.y / len, r.z / len, r.w / len);
    return r;
}

// Made by the factory every field is zero; users set them after making one.
eExtraRotMultiCtrl::eExtraRotMultiCtrl()
    : baseSRP(kZeroQuat, ePoint3(0.0f), 0.0f), extraRot(kZeroQuat), currentRot(kZeroQuat), postRotate(false),
      interpolationFactor(0.0f), applyInWorld(false), parent(nullptr), fixedStep(false), stepTime(0.0f), zun3(false)
{
}

void eExtraRotMultiCtrl::resetRot()
{
    extraRot = eQuat::identityQuat;
    currentRot = eQuat::identityQuat;
}

// Gives the underlying animation alone; the extra rotation enters only through the clock version.
eSRP eExtraRotMultiCtrl::getValue(float t)
{
    return inner ? inner->getValue(t) : baseSRP;
}

eSRP eExtraRotMultiCtrl::getDelta(eAnimate* clock)
{
    return inner ? inner->getDelta(clock) : eSRP(eCtorIDENTITY);
}

eSRP eExtraRotMultiCtrl::getValue(eAnimate* clock)
{
    eSRP r = inner ? inner->getValue(clock) : baseSRP;
    eQuat q;
    // Without fixed steps each call covers the same fraction of the way, so the speed depends on
    // how often it is called; a factor of 1 arrives at once.
    if (!fixedStep)
        q = nlerpQuat(currentRot, extraRot, interpolationFactor);
    else
    {
        // The absolute value keeps the easing going when the clock runs backwards.
        stepTime += std::fabs(clock ? clock->getDelta() : 0.0f);
        if (stepTime > kMaxStepTime)
            stepTime = kMaxStepTime;
        q = currentRot;
        // Time is spent in steps of 0.1 and the rest waits for the next call: 0.25 makes two steps
        // and leaves 0.05. With a factor of 0.2 each step covers 0.034 of the way.
        while (stepTime - kStep > 0.0f)
        {
            q = nlerpQuat(q, extraRot, 0.17f * interpolationFactor);
            stepTime -= kStep;
        }
    }
    // In this branch the animated rotation is kept and postRotate is ignored; the next one
    // replaces it. Position and scale stay as animated in all branches.
    if (applyInWorld && zun3)
        r.rotation = q * r.rotation;
    else if (applyInWorld)
    {
        // The bone's world rotation becomes q: the parent's is divided out.
        const eQuat p = parent ? parent->getRot() : eQuat::identityQuat;
        r.rotation = q * p.inverse();
    }
    else
        r.rotation = postRotate ? r.rotation * q : q * r.rotation;
    currentRot = q;
    return r;
}

void attachMultiRotController(eTransform** bone, eExtraRotMultiCtrl** out)
{
    if (!bone || !*bone)
        return;
    eTransform* b = *bone;
    eCtrl<eSRP>* c = b->getSRPCtrl();
    eExtraRotMultiCtrl* m;
    if (c && c->instanceOf(&eExtraRotMultiCtrl::_TypeInfo))
        m = static_cast<eExtraRotMultiCtrl*>(c);
    else
    {
        m = new eExtraRotMultiCtrl();
        // inner must take its reference before srpCtrl is overwritten below, since the bone may
        // hold the last one to c.
        m->inner = c;
        // baseSRP is read only without an inner controller, and then keeps the bone at its present
        // local transform.
        m->baseSRP = c ? eSRP(eCtorIDENTITY) : b->localSRP;
        m->extraRot = eQuat::identityQuat;
        m->currentRot = eQuat::identityQuat;
        m->interpolationFactor = 0.2f;
        b->srpCtrl = m; // the bone's reference keeps it; the old one drops c's
    }
    // Set on a reused controller too, whose target and progress are left as they are.
    m->postRotate = true;
    m->fixedStep = true;
    *out = m;
}

eExtraRotCtrl::eExtraRotCtrl() : extraRot(0.0f, 0.0f, 0.0f, 0.0f) {}

eQuat eExtraRotCtrl::getValue(float t)
{
    // Nothing ever makes one without an inner controller; alone it stands
    // for the extra rotation over the identity.
    return inner ? inner->getValue(t) * extraRot : extraRot;
}
