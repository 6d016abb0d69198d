// eUISexSelection: the front end's girl-or-boy screen. It switches the
// customisation bank of the rider model standing in the selection scene (the
// first actor whose name begins with "sex_selection_slot") between the girl's
// and the boy's, so the model changes at once; what the player chose is the
// script's to record. The model is held counted and its customiser looked up
// on every switch, so a script that removes either leaves the screen doing
// nothing rather than touching a dead object.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eCustomizator;

class eUISexSelection : public eUIRoot
{
    E_TYPE(eUISexSelection)
    E_HANDLER(eUISexSelection)
public:
    eUISexSelection();
    ~eUISexSelection() override;

    void begin(Actor* actor, State* state) override;
    void processAction(const eString& name) override;

    Actor* getSlotActor() const { return slotActor.get(); }
    // The slot actor's customiser, or null when there is none.
    eCustomizator* getCustomizator() const;

private:
    void chooseBank(const char* folder);

    eRef<Actor> slotActor;
};

extern unsigned int eUISexSelection_ClassID;
