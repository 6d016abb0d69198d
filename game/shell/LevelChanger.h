// eLevelChanger: the gadget through which scripts and game screens drive the
// game flow (levels by index, name or mode, the next level, the hub, a
// restart, a checkpoint, a quick save, the menu and popup freeze, a
// full-screen logo, the start of a network match). It keeps no state: every request becomes a named
// message sent synchronously to the current application, or a direct call
// on it, and the application carries the change out when it chooses.
//
// Scripts give level indices counted from 0 in the active list; the
// messages carry level numbers counted from 1. theLevelChanger is the one
// global instance scripts reach by name.
#pragma once

#include "engine/core/Gadget.h"

class Actor;
class eBitmap;

class eLevelChanger : public Gadget
{
    E_TYPE(eLevelChanger)
    E_HANDLER(eLevelChanger)
public:
    eLevelChanger();
    ~eLevelChanger() override;

    // The three status queries; the two counter comparisons answer false
    // (nothing counts crystals or medals here) instead of stopping.
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate*) override {}
    void restart() override {}

    // Script methods.
    void setFreeze(bool on);
    int getCurrentLevel();
    void loadLevel(int index) { loadLevelByIndex(index + 1); }
    void loadLevelByName(const eString& name);
    void loadLevelWithMode(int index, bool useMPMode);
    void setCheckpoint(Actor* checkpoint);
    void menuActivated();
    void menuPassivated();
    void popupActivated();
    void popupPassivated();
    bool isPadConnected();
    bool isNunchukConnected();
    void quitToOS();
    void quickSave();
    void setCursorGlobalAlpha(float) {}
    void resetActiveGamepad() {}
    void showFullscreenBitmapLogo(eBitmap* bitmap);

    // Other code's entries: a level number counted from 1.
    void loadLevelByIndex(int levelNumber);
    void activateNextLevel();
    void nextLevel();
    bool isNextLevelAccessible();
};

extern eLevelChanger theLevelChanger;
extern unsigned int eLevelChanger_ClassID;
