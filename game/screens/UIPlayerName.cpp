/*
 * Builds its layout in code: begin creates a full-screen area, puts one text area in it and
 * registers the "show" effect that blends the text in. setPlayerName then fills that text, and
 * processAction drops every action without calling the base class.
 */
#include "game/screens/UIPlayerName.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UITextArea.h"

E_TYPE_IMPL(eUIPlayerName, eUIRoot, 0x889AF04C, TYPE_CLASS, eUIPlayerName::handler, nullptr, 0)

eUIPlayerName::eUIPlayerName() = default;
eUIPlayerName::~eUIPlayerName() = default;

int eUIPlayerName::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eUIPlayerName::setPlayerName>(static_cast<eEnumMsg*>(msg), "setPlayerName", &_TypeInfo);
    return eUIRoot::handler(self, msg);
}

void eUIPlayerName::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    area = new eUIArrayArea();
    eUIFactory::setupFullScreen(this, area.get());
    nameText = new eUITextArea();
    area->addFloatingCell(nameText.get(), ePoint2(0.075f, 0.075f), ePoint2(1.0f, 1.0f), eUINode::LEFT_TOP);
    nameText->setFontSize(0.5f);
    addEffect("show", new eUIBlendEffect(nullptr, nameText.get(), 0.3f, 0.0f, 1.0f), "", "", true);
}

void eUIPlayerName::setPlayerName(eStringW name)
{
    // The text area exists only after begin, so a name given earlier is dropped, not kept for
    // later.
    if (nameText)
        nameText->setText(name);
}

void eUIPlayerName::processAction(const eString&)
{
    // The name is typed elsewhere: nothing here is for the script.
}
