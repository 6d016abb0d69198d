// eUILoadGame: the front end's six save slots, built in code when it
// begins: the slots in a column on the left of a big frame, an information
// panel on the right (profile name, difficulty, medal counts), an OK and a
// back button. In load mode ("isLoadMode") only the slots the script named
// can be chosen; in new-game mode every slot can, an occupied one exactly
// like an empty one. The screen knows nothing of the save device: the script
// fills the slots and the panel, and hears "slotSelected", then
// "selectionConfirmed" or "back" once the closing animation has run.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUIImage;
class eUITextArea;

class eUILoadGame : public eUIRoot
{
    E_TYPE(eUILoadGame)
    E_HANDLER(eUILoadGame)
public:
    enum
    {
        NUM_SLOTS = 6
    };
    eUILoadGame();
    ~eUILoadGame() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void processAction(const eString& name) override;

    // --- Script interface ---------------------------------------------------------
    void setSlotName(int slot, eStringW name);
    void setInfoName(eStringW name);
    void setInfoDifficulty(float difficulty);
    void setInfoMedals(float gold, float silver, float bronze);
    void setInfoVisible(bool visible);
    void setBackEnabled(bool enabled);
    int getSelectedSlot() { return selectedSlot; }

    static eString pressName(int slot);
    static eString selectionName(int slot);
    bool isOccupied(int slot) const { return slot >= 0 && slot < NUM_SLOTS && occupied[slot]; }
    eUITextArea* getSlotText(int slot) const { return slotTexts[slot].get(); }
    eUIImage* getMarker(int slot) const { return markers[slot].get(); }
    eUITextArea* getInfoNameText() const { return infoNameText.get(); }
    eUITextArea* getDifficultyText() const { return difficultyText.get(); }
    eUITextArea* getMedalText(int i) const { return medalTexts[i].get(); }
    eUIArrayArea* getInfoArea() const { return infoArea.get(); }
    eUIImage* getOkButton() const { return okButton.get(); }
    eUIImage* getBackButton() const { return backButton.get(); }
    eUITextArea* getTitleText() const;

    bool isLoadMode = false;

private:
    void select(int slot);
    void send(const char* event);

    eRef<eUITextArea> slotTexts[NUM_SLOTS];
    eRef<eUITextArea> infoNameText;
    eRef<eUITextArea> difficultyText;
    eRef<eUITextArea> medalTexts[3];
    eRef<eUIImage> markers[NUM_SLOTS];
    eRef<eUIArrayArea> slotAreas[NUM_SLOTS];
    bool occupied[NUM_SLOTS] = {};
    eStringW amateurText, professionalText, emptySlotText, expertText, corruptedText;
    int selectedSlot = -1;
    eRef<eUIArrayArea> infoArea;
    eRef<eUIImage> okButton;
    eRef<eUIArrayArea> titleFrame;
    bool confirmed = false;
    eRef<eUIImage> backButton;
};

extern unsigned int eUILoadGame_ClassID;
