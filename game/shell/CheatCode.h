// eCheatCode: button-sequence cheats. While a script has opened the entry
// (theGame's "enterCheatEntering") and the player holds the two hold keys,
// every release of a cross key adds its letter ("xoqt": down, right, left,
// up) to the entered text; a text that contains one of the nine sequences
// turns that cheat on and tells the actor that opened the entry, first
// "cheatActivated" and then the cheat's own message. The option "-c<n>"
// turns a cheat on directly.
#pragma once

#include "engine/core/String.h"

class Actor;
class eObject;

class eCheatCode
{
public:
    enum
    {
        OPEN_NEXT_LEVEL = 0,
        WIN_GOLD_MEDAL = 1,
        UNLOCK_ALL = 2,
        SHOW_HERO_POS = 3,
        EASY_KILLING = 4,
        LOADTEST = 5,
        NEXT_ACHIEVEMENT = 6,
        UNLIMITED_ENERGY = 7,
        UNLIMITED_BOOMERANGS = 8,
        NUM_CHEATS = 9,
        MAX_ENTERED = 11,
        NUM_KEYS = 4
    };
    struct Code
    {
        const char* sequence;
        const char* message;
    };
    static const int _KFs[NUM_KEYS];
    static const char _Buttons[NUM_KEYS + 1];
    static const Code _Codes[NUM_CHEATS];

    eCheatCode();

    // sender: the object the messages come from (the level list).
    void setSender(eObject* sender) { _sender = sender; }
    void enter(Actor* actor);
    void leave();
    // Once per frame; nothing while the entry is closed.
    void update();
    // Both hold keys are down.
    bool canEnterCheat() const;
    // True on the release of entry key k (once per press).
    bool checkButton(int k);
    void checkCodes();
    void enableCheat(int id);
    void disableAll();

    bool isEnabled(int id) const { return id >= 0 && id < NUM_CHEATS && _enabled[id]; }
    // The readers of one-shot cheats clear them once used.
    void clear(int id)
    {
        if (id >= 0 && id < NUM_CHEATS)
            _enabled[id] = false;
    }
    bool isActive() const { return _active; }
    const eString& getEntered() const { return _entered; }
    // The actor that opened the entry while it still exists; null otherwise.
    Actor* getActor() const;

private:
    eString _entered;
    bool _enabled[NUM_CHEATS] = {};
    bool _held[NUM_KEYS] = {};
    Actor* _actor = nullptr; // not counted: looked up among the live actors before use
    bool _active = false;
    eObject* _sender = nullptr;
};
