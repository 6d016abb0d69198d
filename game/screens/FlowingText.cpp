/*
 * Moves a text area sideways by an offset computed from the time elapsed since start. begin looks
 * up the two text areas, setText fills the one isLeft selects, and update shifts that one while
 * running is set. Either area may be missing from the layout, so both are tested before use.
 */
#include "game/screens/FlowingText.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UITextArea.h"

#include <cstddef>

E_TYPE_IMPL(eFlowingText, eUIRoot, 0xa2b172c, TYPE_CLASS, eFlowingText::handler, nullptr, 0)

eFlowingText::eFlowingText() = default;
eFlowingText::~eFlowingText() = default;

int eFlowingText::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // The last arguments repeat the member initialisers in the header, so a changed default
        // has to be changed in both places.
        e->enumAutoBProp3("isLeft", int(offsetof(eFlowingText, isLeft)), true);
        e->enumAutoFProp3("speed", int(offsetof(eFlowingText, speed)), 0.5f);
        e->enumAutoFProp3("ySetting", int(offsetof(eFlowingText, ySetting)), 50.0f);
        e->enumAutoFProp3("fontSize", int(offsetof(eFlowingText, fontSize)), 1.0f);
        enumMethod<&eFlowingText::setText>(e, "setText", t);
        enumMethod<&eFlowingText::start>(e, "start", t);
        enumMethod<&eFlowingText::stop>(e, "stop", t);
    }
    return eUIRoot::handler(self, msg);
}

void eFlowingText::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    leftText = layoutText(this, "leftText");
    rightText = layoutText(this, "rightText");
    for (eUITextArea* t : {leftText.get(), rightText.get()})
        if (t)
            t->setTextAlignment(eUITextArea::CENTER);
}

void eFlowingText::restart()
{
    eUIRoot::restart();
    running = false;
}

void eFlowingText::setText(eStringW text)
{
    // Both areas are blanked first, so a text set before isLeft was switched does not stay visible
    // in the other one.
    for (eUITextArea* t : {leftText.get(), rightText.get()})
        if (t)
        {
            t->setTag(eString(""));
            t->setFontSize(fontSize);
            t->setText(eStringW());
        }
    if (eUITextArea* t = isLeft ? leftText.get() : rightText.get())
        t->setText(text);
}

void eFlowingText::start()
{
    clock = 0.0f;
    running = true;
    playLayoutEffect(this, "show", true);
}

void eFlowingText::stop()
{
    running = false;
    playLayoutEffect(this, "show", false);
}

void eFlowingText::update(eAnimate* animate)
{
    eUIRoot::update(animate);
    if (!running)
        return;
    clock += animate ? animate->getDelta() : 0.0f;
    if (isLeft)
    {
        // The offset is recomputed from the clock, not accumulated: at speed 0.5, a clock of 60
        // gives 30 here and -30 in the branch below.
        if (leftText)
            leftText->setLeftTopMod(ePoint2(clock * speed, ySetting));
    }
    else if (rightText)
        rightText->setLeftTopMod(ePoint2(-clock * speed, ySetting));
}
