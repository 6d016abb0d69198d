/*
 * Routes steering between a pad gadget, a driver's own stick value and the actor. begin looks up
 * the pad for the state, stickX then chooses the source for the threshold questions, and update
 * reports to the actor.
 */
#include "game/riding/HorseAccessControl.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/input/PadGadget.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eHorseAccessControl, Gadget, 0x7D091ED, TYPE_CLASS, eHorseAccessControl::handler, nullptr, 0)

eHorseAccessControl::eHorseAccessControl() : pad(nullptr), stick(0.0f), brakeRequested(false) {}

int eHorseAccessControl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumEvent("brake", nullptr);
        e->enumEvent("jump", nullptr);
        e->enumEvent("speed", nullptr);
        enumMethod<&eHorseAccessControl::enableSteering>(e, "enableSteering", t);
        enumMethod<&eHorseAccessControl::disableSteering>(e, "disableSteering", t);
        enumMethod<&eHorseAccessControl::leftXGt>(e, "leftXGt", t);
        enumMethod<&eHorseAccessControl::leftXLt>(e, "leftXLt", t);
        enumMethod<&eHorseAccessControl::stickLeft>(e, "stickLeft", t);
        enumMethod<&eHorseAccessControl::stickRight>(e, "stickRight", t);
        enumMethod<&eHorseAccessControl::brake>(e, "brake", t);
        // Scripts see this method as "stick", a name the C++ class already uses for its field.
        enumMethod<&eHorseAccessControl::stickQuery>(e, "stick", t);
    }
    return Gadget::handler(self, msg);
}

void eHorseAccessControl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Null when the state has no pad gadget, which makes stickX fall back to the driver's value.
    pad = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
}

void eHorseAccessControl::restart()
{
    stick = ePoint3(0.0f);
    brakeRequested = false;
}

void eHorseAccessControl::update(eAnimate*)
{
    // The request is not cleared here, so "brake" is sent every update until the driver or a
    // restart resets it.
    if (actor)
        sendv(actor, brakeRequested ? "brake" : "speed");
}

float eHorseAccessControl::stickX() const
{
    return pad ? pad->getLeftStick().x : stick.x;
}

void eHorseAccessControl::toPad(const char* name)
{
    // Without a pad, switching the steering on or off has no effect.
    if (!pad)
        return;
    eMsg msg{eString(name)};
    send(pad, &msg);
}

void eHorseAccessControl::enableSteering()
{
    toPad("enableSteering");
}

void eHorseAccessControl::disableSteering()
{
    toPad("disableSteering");
}

bool eHorseAccessControl::leftXGt(float t)
{
    // Both tests are strict: with the stick exactly at t, leftXGt and leftXLt are both false.
    return stickX() > t;
}

bool eHorseAccessControl::leftXLt(float t)
{
    return stickX() < t;
}
