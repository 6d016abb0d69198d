/*
 * Leans a transform according to how the actor moves, through an extra rotation laid over the
 * node's own controller. setTransform installs or reuses that controller and has to come after
 * begin, since update does nothing without it. Each update then takes one of two ways: a damped
 * spring driven by the actor's acceleration, or a lean in proportion to how far the actor turned
 * since the last update. Both compare with a value stored by the previous update, the velocity in
 * one case and the rotation in the other.
 */
#include "game/gadgets/look/RollCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/gadgets/look/LookAtCtrl.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/riding/compEuler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eRollCtrl, Gadget, 0xf001a031, TYPE_CLASS, eRollCtrl::handler, nullptr, 0)

namespace
{
// Degrees to radians with pi taken as 3.14.
constexpr float kRollDegToRad = 0.0174444f;
// 65536 / (2 * pi): a full turn is 65536 units.
constexpr float kRollUnitsPerRadian = 10430.4f;

// Any value other than 0 or 2 gives -y, the direction updateTurnRate takes as forward. The axes
// are negative, so a positive angle turns the opposite way from one about the positive axis.
ePoint3 rollAxis(int axsis)
{
    switch (axsis)
    {
    case 0:
        return ePoint3(-1.0f, 0.0f, 0.0f);
    case 2:
        return ePoint3(0.0f, 0.0f, -1.0f);
    default:
        return ePoint3(0.0f, -1.0f, 0.0f);
    }
}
} // namespace

eRollCtrl::eRollCtrl()
    : rollFactor(0.0f), maxRoll(0.0f), interpolation(0.25f), _active(true), axsis(1), _prevRot(eQuat::identityQuat),
      _padGadget(nullptr), _history(nullptr), _rollVel(0.0f), _roll(0.0f), _pitchVel(0.0f), _pitch(0.0f),
      _prevVelocity(0.0f), useVelocityInCalcul(false)
{
}

eRollCtrl::~eRollCtrl() = default;

int eRollCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoFProp3("maxRoll", E_OFFSETOF(eRollCtrl, maxRoll), 0.0f);
            e->enumAutoFProp3("rollFactor", E_OFFSETOF(eRollCtrl, rollFactor), 0.0f);
            e->enumAutoFProp3("interpolation", E_OFFSETOF(eRollCtrl, interpolation), 0.25f);
            e->enumAutoIProp3("axsis", E_OFFSETOF(eRollCtrl, axsis), 1);
            e->enumAutoBProp3("useVelocityInCalcul", E_OFFSETOF(eRollCtrl, useVelocityInCalcul), false);
            e->enumMsg("activate", nullptr);
            e->enumMsg("deactivate", nullptr);
            e->enumMsg("setTransform", &eTransform::_TypeInfo);
            // Scripts reach a model's parts only as nodes (getIthChild) and
            // cannot cast them; the handler takes a node that is a transform.
            e->enumMsg("setTransform", &eNode::_TypeInfo);
            e->enumMsg("setPadGadget", &ePadGadget::_TypeInfo);
        }
        return eObject::handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eRollCtrl* r = static_cast<eRollCtrl*>(static_cast<Gadget*>(self));
    if (msg->equals("activate") || msg->equals("deactivate"))
    {
        // Only updateTurnRate reads this flag; the spring runs whatever its value.
        r->_active = msg->equals("activate");
        return 1;
    }
    eRefCounter* p = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (msg->equals("setTransform"))
    {
        // A null or unsuitable object leaves the present transform in place, whereas
        // "setPadGadget" below clears the pad in that case.
        if (p && p->instanceOf(&eTransform::_TypeInfo))
            r->setTransform(static_cast<eTransform*>(p));
        return 1;
    }
    if (msg->equals("setPadGadget"))
    {
        r->_padGadget = p && p->instanceOf(&ePadGadget::_TypeInfo) ? static_cast<ePadGadget*>(p) : nullptr;
        return 1;
    }
    return eObject::handler(self, msg);
}

void eRollCtrl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // The transform is forgotten at each begin, so "setTransform" has to be sent again afterwards.
    _transform = nullptr;
    _rotCtrl = nullptr;
    _active = true;
    _padGadget = nullptr;
    _history = static_cast<eHistory*>(findGadget(s, &eHistory::_TypeInfo));
    if (!_history)
        error("Need eHistory...");
}

// t must not be null: it is used without a test, and the handler checks it first.
void eRollCtrl::setTransform(eTransform* t)
{
    _transform = t;
    _prevRot = t->getRot();
    eCtrl<eSRP>* c = t->getSRPCtrl();
    if (c && c->instanceOf(&eExtraRotMultiCtrl::_TypeInfo))
    {
        // Reusing the controller keeps a second call for the same node from stacking one extra
        // rotation on another.
        _rotCtrl = static_cast<eExtraRotMultiCtrl*>(c);
        return;
    }
    if (!c)
    {
        c = new eSRPCombineCtrl();
        t->srpCtrl = c;
    }
    eExtraRotMultiCtrl* m = new eExtraRotMultiCtrl();
    // The former controller goes into inner before srpCtrl is overwritten; otherwise the node
    // would lose the movement it had.
    m->inner = c;
    m->baseSRP = eSRP(eCtorIDENTITY);
    m->extraRot = m->currentRot = eQuat::identityQuat;
    // Only a starting value: each update that reaches the controller replaces it with
    // interpolation or, for the spring, with 1.
    m->interpolationFactor = 0.2f;
    t->srpCtrl = m;
    _rotCtrl = m;
}

// Unlike begin, this keeps the transform and its controller and only clears the lean. The pad is
// dropped, so the lean no longer scales with the stick until "setPadGadget" comes again.
void eRollCtrl::restart()
{
    Gadget::restart();
    if (_rotCtrl)
        _rotCtrl->resetRot();
    _padGadget = nullptr;
    _rollVel = _roll = _pitchVel = _pitch = 0.0f;
    _prevVelocity = ePoint3(0.0f);
}

void eRollCtrl::update(eAnimate*)
{
    if (!_transform || !_rotCtrl || !actor)
        return;
    const eQuat A = actor->getRot();
    _rotCtrl->interpolationFactor = interpolation;
    if (useVelocityInCalcul)
        updateSpring();
    else
        updateTurnRate(A);
}

// Works with fixed axes and constants: rollFactor, maxRoll and axsis have no effect here, and the
// angles are not limited.
void eRollCtrl::updateSpring()
{
    eScene* scene = eScene::current();
    const float h = scene ? scene->getAnimate()->getDelta() : 0.0f;
    _rotCtrl->interpolationFactor = 1.0f;
    // Guards the division by h below. _prevVelocity is left as it was, so the next real step still
    // sees the whole change of velocity.
    if (!(h > 0.0f))
        return;
    const eQuat A = actor->getRot();
    const ePoint3 V(actor->velocity[0], actor->velocity[1], actor->velocity[2]);
    const ePoint3 a = (V - _prevVelocity) / h;
    const ePoint3 dV = V.normalize(), dA = a.normalize();
    const float aLen = a.length();
    // Splits the acceleration into a part along the velocity and a part across it. With V = (0,
    // -10, 0) and a = (3, -4, 0), the length is 5 and the dot product 0.8, so T = (0, -4, 0) and N
    // = (3, 0, 0).
    const ePoint3 T = dV * ((dA % dV) * aLen);
    const ePoint3 N = a - T;
    const eQuat Ainv = A.inverse();
    const ePoint3 Nl = Ainv * N, Tl = Ainv * T;
    // The sign comes from the actor's own y axis, with a dead zone around zero. In the example,
    // for an unrotated actor, s is -1 and lon is 4, limited to 1; braking just as hard gives -1.
    const float s = std::fabs(Tl.y) < 0.001f ? 0.0f : (Tl.y < 0.0f ? -1.0f : 1.0f);
    float lon = -T.length() * s;
    lon = lon < -1.0f ? -1.0f : (lon > 1.0f ? 1.0f : lon);
    // The spring starts from the rotation the controller holds, not from _roll and _pitch.
    const ePoint3 e = compEuler(_rotCtrl->extraRot);
    const float r0 = normalizeAngle(-e.x), p0 = normalizeAngle(-e.y);
    // The velocity is updated first and the angle then uses the new value. From rest, with h = 1
    // and Nl.x = 3, the velocity and the roll both become 0.00225.
    _rollVel += h * 0.5f * (0.0015f * Nl.x + r0 / 10.0f - 0.4f * _rollVel);
    _roll += _rollVel * h;
    _pitchVel += h * (0.015f * lon + p0 / 10.0f - 0.4f * _pitchVel);
    _pitch += _pitchVel * h;
    _rotCtrl->setRot(buildQuat(ePoint3(0.0f, -1.0f, 0.0f), _roll) * buildQuat(ePoint3(-1.0f, 0.0f, 0.0f), _pitch));
    _prevVelocity = V;
}

void eRollCtrl::updateTurnRate(const eQuat& A)
{
    // Any of these turns the lean off by asking for no rotation, which the controller reaches at
    // the pace of interpolation.
    if (maxRoll == 0.0f || rollFactor == 0.0f || !_active)
        _rotCtrl->setRot(eQuat::identityQuat);
    else
    {
        // With a pad, the lean grows with the sideways stick and is zero when it is released;
        // without one, the turn alone decides.
        const float k = _padGadget ? std::fabs(_padGadget->getLeftStick().x) : 1.0f;
        const ePoint3 side = _prevRot * ePoint3(1.0f, 0.0f, 0.0f);
        const ePoint3 fwd = A * ePoint3(0.0f, -1.0f, 0.0f);
        // The former side axis dotted with the new forward axis gives the sine of the turn, with
        // its sign, and 0 for no turn. For 3 degrees its size is 0.052; with rollFactor 1 and k 1
        // that makes 0.52 radians, which a maxRoll of 20 cuts to 0.349, or 3639 units.
        const float d = side % fwd;
        float roll = d * 10.0f * rollFactor * k;
        const float limit = maxRoll * kRollDegToRad;
        roll = roll > limit ? limit : (roll < -limit ? -limit : roll);
        _rotCtrl->setRot(lookAtRotation(rollAxis(axsis), lookAtTrunc(roll * kRollUnitsPerRadian)));
    }
    // Stored even when the lean is off, so that switching it on again does not count all the
    // turning done meanwhile as one step.
    _prevRot = A;
}
