// eUICrossMenu: the HUD's cross menu and action button, through which the
// world offers actions to the player. Script objects register for one of
// four directions (0 up, 1 right, 2 down, 3 left) with a label and an event
// name; the direction's icon shows in the next free display slot, and
// pointing at it and pressing sends "uiCrossMenuEvent" and the event to
// the object. Any number of objects register actions for the action button
// with a priority; A sends the top action's event (the highest priority,
// the first registered among equals), once per press. While the pointer
// rests on a direction the button is locked and shows that direction's
// label.
//
// Listeners are held as eLiveRef: an actor that has ended hears nothing
// more, and the menu's own actor as listener makes no cycle. Directions
// outside 0 to 3 are refused with a warning.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/screens/LiveRef.h"
#include "engine/ui/UIRoot.h"

class eUITextArea;

class eUICrossMenu : public eUIRoot
{
    E_TYPE(eUICrossMenu)
    E_HANDLER(eUICrossMenu)
public:
    enum
    {
        UP = 0,
        RIGHT = 1,
        DOWN = 2,
        LEFT = 3,
        NUM_DIRECTIONS = 4
    };
    struct ActionInfo
    {
        eStringW label;
        eLiveRef listener;
        eString eventName;
        int priority = 0;
    };

    eUICrossMenu();
    ~eUICrossMenu() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    void registerForEvent(eStringW label, int direction, eObject* listener, eString eventName);
    void setCanProcessEvents(bool on) { canProcessEvents = on; }
    bool getCanProcessEvents() { return canProcessEvents; }
    eString getAction() { return lastCrossEvent; }
    void registerActionButton(eStringW label, int priority, eObject* listener, eString eventName);
    void unregisterActionButton(eObject* listener, eString eventName);
    void setLockActionButton(bool on) { lockActionButton = on; }
    void setLockCross(bool on) { lockCross = on; }

    // The action A fires: its index in actionButtons, or -1 when none.
    int topAction() const;
    // The display slot of a direction's icon, or -1 when it shows none.
    int slotOf(int direction) const;
    eStringW getLabel() const;

    eLiveRef crossListeners[NUM_DIRECTIONS];
    eString crossEvents[NUM_DIRECTIONS];
    eStringW crossLabels[NUM_DIRECTIONS];
    bool crossPressed[NUM_DIRECTIONS] = {};
    bool crossHovered[NUM_DIRECTIONS] = {};
    bool crossRegistered[NUM_DIRECTIONS] = {};
    eString crossEffects[NUM_DIRECTIONS];
    eArray<int> iconOrder;
    eArray<ActionInfo> actionButtons;
    bool actionLatch = false;
    bool canProcessEvents = false;
    eString lastCrossEvent;
    bool lockActionButton = false;
    bool lockCross = false;

private:
    void reset();
    void loadIcons();
    void restoreActionButton();
    void showTopLabel(bool playEffect);
    void setUpPositions(int direction, bool add);
    void setIconOnPosition(int direction, int slot, bool forwards);
    void playAssetEffect(const eString& name, bool forwards);
    eUITextArea* labelNode() const;
    // Sends name to a listener that is still live.
    void notify(const eLiveRef& listener, const char* name);
};

extern unsigned int eUICrossMenu_ClassID;
