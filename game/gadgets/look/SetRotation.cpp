/*
 * Drives one bone's rotation controller, either through a timed turn to a requested angle or
 * toward another player. For the timed turn, setGoal stores the start, the goal and a zero elapsed
 * time; update then moves the current angle and writes it to _rotCtrl itself, without the base
 * update. The targeting gadget works out its angle afresh on each update, hands it to setAngle and
 * then runs the base update.
 */
#include "game/gadgets/look/SetRotation.h"

#include "engine/anim/Animate.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eSetRotation, eLookAtCtrl, 0x3c1a9145, TYPE_CLASS, eSetRotation::handler, nullptr, 0)
E_TYPE_IMPL(eBoneMPAutoTargeting, eLookAtCtrl, 0x3c14efbe, TYPE_CLASS, eBoneMPAutoTargeting::handler, nullptr, 0)

namespace
{
// The bone must carry the controller the gadget drives.
void needController(eLookAtCtrl* g)
{
    if (!g->getRotCtrl())
        g->error("no bone named: '%s'", g->_boneName.c_str());
}
} // namespace

eSetRotation::eSetRotation() : _startAngle(0.0f), _goalAngle(0.0f), _currentAngle(0.0f), _elapsed(999.0f), maxTime(10.0f)
{
}

int eSetRotation::handler(eObject* self, eMsg* msg)
{
    // Listing properties uses member offsets and needs no instance, so it comes before any test of
    // self.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("setRotation", &eFloat::_TypeInfo);
            e->enumAutoFProp3("maxTime", E_OFFSETOF(eSetRotation, maxTime), 10.0f);
        }
        return eLookAtCtrl::handler(self, msg);
    }
    if (self && msg->equals("setRotation"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        static_cast<eSetRotation*>(static_cast<Gadget*>(self))->setGoal(v);
        return 1;
    }
    return eLookAtCtrl::handler(self, msg);
}

// Starting from the current angle keeps an interrupted turn continuous: a turn from 0 to 90 cut at
// 45 goes on from 45, with a full maxTime ahead of it.
void eSetRotation::setGoal(float degrees)
{
    _startAngle = _currentAngle;
    _goalAngle = degrees;
    _elapsed = 0.0f;
}

void eSetRotation::begin(Actor* a, State* s)
{
    eLookAtCtrl::begin(a, s);
    needController(this);
    _startAngle = _goalAngle = _currentAngle = 0.0f;
    // With the default maxTime of 10 this puts f near 100, far past the end of a turn, until
    // setGoal zeroes it.
    _elapsed = 999.0f;
}

void eSetRotation::restart()
{
    eLookAtCtrl::restart();
    _startAngle = _goalAngle = _currentAngle = 0.0f;
    _elapsed = 999.0f;
    if (_rotCtrl)
        _rotCtrl->setRot(lookAtRotation(lookAtAxis(pitchAxis), 0));
}

void eSetRotation::update(eAnimate* clock)
{
    if (!enabled)
        return;
    _elapsed += clock ? clock->getDelta() : 0.0f;
    const float f = _elapsed / maxTime;
    float span = _goalAngle - _startAngle;
    // Start 0, goal 90, maxTime 10 and 5 frames elapsed give f = 0.5 and 45 degrees. From 90 to 90
    // the span becomes 360, so the turn ends at 450, the same heading.
    if (std::fabs(span) < 0.1f)
        span = 360.0f;
    // A zero or negative maxTime gives an infinite or NaN f: the turn is
    // taken as finished.
    _currentAngle = f <= 1.0f ? _startAngle + span * f : _startAngle + span;
    if (_rotCtrl)
        _rotCtrl->setRot(lookAtRotation(lookAtAxis(pitchAxis), lookAtTrunc(_currentAngle * kLookAtUnitsPerDegree)));
}

eBoneMPAutoTargeting::eBoneMPAutoTargeting() : _maxAngle(160.0f), _minAngle(-160.0f), _targetActor(nullptr), _pitchMult(1.0f)
{
}

int eBoneMPAutoTargeting::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("activate", nullptr);
            e->enumMsg("deactivate", nullptr);
        }
        return eLookAtCtrl::handler(self, msg);
    }
    if (self && msg->equals("activate"))
        return 1;
    if (self && msg->equals("deactivate"))
    {
        eBoneMPAutoTargeting* g = static_cast<eBoneMPAutoTargeting*>(static_cast<Gadget*>(self));
        if (g->_rotCtrl)
            g->_rotCtrl->setRot(eQuat::identityQuat);
        return 1;
    }
    return eLookAtCtrl::handler(self, msg);
}

void eBoneMPAutoTargeting::begin(Actor* a, State* s)
{
    eLookAtCtrl::begin(a, s);
    // Checked first because the next lines use _rotCtrl without a null test.
    needController(this);
    _rotCtrl->applyInWorld = true;
    _rotCtrl->parent = _neckBone->getParentTransform();
}

void eBoneMPAutoTargeting::update(eAnimate* clock)
{
    enabled = true;
    // Looked up again on each update, so the uncounted pointer is not carried over from an earlier
    // one. The first other player in viewport order wins, not the nearest.
    _targetActor = nullptr;
    for (int i = 0; i < theMPGame.numViewports; ++i)
    {
        Actor* p = theMPGame.getPlayer(i);
        if (p && p != actor)
        {
            _targetActor = p;
            break;
        }
    }
    if (!_targetActor)
        setAngle(0);
    else
    {
        _maxAngle = 160.0f;
        _minAngle = -160.0f;
        _pitchMult = 1.0f;
        pitchAxis = 0;
        const ePoint3 d = actor->getPos() - _targetActor->getPos();
        const int h0 = lookAtHeading(actor->getRot());
        // Wrapping must precede the clamp: headings of 170 and -170 degrees differ by 340, which
        // wraps to -20, whereas clamping 340 directly would give 160.
        int a = lookAtWrap16(lookAtTrunc(std::atan2(d.x, d.y) * kLookAtUnitsPerRadian) - h0);
        a *= lookAtTrunc(_pitchMult);
        const int lo = lookAtTrunc(_minAngle * kLookAtUnitsPerDegree), hi = lookAtTrunc(_maxAngle * kLookAtUnitsPerDegree);
        a = a < lo ? lo : (a > hi ? hi : a);
        setAngle(a);
    }
    eLookAtCtrl::update(clock);
}
