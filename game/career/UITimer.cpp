/*
 * Keeps a time in frames and writes it to a layout text on each running update and whenever a
 * script sets it. begin() has to find the text node before anything can show; without the node the
 * time still counts. The formatting is a free function because it needs nothing of the timer's
 * state.
 */
#include "game/career/UITimer.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "engine/render/Font.h"
#include "engine/ui/UITextArea.h"

E_TYPE_IMPL(eUITimer, eUIRoot, 0xb4b5f94, TYPE_CLASS, eUITimer::handler, nullptr, 0)

eUITimer::eUITimer() = default;
eUITimer::~eUITimer() = default;

int eUITimer::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUITimer::startTimer>(e, "startTimer", t);
        enumMethod<&eUITimer::stopTimer>(e, "stopTimer", t);
        enumMethod<&eUITimer::getTime>(e, "getTime", t);
        enumMethod<&eUITimer::setCountdown>(e, "setCountdown", t);
        enumMethod<&eUITimer::setTime>(e, "setTime", t);
        enumMethod<&eUITimer::show>(e, "show", t);
    }
    return eUIRoot::handler(self, msg);
}

eStringW formatFrameTime(float t)
{
    // Single precision throughout, so a time shows the same on every host.
    // A script's time far out of range (or not a number) is held where the
    // parts still fit an int.
    if (!(t > -1.0e9f))
        t = t != t ? 0.0f : -1.0e9f;
    if (t > 1.0e9f)
        t = 1.0e9f;
    // Each part is what the larger ones leave over: 2745 frames give 1 minute, the remaining 945
    // give 31 seconds, and the last 15 give 100 * 15 / 30 = 50 hundredths, so "01:31.50".
    const int minutes = int(t / 1800.0f);
    const int seconds = int((t - 1800.0f * float(minutes)) / 30.0f);
    const int hundredths = int(100.0f * (t - 1800.0f * float(minutes) - 30.0f * float(seconds)) / 30.0f);
    eStringW s;
    s.printf("%d%d:%d%d.%d%d", minutes / 10, minutes % 10, seconds / 10, seconds % 10, hundredths / 10,
             hundredths % 10);
    return s;
}

void eUITimer::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    timeNode = layoutText(this, "time");
    if (timeNode)
    {
        timeNode->_font = theDigitsFont;
        timeNode->setText(eStringW());
    }
}

// Leaves the text blank and the clock stopped, so startTimer() is needed again; the counting
// direction is kept.
void eUITimer::restart()
{
    eUIRoot::restart();
    running = false;
    time = 0.0f;
    if (timeNode)
        timeNode->setText(eStringW());
}

void eUITimer::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    if (!running)
        return;
    const float d = clock ? clock->getDelta() : 0.0f;
    time += countdown ? -d : d;
    ePoint4 colour(1.0f, 1.0f, 1.0f, 1.0f);
    // Only a time that has passed below zero turns red: 0.5 less a delta of 1 is -0.5, shown as a
    // red zero. The timer goes on running, so later updates pass zero again and keep the colour.
    if (time < 0.0f)
    {
        colour = ePoint4(1.0f, 0.0f, 0.0f, 1.0f);
        time = 0.0f;
    }
    if (timeNode)
        timeNode->setFontColor(colour);
    showTime();
}

void eUITimer::setTime(float frames)
{
    time = frames;
    showTime();
}

void eUITimer::showTime()
{
    if (timeNode)
        timeNode->setText(formatFrameTime(time));
}

void eUITimer::show(bool on)
{
    playLayoutEffect(this, "show", on);
}
