// eUISlotSelection: the front end's save-slot chooser in the 3-D menu scene.
// Five slots stand side by side as scene actors ("slot<n>" dressed as the
// saved rider, or "empty_slot<n>"); the screen reads every slot's save
// through the save device ("loadStates"), shows the selected slot's play
// time, moves a light beam over the selection, and starts a new game on an
// empty slot, loads an occupied one into the hub, or erases it after a
// yes/no question. Reading the slots loads each save into the level list in
// turn; a fresh new game and no active profile follow, so no slot's data
// stays behind. Slot files are outside data: one that does not load shows
// "?:??" and the plain slot actor.
//
// Scene actors are held counted and may be missing; until "loadStates" has
// run there are no slot entries and navigation, start and erase do nothing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eCustomizator;
class ePadGadget;
class eUINode;

class eUISlotSelection : public eUIRoot
{
    E_TYPE(eUISlotSelection)
    E_HANDLER(eUISlotSelection)
public:
    enum
    {
        NUM_SLOTS = 5,
        BUTTON_A = 0,
        BUTTON_LEFT = 35,
        BUTTON_RIGHT = 36
    };
    struct SlotEntry
    {
        eRef<Actor> slotActor;
        eRef<Actor> emptySlotActor;
        bool empty = true;
        bool girlAvatar = false;
        eString timeText;
        eRef<eUINode> textNode;
    };

    eUISlotSelection();
    ~eUISlotSelection() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    // Script methods.
    void loadStates();
    void setAvatar(Actor* avatar);
    bool noSaves();
    void hideAll();
    void showAll();
    void processEraseCurrent();

    // Dresses the actor's customiser as the rider of the save now in the
    // level list; true when the rider is a girl.
    static bool dressAsSavedRider(Actor* actor);
    static bool dressAsSavedRider(eCustomizator* customizator);
    // Hours, a colon and two-digit minutes.
    static eString formatPlayTime(int minutes);

    int getSelection() const { return selection; }
    bool isConfirmationShown() const { return confirmationShown; }
    int getNumEntries() const { return entries.count; }
    const SlotEntry& getEntry(int i) const { return entries[i]; }
    Actor* getBeam() const { return beam.get(); }

private:
    void applySelection(int i);
    void pointerPick();
    void closeConfirmation();
    void playRootEffect(const eString& name, bool forward);
    void send(const char* event);

    ePadGadget* padGadget = nullptr; // a gadget of the screen's own actor
    eArray<SlotEntry> entries;
    eRef<eUINode> arrow;
    eRef<eUINode> timeNode;
    int selection = 0;
    bool leftHeld = false, rightHeld = false, confirmHeld = false;
    bool confirmationShown = false;
    eRef<Actor> avatar;
    eRef<Actor> beam;
};

extern unsigned int eUISlotSelection_ClassID;
