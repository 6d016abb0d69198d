// eUIStartMenu: the game's main menu, built in code when it begins: a
// background picture on the left half, two logos, and a framed list of
// entries (new game, load game, multiplayer, options, credits, and exit on
// the PC setting). Choosing an entry plays "show" backwards and keeps the
// entry's action name, which the script polls with getOptionSelected; the
// screen itself starts nothing and sends no message. In a demo
// configuration loading and multiplayer are drawn at half opacity and
// cannot be chosen.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUIImage;
class eUITextArea;

class eUIStartMenu : public eUIRoot
{
    E_TYPE(eUIStartMenu)
    E_HANDLER(eUIStartMenu)
public:
    enum
    {
        NUM_ENTRIES = 6
    };
    eUIStartMenu();
    ~eUIStartMenu() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void processAction(const eString& name) override;

    eString getOptionSelected() { return selectedOption; }

    // The action names in menu order; the last one only on the PC setting.
    static const char* entryAction(int i);
    int getNumEntries() const { return numEntries; }
    eUITextArea* getEntry(int i) const { return entries[i].get(); }
    eUIArrayArea* getMenuArea() const { return menuArea.get(); }
    eUIImage* getLogo(int i) const { return logos[i].get(); }
    eUIImage* getBackground() const { return background.get(); }
    // The widest entry text at the menu's font size, all six measured.
    float getWidestText() const { return widestText; }
    float getStep() const { return step; }

    eString selectedOption;

private:
    eRef<eUIArrayArea> rootArea;
    eRef<eUIArrayArea> menuArea;
    eRef<eUIImage> background;
    eRef<eUIImage> logos[2];
    eRef<eUITextArea> entries[NUM_ENTRIES];
    int numEntries = 0;
    float widestText = 0.0f;
    float step = 0.0f;
};

extern unsigned int eUIStartMenu_ClassID;
