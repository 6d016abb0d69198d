/*
 * Shows one hint text in three places by holding three text areas and changing only their
 * visibility. begin builds the areas and the effects, setInfo writes the same text to all of them,
 * and the other two setters choose the place without touching the text. Left and right are
 * exchanged by an animated effect, top and bottom by blend factors set directly.
 */
#include "game/screens/UIInfo.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UITextArea.h"

E_TYPE_IMPL(eUIInfo, eUIRoot, 0x859fffcc, TYPE_CLASS, eUIInfo::handler, nullptr, 0)

eUIInfo::eUIInfo() = default;
eUIInfo::~eUIInfo() = default;

int eUIInfo::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUIInfo::setInfo>(e, "setInfo", t);
        enumMethod<&eUIInfo::setOnLeft>(e, "setOnLeft", t);
        enumMethod<&eUIInfo::setOnBottom>(e, "setOnBottom", t);
    }
    return eUIRoot::handler(self, msg);
}

void eUIInfo::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    area = new eUIArrayArea();
    eUIFactory::setupFullScreen(this, area.get());
    auto text = [this](const ePoint2& pos, const ePoint2& space, eUINode::AlignmentType align, float blend) {
        eUITextArea* t = new eUITextArea();
        addAlignedCell(area.get(), t, pos, space, align);
        t->setFontSize(0.5f);
        t->setBlendMod(blend);
        t->setStartInvisible(blend == 0.0f);
        return t;
    };
    // The right text is the one that starts visible at the top; a blend of 0 also makes the left
    // one start invisible.
    leftText = text(ePoint2(0.075f, 0.075f), ePoint2(0.925f, 0.8f), eUINode::LEFT_TOP, 0.0f);
    rightText = text(ePoint2(0.0f, 0.075f), ePoint2(0.925f, 0.8f), eUINode::RIGHT_TOP, 1.0f);
    bottomText = text(ePoint2(0.075f, 0.425f), ePoint2(0.85f, 0.5f), eUINode::BOTTOM, 1.0f);

    // Both blends run together for 0.3 seconds, the left text rising as the right one falls.
    // Played backward, the same effect brings the right text back.
    eUIParallelEffect* shift = new eUIParallelEffect();
    new eUIBlendEffect(shift, leftText.get(), 0.3f, 0.0f, 1.0f);
    new eUIBlendEffect(shift, rightText.get(), 0.3f, 1.0f, 0.0f);
    addEffect("shift", shift, "", "", false);
    addEffect("fade", new eUIBlendEffect(nullptr, area.get(), 0.3f, 1.0f, 0.0f), "", "", false);
}

void eUIInfo::restart()
{
    eUIRoot::restart();
    setOnBottom(false);
}

// Before begin there are no areas, so a text given that early is dropped.
void eUIInfo::setInfo(eStringW text)
{
    for (eUITextArea* t : {leftText.get(), rightText.get(), bottomText.get()})
        if (t)
            t->setText(text);
}

void eUIInfo::setOnLeft(bool left)
{
    playEffect("shift", left ? FORWARD : BACKWARD, false);
}

// begin creates the three areas together, so testing the left one covers them all. Both top texts
// get the same factor, which leaves the choice between left and right to "shift".
void eUIInfo::setOnBottom(bool bottom)
{
    if (!leftText)
        return;
    leftText->setBlendMod(bottom ? 0.0f : 1.0f);
    rightText->setBlendMod(bottom ? 0.0f : 1.0f);
    bottomText->setBlendMod(bottom ? 1.0f : 0.0f);
}

void eUIInfo::processAction(const eString&)
{
    // A hint takes no input: nothing reaches the script.
}
