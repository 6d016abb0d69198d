#include "main/Game.h"

#include "app/StartupStages.h"
#include "core/Log.h"
#include "scene/Scene.h"

int eDemoGame::parseOption(const eString& option)
{
    // The desktop options replaced at start-up.
    if (option == "-fluffy")
        return 1;
    if (!option.isEmpty() && option[0] != '-')
    {
        sceneName = option;
        return 1;
    }
    return eApplication::parseOption(option);
}

int eDemoGame::init()
{
    eApplication::init();
    if (!sceneName.isEmpty())
        loadScene(sceneName, true);
    restartScene();
    preMainLoop();
    return 1;
}

eApplication* create()
{
    // The AI, game and horse packages join here as they come.
    usingEngine();
    eScene_registerWithApplication();
    return new eDemoGame();
}
