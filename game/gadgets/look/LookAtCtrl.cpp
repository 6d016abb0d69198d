/*
 * Blends an extra rotation onto one bone, either through an eExtraRotMultiCtrl put in front of the
 * bone's controller or through a matrix operation in the model cache. begin picks the route and
 * _rotCtrl records it: while it is set, rotations and blend factors go to the controller,
 * otherwise they go to _targetRot and _opInterpolation, which apply uses. Unhooking is given the
 * stored bone name, which is why begin unhooks before it reads that name again. The free functions
 * supply angle conversions and the bone search.
 */
#include "game/gadgets/look/LookAtCtrl.h"

#include "engine/anim/ExtraPosMultiCtrl.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Matrix.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eLookAtCtrl, Gadget, 0x3c1a9205, TYPE_CLASS, eLookAtCtrl::handler, nullptr, 0)

ePoint3 lookAtAxis(int axis)
{
    switch (axis)
    {
    case 0:
        return ePoint3(1.0f, 0.0f, 0.0f);
    case 2:
        return ePoint3(0.0f, 0.0f, 1.0f);
    default:
        return ePoint3(0.0f, 1.0f, 0.0f);
    }
}

eQuat lookAtRotation(const ePoint3& axis, int units)
{
    // A quaternion takes half the angle: 16384, a quarter turn, becomes 8192, an eighth. A
    // negative angle is read as its unsigned twin, so -16384 becomes 49152 and gives the negated
    // quaternion, which is the same rotation.
    const float half = float((uint32_t(units) & 0xFFFFu) >> 1) * E_ANGLE_TO_RAD;
    const float s = std::sin(half);
    return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

int lookAtTrunc(float v)
{
    return eFloatToInt(v);
}

int lookAtWrap16(int v)
{
    // 40000 becomes -25536: the same direction, reached the short way round.
    return int(int16_t(uint16_t(uint32_t(v) & 0xFFFFu)));
}

int lookAtHeading(const eQuat& q)
{
    // Without this, a w of -1 with no axis would count as a full turn instead of 0.
    if (std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z) <= 1e-6f)
        return 0;
    // A w a hair beyond 1 would make acos NaN.
    const float w = q.w > 1.0f ? 1.0f : (q.w < -1.0f ? -1.0f : q.w);
    // Truncation comes before the doubling, so the result is even.
    const int a = 2 * lookAtTrunc(std::acos(w) * kLookAtUnitsPerRadian);
    return q.z < 0.0f ? -a : a;
}

eLookAtCtrl::eLookAtCtrl()
    : _neckBone(nullptr), pitchAxis(1), pitchPostRotated(false), enabled(false), applyInWorld(false),
      interpolationFactor(0.2f), zun3(false), _targetRot(eQuat::identityQuat), _currentRot(eQuat::identityQuat),
      _opInterpolation(1.0f)
{
}

eLookAtCtrl::~eLookAtCtrl()
{
    unhookOperation();
}

int eLookAtCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("enabled", E_OFFSETOF(eLookAtCtrl, enabled), false);
        e->enumAutoBProp3("pitchPostRotated", E_OFFSETOF(eLookAtCtrl, pitchPostRotated), false);
        e->enumAutoIProp3("pitchAxis", E_OFFSETOF(eLookAtCtrl, pitchAxis), 1);
        e->enumAutoSProp3("boneName", Property::OFFSET_QUERIED, "");
        e->enumAutoFProp3("interpolationFactor", E_OFFSETOF(eLookAtCtrl, interpolationFactor), 0.2f);
        e->enumAutoBProp3("applyInWorld", E_OFFSETOF(eLookAtCtrl, applyInWorld), false);
        e->enumAutoBProp3("zun3", E_OFFSETOF(eLookAtCtrl, zun3), false);
    }
    return eObject::handler(self, msg);
}

eTransform* lookAtFindBone(Gadget* g, Actor* a, const eString& name, const char* cycleText, eXformOp* op,
                           eRef<eModelCache>& opCache)
{
    eNode* found = a ? findNode(a, name) : nullptr;
    if (found && found->instanceOf(&eTransform::_TypeInfo))
    {
        if (found == static_cast<eNode*>(a))
            g->error("%s", cycleText);
        return static_cast<eTransform*>(found);
    }
    if (a && a->modelCache)
    {
        a->modelCache->attachXformOp(op, name, a);
        // The caller keeps the cache itself, so the later unhook goes to the cache that was hooked
        // even if the actor has another by then. The null returned here is not a failure.
        opCache = a->modelCache;
        return nullptr;
    }
    g->error("no bone named: '%s'", name.c_str());
    return nullptr;
}

void lookAtUnhook(eRef<eModelCache>& opCache, eXformOp* op, const eString& name, Actor* a)
{
    if (opCache)
        opCache->removeXformOp(op, name, a);
    opCache = nullptr;
}

void eLookAtCtrl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    unhookOperation();
    _rotCtrl = nullptr;
    _neckBone = nullptr;
    _boneName = s ? s->getStringProp(this, "boneName", eString("Dummy01")) : eString("Dummy01");
    eTransform* bone = lookAtFindBone(this, a, _boneName, "_neckBone==getActor(): cylcle eRef.", this, _opCache);
    if (!bone)
        return;
    eExtraRotMultiCtrl* c = new eExtraRotMultiCtrl();
    eCtrl<eSRP>* old = bone->getSRPCtrl();
    if (old && old->instanceOf(&eExtraRotMultiCtrl::_TypeInfo))
    {
        // A second look-at gadget on one bone replaces the first one's
        // wrapper instead of stacking on it, and keeps the pose that wrapper
        // turned about (the bone's own when it had no animation).
        eExtraRotMultiCtrl* first = static_cast<eExtraRotMultiCtrl*>(old);
        c->inner = first->inner;
        c->baseSRP = first->inner ? eSRP(eCtorIDENTITY) : first->baseSRP;
    }
    else if (old)
    {
        c->inner = old;
        c->baseSRP = eSRP(eCtorIDENTITY);
    }
    else
        c->baseSRP = bone->localSRP;
    c->extraRot = c->currentRot = eQuat::identityQuat;
    // Holds until enter replaces it with the interpolationFactor property.
    c->interpolationFactor = 0.2f;
    _rotCtrl = c;
    bone->srpCtrl = c;
    c->zun3 = zun3;
    if (applyInWorld)
    {
        c->applyInWorld = true;
        c->parent = bone->getParentTransform();
    }
    c->postRotate = pitchPostRotated;
    // Set only on this route, since inControllerMode reads it.
    _neckBone = bone;
}

void eLookAtCtrl::unhookOperation()
{
    lookAtUnhook(_opCache, this, _boneName, actor);
}

void eLookAtCtrl::end(Actor* a, State* s)
{
    if (_neckBone && _rotCtrl)
    {
        eCtrl<eSRP>* now = _neckBone->getSRPCtrl();
        // Three cases: the wrapper is still on the bone and is taken off; it sits inside a
        // displacement wrapper, such as eGiraffeNeck's, and is cut out from there; or something
        // else is on the bone, such as the wrapper of a second look-at gadget, and that is left
        // alone.
        if (now == _rotCtrl.get())
            _neckBone->srpCtrl = _rotCtrl->inner;
        else if (now && now->instanceOf(&eExtraPosMultiCtrl::_TypeInfo))
        {
            eExtraPosMultiCtrl* p = static_cast<eExtraPosMultiCtrl*>(now);
            if (p->inner.get() != _rotCtrl.get())
                error("problems");
            p->inner = _rotCtrl->inner;
        }
    }
    _rotCtrl = nullptr;
    _neckBone = nullptr;
    unhookOperation();
    Gadget::end(a, s);
}

void eLookAtCtrl::enter(State* s)
{
    Gadget::enter(s);
    getRotCtrl_setInterpolationFactor(interpolationFactor);
}

void eLookAtCtrl::update(eAnimate*)
{
    if (enabled)
        return;
    // setRotation ignores calls while disabled, so the reset writes to the target directly.
    if (_rotCtrl)
        _rotCtrl->setRot(eQuat::identityQuat);
    else
        _targetRot = eQuat::identityQuat;
}

void eLookAtCtrl::restart()
{
    Gadget::restart();
    _targetRot = _currentRot = eQuat::identityQuat;
    // A factor of 1 makes apply jump to the target in one call, until a new factor is set.
    _opInterpolation = 1.0f;
    if (_rotCtrl)
        _rotCtrl->resetRot();
}

void eLookAtCtrl::setRotation(const eQuat& q)
{
    if (!enabled)
        return;
    if (_rotCtrl)
        _rotCtrl->setRot(q);
    else
        _targetRot = q;
}

void eLookAtCtrl::setAngle(int units)
{
    if (enabled)
        setRotation(lookAtRotation(lookAtAxis(pitchAxis), units));
}

void eLookAtCtrl::getRotCtrl_setInterpolationFactor(float f)
{
    if (_rotCtrl)
        _rotCtrl->interpolationFactor = f;
    else
        _opInterpolation = f;
}

void eLookAtCtrl::apply(eMatrix4& m)
{
    // The blend advances per call and not by elapsed time. With a factor of 0.2 about 0.8 of the
    // gap remains after one call and 0.64 after two.
    _currentRot = nlerpQuat(_currentRot, _targetRot, _opInterpolation);
    // With row vectors, the rotation acts first, in the bone's own frame.
    m = m * eMatrix4(_currentRot);
    applyNext(m);
}
