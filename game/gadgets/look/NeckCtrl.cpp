/*
 * Turns a neck bone towards a target in update, using the base class to apply the rotation.
 * getTargetPos chooses the target; the angles are measured in 16-bit units from a reference
 * transform, then get noise, a multiplier and limits before being handed over. The pitch settings
 * govern the horizontal angle and the yaw settings the elevation. lookAtNegZ takes a separate path
 * that builds a full rotation without noise, multipliers or limits. Messages switch the gadget or
 * its pitch on and off and set the target, and begin requires the controller route of the base.
 */
#include "game/gadgets/look/NeckCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>

E_TYPE_IMPL(eNeckCtrl, eLookAtCtrl, 0x3bb4efbe, TYPE_CLASS, eNeckCtrl::handler, nullptr, 0)

namespace
{
constexpr float kDegToRad = 3.14159265f / 180.0f;

Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

int clampUnits(int v, float minDegrees, float maxDegrees)
{
    const int lo = lookAtTrunc(minDegrees * kLookAtUnitsPerDegree);
    const int hi = lookAtTrunc(maxDegrees * kLookAtUnitsPerDegree);
    if (v > hi)
        v = hi;
    // The lower limit is checked last, so it wins if the two are given the wrong way round. 45
    // degrees is 8192 units.
    if (v < lo)
        v = lo;
    return v;
}

// The whole-number part of a multiplier times an angle, saturating.
int scaled(float mult, int v)
{
    // A multiplier of 2.7 counts as 2 and one of 0.5 as 0. The product is formed in 64 bits, so it
    // can't overflow before it is limited.
    return int(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, int64_t(lookAtTrunc(mult)) * v)));
}
} // namespace

eNeckCtrl::eNeckCtrl()
    : yawAxis(1), yawPostRotated(false), yawMaxAngle(45.0f), yawMinAngle(-45.0f), pitchMaxAngle(45.0f),
      pitchMinAngle(-45.0f), yawMult(1.0f), pitchMult(1.0f), _neckNode(nullptr), _refNode(nullptr), _active(true),
      refOffset(0.0f), localTargetOffset(0.0f), targetOffsetApliedOnTargetMove(false), _pitchEnabled(true),
      useProceduralAnimation(false), proceduralAnimationScale(0.3f), proceduralAnimationTempo(1.0f),
      _procTime(0.0f), allowPitch(false), allowYaw(false), lookAtNegZ(false)
{
}

eNeckCtrl::~eNeckCtrl() = default;

int eNeckCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoFProp3("pitchMaxAngle", E_OFFSETOF(eNeckCtrl, pitchMaxAngle), 45.0f);
            e->enumAutoFProp3("pitchMinAngle", E_OFFSETOF(eNeckCtrl, pitchMinAngle), -45.0f);
            e->enumAutoFProp3("yawMaxAngle", E_OFFSETOF(eNeckCtrl, yawMaxAngle), 45.0f);
            e->enumAutoFProp3("yawMinAngle", E_OFFSETOF(eNeckCtrl, yawMinAngle), -45.0f);
            e->enumAutoFProp3("refOffset.x", E_OFFSETOF(eNeckCtrl, refOffset.x), 0.0f);
            e->enumAutoFProp3("refOffset.y", E_OFFSETOF(eNeckCtrl, refOffset.y), 0.0f);
            e->enumAutoFProp3("refOffset.z", E_OFFSETOF(eNeckCtrl, refOffset.z), 0.0f);
            e->enumAutoSProp3("referenceBone", E_OFFSETOF(eNeckCtrl, referenceBone), "");
            e->enumAutoBProp3("allowYaw", E_OFFSETOF(eNeckCtrl, allowYaw), false);
            e->enumAutoBProp3("allowPitch", E_OFFSETOF(eNeckCtrl, allowPitch), false);
            e->enumAutoBProp3("yawPostRotated", E_OFFSETOF(eNeckCtrl, yawPostRotated), false);
            e->enumAutoIProp3("yawAxis", E_OFFSETOF(eNeckCtrl, yawAxis), 1);
            e->enumAutoFProp3("yawMult", E_OFFSETOF(eNeckCtrl, yawMult), 1.0f);
            e->enumAutoFProp3("pitchMult", E_OFFSETOF(eNeckCtrl, pitchMult), 1.0f);
            e->enumAutoFProp3("localTargetOffset.x", E_OFFSETOF(eNeckCtrl, localTargetOffset.x), 0.0f);
            e->enumAutoFProp3("localTargetOffset.y", E_OFFSETOF(eNeckCtrl, localTargetOffset.y), 0.0f);
            e->enumAutoFProp3("localTargetOffset.z", E_OFFSETOF(eNeckCtrl, localTargetOffset.z), 0.0f);
            e->enumAutoBProp3("useProceduralAnimation", E_OFFSETOF(eNeckCtrl, useProceduralAnimation), false);
            e->enumAutoFProp3("proceduralAnimationScale", E_OFFSETOF(eNeckCtrl, proceduralAnimationScale), 0.3f);
            e->enumAutoFProp3("proceduralAnimationTempo", E_OFFSETOF(eNeckCtrl, proceduralAnimationTempo), 1.0f);
            e->enumAutoBProp3("targetOffsetApliedOnTargetMove",
                              E_OFFSETOF(eNeckCtrl, targetOffsetApliedOnTargetMove), false);
            e->enumStatus("heroInsight", &eFloat::_TypeInfo);
            e->enumMsg("activate", nullptr);
            e->enumMsg("deactivate", nullptr);
            e->enumMsg("disablePitch", nullptr);
            e->enumMsg("enablePitch", nullptr);
            e->enumMsg("setTarget", &eTransform::_TypeInfo);
            e->enumAutoBProp3("lookAtNegZ", E_OFFSETOF(eNeckCtrl, lookAtNegZ), false);
        }
        return eLookAtCtrl::handler(self, msg);
    }
    if (!self)
        return eLookAtCtrl::handler(self, msg);
    eNeckCtrl* n = static_cast<eNeckCtrl*>(static_cast<Gadget*>(self));
    if (msg->equals("enablePitch") || msg->equals("disablePitch"))
    {
        n->_pitchEnabled = msg->equals("enablePitch");
        return 1;
    }
    if (msg->equals("activate"))
    {
        n->_active = true;
        return 1;
    }
    if (msg->equals("deactivate"))
    {
        n->_active = false;
        // update returns early once _active is false, so the bone has to be sent back to rest here
        // or it would keep its last turn.
        if (n->_rotCtrl)
            n->_rotCtrl->setRot(eQuat::identityQuat);
        return 1;
    }
    if (msg->equals("setTarget"))
    {
        // A message without a transform clears the target, and getTargetPos then falls back to the
        // hero.
        eRefCounter* p = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        eTransform* t = p && p->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(p) : nullptr;
        n->_target = t;
        dprintf("setTarget\t%s to %s\n", n->actor ? n->actor->getName().c_str() : "",
                t ? t->getFullName().c_str() : "");
    }
    return eLookAtCtrl::handler(self, msg);
}

void eNeckCtrl::begin(Actor* a, State* s)
{
    // The base has to run first: it reads _boneName and creates _rotCtrl. A bone that is found
    // only in the model cache leaves _rotCtrl null and ends in the error below.
    eLookAtCtrl::begin(a, s);
    eNode* n = a ? findNodeByNameAndType(a, _boneName, &eTransform::_TypeInfo) : nullptr;
    if (!n || !_rotCtrl)
        error("eNeckCtrl cannot find bone %s in actor %s", _boneName.c_str(), a ? a->getName().c_str() : "");
    _neckNode = static_cast<eTransform*>(n);
    _refNode = nullptr;
    if (!referenceBone.isEmpty())
    {
        eNode* r = findNodeByNameAndType(a, referenceBone, &eTransform::_TypeInfo);
        if (!r)
            error("eNeckCtrl cannot find refernece bone %s in actor %s", referenceBone.c_str(),
                  a->getName().c_str());
        _refNode = static_cast<eTransform*>(r);
    }
    _active = true;
}

void eNeckCtrl::restart()
{
    eLookAtCtrl::restart();
    _pitchEnabled = true;
    _active = true;
    _procTime = 0.0f;
}

ePoint3 eNeckCtrl::getTargetPos() const
{
    // The order is the set target, the hero, the observer, then the origin. localTargetOffset
    // applies to the hero alone.
    if (_target)
        return _target->getPos();
    Actor* hero = currentHero();
    if (!hero)
    {
        eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
        return o ? o->getPos() : ePoint3(0.0f);
    }
    if (localTargetOffset.norm() > 0.1f)
    {
        float k = 1.0f;
        // Within 5 units of the hero's initial position the offset is switched off, so the aim is
        // the hero's own position until it has moved away.
        if (targetOffsetApliedOnTargetMove && dist(hero->getPos(), hero->getInitialPos()) < 5.0f)
            k = 0.0f;
        return hero->getPos() + hero->getRot() * (localTargetOffset * k);
    }
    return hero->getPos();
}

bool eNeckCtrl::heroInsight(float limit) const
{
    Actor* hero = currentHero();
    if (!hero || !_neckNode)
        return false;
    // Local -y counts as the facing direction, and only the x and y parts of both vectors are
    // compared, so a height difference between hero and neck plays no part.
    const ePoint3 f = _neckNode->getRot() * ePoint3(0.0f, -1.0f, 0.0f);
    const ePoint3 d = hero->getPos() - _neckNode->getPos();
    const float a1 = std::atan2(f.y, f.x) / kDegToRad;
    const float a2 = std::atan2(d.y, d.x) / kDegToRad;
    const float diff = std::fabs(a2 - a1);
    // The second test covers the jump at 180 degrees: 175 and -170 differ by 345, which passes a
    // limit of 20 because the true gap is 15.
    return diff < limit || diff > 360.0f - limit;
}

int eNeckCtrl::getStatus(const eString& name, eObject* argument)
{
    if (name == "heroInsight")
    {
        float limit = 0.0f;
        eGetNumber(argument, limit);
        return heroInsight(limit) ? 1 : 0;
    }
    return eLookAtCtrl::getStatus(name, argument);
}

void eNeckCtrl::update(eAnimate* clock)
{
    if (!enabled || !_active)
        return;
    _procTime += clock ? clock->getDelta() : 0.0f;
    const ePoint3 target = getTargetPos();
    float pitchNoise = 0.0f, yawNoise = 0.0f;
    if (useProceduralAnimation)
    {
        const float tau = _procTime * proceduralAnimationTempo;
        // The sine and cosine sum stays within -2 to 2, so a scale of 0.3 over a 90 degree range
        // adds up to 54 degrees either way, before the limits apply.
        pitchNoise = proceduralAnimationScale *
                     (std::sin(6.2f * tau * kDegToRad) + std::cos(3.3f * tau * kDegToRad)) *
                     std::fabs(pitchMaxAngle - pitchMinAngle);
        yawNoise = proceduralAnimationScale * (std::sin(5.1f * tau * kDegToRad) + std::cos(4.5f * tau * kDegToRad)) *
                   std::fabs(yawMaxAngle - yawMinAngle);
    }
    eTransform* ref = _refNode ? _refNode : static_cast<eTransform*>(actor);
    // v points from the target to the reference; refOffset is added in world axes, without the
    // reference's rotation.
    ePoint3 v = ref->getPos() + refOffset - target;
    const int h0 = lookAtHeading(ref->getRot());
    if (!lookAtNegZ)
    {
        // Lowering v by 100 aims at a point 100 units above the target.
        v.z -= 100.0f;
        // The horizontal angle, 0 when the target lies towards world -y, less the reference's
        // heading. Wrapping takes the short way round before the limits: 30000 - (-10000) = 40000
        // becomes -25536.
        int a = lookAtWrap16(lookAtTrunc(std::atan2(v.x, v.y) * kLookAtUnitsPerRadian) - h0);
        a = lookAtWrap16(a + lookAtTrunc(pitchNoise * kLookAtUnitsPerDegree));
        a = clampUnits(scaled(pitchMult, a), pitchMinAngle, pitchMaxAngle);
        eQuat wanted = eQuat::identityQuat;
        if (allowPitch && _pitchEnabled)
        {
            setAngle(a);
            // Kept here too, because the setRot further down replaces the rotation just set and
            // has to contain it. wanted stays identity while pitch is off.
            wanted = lookAtRotation(lookAtAxis(pitchAxis), a);
        }
        // The elevation. A target level with the reference and 100 away gives atan2(-100, 100),
        // about -8192 units, because of the drop above.
        int e = lookAtWrap16(
            lookAtTrunc(std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)) * kLookAtUnitsPerRadian));
        e = lookAtWrap16(e + lookAtTrunc(yawNoise * kLookAtUnitsPerDegree));
        e = clampUnits(scaled(yawMult, e), yawMinAngle, yawMaxAngle);
        if (allowYaw && _rotCtrl)
        {
            const eQuat q = lookAtRotation(lookAtAxis(yawAxis), e);
            _rotCtrl->setRot(yawPostRotated ? q * wanted : wanted * q);
        }
    }
    else
    {
        const ePoint3 d = v.normalize();
        const ePoint3 u = actor->getRot() * ePoint3(0.0f, -1.0f, 0.0f);
        const ePoint3 side = cross(d, u).normalize();
        // d points away from the target and goes in as the third axis, so the negative third axis
        // faces the target.
        const ePoint3 axes[3] = {side, cross(d, side).normalize(), d};
        eQuat q;
        eQuat_eCoords(q, axes);
        setRotation(q);
    }
    // enabled was checked at the top, so the base does not reset the rotation here.
    eLookAtCtrl::update(clock);
}
