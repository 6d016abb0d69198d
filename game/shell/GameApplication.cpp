/*
 * Runs a level from loading to restart: it makes the heroes and their cameras, finds the start
 * points, places the heroes and carries out restart and commit requests. loadHero calls
 * loadNextHero once per player; uploadProxies then collects the start points and puts the heroes
 * on them. The members hero and observer stand for the first player most of the time, but
 * loadNextHero and PlayerStartFinder switch them for a while and must set them back. Restarts and
 * commits are only noted when asked for and run at the start of the next tick.
 */
#include "game/shell/GameApplication.h"
#include "platform/os/os.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/shell/LevelList.h"
#include "platform/save/save.h"
#include "engine/render/ShaderAdapter.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorKind.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

// 0.6981317 radians is 40 degrees, so the value is about 0.766. extern gives the constant external
// linkage, which a const at namespace scope lacks by default.
extern const float SLOPE_NORMAL_Z = std::cos(0.6981317f);
// constinit guarantees that this state is set before any code runs, so static initialisers
// elsewhere may read it.
constinit GameShellOptionsState g_gameShell;
// Each hook is tested before it is called in this code, so a subsystem that installs none is
// simply left out.
eGameApplication::Hooks eGameApplication::_Hooks;

namespace
{
// Adds v at the end and swaps it down to its place, which keeps the order of the rest. Inserting b
// at 1 into a, c, d gives a, c, d, b, then a, c, b, d, then a, b, c, d. The index must lie between
// 0 and the old count.
template <class T>
void insertAt(eArray<T>& a, int at, const T& v)
{
    a.add(v);
    for (int i = a.count - 1; i > at; --i)
        std::swap(a[i], a[i - 1]);
}

// A proxy of the hero category (proxy type 1) marks a start point.
bool isStartProxy(eNode* node)
{
    return node->instanceOf(&eProxy::_TypeInfo) && static_cast<eProxy*>(node)->getCategory() == eProxy::CAT_HERO;
}

// Navigation points belong to the characters' subsystem above this one; the
// class registry knows them by their class id, so no header of theirs is
// needed here. Null while that subsystem is not part of the program.
constexpr unsigned int NAVI_POINT_CLASS_ID = 0xFACEFACEu;

const eTypeInfo* naviPointType()
{
    // Only a successful search is remembered. While the class is not registered, each call
    // searches again, so a later registration is still found.
    static const eTypeInfo* found = nullptr;
    if (!found && eTypeInfo::_RegisteredTypeInfos)
        for (eTypeInfo* t : *eTypeInfo::_RegisteredTypeInfos)
            if (t->getUID() == NAVI_POINT_CLASS_ID)
            {
                found = t;
                break;
            }
    return found;
}

// The first navigation point below node, depth first in child order.
struct NaviPointFinder : eTraverseAction
{
    NaviPointFinder(eNode* r, const eTypeInfo* t) : root(r), type(t) {}
    int action(eNode* node) override
    {
        // The root itself does not count, only what lies below it. The cast relies on the
        // registered class being derived from eTransform.
        if (node != root && node->instanceOf(type))
        {
            found = static_cast<eTransform*>(node);
            return STOP;
        }
        return CONTINUE;
    }
    eNode* root;
    const eTypeInfo* type;
    eTransform* found = nullptr;
};

eTransform* firstNaviPointIn(eNode* node)
{
    const eTypeInfo* type = naviPointType();
    if (!type)
        return nullptr;
    NaviPointFinder f(node, type);
    node->traverse(f);
    return f.found;
}

eObserver* asObserver(eRefCounter* o)
{
    return o && o->instanceOf(&eObserver::_TypeInfo) ? static_cast<eObserver*>(o) : nullptr;
}

eScene* sceneOf(eApplication* app)
{
    return app->getScene();
}

// Collects the start points as pairs of name and node, in traversal order; enumStartPoints sorts
// them afterwards. The traversal goes on below a match, so start points nested in one another are
// all found.
struct StartPointFinder : eTraverseAction
{
    struct Found
    {
        eString name;
        eTransform* node;
    };
    eArray<Found> found;

    int action(eNode* node) override
    {
        // Each branch below casts to eTransform, so other nodes are passed over first.
        if (!node->instanceOf(&eTransform::_TypeInfo))
            return CONTINUE;
        const eString kind = actorKind(node);
        if (isStartProxy(node) || kind == "Checkpoint")
            found.add(Found{node->getName(), static_cast<eTransform*>(node)});
        else if (kind == "SaveGameObject")
        {
            // Represented by its nearest enclosing proxy, or itself; the
            // hero stands on the first navigation point inside it, when
            // there is one, but the start point keeps that node's name.
            eNode* at = node;
            for (eGroup* g = node->getParent(); g; g = g->getParent())
                if (g->instanceOf(&eProxy::_TypeInfo))
                {
                    at = g;
                    break;
                }
            eTransform* place = firstNaviPointIn(at);
            found.add(Found{at->getName(), place ? place : static_cast<eTransform*>(at)});
        }
        return CONTINUE;
    }
};

// The players' start proxies "zun<p>".
struct PlayerStartFinder : eTraverseAction
{
    explicit PlayerStartFinder(eGameApplication* a) : app(a) {}
    int action(eNode* node) override
    {
        int p = 0;
        // The number after "zun" is read as decimal: "zun01" and "zun1" both mean player 1. With
        // two players "zun3" is ignored, because getPlayer(2) would be out of range.
        if (isStartProxy(node) && node->getName().startsWith("zun") &&
            std::sscanf(node->getName().c_str() + 3, "%d", &p) == 1 && p >= 1 && p <= theMPGame.numViewports)
        {
            // putHeroAt works on app->hero, so that member is exchanged for the player in question
            // and set back afterwards. The counted reference keeps the first hero alive meanwhile.
            eRef<Actor> keep = app->hero;
            app->hero = theMPGame.getPlayer(p - 1);
            app->putHeroAt(static_cast<eTransform*>(node));
            app->hero = keep;
        }
        return CONTINUE;
    }
    eGameApplication* app;
};
} // namespace

eGameApplication::eGameApplication() : startIndex(0), request(REQUEST_NONE) {}

eGameApplication::~eGameApplication()
{
    // The camera's collision box is taken off the axis list and released before the camera is let
    // go.
    if (eObserver* o = asObserver(observer.get()); o && o->getALBox())
    {
        o->getALBox()->removeFromAxisList();
        o->setALBox(nullptr);
    }
    checkpoint = nullptr;
    // empty() clears these arrays; it is not a question as in the standard containers.
    startPoints.empty();
    startPointNames.empty();
    heroChildren.empty();
    heroChild = nullptr;
    hero = nullptr;
}

// ---------------------------------------------------------------------------
// Options

int eGameApplication::parseOption(const eString& option)
{
    // The engine and the game get each option first, so a name they accept never reaches the tests
    // below. The result is 1 for an option that was taken and 0 for an unknown one.
    if (eApplication::parseOption(option) || theGame.parseOption(option))
        return 1;
    const char* o = option.c_str();
    if (option.startsWith("-start="))
        startName = o + 7;
    else if (option.startsWith("-np="))
    {
        // The multi-player game has eight player slots. A number past them
        // is warned about and held to them; what is no number ("3x", "")
        // names no count at all and is refused.
        long n = 0;
        if (!osOptionNumber(o + 4, 0, 0x7FFFFFFF, &n))
            errorf("%s: bad value; accepted values: a number of players, 1 to %i.", o, int(eMPGame::MAX_VIEWPORTS));
        if (n < 1 || n > eMPGame::MAX_VIEWPORTS)
        {
            // With eight slots "-np=12" becomes 8 and "-np=0" becomes 1.
            const long clamped = n < 1 ? 1 : long(eMPGame::MAX_VIEWPORTS);
            warningf("WARNING: [%s]: player count out of range, %li used.\n", o, clamped);
            n = clamped;
        }
        theMPGame.requestedPlayers = int(n);
    }
    else if (option.startsWith("-mpgame"))
        theGame.setMPMode(true);
    else if (option.startsWith("-mpc="))
    {
        const unsigned int v = unsigned(std::atoi(o + 5));
        if (v >= 2)
            errorf("'%s' out of range (max %i).", o, 2);
        g_gameShell.mpc = int(v);
    }
    else if (option.startsWith("-usesinglempscript"))
        g_gameShell.useSingleMpScript = true;
    else
        return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// The frame and its requests

void eGameApplication::requestRestart()
{
    // One request is held at a time and the first wins: a commit asked for while a restart is
    // waiting is dropped, and the other way round.
    if (request == REQUEST_NONE)
        request = REQUEST_RESTART;
}

void eGameApplication::requestSaveState()
{
    if (request == REQUEST_NONE)
        request = REQUEST_COMMIT;
}

void eGameApplication::tick(float dt)
{
    if (request == REQUEST_RESTART)
        restartScene();
    else if (request == REQUEST_COMMIT)
        commitScene();
    // Cleared after the work, not before. A request made while the restart or commit is running
    // finds the place taken and is dropped here, so it cannot repeat itself each frame.
    request = REQUEST_NONE;
    // The console's own save interface is never shown on this host.
    if (getFrozenMask() != 0)
        menuPassivated(FREEZE_EXTERNAL_UI);
    // The engine's own tick comes last, so this frame already runs on the restarted or committed
    // scene.
    eApplication::tick(dt);
}

void eGameApplication::update(float dt, float t)
{
    if (_Hooks.groupManagerPreUpdate)
        _Hooks.groupManagerPreUpdate();
    eApplication::update(dt, t);
}

// At most one checkpoint is switched off at a time: the old one is told "reactivate" before the
// new one gets "deactivate". Setting the same actor again sends nothing, and null only reactivates
// the old one.
void eGameApplication::setCheckpoint(Actor* actor)
{
    if (actor == checkpoint.get())
        return;
    if (checkpoint)
        sendv(checkpoint.get(), "reactivate");
    checkpoint = actor;
    if (checkpoint)
        sendv(checkpoint.get(), "deactivate");
}

void eGameApplication::restartScene()
{
    dprintf("  -------------------------------.restart.-----------------------------\n");
    if (checkpoint)
    {
        if (hero)
        {
            eSRP pose = checkpoint->getSRP();
            // The hero takes the checkpoint's place and rotation but keeps its own size; a
            // checkpoint scaled by 2 must not double the hero.
            pose.scale = hero->localSRP.scale;
            hero->localSRP = pose;
            hero->worldSRP = pose;
            // The pose becomes the initial one too, and all three are set before the scene
            // restarts below.
            hero->setInitialSRP(pose);
        }
        if (eObserver* o = getObserver())
            o->attachCtrl(nullptr);
    }
    else
        putHeroAtHeroProxy();
    // The observers of all players are prepared before the scene itself restarts.
    for (int i = 0; i < theMPGame.numViewports; ++i)
        if (eObserver* o = theMPGame.getObserver(i))
            o->preRestart();
    eApplication::restartScene();
    // The saved fields are copied back after the scene's restart and before postRestartScene,
    // which therefore sees the saved values.
    theGame.copySaveGameToFields();
    if (eScene* s = sceneOf(this))
        postRestartScene(s);
}

void eGameApplication::commitScene()
{
    dprintf("  --------------------.commit: '%s'.--------------------------\n",
            checkpoint ? checkpoint->getName().c_str() : "");
    // Registered objects commit first, then the scene, and theGame last with the checkpoint's
    // name. An empty name stands for no checkpoint.
    for (int i = 0; i < commitables.length(); ++i)
        commitables[i]->commit();
    if (eScene* s = sceneOf(this))
        s->commit();
    theGame.commit(checkpoint ? checkpoint->getName() : eString());
}

// ---------------------------------------------------------------------------
// Heroes and cameras

void eGameApplication::setHero(Actor* actor)
{
    hero = actor;
}

void eGameApplication::deleteHero()
{
    heroChildren.empty();
    heroChild = nullptr;
    hero = nullptr;
}

// The presence of a hero decides which camera is made, so loadNextHero must set hero before it
// calls this.
void eGameApplication::createObserver()
{
    if (!hero)
    {
        eApplication::createObserver();
        return;
    }
    createGameCamera();
}

void eGameApplication::createGameCamera()
{
    // The old camera is also a node of the scene; dropping the reference alone would leave it
    // attached there.
    if (eRefCounter* old = observer.get(); old && old->instanceOf(&eNode::_TypeInfo))
        static_cast<eNode*>(old)->detach();
    // Without the cameras' subsystem the player looks through a plain
    // observer.
    eRef<eObserver> camera = _Hooks.newGameCamera ? _Hooks.newGameCamera("Observer") : new eObserver();
    // The first player's camera keeps this name; loadNextHero renames those of later players.
    camera->setName("$observer");
    observer = camera.get();
    if (eScene* s = sceneOf(this))
        s->attachChild(camera.get(), -1);
    // The camera's box meets nothing: all eight no-collision bits are set.
    new eALBox(camera.get(), eBox3(ePoint3(-50, -50, -50), ePoint3(50, 50, 50)));
    camera->setNoCollisionFlags(0xFF);
}

void eGameApplication::onKey(int key, int x, int y)
{
    eObserver* camera = asObserver(observer.get());
    switch (key)
    {
    case 'k':
        // Debug key '*' toggled on is the debug camera.
        if (camera && eisKeyToggled('*'))
        {
            if (_Hooks.forceGameCamera)
                _Hooks.forceGameCamera(camera);
        }
        else if (camera && _Hooks.forceDebugCamera)
            _Hooks.forceDebugCamera(camera);
        break;
    case '!':
        if (camera && _Hooks.forceDebugCamera)
            _Hooks.forceDebugCamera(camera);
        break;
    case '@':
        if (camera && _Hooks.forceGameCamera)
            _Hooks.forceGameCamera(camera);
        break;
    case '$':
        // Would step the debug camera's views, but the game camera has
        // none: its debug mode is the '*' key's toggle alone.
        break;
    // The stored value is the key less 0x1004: 0x1005 gives 1, 0x1006 gives 2 and 0x1008 gives 4,
    // while 'x' gives 0.
    case 0x1005:
    case 0x1006:
    case 0x1008:
    case 'x':
        // The debug restart keeps which key asked for it.
        theGame.setPersistentFloat(17, float(key == 'x' ? 0 : key - 0x1004));
        requestRestart();
        break;
    case '*':
        dprintf("eGameCamera::updateMouseExclusive();\n");
        if (camera && _Hooks.updateMouseExclusive)
            _Hooks.updateMouseExclusive(camera);
        break;
    default:
        eApplication::onKey(key, x, y);
    }
}

// An actor whose script names no child yields an empty reference without complaint. A child that
// is named but cannot be loaded, or that the hero's parent side does not accept, is reported
// through errorf.
eRef<Actor> eGameApplication::uploadChildActor(Actor* actor, const eString& name)
{
    if (!actor || !actor->script)
        return eRef<Actor>();
    const eString childName = actor->script->getMiscStringProp("childName", eString());
    if (childName.isEmpty())
        return eRef<Actor>();
    eRef<Actor> child = factoryActor(childName.c_str());
    if (!child)
        errorf("childName = '%s' specified in actor '%s', but it could not be loaded.", childName.c_str(),
               actor->getFullName().c_str());
    child->setName(name);
    eNode* env = findGlobalEnvIfPresentOrGetScene();
    // The global environment is used only if it can hold children; otherwise the child goes
    // straight into the scene.
    if (!env || !env->instanceOf(&eGroup::_TypeInfo))
        env = sceneOf(this);
    if (env)
        static_cast<eGroup*>(env)->attachChild(child.get(), -1);
    // A hook that is not installed counts as a refusal, so a childName needs the subsystem that
    // installs it.
    if (!_Hooks.setHeroParentChild || !_Hooks.setHeroParentChild(actor, child.get()))
        errorf("childName = '%s' specified in actor '%s', but eHeroParent not found.", childName.c_str(),
               actor->getFullName().c_str());
    return child;
}

void eGameApplication::attachLightsToActor(Actor* actor, const eArray<eRef<eLight>>& lights)
{
    if (!actor || lights.count == 0)
        return;
    eEnvironment* env = nullptr;
    // If the actor's only child is already an environment, the lights go into that one. Otherwise
    // a new environment is attached to the actor.
    if (actor->numChildren() == 1 && actor->getIthChild(0)->instanceOf(&eEnvironment::_TypeInfo))
        env = static_cast<eEnvironment*>(actor->getIthChild(0));
    else
    {
        eRef<eEnvironment> made = new eEnvironment(eString("UntitledEnvironment"));
        made->setName("global_env");
        actor->attachChild(made.get(), -1);
        // The plain pointer outlives the reference `made`, because the actor holds its new child
        // from here on.
        env = made.get();
    }
    for (int i = 0; i < lights.count; ++i)
        env->addLight(lights[i].get());
}

void eGameApplication::loadHero(const eString& name)
{
    eInputManager::_HasTwoPlayers = false;
    // Cleared first so that the first player gets a fresh camera instead of sharing one left from
    // the previous level.
    observer = nullptr;
    deleteHero();
    displayLoadingScreen();
    int n = theMPGame.requestedPlayers;
    for (int i = 1; i <= n; ++i)
    {
        loadNextHero(name, true);
        // The checks below need the first hero and more than one player, so they run once, after
        // player 1. They may lower n: four requested players in a level that fits two end the loop
        // after the second.
        if (i > 1 || n <= 1)
            continue;
        n = playersTheLevelFits(hero.get(), name, n);
        // The first hero's script says how the players share the screen;
        // a network match keeps its own viewport (and with it which
        // machine is the server).
        if (theMPGame.isMP())
            continue;
        Actor* first = theMPGame.getPlayer(0);
        // Without a script the type is 0, which leaves the screen mode as it was and
        // _HasTwoPlayers off.
        const int type = first && first->script ? first->script->getMiscIntProp("multiplayerType", 0) : 0;
        eInputManager::_HasTwoPlayers = type != 0;
        if (type == 1)
            theMPGame.setMPOneScreenMode();
        else if (type == 2)
            theMPGame.setMPSplitScreenMode();
        else if (type == 3)
        {
            // One hero carries both players: the second player only has
            // the camera.
            theMPGame.setMPOneScreenMode();
            eRef<Actor> second = new Actor();
            // The second player shares the first one's camera: loadNextHero left observer on
            // player 0. The break keeps further heroes from being loaded.
            theMPGame.attachPlayer(second.get(), asObserver(observer.get()));
            break;
        }
    }
    // A negative activeViewport means a local game and selects player 1's camera. In a network
    // match the value is the own slot, so 2 selects the third player's camera. If that slot has no
    // player, observer stays on the first.
    const int slot = theMPGame.activeViewport < 0 ? 0 : theMPGame.activeViewport;
    if (slot < theMPGame.numViewports)
        observer = theMPGame.getObserver(slot);
}

// A level where every player brings a hero that a scene holds only so many
// of (a ridden horse) fits no more players than that. A local game or a
// server plays those that fit, and says so; a network client cannot change
// its match's slots, and its match ends with the reason (the level still
// loads with the players it fits, and the game goes back to its front end).
int eGameApplication::playersTheLevelFits(Actor* first, const eString& name, int players)
{
    // Zero, from the hook or for lack of one, means no limit. With six players and room for four,
    // the result is 4 on both paths, but only the local or server path lowers requestedPlayers as
    // well.
    const int fit = _Hooks.heroesThatFit && first ? _Hooks.heroesThatFit(first) : 0;
    if (fit <= 0 || players <= fit)
        return players;
    char why[256];
    std::snprintf(why, sizeof why, "level '%s' fits at most %i players (each brings its own '%s'), not %i",
                  levelName.c_str(), fit, name.c_str(), players);
    if (theMPGame.activeViewport >= 0 && !theMPGame.isServer && _Hooks.refuseMatch)
        _Hooks.refuseMatch(why);
    else
    {
        warningf("WARNING: %s: %i play", why, fit);
        theMPGame.requestedPlayers = fit;
    }
    return fit;
}

void eGameApplication::loadNextHero(const eString& name, bool camera)
{
    // The number of the player being made, counted from 1. It must be taken before attachPlayer
    // below enters the player.
    const int k = theMPGame.numViewports + 1;
    hero = nullptr;
    bool keepObserver = false;
    if (observer)
    {
        // In one-screen mode the second and later players share the existing camera. The first
        // never does, since loadHero cleared observer beforehand.
        keepObserver = theMPGame.requestedPlayers > 1 && theMPGame.activeViewport == eMPGame::ONE_SCREEN;
        if (!keepObserver)
            observer = nullptr;
    }
    hero = factoryActor((name + ".def").c_str());
    if (!hero)
        errorf("%s.def: the hero could not be made.", name.c_str());
    eString heroName("$hero");
    if (k > 1)
        heroName.printf("$hero-%i", k);
    hero->setName(heroName);
    if (theMPGame.activeViewport >= 0)
    {
        // Network play: only this console's own player acts on its input.
        const int local = _NetHooks.localClientIndex ? _NetHooks.localClientIndex() : -1;
        if (k - 1 == local)
            hero->enableActivateMode();
        else
            hero->disableActivateMode();
    }
    if (eScene* s = sceneOf(this))
        s->attachChild(hero.get(), -1);
    if (camera && !keepObserver)
    {
        // hero already points to the new player's actor here, so the game camera is chosen rather
        // than the engine's plain one.
        createObserver();
        if (eObserver* o = asObserver(observer.get()); o && _Hooks.setActivePad)
            _Hooks.setActivePad(o, k - 1);
        if (k > 1 && observer && observer->instanceOf(&eNode::_TypeInfo))
        {
            eString cameraName;
            cameraName.printf("$observer-%i", k);
            static_cast<eNode*>(observer.get())->setName(cameraName);
        }
    }
    eObserver* o = observer && observer->instanceOf(&eObserver::_TypeInfo) ? static_cast<eObserver*>(observer.get())
                                                                           : nullptr;
    theMPGame.attachPlayer(hero.get(), o);
    eSRP pose = hero->localSRP;
    // Players are set 100 units apart along x, so the third starts at x = 200. This holds until a
    // start point places them.
    pose.position.x = 100.0f * float(k - 1);
    hero->setInitialSRP(pose);
    hero->localSRP = pose;
    hero->dirtySphBound();
    eString childName;
    childName.printf("$child-%i", k);
    eRef<Actor> child = uploadChildActor(hero.get(), childName);
    // The array is filled up with empty references so that entry k - 1 belongs to player k, also
    // when that player has no child.
    while (heroChildren.count < k)
        heroChildren.add(eRef<Actor>());
    heroChildren[k - 1] = child;
    if (k == 1)
        heroChild = child;
    // Whichever player was just made, both members go back to player 1, as the rest of the class
    // expects.
    hero = theMPGame.getPlayer(0);
    observer = theMPGame.getObserver(0);
}

// ---------------------------------------------------------------------------
// Levels and start points

void eGameApplication::loadLevel(const eString& name)
{
    // Set before the load, because the message about too many players and the quick-save path are
    // built from it.
    levelName = name;
    // The checkpoint belongs to the previous level; kept, it would decide where a restart puts the
    // new hero.
    checkpoint = nullptr;
    // Meshes that take "EnvRimLighting" when their actors begin find the
    // level's rim lookup ready.
    eShaderAdapter::initClass();
    load(theGlobalSettings.getOutputARName(name), true);
}

void eGameApplication::freeLevel()
{
    // startPoints holds plain pointers that keep no node alive, so it must be emptied when the
    // level goes.
    startPoints.empty();
    startPointNames.empty();
}

void eGameApplication::uploadProxies(unsigned int mask, bool flag)
{
    eApplication::uploadProxies(mask, flag);
    // Start points are collected after the engine has uploaded the proxies, and the hero can be
    // placed only once they are known.
    enumStartPoints();
    startIndex = 0;
    putHeroAtHeroProxy();
}

// Fills startPointNames and startPoints side by side: entry i of one belongs to entry i of the
// other, so both are always inserted at the same index. Found in the order b, zun01, a, zun01, the
// names end up as zun01, zun01, a, b. Entry 0 is the default start, which makes "zun01" the
// default when the level has one.
void eGameApplication::enumStartPoints()
{
    startPoints.empty();
    startPointNames.empty();
    eScene* s = sceneOf(this);
    if (!s)
        return;
    StartPointFinder finder;
    s->traverse(finder);
    for (const StartPointFinder::Found& f : finder.found)
    {
        // Ascending byte order, equal names after each other; "zun01" first.
        int at = startPointNames.count;
        // A further "zun01" goes behind those already in front, so the first one found stays at
        // index 0.
        if (f.name == "zun01")
        {
            at = 0;
            while (at < startPointNames.count && startPointNames[at] == "zun01")
                ++at;
        }
        else
        {
            // The "zun01" entries are skipped in the comparison; otherwise a name sorting below
            // them, such as "a", would be put in front. If no greater name is found, the new one
            // goes to the end.
            for (int i = 0; i < startPointNames.count; ++i)
                if (startPointNames[i] != "zun01" && f.name < startPointNames[i])
                {
                    at = i;
                    break;
                }
        }
        insertAt(startPointNames, at, f.name);
        insertAt(startPoints, at, f.node);
    }
    // The heroes take the first light of the nearest lit environment above
    // the first start point.
    if (startPoints.count > 0)
        for (eGroup* g = startPoints[0]->getParent(); g; g = g->getParent())
            if (g->instanceOf(&eEnvironment::_TypeInfo) && static_cast<eEnvironment*>(g)->lights.count > 0)
            {
                eArray<eRef<eLight>> first;
                first.add(static_cast<eEnvironment*>(g)->lights[0]);
                attachLightsToActor(hero.get(), first);
                attachLightsToActor(heroChild.get(), first);
                // Only the nearest lit environment counts; those further up are not looked at.
                break;
            }
    eString line("startPts: ");
    for (int i = 0; i < startPointNames.count; ++i)
        line += eString("'") + startPointNames[i] + "' ";
    dprintf("%s\n", line.c_str());
}

void eGameApplication::putHeroAtHeroProxy()
{
    if (!hero)
        return;
    // A single player is placed by startIndex, which can be any start point. With several players,
    // or in another screen mode, each goes to the proxy with its own number and startIndex is not
    // used.
    if (theMPGame.requestedPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN)
    {
        // The range test also covers a level without start points, where the hero stays where it
        // is.
        if (startIndex >= 0 && startIndex < startPoints.count)
            putHeroAt(startPoints[startIndex]);
        else
            dprintf("playerStart not found...\n");
        return;
    }
    if (eScene* s = sceneOf(this))
    {
        PlayerStartFinder f(this);
        s->traverse(f);
    }
}

void eGameApplication::putHeroAt(eTransform* at)
{
    if (!hero || !at)
        return;
    eSRP pose = at->getSRP();
    // The scale of a start proxy must not change the hero's size, so only place and rotation are
    // taken over.
    pose.scale = hero->localSRP.scale;
    hero->localSRP = pose;
    // The bounding sphere was worked out for the old pose and has to be marked stale after each
    // move.
    hero->dirtySphBound();
    hero->setInitialSRP(pose);
}

// Only chooses the start point; the hero is not moved here, so putHeroAtHeroProxy has to run
// afterwards for the choice to take effect. An empty or unknown save-point name falls back to
// index 0. If several start points share the name, the first in sorted order is taken.
void eGameApplication::configureInitialCheckPoint()
{
    const eString s = theGame.getSavePointName();
    startIndex = 0;
    if (!s.isEmpty())
    {
        int found = -1;
        for (int i = 0; i < startPointNames.count && found < 0; ++i)
            if (startPointNames[i] == s)
                found = i;
        if (found < 0)
            dprintf("WARNING: savepoint '%s' not found.\n", s.c_str());
        else
        {
            startIndex = found;
            // Assigned directly instead of through setCheckpoint, so no "deactivate" message is
            // sent.
            if (actorKind(startPoints[found]) == "Checkpoint")
                checkpoint = static_cast<Actor*>(startPoints[found]);
        }
    }
    theGame.clearCommitablePool();
}

// ---------------------------------------------------------------------------
// Quick save of the hero and its camera

eString eGameApplication::getQuicksaveFilePath() const
{
    return levelName + "\\_build\\_quicksave.qs";
}

void eGameApplication::quickSave()
{
    eRefCounter* o = observer.get();
    // Counts 3, 7, 11 and so on of the '*' key leave the quick save to the engine, as does a
    // missing hero or camera. quickLoad makes the same test, so a save and its load must happen in
    // the same mode.
    if (egetKeyToggleCount('*') % 4 == 3 || !hero || !o)
    {
        eApplication::quickSave();
        return;
    }
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, true);
    // The camera is registered and written before the hero. quickLoad follows the same order, so a
    // change here needs the same change there.
    ar.addRef(o);
    ar.addRef(hero.get());
    o->serialize(ar);
    hero->serialize(ar);
    ar.saveClose();
    writeQuickSave(getQuicksaveFilePath().c_str(), ar);
}

void eGameApplication::quickLoad()
{
    eRefCounter* o = observer.get();
    if (egetKeyToggleCount('*') % 4 == 3 || !hero || !o)
    {
        eApplication::quickLoad();
        return;
    }
    eFS::startLoad();
    const eString path = getQuicksaveFilePath();
    std::vector<unsigned char> bytes;
    // Files from the oldest supported to the current archive version are accepted; any other
    // result of the read leaves hero and camera untouched.
    if (readQuickSave(path.c_str(), bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT))
    {
        eArchive ar;
        ar.loadFromMemory(bytes.data(), bytes.size(), path.c_str());
        ar.loadBegin(eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, true);
        ar.addRef(o);
        ar.addRef(hero.get());
        // The data is read into the existing camera and hero; no new objects are made, so
        // references to them stay valid.
        o->serialize(ar);
        hero->serialize(ar);
        ar.loadClose();
        // The loaded pose is copied to the world and initial poses before the restart below, so
        // that all three agree on the loaded place.
        hero->worldSRP = hero->localSRP;
        hero->setInitialSRP(hero->localSRP);
        if (eScene* s = sceneOf(this))
            hero->restart(s->getAnimate());
        // Restarted actors stand still until launched, as at level start.
        launchScene(hero.get());
        sendv(hero.get(), "enablePlayer");
        sendv(hero.get(), "quickLoadNotification");
        if (eObserver* camera = asObserver(o); camera && _Hooks.postQuickSaveLoad)
            _Hooks.postQuickSaveLoad(camera);
        dprintf("archive '%s' loaded.\n", path.c_str());
    }
    // Stands outside the if so that each startLoad is closed, also when no quick save could be
    // read.
    eFS::endLoad();
}
