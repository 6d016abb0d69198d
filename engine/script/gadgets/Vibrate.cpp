/*
 * Turns script messages, elapsed time and native requests into commands for one motor, all sent
 * through motor(), which drops them while _isVibrationEnabled is 0. The handler starts and stops
 * the timed rumbles or the pack; update then advances the clocks and ends a rumble whose time is
 * up, while pack() picks the current stage. turnVibration and killVibrations work beside this on
 * the shared holder list _gadgets, which belongs to no single instance.
 */
#include "engine/script/gadgets/Vibrate.h"

#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eVibrate, Gadget, 0x2FBAE, TYPE_CLASS, eVibrate::handler, nullptr, 0)

unsigned char eVibrate::_isVibrationEnabled = 1;
eArray<Gadget*> eVibrate::_gadgets;

namespace
{
void motor(int power)
{
    if (eVibrate::_isVibrationEnabled)
        eInputManager::setVibration(0, 0, 0, power);
}
} // namespace

// The lambda reads the flag at each call, so a "-novbr" parsed after installation still counts.
void installVibrationSwitch()
{
    eInputManager::_Hooks.isVibrationEnabled = [] { return eVibrate::_isVibrationEnabled != 0; };
}

eVibrate::eVibrate()
    : leftTime(5.0f), rightTime(5.0f), leftElapsed(0.0f), rightElapsed(0.0f), leftOn(false), rightOn(false),
      packing(false), packIsLooped(false), packTimeNow(0.0f), packTime{}, packPower{}
{
}

int eVibrate::handler(eObject* self, eMsg* msg)
{
    // This comes before any use of self, since the option sets a static flag and needs no
    // instance.
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (v && v->instanceOf(&eString2::_TypeInfo) && static_cast<eString2*>(v)->value == "-novbr")
        {
            _isVibrationEnabled = 0;
            return 1;
        }
        return eObject::handler(self, msg);
    }
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("beginVibrateL", &eFloat::_TypeInfo);
            e->enumMsg("beginVibrateR", nullptr);
            e->enumMsg("endVibrateL", nullptr);
            e->enumMsg("endVibrateR", nullptr);
            e->enumMsg("setLeftTime", &eFloat::_TypeInfo);
            e->enumMsg("setRightTime", &eFloat::_TypeInfo);
            e->enumMsg("beginPack", &eFloat::_TypeInfo);
            e->enumMsg("endPack", nullptr);
            static const char* const times[4] = {"packTime0", "packTime1", "packTime2", "packTime3"};
            static const char* const powers[4] = {"packPower0", "packPower1", "packPower2", "packPower3"};
            static const float timeDefaults[4] = {4.0f, 10.0f, 18.0f, 25.0f};
            static const float powerDefaults[4] = {0.7f, 0.5f, 0.3f, 0.1f};
            // Each float takes 4 bytes, so stage i of the array lies 4 * i bytes past its start.
            for (int i = 0; i < 4; ++i)
                e->enumAutoFProp3(times[i], int(offsetof(eVibrate, packTime) + 4 * size_t(i)), timeDefaults[i]);
            for (int i = 0; i < 4; ++i)
                e->enumAutoFProp3(powers[i], int(offsetof(eVibrate, packPower) + 4 * size_t(i)), powerDefaults[i]);
            e->enumAutoBProp3("packIsLooped", int(offsetof(eVibrate, packIsLooped)), false);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eVibrate* v = static_cast<eVibrate*>(self);
    float arg = 0.0f;
    eGetMessageNumber(msg, arg);
    if (msg->equals("beginVibrateL"))
    {
        // Script power runs from 0 to 1 and is clamped first: 2 gives 255 and -0.3 gives 0.
        float p = arg < 0.0f ? 0.0f : (arg > 1.0f ? 1.0f : arg);
        v->beginLeftVibrations(eFloatToInt(p * 255.0f));
    }
    else if (msg->equals("beginVibrateR"))
        v->beginRightVibrations();
    else if (msg->equals("endVibrateL"))
        v->endLeftVibrations();
    else if (msg->equals("endVibrateR"))
        v->endRightVibrations();
    else if (msg->equals("setLeftTime"))
        v->leftTime = arg;
    else if (msg->equals("setRightTime"))
        v->rightTime = arg;
    else if (msg->equals("beginPack"))
    {
        v->packing = true;
        v->packTimeNow = 0.0f;
    }
    else if (msg->equals("endPack"))
    {
        v->packing = false;
        v->endLeftVibrations();
        v->endRightVibrations();
    }
    else
        return eObject::handler(self, msg);
    return 1;
}

void eVibrate::beginLeftVibrations(int power)
{
    motor(power);
    leftOn = true;
    leftElapsed = 0.0f;
}

void eVibrate::beginRightVibrations()
{
    motor(255);
    rightOn = true;
    rightElapsed = 0.0f;
}

void eVibrate::endLeftVibrations()
{
    motor(0);
    leftOn = false;
}

void eVibrate::endRightVibrations()
{
    motor(0);
    rightOn = false;
}

// Removal moves the last holder into the gap, so order is not kept: dropping A from A, B, C leaves
// C, B. A holder listed twice would need two releases, hence the check before adding.
void eVibrate::turnVibration(Gadget* holder, bool on)
{
    int i = _gadgets.find(holder);
    if (on)
    {
        if (i < 0)
            _gadgets.add(holder);
        motor(255);
        return;
    }
    if (i >= 0)
    {
        _gadgets[i] = _gadgets[_gadgets.length() - 1];
        _gadgets.pop();
    }
    if (_gadgets.isEmpty())
        motor(0);
}

void eVibrate::killVibrations()
{
    _gadgets.empty();
    motor(0);
    eInputManager::update();
    eInputManager::resetVibration();
}

// packTime holds end times counted from the pack's start, not durations, and must rise from stage
// to stage because the first one not yet passed wins. With 4, 10, 18, 25 a time of 12 picks the
// third. Looped, 27 wraps to 2 and picks the first; the zero check is there because fmod by 0
// gives NaN.
void eVibrate::pack()
{
    if (packIsLooped && packTime[3] != 0.0f)
        packTimeNow = std::fmod(packTimeNow, packTime[3]);
    for (int i = 0; i < 4; ++i)
        if (packTimeNow <= packTime[i])
        {
            beginLeftVibrations(eFloatToInt(packPower[i] * 255.0f));
            return;
        }
}

void eVibrate::update(eAnimate* clock)
{
    float dt = clock ? clock->getDelta() : 0.0f;
    if (packing)
    {
        // The stage is chosen before time advances, so the first update after beginPack plays time
        // 0.
        pack();
        packTimeNow += dt;
    }
    else if (leftOn && leftTime > 0.0f)
    {
        // Reached only without a pack. A leftTime of 0 or less has no timeout, so the rumble lasts
        // until it is ended.
        leftElapsed += dt;
        if (leftElapsed >= leftTime)
            endLeftVibrations();
    }
    if (rightOn && rightTime > 0.0f)
    {
        rightElapsed += dt;
        if (rightElapsed >= rightTime)
            endRightVibrations();
    }
}

void eVibrate::restart()
{
    packing = false;
    endLeftVibrations();
    endRightVibrations();
    motor(0);
}

void eVibrate::end(Actor* a, State* s)
{
    _gadgets.empty();
    motor(0);
    endLeftVibrations();
    endRightVibrations();
    eInputManager::update();
    Gadget::end(a, s);
}
