// The game's application for now: it loads the scene that the options name
// (an argument that is not an option: the scene archive's path on the disc)
// and runs it. It stands on the game layer, whose options, requests and
// start-point search it inherits; its demo hero is its own (assembled from
// the disc's clips, not from a script) and is not handed to the game layer,
// so the level is still seen through the free observer.
#pragma once

#include "game/shell/GameApplication.h"

class eDemoGame : public eGameApplication
{
public:
    // Lets go of the factory's cache while the program's tables still stand:
    // the scripted actors it keeps end with their level, not at exit.
    ~eDemoGame() override;
    int parseOption(const eString& option) override;
    int init() override;

    const eString& getSceneName() const { return sceneName; }

private:
    eString sceneName;
};

// Registers the packages of classes and makes the application object.
eApplication* create();
