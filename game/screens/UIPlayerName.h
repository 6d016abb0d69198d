// eUIPlayerName: the front end's name screen. It shows the name the script
// gives ("setPlayerName") as one large line over the whole screen and fades
// it in with the effect "show". It swallows every action, so its script never
// hears "action" from it: the name is typed and stored elsewhere.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUITextArea;

class eUIPlayerName : public eUIRoot
{
    E_TYPE(eUIPlayerName)
    E_HANDLER(eUIPlayerName)
public:
    eUIPlayerName();
    ~eUIPlayerName() override;

    void begin(Actor* actor, State* state) override;
    void processAction(const eString& name) override;

    void setPlayerName(eStringW name);
    eUITextArea* getNameText() const { return nameText.get(); }

private:
    eRef<eUIArrayArea> area;
    eRef<eUITextArea> nameText;
};

extern unsigned int eUIPlayerName_ClassID;
