// eUIIconManager: the one global gadget theUIIconManager that keeps the
// action icons drawn in the current frame (registered by their handlers as
// they are drawn on screen) and the stack of icons under the pointer, in the
// order they were selected, each with the depth it had when selected. The
// top icon is the stack's nearest one (the first pushed among equals); only
// it passes presses to its script. Both lists hold their icons counted and
// are emptied only by "clearStack" and restart, so an icon whose screen has
// ended stays listed until then (never dangling).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eUIIconHandler;

class eUIIconManager : public Gadget
{
    E_TYPE(eUIIconManager)
    E_HANDLER(eUIIconManager)
public:
    struct eIcon
    {
        eRef<eUIIconHandler> handler;
        float depth = 2000.0f;
        bool selected = false;
    };

    eUIIconManager();
    ~eUIIconManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void registerIcon(eUIIconHandler* h);
    void unregisterIcon(eUIIconHandler* h);
    void updateIcon(eUIIconHandler* h, float depth);
    void selectIcon(eUIIconHandler* h, bool selected);
    bool amITop(eUIIconHandler* h);
    void clearStack();

    eArray<eIcon> registered;
    eArray<eIcon> stack;
};

// The game's one icon manager; lives from start-up to exit.
extern eUIIconManager theUIIconManager;

extern unsigned int eUIIconManager_ClassID;
