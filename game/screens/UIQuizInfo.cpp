/*
 * Compares one stored float with the value last seen on each update, and turns a difference into a
 * fresh caption and a restarted hide timer. begin sets the starting value and decides whether the
 * index may be read at all; update relies on that decision.
 */
#include "game/screens/UIQuizInfo.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/career/LayoutNodes.h"
#include "game/shell/LevelList.h"
#include "engine/ui/UITextArea.h"

#include <cstddef>

E_TYPE_IMPL(eUIQuizInfo, eUIRoot, 0x8947980, TYPE_CLASS, eUIQuizInfo::handler, nullptr, 0)

namespace
{
constexpr int kNumPersistentFloats = 256;
} // namespace

eUIQuizInfo::eUIQuizInfo() = default;
eUIQuizInfo::~eUIQuizInfo() = default;

int eUIQuizInfo::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoIProp3("infoPf", int(offsetof(eUIQuizInfo, infoPf)), 253);
        e->enumAutoFProp3("maxValue", int(offsetof(eUIQuizInfo, maxValue)), 30.0f);
    }
    return eUIRoot::handler(self, msg);
}

void eUIQuizInfo::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    desc = layoutText(this, "desc");
    watching = infoPf >= 0 && infoPf < kNumPersistentFloats;
    if (!watching)
    {
        cerror("ID <%i> out of range. Valid range is [0..%i>", infoPf, kNumPersistentFloats);
        return;
    }
    // Taking the present value as the starting point keeps the panel from popping up at the first
    // update for progress made earlier.
    lastValue = theGame.getPersistentFloat(infoPf);
}

void eUIQuizInfo::restart()
{
    // Only the timer restarts; lastValue stays, so a change not yet noticed is still shown by the
    // next update.
    eUIRoot::restart();
    shownTime = 0.0f;
}

void eUIQuizInfo::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    shownTime += clock ? clock->getDelta() : 0.0f;
    if (!watching)
        return;
    const float v = theGame.getPersistentFloat(infoPf);
    if (v != lastValue)
    {
        if (desc)
        {
            eStringW text = theLang.convert(eString("bpd_answers"));
            eStringW count;
            // A stored 12 with the default maximum adds " 12/30" to the caption.
            count.printf(" %d/%d", eStoredFloatToInt(v), eStoredFloatToInt(maxValue));
            text += count;
            desc->setText(text);
        }
        playLayoutEffect(this, "show", true);
        // Zeroed ahead of the check below, so a change arriving after a long quiet spell is not
        // hidden again in the same update.
        shownTime = 0.0f;
        lastValue = v;
    }
    if (shownTime > float(HIDE_AFTER_FRAMES))
        playLayoutEffect(this, "show", false);
}
