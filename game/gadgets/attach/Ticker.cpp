/*
 * Sends "tick" to its actor at a set interval while active. start arms it with an empty
 * accumulator, update adds the clock's steps and sends, and restart disarms it.
 */
#include "game/gadgets/attach/Ticker.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>

E_TYPE_IMPL(eTicker, Gadget, 0x7BB3CDE4, TYPE_CLASS, eTicker::handler, nullptr, 0)

eTicker::eTicker() : active(false), accumulated(0.0f), interval(0.0f) {}

int eTicker::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumEvent("tick", nullptr);
        enumMethod<&eTicker::start>(e, "start", &_TypeInfo);
        enumMethod<&eTicker::stop>(e, "stop", &_TypeInfo);
        enumMethod<&eTicker::isActive>(e, "isActive", &_TypeInfo);
        e->enumAutoFProp3("interval", E_OFFSETOF(eTicker, interval), 0.0f);
    }
    (void)self;
    return Gadget::handler(self, msg);
}

// Calling this while already active begins a fresh period and discards the time gathered.
void eTicker::start()
{
    active = true;
    accumulated = 0.0f;
}

void eTicker::restart()
{
    Gadget::restart();
    active = false;
    accumulated = 0.0f;
}

void eTicker::update(eAnimate* clock)
{
    if (!active)
        return;
    // A zero interval ticks on every update, without looking at the clock.
    if (interval == 0.0f)
    {
        sendv(actor, "tick");
        return;
    }
    // A stopped or reversed clock changes nothing: the period never runs
    // backwards, and a paused game does not work off its backlog.
    const float step = clock ? clock->getDelta() : 0.0f;
    if (!(step > 0.0f))
        return;
    accumulated += step;
    // At most one tick per update, with the rest carried over: interval 10 and steps of 4 give 4,
    // 8, 12, then a tick with 2 left.
    if (accumulated > interval)
    {
        // Subtracted before sending, so a handler that calls start leaves the accumulator at zero.
        accumulated -= interval;
        sendv(actor, "tick");
    }
}
