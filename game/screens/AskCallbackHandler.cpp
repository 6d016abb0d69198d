/*
 * Carries one question at a time from the autosaver to an info box and turns the box's closing
 * into a numbered answer. begin registers the handler, ask fills the box, update notes that the
 * box has left its closed state, and getAnswer reports once it is closed again. The pending and
 * boxShown flags link these calls, so update has to run while the box is up.
 */
#include "game/screens/AskCallbackHandler.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/shell/Autosaver.h"
#include "engine/ui/UIInfobox.h"

#include <cstddef>

E_TYPE_IMPL(eAskCallbackHandler, Gadget, 0x5744E1C, TYPE_CLASS, eAskCallbackHandler::handler, nullptr, 0)

eAskCallbackHandler::eAskCallbackHandler() = default;

eAskCallbackHandler::~eAskCallbackHandler()
{
    // Only its own registration is withdrawn, since another handler may have taken the callback
    // over.
    if (theAutosaver.askCallback == this)
        theAutosaver.askCallback = nullptr;
}

int eAskCallbackHandler::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoGProp3("infobox", int(offsetof(eAskCallbackHandler, infobox)), &eUIInfobox::_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eAskCallbackHandler::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    box = infobox;
    // Without a box nobody could answer: the asker then skips its question.
    if (box)
        theAutosaver.askCallback = this;
}

void eAskCallbackHandler::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    theAutosaver.askCallback = nullptr;
    box = nullptr;
}

void eAskCallbackHandler::restart()
{
    pending = false;
    boxShown = false;
}

void eAskCallbackHandler::update(eAnimate*)
{
    // Opening, open or closing: the player has seen the question.
    if (box && box->getState() != eUIInfobox::CLOSED)
        boxShown = true;
}

void eAskCallbackHandler::ask(const eString& title, const eString& option1, const eString& option2,
                              const eString& option3, int)
{
    if (!box)
        return;
    box->setText(theLang.convert(title));
    for (const eString* option : {&option1, &option2, &option3})
        if (!option->isEmpty())
            box->addOption(theLang.convert(*option), true);
    pending = true;
    boxShown = false;
}

int eAskCallbackHandler::getAnswer()
{
    // A box that has not opened yet is also CLOSED; boxShown tells that case from a box the player
    // has dismissed.
    if (!box || !pending || !boxShown || box->getState() != eUIInfobox::CLOSED)
        return 0;
    // Clearing both flags hands the answer out once: selected option 0 gives 1, and the next poll
    // gives 0.
    pending = false;
    boxShown = false;
    return 1 + box->getOptionSelected();
}
