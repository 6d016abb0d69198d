#include "main/Game.h"

#include "engine/app/StartupStages.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "game/shell/LoadingScreen.h"
#include "main/DemoBall.h"
#include "main/DemoCameraFlight.h"
#include "main/DemoPuppets.h"
#include "main/DemoShadows.h"
#include "main/DemoSounds.h"
#include "main/DemoWalker.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "game/shell/LoadingScreen.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIDrawer.h"

#include <cstring>
#include <strings.h>

eDemoGame::~eDemoGame()
{
    freeLevel();
    theFactory.purge();
}

int eDemoGame::parseOption(const eString& option)
{
    // The desktop options replaced at start-up.
    if (option == "-fluffy")
        return 1;
    return rOrezeRovidiv::parseOption(option);
}

namespace
{
// The front end's script: the title, the start menu and its screens; a new
// or loaded game changes to a level with a horse to ride.
const char* const kTitleScript = "scripts/demo/frontend.def";
// The older title menu, still named on the command line by the career's
// demo run: it too is shown only over the first level.
const char* const kOldTitleScript = "scripts/demo/title.def";
} // namespace

int eDemoGame::init()
{
    const bool noLevel = userLevelName.isEmpty() && extraScripts.count == 0 && !loadTest;
    const int result = rOrezeRovidiv::init();
    // A network client joins its server during init and takes the server's
    // level: the front end shows only when the game still has none.
    if (noLevel && userLevelName.isEmpty())
        extraScripts.add(eString(kTitleScript));
    return result;
}

void eDemoGame::createObserver()
{
    // The riding levels (the look-at, route and quest rides, the sentries
    // and yardwork yards and the workshop among them), the jumping and
    // cross-country courses, the dressage arena and the walking course show
    // the game camera cutting and blending between their placed cameras, and
    // the riding or follow camera their hero makes current. The party yard
    // is seen through the game camera cut to its opening camera, which the
    // thrown menhir shakes.
    static const char* const kGameCameraLevels[] = {"riding", "lookat", "route", "quests", "sentries",
                                                    "yardwork", "jumping", "course", "workshop", "party",
                                                    "dressage", "crosscountry"};
    bool gameCamera = false;
    for (const char* word : kGameCameraLevels)
        gameCamera = gameCamera || std::strstr(levelName.c_str(), word) != nullptr;
    if (getHero() && gameCamera)
    {
        createGameCamera();
        return;
    }
    // The free observer, which looks through the level's "defaultCamera"
    // node; the hero still plays as player 0.
    eApplication::createObserver();
}

void eDemoGame::postLoadLevel()
{
    rOrezeRovidiv::postLoadLevel();
    // The level's own scene and hero are in place; its proxies, beginning
    // and compilation come next. The puppets' models and the shadow are
    // made while the loading thread is not drawing.
    if (eScene* s = getScene())
    {
        // The puppets' models compile their geometry (display lists) while
        // the loading thread may be drawing: the graphics state is taken.
        eLoadingGfxLock gfx(getLoadingScreen());
        prepareDemoSounds(s);
        startDemoWalker(s);
        startDemoPuppets(s);
        startDemoShadows(s);
    }
}

void eDemoGame::restartScene()
{
    rOrezeRovidiv::restartScene();
    eScene* s = getScene();
    if (!s)
        return;
    postBeginDemoShadows();
    if (!levelBegun)
    {
        // The ball's body joins the physics world once per level.
        startDemoBall(s);
        startDemoCameraFlight(s);
        levelBegun = true;
        // The demo has no menu script to fade the loading screen out, which
        // the UI drawer would keep drawing over the level: it goes at once,
        // so that the demo's frames begin on the level.
        theUIDrawer.endLoadingScreen();
        if (eUIAsset* screen = loadingScreen ? loadingScreen->getAsset() : nullptr)
            screen->update(100.0f);
    }
}

void eDemoGame::returnToFrontEnd()
{
    frontEndNext = true;
    rOrezeRovidiv::returnToFrontEnd();
}

void eDemoGame::freeLevel()
{
    // The level the title was shown over ends: the next one is the player's,
    // unless the player goes back to the front end.
    if (levelBegun)
        for (int k = extraScripts.count - 1; k >= 0; --k)
            if (strcasecmp(extraScripts[k].c_str(), kTitleScript) == 0 ||
                strcasecmp(extraScripts[k].c_str(), kOldTitleScript) == 0)
                extraScripts.cutByIndex(k);
    if (frontEndNext)
    {
        informationf("back to the front end (%s)", kTitleScript);
        extraScripts.add(eString(kTitleScript));
        frontEndNext = false;
    }
    endDemoBall();
    endDemoCameraFlight();
    endDemoShadows();
    levelBegun = false;
    rOrezeRovidiv::freeLevel();
}

eApplication* create()
{
    // Every package once, in this order; the AI package and the horse
    // game's classes join through their hooks as they come.
    usingEngine();
    aiRegistration();
    gameRegistration();
    horseRegistration();
    return new eDemoGame();
}
