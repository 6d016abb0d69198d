// eAskCallbackHandler: the gadget through which the save system puts a
// question to the player. While it is begun it is the autosaver's one ask
// callback; a question (a title and up to three option tags) goes into the
// info box the script points "infobox" at, and the asker polls getAnswer
// each frame until the player has picked an option in the box.
//
// The box is held counted from begin on, so a box whose actor goes away
// while a question is open is never read after it is freed. A handler
// begun without a box is not registered and answers 0. An option with an
// empty tag (the askers' third) is not offered: the askers accept only the
// answers 1 and 2. A question asked while another is pending replaces it.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "game/shell/MemoryCard.h"

class eUIInfobox;

class eAskCallbackHandler : public Gadget, public eAskCallback
{
    E_TYPE(eAskCallbackHandler)
    E_HANDLER(eAskCallbackHandler)
public:
    eAskCallbackHandler();
    ~eAskCallbackHandler() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void ask(const eString& title, const eString& option1, const eString& option2, const eString& option3,
             int kind) override;
    int getAnswer() override;

    bool isPending() const { return pending; }
    bool isBoxShown() const { return boxShown; }

    // The script property; taken into box at begin.
    eUIInfobox* infobox = nullptr;

private:
    eRef<eUIInfobox> box;
    bool pending = false;
    bool boxShown = false;
};

extern unsigned int eAskCallbackHandler_ClassID;
