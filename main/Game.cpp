#include "main/Game.h"

#include "app/SceneHooks.h"
#include "app/StartupStages.h"
#include "core/FS.h"
#include "core/Factory.h"
#include "core/Log.h"
#include "main/DemoBall.h"
#include "main/DemoPuppets.h"
#include "main/DemoScripts.h"
#include "main/DemoShadows.h"
#include "main/DemoSounds.h"
#include "main/DemoHero.h"
#include "main/DemoWalker.h"
#include "render/ReloadTextures.h"
#include "scene/MPGame.h"
#include "scene/Observer.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/WSGroup.h"

eDemoGame::~eDemoGame()
{
    theFactory.purge();
}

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
    return eGameApplication::parseOption(option);
}

int eDemoGame::init()
{
    eGameApplication::init();
    Actor* hero = nullptr;
    if (!sceneName.isEmpty())
    {
        loadScene(sceneName, true);
        prepareDemoSounds(getScene());
        // Props and actors come from their own files, placed by the proxies.
        if (eFS::fileExists("objects/geoproxy_degradation.TXT"))
            eProxy::loadDegradationDb();
        uploadProxies(0xFFFFFFFFu, false);
        if (eScene* s = getScene())
            hero = loadDemoHero(s);
        // The textures the level names by file are loaded with the level.
        if (eScene* s = getScene())
        {
            reloadTextures_process(s);
            startDemoWalker(s);
        }
    }
    // The level has no players yet: it is seen through the free observer,
    // made again inside the loaded scene.
    createObserver();
    theMPGame.detachAllPlayers();
    if (eObserver* o = getObserver())
        theMPGame.attachPlayer(nullptr, o);
    if (eScene* s = getScene())
    {
        startDemoPuppets(s);
        beginDemoScripts(s);
        startDemoShadows(s);
    }
    restartScene();
    if (eScene* s = getScene())
        launchDemoScripts(s);
    startDemoHero(hero);
    // World-space groups draw through their control nodes, placed once the
    // level has begun.
    eWSGroup::postBegin();
    postBeginDemoShadows();
    if (eScene* s = getScene())
        startDemoBall(s);
    preMainLoop();
    eProxy::freeDegradationDb();
    return 1;
}

eApplication* create()
{
    // Every package once, in this order; the AI package and the horse
    // game's classes join through their hooks as they come.
    usingEngine();
    aiRegistration();
    gameRegistration();
    horseRegistration();
    eScene_registerWithApplication();
    eMPGame_registerWithApplication();
    return new eDemoGame();
}
