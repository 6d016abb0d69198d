/*
 * Keeps a float that either rests at target or moves there from an earlier value along an ease
 * curve. A positive duration marks a running blend; computeValue works out the value from the
 * clock on demand, so nothing needs updating per frame. handler declares the properties and
 * messages to scripts and turns incoming messages into set and blend calls.
 */
#include "engine/script/gadgets/FloatValue.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/String.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"

#include <cstddef>
#include <cstring>

eFloatValue::eFloatValue()
    : blendTime(0.0f), easeFrom(25.0f), easeTo(25.0f), clock(nullptr), target(0.0f), from(0.0f), duration(0.0f),
      startTime(0.0f)
{
    restart(nullptr);
}

void eFloatValue::restart(eAnimate* c)
{
    clock = c;
    // startTime was read from the previous clock, so a running blend cannot carry over; the value
    // goes to its target.
    duration = 0.0f;
}

void eFloatValue::set(float v)
{
    target = v;
    duration = 0.0f;
}

void eFloatValue::blend(float v, float t)
{
    if (t > 0.0f)
    {
        // Must be read before target and duration change. A blend interrupted halfway then goes on
        // from where it stands instead of jumping.
        from = computeValue();
        startTime = getTime();
    }
    target = v;
    duration = t;
}

float eFloatValue::getTime() const
{
    return clock ? clock->getOuterTime() : 0.0f;
}

float eFloatValue::computeValue() const
{
    if (duration <= 0.0f)
        return target;
    float elapsed = getTime() - startTime;
    // With startTime 4 and duration 2, time 5 gives u = 0.5 and time 6 ends the blend. A clock
    // earlier than startTime counts as no time elapsed.
    float u = (elapsed > 0.0f ? elapsed : 0.0f) / duration;
    if (u >= 1.0f)
    {
        // duration is mutable for this: once ended, the blend stays ended even if the clock later
        // runs back.
        duration = 0.0f;
        return target;
    }
    float e = ease(u, 0.2f * easeFrom, 0.2f * easeTo);
    return from + e * (target - from);
}

namespace
{
// The word after "<name>_" in text, or null when text is not of that form.
const char* wordAfter(const eString& text, const char* name)
{
    size_t n = std::strlen(name);
    const char* t = text.c_str();
    // For the name "speed", "speed_set" gives "set", while "speedUp_set" has 'U' at index 5 and
    // gives null. Equal first n characters guarantee that t[n] can be read.
    if (std::strncmp(t, name, n) != 0 || t[n] != '_')
        return nullptr;
    return t + n + 1;
}

// The object a message carries, or null.
eRefCounter* carried(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}
} // namespace

int eFloatValue::handler(void* owner, int offset, const char* name, eMsg* msg, float dflt)
{
    (void)owner;
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eString n(name);
        // The offset is that of the whole value within its owner, so each field adds its own
        // position.
        e->enumAutoFProp3((n + "_blendTime").c_str(), offset + int(offsetof(eFloatValue, blendTime)), 0.0f);
        e->enumAutoFProp3((n + "_easeFrom").c_str(), offset + int(offsetof(eFloatValue, easeFrom)), 25.0f);
        e->enumAutoFProp3((n + "_easeTo").c_str(), offset + int(offsetof(eFloatValue, easeTo)), 25.0f);
        // The setting itself arrives as "propChanged" and blends.
        e->enumAutoFProp3(name, Property::OFFSET_MESSAGE, dflt);
        e->enumMsg((n + "_blend").c_str(), &eFloatPair::_TypeInfo);
        e->enumMsg((n + "_blend").c_str(), &eFloat::_TypeInfo);
        e->enumMsg((n + "_set").c_str(), &eFloat::_TypeInfo);
        e->enumMsg((n + "_setDefault").c_str(), nullptr);
        e->enumMsg((n + "_blendDefault").c_str(), &eFloat::_TypeInfo);
        e->enumMsg((n + "_blendToDefault").c_str(), &eFloat::_TypeInfo);
        return -1;
    }
    if (msg->equals("propChanged") && msg->instanceOf(&ePropChangedMsg::_TypeInfo))
    {
        ePropChangedMsg* p = static_cast<ePropChangedMsg*>(msg);
        if (!p->key || *p->key != name || !p->property)
            return -1;
        // Takes blendTime as the duration, so a blendTime of 0 changes the value at once.
        blend(p->property->getFloatValue(p->actor));
        return 1;
    }
    const char* word = wordAfter(msg->name, name);
    if (!word)
        return -1;
    // Handled ahead of the argument check because this message is declared without one.
    if (std::strcmp(word, "setDefault") == 0)
    {
        set(dflt);
        return 1;
    }
    // The rest take an argument: a pair, or a number in whatever form it was
    // sent (a script's boxed float, sendf, sendi, a Float gadget).
    eRefCounter* value = carried(msg);
    float number = 0.0f;
    const bool isNumber = eGetMessageNumber(msg, number);
    // From here on value is not null whenever isNumber is false; the error report under "blend"
    // depends on that.
    if (!value && !isNumber)
        return -1;
    if (std::strcmp(word, "blend") == 0)
    {
        if (value && value->instanceOf(&eFloatPair::_TypeInfo))
        {
            const eFloatPair* pair = static_cast<const eFloatPair*>(value);
            blend(pair->first, pair->second);
        }
        else if (isNumber)
            blend(number);
        else
            errorf("%s::blend(): unknown msg type %s.", name, value->getType()->name);
        // An argument of an unknown type is logged and still counts as handled.
        return 1;
    }
    if (std::strcmp(word, "blendDefault") == 0)
    {
        blend(dflt);
        return 1;
    }
    // The rest read the number; anything else is not theirs.
    if (!isNumber)
        return -1;
    if (std::strcmp(word, "set") == 0)
    {
        set(number);
        return 1;
    }
    if (std::strcmp(word, "blendToDefault") == 0)
    {
        // Here the number is the blend time, not the value.
        blend(dflt, number);
        return 1;
    }
    return -1;
}
