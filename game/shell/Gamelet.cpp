#include "game/shell/Gamelet.h"
#include "game/shell/LevelProps.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/InputManager.h"
#include "engine/app/MiscINI.h"
#include "engine/compiler/TypeRegistry.h"
#include "engine/compiler/errmgr.h"
#include "engine/core/Archive.h"
#include "engine/core/DebugShapes.h"
#include "engine/core/FS.h"
#include "engine/core/FSZstr.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/ReportCount.h"
#include "engine/core/MathUtil.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/System.h"
#include "engine/core/XmlDeserializer.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/core/lang.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Font.h"
#include "game/shell/LevelList.h"
#include "game/shell/LoadingScreen.h"
#include "game/shell/MemoryCard.h"
#include "engine/scene/Group.h"
#include "engine/ui/Ortho2D.h"
#include "game/shell/ValidateEverything.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ReloadTextures.h"
#include "engine/render/ShaderAdapter.h"
#include "engine/render/Texture.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/script/codegen/Context.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/PadCamera.h"
#include "engine/scene/WSGroup.h"
#include "engine/scene/XRef.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/DumpMgr.h"
#include "engine/script/classes/CreateGadgetsAction.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/script/models/ModelSet.h"
#include "engine/script/models/TrackOptimizer.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

const char* const DEFAULT_MENU_SCRIPT_NO_EXT = "ui/menu/_scripts/Menu";
const char* const DEFAULT_POPUP_SCRIPT_NO_EXT = "ui/menu/_scripts/Popup";
const char* const DEFAULT_HERO_SCRIPT_NO_EXT = "characters/zun/scripts/Hero";
const char* const eDod2Gamelet::kCharacterScripts[4] = {"Rider", "Groom", "Trainer", "Vet"};
const char eDod2Gamelet::kCharacterLetters[4] = {'r', 'g', 't', 'v'};
eDod2Gamelet::Hooks eDod2Gamelet::_Hooks;
// Known to the class registry by name; scripts reach the application through
// its handler.
E_TYPE_IMPL(eDod2Gamelet, eObject, 0xCA027A7E, TYPE_CLASS, &eDod2Gamelet::handler, nullptr, 0)

namespace
{
// Persistent floats of theGame that level loading writes.
constexpr int PF_LEADER = 10;
constexpr int PF_RELOAD = 17;
constexpr int PF_RESTART = 32;
constexpr int PF_LEVEL_PARAM = 33;

// One stage of a level load: a memory-tracker scope looked up afresh, so
// that the stages' entries come in the order they first ran, and the stage's
// time in the game's table of the last load.
class LoadScope
{
public:
    LoadScope(eDod2Gamelet* game, const char* tag) : times(game->loadStageTimes), began(std::chrono::steady_clock::now())
    {
        eMemoryTracker::Entry* cache = nullptr;
        eMemoryTracker::push(tag, cache);
        pushed = eMemoryTracker::isActive();
        index = times.count;
        int depth = 0;
        for (int i = 0; i < times.count; ++i)
            depth += times[i].ms < 0.0 ? 1 : 0; // the stages still open
        times.add(eDod2Gamelet::LoadStageTime{eString(tag), depth, -1.0});
    }
    ~LoadScope() { close(); }
    void close()
    {
        if (pushed)
            eMemoryTracker::pop();
        pushed = false;
        if (index >= 0)
            times[index].ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        index = -1;
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    eArray<eDod2Gamelet::LoadStageTime>& times;
    std::chrono::steady_clock::time_point began;
    int index = -1;
    bool pushed = false;
};

eString formatted(const char* format, const char* value)
{
    eString s;
    s.printf(format, value);
    return s;
}

bool startsWithLevels(const eString& name)
{
    return name.istartsWith("levels");
}

// A key of the level's misc.ini, looked at without counting as read.
bool miscHasKey(const char* key)
{
    for (int i = 0; i < theMiscINI.props.count; ++i)
        if (theMiscINI.props[i].key == key)
            return true;
    return false;
}

eString characterScriptPath(const char* name)
{
    return eString("characters/zun/scripts/") + name + ".def";
}

double secondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
} // namespace

eDod2Gamelet::eDod2Gamelet()
{
    setErrorfThrowExceptionMode(false);
}

eDod2Gamelet::~eDod2Gamelet()
{
    freeLevel();
    loadingScreen = nullptr;
}

// ---------------------------------------------------------------------------
// Options

int eDod2Gamelet::parseOption(const eString& option)
{
    if (eGameApplication::parseOption(option))
        return 1;
    const char* o = option.c_str();
    struct Flag
    {
        const char* name;
        bool eDod2Gamelet::*field;
    };
    static const Flag flags[] = {
        {"-debugfont", &eDod2Gamelet::debugFont},
        {"-ss", &eDod2Gamelet::userFreezeKey},
        {"-ms", &eDod2Gamelet::makeStatistics},
        {"-fc", &eDod2Gamelet::freeCamera},
        {"-build", &eDod2Gamelet::buildMode},
        {"-nohero", &eDod2Gamelet::noHero},
        {"-ql", &eDod2Gamelet::quickLoadOnRestart},
        {"-wx", &eDod2Gamelet::panicOnWarnings},
        {"-dic", &eDod2Gamelet::dumpInstanceCounts},
        {"-usesplitscreenonly", &eDod2Gamelet::splitScreenOnly},
        {"-nospvsmp", &eDod2Gamelet::loadTestSkipMP},
        {"-stream", &eDod2Gamelet::streamMode},
        {"-nonetmultiplayermenu", &eDod2Gamelet::noNetMultiplayerMenu},
        {"-skipnewgame", &eDod2Gamelet::skipNewGame},
        {"-rebuildlevel", &eDod2Gamelet::alwaysRebuild},
        {"-loadoneoffourcharacters", &eDod2Gamelet::oneOfFourCharacters},
    };
    for (const Flag& f : flags)
        if (option == f.name)
        {
            this->*f.field = true;
            return 1;
        }
    for (const char* accepted : {"-lqt", "-lqt64", "-nomagic", "-notrackers", "-novs", "-nols", "-rt", "-nofrst"})
        if (option == accepted)
        {
            if (option == "-lqt")
                theGlobalSettings.setTextureLowQuality(true);
            return 1;
        }
    if (option == "-loadtest")
    {
        // The levels the test loads one after another must not leave their
        // actors' fields in the stores.
        loadTest = true;
        theGame.disable();
        gleSetContinuousRedisplay(true);
        return 1;
    }
    if (option == "-quit")
    {
        quitCounter = 1;
        return 1;
    }
    if (option.startsWith("-quit="))
    {
        // A count that is no number, or too large for an int, stops at the
        // nearest one.
        quitCounter = eFloatToInt(std::strtod(o + 6, nullptr));
        dprintf("_quitCounter: %i\n", quitCounter);
        return 1;
    }
    if (option.startsWith("-ldd="))
    {
        heroScriptOverride = o + 5;
        return 1;
    }
    if (option == "-usethesamelevelnamesformp")
    {
        theGame.enableTheSameLevelNamesForMP();
        return 1;
    }
    if (ar.parseOption(option))
        return 1;
    if (o[0] == '-')
        return 0;
    // A file argument: an actor script, a class to make an actor of, or the
    // level's path.
    if (option.length() > 4 && option.findSubString(".def") >= 0)
    {
        extraScripts.add(option);
        return 1;
    }
    if (eTypeInfo::getTypeInfoByName(o))
    {
        eString inline_;
        inline_.printf("?actor %s\n{\n    gadget %s g\n}", o, o);
        extraScripts.add(inline_);
        return 1;
    }
    eString name = option;
    eString root, rest;
    if (eFS::splitFilePath(root, rest, name))
    {
        eFS::setCommonPath(root);
        name = rest;
    }
    const int build = name.findSubString("_build\\");
    if (build >= 0)
        name = name.left(build);
    if (name.length() >= 4 && strcasecmp(name.c_str() + name.length() - 4, ".max") == 0 && _Hooks.assetNameOf)
        name = _Hooks.assetNameOf(name);
    if (name.length() >= 3 && std::strcmp(name.c_str() + name.length() - 3, ".ar") == 0)
        name = name.left(name.length() - 3);
    userLevelName = name;
    return 1;
}

// ---------------------------------------------------------------------------
// Start-up and the frame

eRef<eLoadingScreen> eDod2Gamelet::createLoadingScreen()
{
    return eRef<eLoadingScreen>(new eLoadingScreen());
}

int eDod2Gamelet::init()
{
    debugMenu._drawFonts = debugFont;
    if (streamMode)
    {
        // The levels read their group streams; the settings may also ask
        // for the random-access package and the compressed files.
        eFS::enableStreamMode();
        if (theGlobalSettings.isRandomFileAccessPackage())
            eFS::startRandomAccessPackage();
        if (theGlobalSettings.isZStreamPackage())
            eFSZstr::setActive(true);
    }
    eFS::enableCheckFileNames();
    {
        E_MEMORY_SCOPE("eGameApplication::init");
        eGameApplication::init();
    }
    {
        E_MEMORY_SCOPE("theGame.initialize");
        theGame.initialize();
        setupDefaultLevel();
    }
    {
        E_MEMORY_SCOPE("theMC->init()");
        if (theMC)
            theMC->init();
    }
    {
        E_MEMORY_SCOPE("createLoadingScreen");
        if (!bareLevel)
            loadingScreen = createLoadingScreen();
    }
    startupScreensWanted = startLevel == NO_LEVEL;
    theGame.localize();
    theGame.newGame();
    multiplayerMode = theGame.isMPMode();
    if (startLevel == NO_LEVEL)
    {
        // The save switch stays as the options left it: turning it on here
        // would undo "-dsg" for a game started from its title screens.
        theGame.newGame();
        startLevel = 1;
        startDummyMetaGame(false);
    }
    else
    {
        if (startLevel != USER_LEVEL)
            theGame.unlockUntil(startLevel - 1);
        startDummyMetaGame(multiplayerMode);
    }
    if (skipNewGame && theGame.getLastVisitedLevel() == 0)
    {
        theGame.setActiveLevel(1);
        theGame.setupLastVisitedLevel();
        theGame.setActiveLevel(0);
        skipNewGame = false;
    }
    ar.init(this);
    dprintf(" -----------------------------------------------------\n");
    return 1;
}

void eDod2Gamelet::frame(float dt)
{
    // The start-up pictures show before the first level loads, a frame of
    // the main loop each. The game's own clock stands still meanwhile: its
    // first frame (which loads the level, restarting the clock) takes the
    // time step its frame had when they began.
    StartupPictures& sp = startupPictures;
    if (startupScreensWanted && !firstTickDone)
    {
        if (!sp.begun)
        {
            sp.firstDt = dt;
            beginStartupScreens();
        }
        if (stepStartupScreens())
            return;
        startupScreensWanted = false;
        dt = sp.firstDt;
    }
    eGameApplication::frame(dt);
}

void eDod2Gamelet::tick(float dt)
{
    if (!firstTickDone)
    {
        firstTickDone = true;
        canDrawHomeIcon(true, 0.0f);
        gleShowWindow();
        loadLevel(startLevel);
    }
    if (userFreezeKey)
        setUserFreeze(eInputManager::isDown(21));
    eGameApplication::tick(dt);
    theGame.cheatCode.update();
    if (getFrozenMask() == 0)
        theGame.gameTick(dt * slowRate);
    else if (_Hooks.updateMusic)
        _Hooks.updateMusic();
    applyCheatCodes();
    // The menu scene is no part of the level's: it is updated here, on the
    // level's clock and time.
    if (menuGroup)
    {
        eScene* scene = getScene();
        eAnimate* clock = scene ? scene->getAnimate() : nullptr;
        const eSRP* world = scene ? &scene->worldSRP : nullptr;
        menuGroup->update(clock, 30.0f * dt * slowRate, 30.0f * time, world, false);
        if (getFrozenMask() != 0 && ambientEmitter)
            ambientEmitter->update(clock, 30.0f * dt * slowRate, 30.0f * time, world, false);
    }
    if (eInputManager::isQuitComboPressed())
        menuCallback(CMD_QUIT);
}

void eDod2Gamelet::postTick()
{
    eGameApplication::postTick();
    endOfFrame();
}

void eDod2Gamelet::postFrame()
{
    eGameApplication::postFrame();
    if (!userFreezeKey)
        debugMenu.updateStats(eDrawContext::_Current, fpsAverage, !loadTest, getLevelName().c_str());
}

void eDod2Gamelet::endOfFrame()
{
    if (loadTest)
        makeLoadTest();
    if (quitCounter > 0 && !loadTest)
    {
        if (++quitFrames > 100)
        {
            quitFrames = 0;
            dprintf("////////////////////////////////////////\n _quitCounter: %i\n"
                    "////////////////////////////////////////\n",
                    quitCounter);
            --quitCounter;
            pendingCommand = quitCounter == 0 ? int(CMD_QUIT) : loadedLevel;
        }
    }
    if (_Hooks.handleConnections)
        _Hooks.handleConnections();
    // A networked match that has ended (the match said why) goes back to
    // the front end.
    if (theMPGame.activeViewport >= 0 && loadedLevel != 1 && _Hooks.isMatchLost && _Hooks.isMatchLost())
    {
        if (eApplication::_NetHooks.stop)
            eApplication::_NetHooks.stop();
        returnToFrontEnd();
    }
    if (pendingCommand != 0)
    {
        const int command = pendingCommand;
        pendingCommand = 0;
        processMenu(command);
    }
}

void eDod2Gamelet::returnToFrontEnd()
{
    // The match is over: the player is alone again, on the menu level.
    multiplayerMode = false;
    theGame.setMPMode(false);
    theMPGame.setupSPGame();
    userLevelName = eString();
    setupDefaultLevel();
    loadLevel(1);
}

void eDod2Gamelet::update(float dt, float time)
{
    theMPGame.syncLeader();
    eGameApplication::update(dt, time);
}

void eDod2Gamelet::menuActivated(unsigned int bit)
{
    const unsigned int others = getFrozenMask() & ~(1u | 4u);
    enableFreezeBit(bit);
    eInputManager::resetVibration();
    if (others == 0)
    {
        if (_Hooks.muteMusic)
            savedMusicState = _Hooks.muteMusic();
        mpegPlaybackPause(1);
    }
}

void eDod2Gamelet::menuPassivated(unsigned int bit)
{
    disableFreezeBit(bit);
    if ((getFrozenMask() & ~(1u | 4u)) == 0)
    {
        if (_Hooks.turnOnMusic)
            _Hooks.turnOnMusic(savedMusicState);
        mpegPlaybackResume(1);
    }
}

void eDod2Gamelet::applyCheatCodes()
{
    eCheatCode& cheats = theGame.cheatCode;
    if (cheats.isEnabled(eCheatCode::OPEN_NEXT_LEVEL))
    {
        cheats.clear(eCheatCode::OPEN_NEXT_LEVEL);
        dprintf("OPEN_NEXT_LEVEL: _loadedLevel: %i\n", loadedLevel);
        theGame.clearCheckPointData();
        menuCallback(CMD_NEXT_LEVEL);
    }
    if (cheats.isEnabled(eCheatCode::LOADTEST))
    {
        cheats.clear(eCheatCode::LOADTEST);
        loadTest = true;
    }
    if (cheats.isEnabled(eCheatCode::NEXT_ACHIEVEMENT))
    {
        cheats.clear(eCheatCode::NEXT_ACHIEVEMENT);
        theGame.setPersistentFloat(PF_ACHIEVEMENT, theGame.getPersistentFloat(PF_ACHIEVEMENT) + 1.0f);
    }
}

void eDod2Gamelet::activateNextLevel()
{
    dprintf("_loadedLevel: %i\n", loadedLevel);
    if (loadedLevel >= 27 || theGame.getCount() < 27)
        return;
    dprintf("zeroBasedLevelIndex: %i\n", loadedLevel - 1);
    if (eLevelDesc* next = theGame.getLevel(loadedLevel))
        next->makeAccessible();
}

void eDod2Gamelet::makeLoadTest()
{
    if (pendingCommand != 0)
        return;
    if (++loadTestFrames <= 50)
        return;
    int leader = eFloatToInt(theGame.getPersistentFloat(PF_LEADER));
    if (oneOfFourCharacters && !theGame.isMPMode())
    {
        int mask = theGame.getLevelIntProp(loadTestLevel, "loadtestMask", -1);
        if (mask < 0)
        {
            ++loadTestLevel;
            leader = 0;
        }
        else
            ++leader;
        while (loadTestLevel < theGame.getCount())
        {
            if (leader >= 4)
            {
                ++loadTestLevel;
                leader = 0;
            }
            mask = theGame.getLevelIntProp(loadTestLevel, "loadtestMask", -1);
            if (mask < 0)
            {
                leader = loadTestLevel % 4;
                break;
            }
            if (mask & (1 << leader))
                break;
            ++leader;
        }
    }
    else
    {
        ++loadTestLevel;
        leader = 0;
    }
    theGame.setPersistentFloat(PF_LEADER, float(leader));
    debugMenu.printFpsInfo(getLevelName().c_str(), fpsAverage);
    resetFPS();
    if (loadTestLevel >= theGame.getCount())
    {
        if (!theGame.isMPMode() && theGame.mpLevels.count > 0 && !loadTestSkipMP)
        {
            loadTestLevel = 0;
            pendingMPMode = 1;
            multiplayerMode = true;
            theGame.setPersistentFloat(PF_LEADER, 0.0f);
        }
        else
        {
            if (!loadTestEnded)
            {
                loadTestEnded = true;
                const auto began = std::chrono::steady_clock::now();
                // "-build": the record of the load becomes the group streams.
                eFS::endLoadTest(buildMode);
                theGame.setMPMode(false);
                theGame.writeItemsFile();
                theGame.dumpItems("after loadtest");
                dprintf("////////////////////////////////////////\n dod2main is going down. some artifacts may "
                        "occur... \n////////////////////////////////////////\n");
                dprintf("TIMEINFO: %30s: %4i s\n", "<end loadtest>", int(std::ceil(secondsSince(began))));
            }
            if (quitCounter <= 0)
            {
                postExitToOS();
                return;
            }
            --quitCounter;
            loadTestLevel = 0;
            pendingMPMode = 0;
            multiplayerMode = false;
        }
    }
    pendingCommand = loadTestLevel + 1;
    dprintf("////////////////////////////////////////////////////////////\n");
    loadTestFrames = 0;
}

// ---------------------------------------------------------------------------
// Script messages

int eDod2Gamelet::handler(eObject* self, eMsg* msg)
{
    eDod2Gamelet* app = static_cast<eDod2Gamelet*>(self);
    if (msg->equals("enableSteering") || msg->equals("disableSteering"))
        return 1;
    if (msg->equals("getCurrentLevel"))
    {
        if (!eSetMessageInt(msg, app->loadedLevel))
            return eObject::handler(self, msg);
        return 1;
    }
    if (msg->equals("loadLevel"))
    {
        int level = -1;
        eGetMessageInt(msg, level);
        app->menuCallback(level);
        return 1;
    }
    if (msg->equals("setUserLevelName"))
    {
        if (msg->instanceOf(&eStringMsg::_TypeInfo))
            app->userLevelName = static_cast<eStringMsg*>(msg)->value;
        else if (msg->instanceOf(&eRefMsg::_TypeInfo))
        {
            // A script's call carries the name as a string object.
            eRefCounter* p = static_cast<eRefMsg*>(msg)->getParam();
            if (p && p->instanceOf(&eString2::_TypeInfo))
                app->userLevelName = eString(*static_cast<eString2*>(p));
        }
        app->setupDefaultLevel();
        dprintf("setUserLevelName: %s\n", app->userLevelName.c_str());
        return 1;
    }
    if (msg->equals("startMatch"))
    {
        // Only a network match has a warm-up to leave.
        if (theMPGame.activeViewport >= 0)
            app->menuCallback(CMD_NET_START_MATCH);
        return 1;
    }
    if (msg->equals("activateNextLevel"))
    {
        app->activateNextLevel();
        return 1;
    }
    if (msg->equals("activateLevelByIdx"))
    {
        // An integer in whatever form it came (the level changer sends an
        // eIntMsg); anything else is fatal.
        float number = 0.0f;
        if (!eGetMessageNumber(msg, number) || number != std::trunc(number))
            errorf("activateLevelByIdx requires int msg !");
        const int idx = eFloatToInt(number);
        dprintf("activateLevelByIdx(): idx = %i [1_based]\n", idx);
        if (eLevelDesc* level = theGame.getLevel(idx - 1))
        {
            dprintf(level->_accessible ? "level '%s' already accessible\n" : "level '%s' is now accessible\n",
                    level->_name.c_str());
            level->makeAccessible();
        }
        return 1;
    }
    if (msg->equals("quitToOS"))
    {
        app->postExitToOS();
        return 1;
    }
    if (msg->equals("activateCurrentLevelRebuild"))
        return app->activateCurrentLevelRebuild() ? 1 : 0;
    if (msg->equals("showFullscreenBitmapLogo"))
    {
        // A logo a script shows (through the level changer): at once, with
        // a skip timer of its own.
        eRefCounter* p = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        if (!p || !p->instanceOf(&eBitmap::_TypeInfo))
            return eObject::handler(self, msg);
        eBitmap* logo = static_cast<eBitmap*>(p);
        logo->disableMipmaps(true);
        float skipTimer = eScreenShower::NO_SKIP;
        app->screenShower.showFullscreenBitmap(skipTimer, logo, 0.5f, 3.0f, 1.0f, 0.8f, true, nullptr, nullptr);
        return 1;
    }
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Level names

void eDod2Gamelet::setupDefaultLevel()
{
    if (userLevelName.isEmpty())
        return;
    theGame.setMPMode(eLevelList::isMPLevel(userLevelName.c_str()));
    fixupAndSetUserLevelName(userLevelName);
    startLevel = USER_LEVEL;
    if (startsWithLevels(userLevelName) && userCharacterName.isEmpty())
    {
        const int i = theGame.find(userLevelName.mid(7, userLevelName.length() - 7));
        if (i >= 0)
        {
            startLevel = i + 1;
            loadTestLevel = i;
        }
        bareLevel = false;
    }
    else
        bareLevel = true;
    if (loadedLevel != NO_LEVEL)
        pendingCommand = startLevel;
}

void eDod2Gamelet::fixupAndSetUserLevelName(eString name)
{
    if (name.istartsWith("characters"))
    {
        bareLevel = true;
        userCharacterName = name;
        name = "empty";
    }
    else
        userCharacterName = eString();
    if (name.findChar('\\') < 0 && name.findChar('/') < 0)
        name = "levels\\" + name;
    userLevelName = name;
}

eString eDod2Gamelet::translateLevelName(const eString& path, const eString& key)
{
    const eString value = theGame.getCurrentLevelStringProp(key, eString());
    return value.isEmpty() ? path : "levels\\" + value;
}

eString eDod2Gamelet::getLevelNameByIndex(int level)
{
    if (level == NO_LEVEL)
        return eString();
    if (level == USER_LEVEL)
        return userLevelName;
    return "levels/" + theGame.getLevelDiskName(level - 1);
}

void eDod2Gamelet::configureActiveLoadedLevel()
{
    if (loadedLevel == USER_LEVEL || (multiplayerMode && !noNetMultiplayerMenu))
        theGame.setActiveLevel(-1);
    else
        theGame.setActiveLevel(loadedLevel - 1);
}

bool eDod2Gamelet::activateCurrentLevelRebuild()
{
    if (alwaysRebuild || lastRebuiltLevel == loadedLevel)
        return false;
    lastRebuiltLevel = loadedLevel;
    return true;
}

bool eDod2Gamelet::isNoHero()
{
    return noHero || theMiscINI.getBoolProp("noHero", false);
}

eString eDod2Gamelet::getLoadHeroName()
{
    eString s = theMiscINI.getProp("heroScript", getDefaultHeroName().c_str());
    if (!heroScriptOverride.isEmpty())
        s = heroScriptOverride;
    s = replaceSubstr(s, "$(LevelName)", getLevelName());
    if (s.startsWith("\\") || s.startsWith("/"))
        return s;
    return getDefaultHeroDirectory() + s;
}

// ---------------------------------------------------------------------------
// Loading

// What the stages of one level load hand on to each other.
struct eDod2Gamelet::LevelLoad
{
    eString name;      // the level's path
    eString baseName;  // its base scene
    eString groupName; // its package group
    int level = 0;     // its number in the list (USER_LEVEL: by path)
    bool listLevel = false;      // a level of the list (or one under "levels\\")
    bool fourCharacters = false; // the hero is one of the four characters
    std::chrono::steady_clock::time_point began;
};

void eDod2Gamelet::loadLevel(int level)
{
    warningsBeforeLoad = reportedWarningCount();
    // The console's external logger brackets the load; there is none here.
    theWXExtLogger_start();
    eFS::startLoad();
    eTexture::_InCompileMode = true;
    // The music's stream is not read while the level's group is.
    if (_Hooks.stopMusicDriver)
        _Hooks.stopMusicDriver();
    LevelLoad load;
    load.name = getLevelNameByIndex(level);
    if (loadingScreen)
        loadingScreen->beginLoadingScreen(load.name, level == USER_LEVEL ? -1 : level - 1);
    loadStaticMediaOnce();
    {
        // Freeing unloads the old level's materials from the graphics
        // processor.
        eLoadingGfxLock gfx(loadingScreen.get());
        freeLevel();
    }
    theTrash.clear();

    loadStageTimes.empty();
    eLoadingGfxLock::resetHoldTimes();
    LoadScope levelScope(this, "level");
    // A layout placed many times (the customizing menu's items) is parsed
    // once a load; the documents are dropped before the load's figures.
    auto parsedOnce = std::make_unique<eXmlDeserializer::ParsedFileScope>();
    {
        LoadScope stage0(this, "level.0-A theSP.b");
        applyPendingMPMode();
        multiplayerMode = theGame.isMPMode();
        theGame.setMPMode(multiplayerMode);
        load.began = std::chrono::steady_clock::now();
        // The user level may name a level of the list: it loads as that level.
        if (level == USER_LEVEL && startsWithLevels(userLevelName))
        {
            const int i = theGame.find(userLevelName.mid(7, userLevelName.length() - 7));
            if (i >= 0)
                level = i + 1;
        }
        theGame.setPersistentFloat(PF_LEVEL_PARAM, level == USER_LEVEL
                                                       ? 0.0f
                                                       : theGame.getLevelFloatProp(level - 1, "levelParam", 0.0f));
        setFrozenMask(0);
        eim_enableArrowsControl(false);
        loadedLevel = level;
        load.level = level;
        openLevelGroup(load);
    }
    loadLevelContent(load);
    prepareLoadedLevel(load);
    beginLoadedLevel(load);
    parsedOnce.reset();
    compileLoadedLevel();
    closeLevelGroup();
    eFS::endLoad();
    restartLoadedLevel();
    reportLevelLoad(load);
    if (_Hooks.turnOnMusic)
        _Hooks.turnOnMusic(0);
    // The console flushes its data cache over the first 24 MB of main memory
    // here, for the graphics processor's reads; the host's memory needs no
    // flush.
    levelScope.close();
    if (makeStatistics)
    {
        for (int i = 0; i < loadStageTimes.count; ++i)
        {
            const LoadStageTime& t = loadStageTimes[i];
            dprintf("LOADTIME: %s | %*s%s | %.3f ms\n", load.name.c_str(), 2 * t.depth, "", t.tag.c_str(), t.ms);
        }
        printLoadingScreenStatistics(load.name);
    }
    eMemoryTracker::info(load.name.c_str());
    eMemoryTracker::disable();
    if (_Hooks.dumpCustomisationTimes)
        _Hooks.dumpCustomisationTimes();
    debugMenu.postLoadLevel(eDrawContext::_Current);
    gleRestartTime();
    eTexture::_InCompileMode = false;
    theWXExtLogger_end();
    dprintf("theObjects.length() = %i\n", theObjects.length());
}

// The media every level shares, loaded with the first level.
void eDod2Gamelet::loadStaticMediaOnce()
{
    if (staticMediaLoaded)
        return;
    const auto began = std::chrono::steady_clock::now();
    eLoadingGfxLock gfx(loadingScreen.get());
    eFS::beginGroup("static", theLang.getLangID().c_str(), 0);
    if (!bareLevel)
        loadStaticMedia();
    eFS::endGroup();
    eShaderAdapter::initClass();
    staticMediaLoaded = true;
    eSystem::printTimeInfo("static", float(secondsSince(began)));
}

// A switch between single and multi-player asked for before the load.
void eDod2Gamelet::applyPendingMPMode()
{
    if (pendingMPMode < 0)
        return;
    const bool mp = pendingMPMode == 1;
    theGame.setMPMode(mp);
    pendingMPMode = -1;
    // Two players share a multi-player level; this side hosts the match
    // (an empty host name) unless the split screen alone is wanted.
    if (mp)
    {
        dprintf("starting up mp-host...\n");
        theMPGame.requestedPlayers = 2;
        if (!splitScreenOnly)
        {
            if (_NetHooks.setHostName)
                _NetHooks.setHostName("");
            if (eApplication::_NetHooks.start)
                eApplication::_NetHooks.start(true);
        }
    }
    else
    {
        theMPGame.requestedPlayers = 1;
        dprintf("shuting down mp-host...\n");
        if (eApplication::_NetHooks.stop)
            eApplication::_NetHooks.stop();
    }
    startDummyMetaGame(mp);
}

// The level's settings and its package group: consecutive entries of one
// disk name share a number.
void eDod2Gamelet::openLevelGroup(LevelLoad& load)
{
    const int level = load.level;
    configureActiveLoadedLevel();
    load.baseName = translateLevelName(load.name, "base");
    theGlobalSettings.setLoadedAssetName(load.name);
    theGlobalSettings.setLoadedBaseName(load.baseName);
    if (!oneOfFourCharacters)
        theGame.setPersistentFloat(PF_LEADER, 0.0f);

    int first = 100;
    if (level != USER_LEVEL)
    {
        first = level - 1;
        const eString& disk = theGame.getLevelDiskName(level - 1);
        while (first > 0 && strcasecmp(theGame.getLevelDiskName(first - 1).c_str(), disk.c_str()) == 0)
            --first;
    }
    groupNumber = first + (multiplayerMode ? theGame.mpLevels.count : 0) + 2;
    load.groupName = load.name + (multiplayerMode ? "_mp" : "");
    eFS::beginGroup(load.groupName.c_str(), theLang.getVoiceLangID().c_str(), groupNumber);
    {
        // Freeing the last level took the fonts' textures off the graphics
        // processor with the level's own.
        eLoadingGfxLock gfx(loadingScreen.get());
        uploadTheFonts(true);
    }

    if (startsWithLevels(load.name) && (alwaysRebuild || lastRebuiltLevel == loadedLevel))
        rebuildLevel(load.name);
    if (lastRebuiltLevel != loadedLevel)
        lastRebuiltLevel = NO_LEVEL;
}

// The level's scene, hero, proxies and menus.
void eDod2Gamelet::loadLevelContent(LevelLoad& load)
{
    const eString& name = load.name;
    const eString& baseName = load.baseName;
    load.listLevel = load.level != USER_LEVEL || startsWithLevels(name);
    if (load.listLevel && strcasecmp(name.c_str(), "levels\\empty") != 0)
        theMiscINI.load(name);
    theMiscINI.getProp("loadingScreen", "");
    theMiscINI.getProp("gamma", "1.1");
    {
        LoadScope s(this, "theStaticPool.loadExtTypes()");
        registerMenuNodes();
        theStaticPool.loadExtTypes();
    }
    {
        // The global gadgets begin before the level's scene is there: none
        // of them looks at it.
        LoadScope s(this, "theStaticPool.begin");
        eLoadingGfxLock gfx(loadingScreen.get());
        theStaticPool.begin();
    }

    LoadScope stage1(this, "level.1");
    // Other platforms may merge their pads' two sticks into one here; a
    // remote with its nunchuk has a single stick, so there is nothing to
    // set up.
    if (eFS::fileExists("objects/geoproxy_degradation.TXT"))
        eProxy::loadDegradationDb();
    ar.preLoadLevel(name.c_str());
    dprintf("\n=============================================================\n"
            "       Loading level '%s'...\n           - base       '%s'...\n",
            name.c_str(), baseName.c_str());
    {
        // The stages that make materials, shaders and models (archives,
        // scripts, proxies) do so while the loading thread is not drawing.
        LoadScope s(this, formatted("level geometry|base '%s'", baseName.c_str()).c_str());
        eLoadingGfxLock gfx(loadingScreen.get());
        eGameApplication::loadLevel(baseName);
    }
    {
        LoadScope s(this, formatted("level textures|base '%s'", baseName.c_str()).c_str());
        eLoadingGfxLock gfx(loadingScreen.get());
        if (eScene* scene = getScene())
            reloadTextures_process(scene);
    }
    {
        LoadScope s(this, "hero: script/geoms/anims");
        eLoadingGfxLock gfx(loadingScreen.get());
        loadCharacter();
    }
    {
        LoadScope s(this, "hero: textures");
        eLoadingGfxLock gfx(loadingScreen.get());
        if (eScene* scene = getScene())
            reloadTextures_process(scene);
    }
    postLoadLevel();
    {
        LoadScope s(this, "NaviWorld");
        const eString navi = translateLevelName(name, "navimesh");
        dprintf("           - naviMesh   '%s'...\n=============================================================\n\n",
                navi.c_str());
        if (_Hooks.genNaviData)
            _Hooks.genNaviData(load.level != USER_LEVEL, navi);
    }
    attachUIOverlay();
    // The four-character option: the four scripts compiled once, then the
    // chosen one loaded as the hero in its own group; the level's second
    // group follows.
    load.fourCharacters = oneOfFourCharacters && !miscHasKey("heroScript") && !bareLevel;
    if (load.fourCharacters)
    {
        for (const char* n : kCharacterScripts)
            factoryScript(characterScriptPath(n));
        eFS::endGroup();
        loadChoosenCharacter();
        eFS::beginGroup((load.groupName + "pB").c_str(), theLang.getVoiceLangID().c_str(), groupNumber);
    }
    {
        LoadScope s(this, "proxies: geometry");
        eLoadingGfxLock gfx(loadingScreen.get());
        uploadProxies(0xFFFFFFFFu, true);
    }
    {
        LoadScope s(this, "proxies: textures");
        eLoadingGfxLock gfx(loadingScreen.get());
        if (eScene* scene = getScene())
            reloadTextures_process(scene);
    }
    theAnimBillboardMgr.postLoadLevel();
    // The controllers belong to the loading thread while it runs.
    if (!loadingScreen || !loadingScreen->isLoading())
        eInputManager::update();
    {
        eLoadingGfxLock gfx(loadingScreen.get());
        createMenu();
        initExtraScripts();
    }
}

// The players' views and the compile passes over the loaded scene.
void eDod2Gamelet::prepareLoadedLevel(LevelLoad& load)
{
    LoadScope stage2(this, "level.2");
    theMPGame.syncLeader();
    reattachHeroesAndCameras();
    if (!getHero() || freeCamera)
    {
        // Nobody to follow (or "-fc"): the pad flies the camera.
        eInputManager::setMouseExclusive(false);
        createObserver();
        theMPGame.attachPlayer(nullptr, getObserver());
        if (eObserver* o = getObserver())
            o->attachCtrl(new eXXXPadCamera());
    }
    dprintf("  -------------------------------.compile.-----------------------------\n");
    ar.postLoadLevel(load.name.c_str());
    eScene* scene = getScene();
    {
        LoadScope s(this, "buildVis3_computeVisMasksForInstances");
        if (_Hooks.computeVisMasks)
            _Hooks.computeVisMasks();
    }
    {
        LoadScope s(this, "validateEverything");
        ::validateEverything(scene);
    }
    {
        LoadScope s(this, "processAllCompileActions");
        if (scene)
        {
            eLoadingGfxLock gfx(loadingScreen.get());
            combineTextures(scene, false);
            setupNoCollisionFlags(scene);
            reloadTextures_process(scene);
        }
    }
    {
        LoadScope s(this, "regenerateMaps");
        regenerateMaps(loadedLevel != USER_LEVEL, load.name);
    }
    {
        LoadScope s(this, "attachWaterModifiers");
        if (scene && _Hooks.attachWaterModifiers)
        {
            eLoadingGfxLock gfx(loadingScreen.get());
            _Hooks.attachWaterModifiers(scene);
        }
    }
    theMPGame.syncLeader();
}

// The level's actors, the menus and the level's properties begin.
void eDod2Gamelet::beginLoadedLevel(LevelLoad& load)
{
    LoadScope stage3(this, "level-3");
    dprintf("  -------------------------------.begin.-------------------------------\n");
    eScene* scene = getScene();
    if (!scene)
        return;
    eLoadingGfxLock gfx(loadingScreen.get());
    scene->collisionMgr.dump(logStream(), false, "before begin.");
    setupNoCollisionFlags(scene);
    if (_Hooks.netPreBegin)
        _Hooks.netPreBegin();
    {
        LoadScope s(this, "beginScene");
        beginScene(scene);
    }
    {
        LoadScope s(this, "menu");
        if (popupActor)
            beginScene(popupActor.get());
        if (menuActor)
            beginScene(menuActor.get());
    }
    // The power-up classes are linked in with the whole engine library:
    // nothing has to name them here to keep them in the program.
    if (load.listLevel)
        levelProps_load(load.name);
    if (_Hooks.grayCollisionOnlyMeshes)
        _Hooks.grayCollisionOnlyMeshes(scene);
    // A cheat entered before the load (or in the level before) acts before
    // the level's first frame.
    applyCheatCodes();
    scene->collisionMgr.dump(logStream(), false, "after begin.");
    reattachHeroesAndCameras();
    if (_Hooks.shadowsPostBegin)
        _Hooks.shadowsPostBegin();
    if (_Hooks.parentsPostBegin)
        _Hooks.parentsPostBegin();
    eWSGroup::postBegin();
    // The actors have begun: groups that share a script may drop the
    // tracks none of their states plays.
    trackOptimizer::processAllActors();
    // Whatever the begin attached, the overlay stays the last child.
    detachUIOverlay();
    attachUIOverlay();
    if (_Hooks.netPostBegin)
        _Hooks.netPostBegin();
}

// The misc.ini check, the last texture pass and the compilation of the
// shared models, sub-scenes, the scene and the UI roots.
void eDod2Gamelet::compileLoadedLevel()
{
    LoadScope stage5(this, "level-5");
    dprintf("  -------------------------------.verify.------------------------------\n");
    if (panicOnWarnings)
    {
        ::panicOnWarnings();
        if (reportedWarningCount() != warningsBeforeLoad)
            errorf("Too many warnings, %i.", int(reportedWarningCount() - warningsBeforeLoad));
    }
    theMiscINI.check();
    eScene* scene = getScene();
    // The axis-list entries the gadgets asked for while they began become
    // boxes now that the scene is in place.
    if (scene)
        scene->collisionMgr.setupEntries();
    if (scene)
        combineTextures(scene, false);
    ar.preCompileScene();
    theAnimBillboardMgr.postLoadLevel();
    {
        // Every texture still named only, the shared models' included.
        LoadScope s(this, "reloadTextures_process-final");
        eLoadingGfxLock gfx(loadingScreen.get());
        reloadTextures_process(false, !bareLevel);
    }
    reloadTextures_gcReloadData();
    reloadTextures_showReloadPrompt();
    {
        // The model sets' display lists, the animated billboards' records
        // (sized to the proxies that registered), the shared sub-scenes
        // (which draw nothing before) and the instanced meshes.
        eLoadingGfxLock gfx(loadingScreen.get());
        theModelMgr.compile();
        theAnimBillboardMgr.compile();
        eXRefManager::compileMgr();
        if (_Hooks.compileMeshInstances)
            _Hooks.compileMeshInstances();
    }
    // The console lists its threads here (OSCheckActiveThreads), a report
    // for its developers with no host counterpart.
    if (scene)
    {
        LoadScope s(this, "compileScene");
        eLoadingGfxLock gfx(loadingScreen.get());
        compileScene(scene);
    }
    {
        LoadScope s(this, "compileAllRoots");
        eLoadingGfxLock gfx(loadingScreen.get());
        theUIDrawer.compileAllRoots();
    }
    ar.postCompileScene();
}

// The voices in the group's language section, then the group closes; the
// extra package, the checkpoint and the session follow.
void eDod2Gamelet::closeLevelGroup()
{
    LoadScope stage6(this, "level-6");
    eFS::startLang();
    if (eApplication::_SoundHooks.uploadSpeeches)
        eApplication::_SoundHooks.uploadSpeeches();
    eFS::endGroup();
    loadExtraPAK();
    eProxy::freeDegradationDb();
    configureInitialCheckPoint();
    debugMenu.restoreDebugCameraPosition(getObserver());
    // The "-md=", "-sd=" and "-ad=" masks choose the dumped actors of the
    // level and of the menus.
    theDumpMgr.beginAll(menuGroup.get());
    if (loadedLevel != USER_LEVEL && !multiplayerMode)
        theGame.beginSession();
}

// The first restart, and the loading thread's end.
void eDod2Gamelet::restartLoadedLevel()
{
    {
        // Restarting resets state that drawing reads (the visibility mask):
        // the loading thread does not draw meanwhile.
        LoadScope s(this, "1st-restart");
        eLoadingGfxLock gfx(loadingScreen.get());
        restartScene();
        // The loading thread draws no frame after the restart: the level's
        // first frames do not depend on how long the load took.
        if (loadingScreen)
            loadingScreen->requestStop();
    }
    if (loadingScreen)
    {
        loadingScreen->endLoadingThread();
        if (bareLevel)
            loadingScreen->endLoadingScreen();
    }
    // "-ms": the console's scene statistics were its tools' own; the actors'
    // listing remains.
    if (makeStatistics)
        dumpTheActors();
    if (dumpInstanceCounts)
        ::dumpInstanceCounts();
    eInputManager::update();
}

// The load's time and memory figures.
void eDod2Gamelet::reportLevelLoad(const LevelLoad& load)
{
    eSystem::printTimeInfo(load.name.c_str(), float(secondsSince(load.began)));
    // With the four-character option the report names the character.
    eString label = load.name;
    const int leader = eFloatToInt(theGame.getPersistentFloat(PF_LEADER));
    if (load.fourCharacters && leader >= 0 && leader < 4)
        label.printf("%s/%c", load.name.c_str(), kCharacterLetters[leader]);
    eSystem::printMemInfo(label.c_str());
}

// The overlay is taken from the UI manager (begun with the global gadgets)
// and hung under the scene after everything else.
void eDod2Gamelet::attachUIOverlay()
{
    if (!uiOverlay)
        uiOverlay = theUIManager.getOrtho();
    if (eScene* scene = getScene(); scene && uiOverlay)
        scene->attachChild(uiOverlay.get(), -1);
}

void eDod2Gamelet::detachUIOverlay()
{
    if (uiOverlay && uiOverlay->getParent())
        uiOverlay->getParent()->detachChild(uiOverlay.get());
}

void eDod2Gamelet::loadScene(const eString& name, bool postLoad)
{
    detachUIOverlay();
    eGameApplication::loadScene(name, postLoad);
    if (uiOverlay)
        attachUIOverlay();
}

void eDod2Gamelet::uploadTheFonts(bool upload)
{
    for (eFont* font : {theFont.get(), theTextFont.get(), theDigitsFont.get()})
        if (font)
        {
            if (upload)
                font->upload();
            else
                font->unload();
        }
}

void eDod2Gamelet::freeLevel()
{
    reloadTextures_freeReloadData();
    if (_Hooks.muteMusic)
        _Hooks.muteMusic();
    theFactory.purge();
    // The material last bound may be one of the level's: a material made
    // later at the same address must not pass for it.
    if (eDrawContext::_Current)
        eDrawContext::_Current->setMaterial(nullptr, 0);
    theDumpMgr.endAll();
    if (loadedLevel != NO_LEVEL)
    {
        if (loadedLevel != USER_LEVEL && !multiplayerMode)
            theGame.endSession();
        theStaticPool.end();
    }
    if (eScene* scene = getScene())
    {
        endScene(scene);
        unloadMaterials(scene);
    }
    theModelMgr.purge();
    theAnimBillboardMgr.purge();
    if (_Hooks.purgeMeshInstances)
        _Hooks.purgeMeshInstances();
    theMiscINI.free();
    if (_Hooks.netPostEnd)
        _Hooks.netPostEnd();
    // The checkpoint is an actor of the level.
    checkpoint = nullptr;
    deleteHero();
    observer = nullptr;
    theMPGame.detachAllPlayers();
    uiOverlay = nullptr;
    extraActors.empty();
    eGameApplication::freeLevel();
    freeMenu();
    scene = nullptr;
    levelName = eString();
    theActorThrowerMgr.purge();
    // The fonts outlive the level; only their textures leave the graphics
    // processor until the next level is opened.
    uploadTheFonts(false);
    // The level's scripts are gone: the compiler's types, the native
    // members' table and the scripts' strings start afresh with the next.
    TypeRegistry::freeStaticData();
    freeNativeMemberTable();
    // The level's sounds went with its scene: its samples go too.
    if (eApplication::_SoundHooks.levelFreed)
        eApplication::_SoundHooks.levelFreed();
    theGlobalSettings.setLoadedAssetName(eString());
    theGlobalSettings.setLoadedBaseName(eString());
    packTheObjects();
    warnIfTheObjectsNotEmpty();
    loadedLevel = NO_LEVEL;
}

void eDod2Gamelet::postLoadLevel()
{
    eScene* scene = getScene();
    if (!scene)
        return;
    // The base scene's start points: the layers may bring their own, and of
    // the base's only the last stays.
    eArray<eNode*> startPoints;
    collectNodesByNameAndType(startPoints, scene, eString("zun01"), &eProxy::_TypeInfo);
    eArray<eRef<eNode>> kept; // the proxies live until they are detached
    for (int i = 0; i < startPoints.count; ++i)
        kept.add(startPoints[i]);
    int position = 0;
    for (int j = 1; j <= NUM_LAYERS; ++j)
    {
        eString key;
        key.printf("layer%i", j);
        const eString value = theGame.getCurrentLevelStringProp(key, eString());
        if (value.isEmpty())
            continue;
        const eString path = "levels\\" + value;
        dprintf("           - layer#%i    '%s'...\n", j, path.c_str());
        {
            LoadScope s(this, formatted("level geometry|layer '%s'", value.c_str()).c_str());
            eLoadingGfxLock gfx(loadingScreen.get());
            uploadLayer(path, key, position);
        }
        {
            LoadScope s(this, formatted("level textures|layer '%s'", value.c_str()).c_str());
            eLoadingGfxLock gfx(loadingScreen.get());
            reloadTextures_process(scene);
        }
        ++position;
    }
    for (int i = 0; i + 1 < kept.count; ++i)
        if (eGroup* parent = kept[i]->getParent())
            parent->detachChild(kept[i].get());
    // Before the proxies load, so that their retargeted names take effect.
    if (_Hooks.convertProxies)
        _Hooks.convertProxies(scene);
}

void eDod2Gamelet::uploadLayer(const eString& path, const eString& key, int position)
{
    const bool collide = theGame.getCurrentLevelBoolProp(key + "IsCollide", true);
    eNode* target = findGlobalEnvIfPresentOrGetScene();
    eScene* current = eScene::currentScene;
    eArchive ar;
    eRef<eRefCounter> layer(static_cast<eRefCounter*>(ar.load(theGlobalSettings.getOutputARName(path).c_str(),
                                                               eScene::AR_VERSION_MINIMAL,
                                                               eScene::AR_VERSION_CURRENT, false)));
    eNode* root = layer && layer->instanceOf(&eNode::_TypeInfo) ? static_cast<eNode*>(layer.get()) : nullptr;
    if (root)
        postLoadActions(root);
    eNode* found = root ? findNodeByNameAndType(root, "global_env", &eEnvironment::_TypeInfo) : nullptr;
    if (!found)
        errorf("'global_env' not found in %s '%s'.", key.c_str(), path.c_str());
    eRef<eEnvironment> env(static_cast<eEnvironment*>(found));
    env->detach();
    layer = nullptr;
    if (current)
        current->setAsCurrent();
    if (!collide)
        turnCollisionOff(env.get(), false, true);
    env->setName(eString("#") + key + "-" + path);
    if (target && target->instanceOf(&eGroup::_TypeInfo))
        env->attachTo(static_cast<eGroup*>(target), position);
}

void eDod2Gamelet::loadCharacter()
{
    eScene* scene = getScene();
    if (!scene)
        return;
    eNode* env = findNodeByNameAndType(scene, "global_env", &eEnvironment::_TypeInfo);
    if (!env)
        bareLevel = true;
    // With the four-character option a level without its own hero script
    // gets one of the four later in the load.
    const bool chosenLater = oneOfFourCharacters && !miscHasKey("heroScript");
    if (!chosenLater)
        theMiscINI.getBoolProp("noTrackers", false);
    if (!chosenLater && !isNoHero() && !bareLevel)
    {
        const eString heroPath = getLoadHeroName();
        dprintf("           - character  '%s'...\n",
                eFS::standardizeFilePath(heroPath, eFS::LCO_KEEP).c_str());
        loadHero(heroPath);
    }
    if (!env)
    {
        // A scene without one gets a global environment around what it has.
        eEnvironment* made = new eEnvironment();
        made->setName("global_env");
        eArray<eNode*> children;
        for (int i = 0; i < scene->children.count; ++i)
            if (scene->children[i].get() != static_cast<eNode*>(getObserver()))
                children.add(scene->children[i].get());
        for (int i = 0; i < children.count; ++i)
        {
            eRef<eNode> keep(children[i]);
            children[i]->detach();
            children[i]->attachTo(made, -1);
        }
        made->attachTo(scene, -1);
    }
}

void eDod2Gamelet::loadChoosenCharacter()
{
    if (isNoHero())
        return;
    const int leader = eFloatToInt(theGame.getPersistentFloat(PF_LEADER));
    if (leader < 0 || leader > 3)
        errorf("leaderId=%i out of range.", leader);
    loadCharacterByScript(kCharacterScripts[leader]);
}

void eDod2Gamelet::loadCharacterByScript(const eString& name)
{
    // Made, uploaded and begun while the loading thread is not drawing.
    eLoadingGfxLock gfx(loadingScreen.get());
    theFactory.setBitMask(2);
    eFS::beginGroup(name.c_str(), theLang.getLangID().c_str(), 0);
    const eString path = characterScriptPath(name.c_str());
    eRef<Actor> actor = factoryActor(path.c_str());
    if (!actor)
        errorf("%s: the hero could not be made.", path.c_str());
    dprintf("           - character  '%s'...\n", path.c_str());
    actor->setName("$hero");
    setHero(actor.get());
    eProxy::uploadProxies(actor.get(), 0xFFFFFFFFu, true);
    combineTextures(actor.get(), false);
    setupNoCollisionFlags(actor.get());
    reloadTextures_process(actor.get());
    createGameCamera();
    theMPGame.attachPlayer(actor.get(), getObserver());
    if (eScene* scene = getScene())
    {
        scene->attachChild(actor.get(), -1);
        beginScene(actor.get());
        if (eObserver* o = getObserver())
            beginScene(o);
        reloadTextures_process(scene);
    }
    eFS::startLang();
    if (eApplication::_SoundHooks.uploadSpeeches)
        eApplication::_SoundHooks.uploadSpeeches();
    eFS::endGroup();
    theFactory.setBitMask(1);
}

void eDod2Gamelet::parsePlacement(eString& entry, ePoint3& position, eQuat& rotation)
{
    position = ePoint3(0.0f, 0.0f, 0.0f);
    rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    const int at = entry.findChar('@');
    if (at < 0)
        return;
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::sscanf(entry.c_str() + at + 1, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
    entry = entry.left(at);
    // The heading becomes a 16-bit angle first (truncated toward zero,
    // saturating): -90 and 270 give the same turn, as 360 and 0 do.
    const int a = eFloatToInt(double(v[3]) * 65536.0 / 360.0);
    const unsigned int turn = unsigned(a) & 0xFFFFu;
    const float half = float(turn >> 1) * 6.2831855f / 65536.0f;
    rotation = eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
    position = ePoint3(v[0], v[1], v[2]);
}

void eDod2Gamelet::initExtraScripts()
{
    if (bareLevel || extraScripts.count == 0)
        return;
    eNode* target = findGlobalEnvIfPresentOrGetScene();
    if (!target || !target->instanceOf(&eGroup::_TypeInfo))
        return;
    for (int k = 0; k < extraScripts.count; ++k)
    {
        eString entry = extraScripts[k];
        ePoint3 position;
        eQuat rotation;
        parsePlacement(entry, position, rotation);
        // A clone of the one actor the factory keeps for the path.
        eRef<Actor> made = factoryActor(entry.c_str());
        if (!made)
            continue;
        Actor* actor = made.get();
        actor->attachTo(static_cast<eGroup*>(target), -1);
        const eSRP placement(rotation, position, 1.0f);
        actor->localSRP = placement;
        actor->setInitialSRP(placement);
        actor->dirtySphBound();
        eString name;
        name.printf("%i", k);
        actor->setName(name);
        extraActors.add(actor);
    }
    if (!noProxy)
        eProxy::uploadProxies(static_cast<eGroup*>(target), 0xFFFFFFFFu, false);
}

void eDod2Gamelet::reattachHeroesAndCameras()
{
    Actor* hero = getHero();
    eScene* scene = getScene();
    if (!hero || !scene)
        return;
    eNode* env = findGlobalEnvIfPresentOrGetScene();
    if (!env || !env->instanceOf(&eGroup::_TypeInfo))
        return;
    // The heroes move with the scene's updates: their new parent is updated
    // whatever its archive said.
    env->flags |= unsigned(eNode::UPDATABLE);
    for (int i = 0; i < theMPGame.numViewports; ++i)
    {
        if (Actor* a = theMPGame.getPlayer(i))
        {
            eRef<Actor> keep(a);
            a->detach();
            a->attachTo(static_cast<eGroup*>(env), -1);
        }
        // Each player's child right after its carrier, which must begin
        // first.
        if (Actor* c = i < heroChildren.count ? heroChildren[i].get() : nullptr)
        {
            eRef<Actor> keep(c);
            c->detach();
            c->attachTo(static_cast<eGroup*>(env), -1);
        }
        if (eObserver* o = theMPGame.getObserver(i))
        {
            eRef<eObserver> keep(o);
            o->detach();
            o->attachTo(scene, -1);
        }
    }
}

// What kept the loading screen from its cadence during the load: its frames,
// their drawing time and intervals against how long the load's stages held
// the graphics lock.
void eDod2Gamelet::printLoadingScreenStatistics(const eString& name)
{
    if (!loadingScreen)
        return;
    const int frames = loadingScreen->getThreadFrames();
    static long long intervals[eLoadingScreen::MAX_INTERVALS];
    const int n = loadingScreen->getIntervals(intervals, eLoadingScreen::MAX_INTERVALS);
    std::sort(intervals, intervals + n);
    const double median = n > 0 ? double(intervals[n / 2]) / 1000.0 : 0.0;
    const double p99 = n > 0 ? double(intervals[std::min(n - 1, n * 99 / 100)]) / 1000.0 : 0.0;
    const double draw = frames > 0 ? double(loadingScreen->getThreadDrawMicros()) / 1000.0 / frames : 0.0;
    dprintf("LOADSCREEN: %s | frames %i | draw %.3f ms | interval median %.3f ms, p99 %.3f ms | lock longest %.3f ms, "
            "held %.3f ms\n",
            name.c_str(), frames, draw, median, p99, double(eLoadingGfxLock::longestHoldMicros()) / 1000.0,
            double(eLoadingGfxLock::heldMicros()) / 1000.0);
}

void eDod2Gamelet::restartScene()
{
    dprintf("###############################################################################\n");
    theGame.setPersistentFloat(PF_RESTART, 999.0f);
    if (!oneOfFourCharacters)
        theGame.setPersistentFloat(PF_LEADER, 0.0f);
    theMPGame.syncLeader();
    theDumpMgr.restartAll();
    for (Actor* a : {menuActor.get(), popupActor.get()})
        if (a)
        {
            a->restart(a->getAnimate());
            launchScene(a);
        }
    eGameApplication::restartScene();
    if (quickLoadOnRestart)
        quickLoad();
}

void eDod2Gamelet::deferReloadLevel()
{
    dprintf("RELOADING...: sending command %i to gamelet...\n", pendingCommand);
    pendingCommand = loadedLevel;
    debugMenu.saveDebugCameraPosition(getObserver());
    if (theGame.getPersistentFloat(PF_RELOAD) < -1.0f)
        theGame.setPersistentFloat(PF_RELOAD, -1.0f);
}
