// The game application around its levels: the media kept for the whole
// run, the start-up pictures shown once at boot, the menu and popup actors
// that live beside every level, and the game-flow commands through which
// menus, scripts, the quit counter and the load test change the level, start
// a new game, switch modes or end the program.
#include "game/shell/MemoryCard.h"
#include "game/shell/Gamelet.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/HomeMenu.h"
#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/shell/LevelList.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIManager.h"

#include <cstdio>

eDod2Gamelet::NetHooks eDod2Gamelet::_NetHooks;

const char* const eDod2Gamelet::kPublisherLogo = "ui//legal//publisherLogo.bmp";
const char* const eDod2Gamelet::kMakerLogo = "ui//legal//quibLogo.bmp";
const char* const eDod2Gamelet::kStrapFolder = "//ui//legal//wii//strapon//eu//";

namespace
{
// The persistent float of theGame that a level started from its beginning
// sets to -1.
constexpr int PF_RELOAD = 17;
// The highest offset above CMD_NET_HOST that counts as a host command. 0x63 is 99, so 100 commands
// are accepted, and the last of them turns into level 100.
constexpr int MAX_NET_LEVEL = 0x63;
// Used only to announce the strap files. Which pictures are shown depends on the system language.
const char* const kStrapLanguages[] = {"de", "en", "es", "fr", "it", "nl"};

// A banner in the log round a save-game step, in the log's own colours.
void consoleBlock(void (*colour)(), const char* text)
{
    colour();
    dprintf("%s\n", text);
    dcolorNormal();
}

bool netHasHostName()
{
    // Each hook may be unset. Without this one the answer is that no host is named, so
    // stopNetIfHosting does nothing.
    return eDod2Gamelet::_NetHooks.hasHostName && eDod2Gamelet::_NetHooks.hasHostName();
}
void netStop()
{
    if (eDod2Gamelet::_NetHooks.stop)
        eDod2Gamelet::_NetHooks.stop();
}
// Without a network manager no network game can start; a start that only
// restarts the local game (no host named) succeeds.
bool netStart(bool hosting)
{
    if (eDod2Gamelet::_NetHooks.start)
        return eDod2Gamelet::_NetHooks.start(false);
    // The argument matters only here, where no start hook is set: netStart(false) then succeeds
    // and netStart(true) fails.
    return !hosting;
}
void stopNetIfHosting()
{
    if (netHasHostName())
        netStop();
}

// A start-up picture's texture is uploaded without mipmaps.
eBitmap* noMips(eBitmap* b)
{
    // Null passes through, because a showing may lack its fade-in or fade-out picture.
    if (b)
        b->disableMipmaps(true);
    return b;
}
} // namespace

// ---------------------------------------------------------------------------
// Static media

void eDod2Gamelet::loadStaticMedia()
{
    {
        E_MEMORY_SCOPE("theCustomisationManager.loadBanks");
        if (_Hooks.loadCustomisationBanks)
            _Hooks.loadCustomisationBanks();
    }
    {
        E_MEMORY_SCOPE("theUICustomizatorMedia.load()");
        if (_Hooks.loadCustomizatorMedia)
            _Hooks.loadCustomizatorMedia();
    }
}

void eDod2Gamelet::freeStaticMedia()
{
    if (_Hooks.freeCustomizatorMedia)
        _Hooks.freeCustomizatorMedia();
}

// ---------------------------------------------------------------------------
// Start-up pictures

eRef<eBitmap> eDod2Gamelet::makeStrapCopy(eBitmap* strapA)
{
    // Without strapA the result is null as well. The caller then queues no strap showing, since it
    // needs both pictures.
    if (!strapA)
        return eRef<eBitmap>();
    eCloner cloner;
    // The rectangles are painted on a clone because strapA itself is shown too and must keep its
    // content. The conversion to RGBX8 comes before any painting.
    eRef<eBitmap> copy(static_cast<eBitmap*>(strapA->clone(cloner)));
    copy->convertTo(eBitmap::RGBX8);
    const eColor4ub white{255, 255, 255, 255};
    const int w = copy->getWidth();
    // Clipped to the picture: a smaller localised picture is not written
    // past.
    eScreenShower::fillRect(copy.get(), 248, 80, w - 1, 305, white);
    // Continues the first rectangle one row further down (306 after 305), but begins 21 pixels
    // further right, at 269 instead of 248. Both reach the right edge, w - 1.
    eScreenShower::fillRect(copy.get(), 269, 306, w - 1, 343, white);
    return copy;
}

void eDod2Gamelet::beginStartupScreens()
{
    // Only fills the queue and sets the fade colours. The pictures run when stepStartupScreens is
    // called until it returns false.
    eScreenShower& shower = screenShower;
    shower._fadeInColor = ePoint3(0.0f, 0.0f, 0.0f);
    shower._fadeOutColor = ePoint3(1.0f, 1.0f, 1.0f);
    shower._carryColor = true;
    StartupPictures& sp = startupPictures;
    // Replaces whatever an earlier run left, so the begun flag and the timers have to be set after
    // this line.
    sp = StartupPictures();
    sp.begun = true;
    // A showing names its skip timer by index: 0 for the straps, then 1 and 2 for the logos.
    for (float& timer : sp.timers)
        timer = eScreenShower::NO_SKIP;

    eRef<eBitmap> publisher = eScreenShower::loadImage(kPublisherLogo);
    eRef<eBitmap> maker = eScreenShower::loadImage(kMakerLogo);
    // Remembered in the queue because stepStartupScreens uses it to decide whether the home menu
    // has to be enabled again.
    sp.wii = theGlobalSettings.isWiiOrSim();
    if (sp.wii)
    {
        // Two kinds in six languages give twelve paths passed to notifyFileOpen. At most two of
        // these files are loaded below.
        for (const char* lang : kStrapLanguages)
            for (const char* kind : {"A", "B"})
            {
                char path[128];
                std::snprintf(path, sizeof path, "%s//strap%s_%s.bmp", kStrapFolder, kind, lang);
                eFS::notifyFileOpen(path, true);
            }
        // A system language without strap pictures is no error: the warning below is logged and
        // the logos are still shown.
        const eString& lang = theLang.getSystemLangID();
        char pathA[128], pathB[128];
        std::snprintf(pathA, sizeof pathA, "%s//strapA_%s.bmp", kStrapFolder, lang.c_str());
        std::snprintf(pathB, sizeof pathB, "%s//strapB_%s.bmp", kStrapFolder, lang.c_str());
        eRef<eBitmap> strapA = eScreenShower::loadImage(pathA);
        eRef<eBitmap> strapB = eScreenShower::loadImage(pathB);
        eRef<eBitmap> copy = makeStrapCopy(strapA.get());
        // Happens even if the strap pictures turn out to be missing. The counterpart is at the end
        // of stepStartupScreens, so the queue must be stepped until that returns false.
        disableHomeMenu();
        canDrawHomeIcon(true, 1.5f);
        // A and B alternate twice. The covered copy is the picture faded through between them; the
        // first showing has no fade-in picture and the last no fade-out picture. Unskipped, the
        // fades and holds add up to 5.5 + 5.0 + 5.0 + 5.5 = 21.0.
        if (strapA && strapB)
        {
            // The four strap showings share one skip timer.
            const StartupShowing straps[] = {
                {strapA, nullptr, copy, 0.5f, 4.8f, 0.2f, 1.5f, 0},
                {strapB, copy, copy, 0.2f, 4.6f, 0.2f, 0.0f, 0},
                {strapA, copy, copy, 0.2f, 4.6f, 0.2f, 0.0f, 0},
                {strapB, copy, nullptr, 0.2f, 4.8f, 0.5f, 0.0f, 0},
            };
            for (const StartupShowing& s : straps)
                sp.showings.add(s);
        }
        else
            warningf("showStartupScreens: the strap pictures for '%s' are missing\n", lang.c_str());
    }
    // Timer 0 belongs to the straps. Only a logo that was loaded takes a number: with both present
    // the publisher has 1 and the maker 2, with the publisher missing the maker gets 1.
    int timer = 1;
    for (const eRef<eBitmap>& logo : {publisher, maker})
        if (logo)
            sp.showings.add(StartupShowing{logo, nullptr, nullptr, 0.5f, 2.1f, 0.5f, 2.1f, timer++});
}

bool eDod2Gamelet::stepStartupScreens()
{
    StartupPictures& sp = startupPictures;
    eScreenShower& shower = screenShower;
    // Loops so that the call in which one picture ends also starts and steps the next, leaving no
    // call without a picture between two showings. A picture that ends at once is passed over in
    // the same way.
    for (;;)
    {
        if (shower.stepPicture())
            return true;
        if (sp.next == sp.showings.count)
            break;
        const StartupShowing& s = sp.showings[sp.next++];
        // Done before beginPicture is given the bitmaps. The strap pictures and their copy come by
        // several times, which only sets the same flag again.
        noMips(s.picture.get());
        noMips(s.in.get());
        noMips(s.out.get());
        shower.beginPicture(sp.timers[s.timer], s.picture.get(), s.fadeIn, s.hold, s.fadeOut, s.skipAfter, true,
                            s.in.get(), s.out.get());
    }
    if (sp.wii)
        enableHomeMenu();
    // Drops the queue's references to the pictures, which are not needed after boot.
    sp.showings.empty();
    return false;
}

// ---------------------------------------------------------------------------
// The menu scene

eNode* eDod2Gamelet::_MenuCell = nullptr;
eNode* eDod2Gamelet::_PopupCell = nullptr;

void eDod2Gamelet::registerMenuNodes()
{
    // Registration is done once per run; later calls return at once. The cells registered here are
    // refilled for each menu instead.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Scripts see the actors as of their scripts' classes; a disc without
    // menus has plain actor slots that stay empty.
    const auto script = [](const char* name) -> const char* {
        // The file is looked up with its extension, but the pool is given the bare name, or null
        // if there is no such file.
        return eFS::fileExists((eString(name) + ".def").c_str()) ? name : nullptr;
    };
    // The pool receives the address of the cell, not an actor. That is why createMenu and freeMenu
    // can change what the cell points to without registering again.
    theStaticPool.registerNode("a_menu", &Actor::_TypeInfo, script(DEFAULT_MENU_SCRIPT_NO_EXT), &_MenuCell);
    theStaticPool.registerNode("a_popup", &Actor::_TypeInfo, script(DEFAULT_POPUP_SCRIPT_NO_EXT), &_PopupCell);
}

eRef<Actor> eDod2Gamelet::loadAndAttachActor(eGroup* parent, const eString& path)
{
    // A disc without menus runs its levels without them.
    if (!eFS::fileExists(path.c_str()))
    {
        warningf("loadAndAttachActor: '%s' not found; the level runs without it\n", path.c_str());
        return eRef<Actor>();
    }
    eRef<eNode> node = Actor::load(path.c_str());
    // The type is checked before the static_cast below, which would not notice a file whose root
    // is some other node.
    if (!node || !node->instanceOf(&Actor::_TypeInfo))
    {
        warningf("loadAndAttachActor: '%s' is no actor\n", path.c_str());
        return eRef<Actor>();
    }
    eRef<Actor> actor(static_cast<Actor*>(node.get()));
    // Runs while the actor is still outside the parent group; it is attached only afterwards.
    eProxy::uploadProxies(actor.get(), 0xFFFFFFFFu, false);
    actor->attachTo(parent, -1);
    return actor;
}

void eDod2Gamelet::createMenu()
{
    // All menu members then stay null, which draw and freeMenu both test for.
    if (bareLevel)
        return;
    E_MEMORY_SCOPE("menu");
    menuGroup = eRef<eGroup>(new eGroup());
    menuGroup->setName("menuNoVFCullGroup");
    menuOrtho = eRef<eOrtho2D>(new eOrtho2D());
    menuOrtho->setName("menuOrtho2DGroup");
    menuOrtho->attachTo(menuGroup.get(), -1);
    // The group is common only while the two actors load. There is no early return between here
    // and the reset at the end, and none should be added without resetting it.
    theUIManager.setCommonGroup(menuOrtho.get());
    const eString ext = ".def";
    menuActor = loadAndAttachActor(menuOrtho.get(), DEFAULT_MENU_SCRIPT_NO_EXT + ext);
    popupActor = loadAndAttachActor(menuOrtho.get(), DEFAULT_POPUP_SCRIPT_NO_EXT + ext);
    // Plain pointers beside the owning references menuActor and popupActor. They are null if the
    // actor's file was missing, and freeMenu must clear them when it drops the references.
    _MenuCell = menuActor.get();
    _PopupCell = popupActor.get();
    eScene* scene = getScene();
    ambientEmitter = eRef<eNode>(scene ? getSceneGlobalAmbSoundEmiter(scene) : nullptr);
    theUIManager.setCommonGroup(nullptr);
}

void eDod2Gamelet::freeMenu()
{
    if (menuActor)
    {
        // The scene is ended while the reference still keeps the actor alive. The null tests let
        // this run without a menu, or twice in a row.
        endScene(menuActor.get());
        menuActor = nullptr;
    }
    if (popupActor)
    {
        endScene(popupActor.get());
        popupActor = nullptr;
    }
    // The cells own nothing, so a value left here would point at a released actor.
    _MenuCell = nullptr;
    _PopupCell = nullptr;
    menuOrtho = nullptr;
    menuGroup = nullptr;
    ambientEmitter = nullptr;
}

void eDod2Gamelet::draw()
{
    // The level is drawn first so that the menus appear over it.
    eGameApplication::draw();
    eDrawContext* dc = eDrawContext::_Current;
    if (!dc)
        return;
    if (menuGroup)
    {
        // The menu group gets a frame of its own with the same observer. The begin and end calls
        // are nested and must stay paired, so that the debug drawing below finds the modelview
        // stack as it was.
        dc->modelview.begin();
        dc->beginFrame(getObserver());
        dc->passMask = 0x20000000u;
        menuGroup->innerDraw(dc);
        dc->endFrame();
        dc->modelview.end();
    }
    // The development aids draw over the game and its menus; each draws
    // nothing unless asked for ("-debugfont", the hero-position cheat).
    debugMenu.showHeroPos(dc, getHero(), getLevelName().c_str());
    debugMenu.drawAllFonts(dc);
}

// ---------------------------------------------------------------------------
// Game-flow commands

void eDod2Gamelet::processMenu(int command)
{
    // Works in two stages. The separate ifs up to CMD_CONTINUE may rewrite the command into a
    // level number counted from 1; the else-if chain after them then acts on the result. A rewrite
    // therefore has to stand above the chain, and 0 serves as "nothing left to do".
    const int n = theGame.getCount();
    if (command == CMD_NET_RESTART)
    {
        // A running hosted game is stopped before the new start. If the start fails, single-player
        // settings are restored and no level is loaded.
        stopNetIfHosting();
        if (netStart(false))
            command = startLevel;
        else
        {
            netStop();
            theMPGame.setupSPGame();
            command = 0;
        }
    }
    // While the flag is set, the host commands below are not turned into levels.
    if (command == CMD_NET_BLOCK)
        netStartBlocked = true;
    else if (command == CMD_NET_UNBLOCK)
        netStartBlocked = false;
    if (command >= CMD_NET_HOST && command <= CMD_NET_HOST + MAX_NET_LEVEL && !netStartBlocked)
    {
        theMPGame.requestedPlayers = 2;
        if (_NetHooks.setHostName)
            _NetHooks.setHostName("");
        theMPGame.setActiveViewport(0);
        // The subtraction maps the first host command to level 1, so CMD_NET_HOST + 4 becomes 5.
        // The chain below still checks the result against the number of levels.
        if (netStart(true))
            command -= CMD_NET_HOST - 1;
        else
        {
            netStop();
            theMPGame.setupSPGame();
            command = 0;
        }
    }
    if (command == CMD_GIVE_ALL_ITEMS)
        giveMeAllItems();
    if (command == CMD_RELOAD)
        deferReloadLevel();
    if (command == CMD_NEXT_LEVEL && loadedLevel >= 1 && loadedLevel <= n)
    {
        // From level 3 this gives 4. The checkpoint data belongs to the level being left, so it is
        // cleared before the new one loads.
        command = loadedLevel + 1;
        theGame.clearCheckPointData();
    }
    if (command == CMD_MENU_LEVEL)
        loadLevel(1);
    if (command >= CMD_LOAD_GAME && command < CMD_LOAD_GAME + n)
    {
        // Runs before the level itself is loaded in the chain below. CMD_LOAD_GAME + 3 then
        // becomes level 4.
        onLoadGame();
        command -= CMD_LOAD_GAME - 1;
    }
    if (command == CMD_CONTINUE)
    {
        // The last visited level is counted from 0 and the command from 1: an index of 4 continues
        // in level 5. Index 0 stands for level 1, the one quitting to the menu loads, so the game
        // begins in level 2 without a checkpoint.
        const int last = theGame.getLastVisitedLevel();
        if (last == 0)
        {
            theGame.clearCheckPointData();
            command = 2;
        }
        else
            command = last + 1;
    }

    if ((command >= CMD_LEVEL_FROM_START && command < CMD_LEVEL_FROM_START + n) ||
        command == CMD_USER_LEVEL_FROM_START)
    {
        // Both resets must come before loadLevel, so that the level does not start with the old
        // checkpoint. CMD_LEVEL_FROM_START + 2 loads level 3; the user level is outside the
        // counted range and has its own command.
        theGame.clearCheckPointData();
        theGame.setPersistentFloat(PF_RELOAD, -1.0f);
        loadLevel(command == CMD_USER_LEVEL_FROM_START ? int(USER_LEVEL) : command - (CMD_LEVEL_FROM_START - 1));
    }
    else if (command >= CMD_CHAPTER && command <= CMD_CHAPTER + 8)
        loadLevel(theGame.enterChapter(command - CMD_CHAPTER) + 1);
    else if ((command >= 1 && command <= n) || command == USER_LEVEL)
        loadLevel(command);
    else if (command >= CMD_PROFILE_NEW_GAME && command <= CMD_PROFILE_NEW_GAME + 5)
    {
        consoleBlock(dcolorGreen, "-------------------- MC_SAVEGAMEx ------------------");
        // The game is reset first, so the hero handles "newGame" with the new state already in
        // place. With no hero the message is left out.
        theGame.newGame();
        if (Actor* hero = getHero())
        {
            eMsg msg("newGame");
            hero->vhandler(&msg);
        }
        // The six commands stand for profiles 0 to 5. Without a memory card object the new game
        // still happens and only the choice of profile is skipped.
        if (theMC)
            theMC->setActiveProfile(command - CMD_PROFILE_NEW_GAME);
    }
    else if (command == CMD_NEW_GAME)
    {
        consoleBlock(dcolorRed, "----------------------- MC NEW GAME --------------------");
        // The same reset as for a profile, but the active profile stays as it is and onNewGame
        // decides what follows.
        theGame.newGame();
        if (Actor* hero = getHero())
        {
            eMsg msg("newGame");
            hero->vhandler(&msg);
        }
        onNewGame();
    }
    else if (command == CMD_PROFILE_SAVED)
    {
        consoleBlock(dcolorGreen, "-------------------- MC_PROFILE_SAVED ------------------");
        onAutosave();
    }
    else if (command == CMD_MP || command == CMD_MP2)
    {
        // Has to be tested before setMPMode(true) below, after which isMPMode could no longer tell
        // whether a single-player session was running.
        if (loadedLevel != USER_LEVEL && !theGame.isMPMode())
            theGame.endSession();
        multiplayerMode = true;
        stopNetIfHosting();
        theGame.setMPMode(true);
        theMPGame.setupSPGame();
        theMPGame.requestedPlayers = 2;
        userLevelName = eString();
        setupDefaultLevel();
        loadLevel(1);
    }
    else if (command == CMD_SP)
    {
        // The way back from multiplayer: the same steps with the mode off, again ending in level
        // 1.
        multiplayerMode = false;
        stopNetIfHosting();
        theGame.setMPMode(false);
        theMPGame.setupSPGame();
        userLevelName = eString();
        setupDefaultLevel();
        loadLevel(1);
    }
    else if (command == CMD_NET_START_MATCH)
    {
        if (_NetHooks.requestStartMatch)
            _NetHooks.requestStartMatch();
    }
    else if (command == CMD_RESTART_MINIGAME)
    {
        if (_Hooks.muteMusic)
            _Hooks.muteMusic();
        restartMinigame();
    }
    else if (command == CMD_QUICK_SAVE)
        quickSave();
    else if (command == CMD_QUIT_TO_MENU)
    {
        if (_Hooks.muteMusic)
            _Hooks.muteMusic();
        // The running game's state is reset before level 1 loads, so the menu does not come up
        // with the progress of the game just left.
        theGame.newGame();
        onQuitGame();
        loadLevel(1);
    }
    else if (command == CMD_QUIT)
    {
        // The level is released while the application is still running, before it is told to
        // close.
        freeLevel();
        gleClose();
    }
}
