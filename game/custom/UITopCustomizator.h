// eUITopCustomizator: the menu over the customisation element screen. It
// shows one button per element of the dressed actor's bank, each with its
// icon, in two groups ("body": the first seven elements, "gear": the rest),
// and top buttons to open a group, to dress the actor in a random available
// outfit and to confirm; choosing an element opens the element screen
// (eUICustomizator, a gadget of the same state) on it. Every accepted action
// starts a transition and the menu takes no other until its effects have
// finished. "saveGame" saves the game through the autosaver.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIRoot.h"

class eCustomizationBank;
class eCustomizator;
class eUICustomizator;

class eUITopCustomizator : public eUIRoot, public eUIArrayArea::ICustomDrawChildren
{
    E_TYPE(eUITopCustomizator)
    E_HANDLER(eUITopCustomizator)
public:
    enum
    {
        BODY_ELEMENTS = 7
    };
    eUITopCustomizator();
    ~eUITopCustomizator() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;
    void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend) override;

    void saveGame();
    // "random": every element a random item that is public, available and
    // not the current one where there is one.
    void random();
    // The folder of the element icons under "ui\customizator\": iconDir, or
    // the mesh path without its leading "characters\" (any letter case).
    static eString iconFolder(const eString& iconDir, const eString& meshPath);

    eString iconDir;
    eUICustomizator* elementScreen = nullptr; // a gadget of the same state
    eCustomizationBank* bank = nullptr;       // the asset manager keeps banks for the run
    eRef<eUIArrayArea> panel;
    eArray<eRef<eUINode>> panelButtons;
    eCustomizator* customizator = nullptr; // the element screen's
    bool busy = false;
    bool topLevel = true;

private:
    void play(const char* effect, bool forward);
    void showGroup(bool body);
};

extern unsigned int eUITopCustomizator_ClassID;
