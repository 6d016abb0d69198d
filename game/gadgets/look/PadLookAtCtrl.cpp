/*
 * Decides on each update whether the head follows a target, glances at random or rests, and passes
 * the matching rotation to the look-at base. Messages set or clear the target and the forced flag,
 * which update then reads: a forced target is followed at once and ends the update, a plain one
 * alternates between looking and pausing, and with no target a random glance may start. Each timer
 * counts through both its active and its pausing phase and goes back to zero when the phase
 * changes. begin clears whatever an earlier run left behind.
 */
#include "game/gadgets/look/PadLookAtCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/gadgets/look/LookAtMeZun.h"
#include "game/input/PadGadget.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(ePadLookAtCtrl, eLookAtCtrl, 0x3c1a9215, TYPE_CLASS, ePadLookAtCtrl::handler, nullptr, 0)

bool (*ePadLookAtCtrl::_IsReplay)() = nullptr;

namespace
{
// 70 degrees in 16-bit units: how far the head turns either way.
constexpr int kLimit = 0x31c7;
// A target farther than this from a disabled head is forgotten.
constexpr float kForgetDistance = 5000.0f;
} // namespace

ePadLookAtCtrl::ePadLookAtCtrl()
    : _padGadget(nullptr), usePadGadget(false), frequency(0.03f), lookAtTimeOut(30.0f), notLookTimeOut(30.0f),
      _lookTimer(0.0f), _looking(false), secondAxis(1), rndLookTime(30.0f), rndNotLookTimeOut(30.0f), _rndTimer(0.0f),
      rndFrequency(0.5f), _rndLooking(false), _rndHeadingGoal(0), _rndElevationGoal(0), _rndHeading(0),
      _rndElevation(0), _forced(false)
{
}

ePadLookAtCtrl::~ePadLookAtCtrl() = default;

int ePadLookAtCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoBProp3("usePadGadget", E_OFFSETOF(ePadLookAtCtrl, usePadGadget), false);
            e->enumAutoFProp3("lookAtTimeOut", E_OFFSETOF(ePadLookAtCtrl, lookAtTimeOut), 30.0f);
            e->enumAutoFProp3("notLookTimeOut", E_OFFSETOF(ePadLookAtCtrl, notLookTimeOut), 30.0f);
            e->enumAutoFProp3("frequency", E_OFFSETOF(ePadLookAtCtrl, frequency), 0.03f);
            e->enumAutoFProp3("rndLookTime", E_OFFSETOF(ePadLookAtCtrl, rndLookTime), 30.0f);
            e->enumAutoFProp3("rndNotLookTimeOut", E_OFFSETOF(ePadLookAtCtrl, rndNotLookTimeOut), 30.0f);
            e->enumAutoFProp3("rndFrequency", E_OFFSETOF(ePadLookAtCtrl, rndFrequency), 0.5f);
            e->enumAutoIProp3("secondAxis", E_OFFSETOF(ePadLookAtCtrl, secondAxis), 1);
            // Sent to the hero actor by the objects of interest: listeners,
            // so that they reach this gadget with their object.
            e->enumListener3("lookAtMePlease", &ePadLookAtCtrl::handler, &eLookAtMeZun::_TypeInfo);
            e->enumListener3("lookAtMe", &ePadLookAtCtrl::handler, &eLookAtMeZun::_TypeInfo);
            e->enumListener3("stopLooking", &ePadLookAtCtrl::handler, &eLookAtMeZun::_TypeInfo);
        }
        // The base gets the enumeration as well, so that its own properties are listed next to
        // these.
        return eLookAtCtrl::handler(self, msg);
    }
    if (!self)
        return eLookAtCtrl::handler(self, msg);
    ePadLookAtCtrl* p = static_cast<ePadLookAtCtrl*>(static_cast<Gadget*>(self));
    const bool please = msg->equals("lookAtMePlease");
    if (please || msg->equals("lookAtMe"))
    {
        // A message without an object, or with one of another type, leaves the current target
        // alone but still counts as handled.
        eRefCounter* o = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        if (o && o->instanceOf(&eLookAtMeZun::_TypeInfo))
            p->acquireTarget(static_cast<eLookAtMeZun*>(o), !please);
        return 1;
    }
    if (msg->equals("stopLooking"))
    {
        // Drops the current target without comparing it with the object in the message. _looking
        // is cleared too, as it would otherwise keep the rest pose at the end of update from being
        // set.
        p->releaseTarget();
        p->_looking = false;
        p->_forced = false;
        return 1;
    }
    return eLookAtCtrl::handler(self, msg);
}

// The latest request wins: it replaces an earlier target, and a plain request also ends a forced
// look. Looking starts with the timer at zero, so a new target is looked at straight away and not
// after a pause.
void ePadLookAtCtrl::acquireTarget(eLookAtMeZun* t, bool forced)
{
    _lookTimer = 0.0f;
    _looking = true;
    _lookTarget = t;
    _forced = forced;
}

void ePadLookAtCtrl::releaseTarget()
{
    _lookTarget = nullptr;
}

void ePadLookAtCtrl::begin(Actor* a, State* s)
{
    eLookAtCtrl::begin(a, s);
    releaseTarget();
    _padGadget = nullptr;
    _lookTimer = 0.0f;
    _looking = false;
    if (usePadGadget)
    {
        // Without a pad gadget the error is reported and the pointer stays null, which update
        // tests before it uses it.
        _padGadget = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
        if (!_padGadget)
            error("no ePagGadget.");
    }
    _rndTimer = 0.0f;
    _rndLooking = false;
    _forced = false;
}

void ePadLookAtCtrl::restart()
{
    eLookAtCtrl::restart();
    releaseTarget();
    _looking = false;
    _lookTimer = 0.0f;
    _forced = false;
}

void ePadLookAtCtrl::update(eAnimate* clock)
{
    // This test comes before the base's update, so that a replayed frame moves neither the timers
    // nor the base.
    if (_IsReplay && _IsReplay())
        return;
    const float dt = clock ? clock->getDelta() : 0.0f;
    eLookAtCtrl::update(clock);
    if (!enabled)
    {
        // While disabled, the phases start over but a near target is kept. Once enabled again, a
        // forced target is followed at once, whereas a plain one first waits out a whole
        // notLookTimeOut.
        _rndLooking = false;
        _rndTimer = 0.0f;
        _lookTimer = 0.0f;
        _looking = false;
        if (_lookTarget && actor && dist(_lookTarget->getLookPoint(), actor->getPos()) > kForgetDistance)
        {
            releaseTarget();
            _forced = false;
        }
        return;
    }
    // lookAtTarget and randomGlance set factors of their own afterwards, so this one lasts only
    // through updates in which neither runs.
    if (theMPGame.isMPClient())
        getRotCtrl_setInterpolationFactor(interpolationFactor);
    if (_forced && _lookTarget)
    {
        lookAtTarget();
        return;
    }
    if (_lookTarget && !_rndLooking)
    {
        _lookTimer += dt;
        if (_looking)
        {
            if (_lookTimer < lookAtTimeOut)
                lookAtTarget();
            else
            {
                // The zeroed timer also fails the pause test just below, so a look cannot end and
                // start again in the same update.
                _lookTimer = 0.0f;
                _looking = false;
            }
        }
        // The chance is drawn only once the pause is over. With the defaults that is more than 30
        // frames, then 3 in 100 on each update, or about 33 further updates on average.
        if (!_looking && _lookTimer > notLookTimeOut && eRnd::ranf() < frequency)
        {
            _looking = true;
            _lookTimer = 0.0f;
        }
    }
    if (!_lookTarget)
    {
        _rndTimer += dt;
        if (_rndLooking)
        {
            if (_rndTimer < rndLookTime)
                randomGlance();
            else
            {
                _rndTimer = 0.0f;
                _rndLooking = false;
            }
        }
        if (!_rndLooking && _rndTimer > rndNotLookTimeOut && eRnd::ranf() < rndFrequency)
        {
            _rndTimer = 0.0f;
            _rndLooking = true;
            const float r1 = eRnd::ranf();
            const float r2 = eRnd::ranf();
            // For random numbers from 0 to 1 the heading spans -70 to 70 degrees and the elevation
            // 12 to -48, so it leans to one side. For example, r1 = 0.75 gives 35 degrees and r2 =
            // 0.7 gives -30. Both ranges fit in 16 bits.
            _rndHeadingGoal = int16_t(lookAtTrunc(kLookAtUnitsPerDegree * 70.0f * 2.0f * (r1 - 0.5f)));
            _rndElevationGoal = int16_t(lookAtTrunc(kLookAtUnitsPerDegree * 30.0f * 2.0f * (0.2f - r2)));
        }
    }
    // Only a gadget with a pad goes back to the rest pose by itself; without one, no new rotation
    // is set here between looks.
    if (_padGadget && !_looking && !_rndLooking)
        setRotation(eQuat::identityQuat);
}

// Needs both a target and an actor, as neither is tested here; update calls it only while
// _lookTarget is set.
void ePadLookAtCtrl::lookAtTarget()
{
    getRotCtrl_setInterpolationFactor(0.1f);
    const int h0 = lookAtHeading(actor->getRot());
    // The vector runs from the target to a point 70 units above the actor's position. A target
    // straight along the world's -y axis therefore has heading 0, and one lower than that point
    // has a positive elevation.
    const ePoint3 d = actor->getPos() + ePoint3(0.0f, 0.0f, 70.0f) - _lookTarget->getLookPoint();
    // Wrapping keeps the difference of the two headings within half a turn, so the limits also
    // hold where the angle jumps from one end of its range to the other.
    int a = lookAtWrap16(lookAtTrunc(std::atan2(d.x, d.y) * kLookAtUnitsPerRadian) - h0);
    bool outOfView = false;
    // A target 90 degrees to the side is 16384 units away, beyond the limit of 12743. A forced
    // look stops at 12743; a plain one takes 0 for the heading and, through outOfView, for the
    // elevation too, so the head faces forward.
    if (a < -kLimit || a > kLimit)
    {
        outOfView = !_forced;
        a = _forced ? (a < 0 ? -kLimit : kLimit) : 0;
    }
    int e = lookAtWrap16(lookAtTrunc(std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * kLookAtUnitsPerRadian));
    if (_forced)
        e = e < -kLimit ? -kLimit : (e > kLimit ? kLimit : e);
    else if (outOfView || e < -kLimit || e > kLimit)
        e = 0;
    const eQuat qh = lookAtRotation(lookAtAxis(pitchAxis), a);
    const eQuat qe = lookAtRotation(lookAtAxis(secondAxis), e);
    // Rotations do not commute: randomGlance multiplies in the same order, so equal angles give
    // the same pose in both.
    setRotation(qe * qh);
}

void ePadLookAtCtrl::randomGlance()
{
    // The easing below already shapes the movement over time, so the factor is 1 here and not the
    // 0.1 of lookAtTarget.
    getRotCtrl_setInterpolationFactor(1.0f);
    const float T = rndLookTime, t = _rndTimer;
    // With rndLookTime at 30, the turn runs up to frame 10 and the return starts after frame 20.
    // At t = 5 and again at t = 25 the value given to ease is 0.5. In between neither branch runs,
    // and the angles stay as last written.
    if (t < T / 3.0f)
    {
        const float k = ease(3.0f * t / T, 0.5f, 0.5f);
        _rndHeading = int16_t(lookAtTrunc(float(_rndHeadingGoal) * k));
        _rndElevation = int16_t(lookAtTrunc(float(_rndElevationGoal) * k));
    }
    else if (t > 2.0f * T / 3.0f)
    {
        const float k = ease(3.0f * (t - 2.0f * T / 3.0f) / T, 0.5f, 0.5f);
        _rndHeading = int16_t(lookAtTrunc(float(_rndHeadingGoal) * (1.0f - k)));
        _rndElevation = int16_t(lookAtTrunc(float(_rndElevationGoal) * (1.0f - k)));
    }
    const eQuat qh = lookAtRotation(lookAtAxis(pitchAxis), _rndHeading);
    const eQuat qe = lookAtRotation(lookAtAxis(secondAxis), _rndElevation);
    setRotation(qe * qh);
}
