// The game's application for now: it loads the scene that the options name
// (an argument that is not an option: the scene archive's path on the disc)
// and runs it. The game's own application classes take its place later.
#pragma once

#include "app/Application.h"

class eDemoGame : public eApplication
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
