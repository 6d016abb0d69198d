// The game's application: the game layer's level-by-number game on the demo
// disc. The level table, the level folders and the hero script decide which
// level loads, which hero it plays and where the hero starts; this class adds
// only what the demo's levels show beyond that (puppets, the ball and its
// shadow, the scripted actors' launch, the walker, the sound folders), set up
// from the level's load and restart, its view (the levels are seen through
// their own cameras) and the title menu a player starts on.
#pragma once

#include "game/shell/OrezeRovidiv.h"

class eDemoGame : public rOrezeRovidiv
{
public:
    // Lets go of the factory's cache while the program's tables still stand:
    // the scripted actors it keeps end with their level, not at exit.
    ~eDemoGame() override;
    int parseOption(const eString& option) override;
    // With no level and no script on the command line the game opens on its
    // title menu, over the first level; the title is not shown again once
    // the player has left that level.
    int init() override;
    // The level's own camera, not a camera following the hero.
    void createObserver() override;
    void postLoadLevel() override;
    void restartScene() override;
    void freeLevel() override;
    // A network match that ended goes back to the title and the start menu.
    void returnToFrontEnd() override;

private:
    bool levelBegun = false;    // the extras that need a begun level are made
    bool frontEndNext = false;  // the next level shows the front end again
};

// Registers the packages of classes and makes the application object.
eApplication* create();
