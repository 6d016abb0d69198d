#include "game/shell/GameApplication.h"

#include "app/InputManager.h"
#include "core/Archive.h"
#include "core/FS.h"
#include "core/KeyToggles.h"
#include "core/Log.h"
#include "core/Msg.h"
#include "platform/save/save.h"
#include "render/ShaderAdapter.h"
#include "scene/MPGame.h"
#include "scene/Observer.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/Traverse.h"
#include "script/runtime/Actor.h"
#include "script/runtime/ActorKind.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

float SLOPE_NORMAL_Z = std::cos(0.6981317f);
int _mpc = -1;
bool _useSingleMpScript = false;
bool _mpGameMode = false;
eGameApplication::Hooks eGameApplication::_Hooks;

namespace
{
template <class T>
void insertAt(eArray<T>& a, int at, const T& v)
{
    a.add(v);
    for (int i = a.count - 1; i > at; --i)
        std::swap(a[i], a[i - 1]);
}

bool isStartProxy(eNode* node)
{
    return eGameApplication::_Hooks.isStartProxy && eGameApplication::_Hooks.isStartProxy(node);
}

eRef<Actor> factoryActor(const eString& path)
{
    if (eGameApplication::_Hooks.factoryActor)
        return eGameApplication::_Hooks.factoryActor(path);
    eRef<eNode> n = Actor::load(path.c_str());
    if (n && n->instanceOf(&Actor::_TypeInfo))
        return eRef<Actor>(static_cast<Actor*>(n.get()));
    return eRef<Actor>();
}

eScene* sceneOf(eApplication* app)
{
    eRefCounter* s = app->getScene();
    return s && s->instanceOf(&eScene::_TypeInfo) ? static_cast<eScene*>(s) : nullptr;
}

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
        if (!node->instanceOf(&eTransform::_TypeInfo))
            return CONTINUE;
        const eString kind = actorKind(node);
        if (isStartProxy(node) || kind == "Checkpoint")
            found.add(Found{node->getName(), static_cast<eTransform*>(node)});
        else if (kind == "SaveGameObject")
        {
            // Represented by its nearest enclosing proxy, or itself.
            eNode* at = node;
            for (eGroup* g = node->getParent(); g; g = g->getParent())
                if (isStartProxy(g))
                {
                    at = g;
                    break;
                }
            found.add(Found{at->getName(), static_cast<eTransform*>(at)});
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
        if (isStartProxy(node) && node->getName().startsWith("zun") &&
            std::sscanf(node->getName().c_str() + 3, "%d", &p) == 1 && p >= 1 && p <= theMPGame.numViewports)
        {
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
    checkpoint = nullptr;
    startPoints.empty();
    startPointNames.empty();
    heroChild = nullptr;
    hero = nullptr;
}

// ---------------------------------------------------------------------------
// Options

int eGameApplication::parseOption(const eString& option)
{
    if (eApplication::parseOption(option))
        return 1;
    const char* o = option.c_str();
    if (option.startsWith("-start="))
        startName = o + 7;
    else if (option.startsWith("-np="))
    {
        // The multi-player game has eight player slots.
        int n = std::atoi(o + 4);
        if (n < 1 || n > eMPGame::MAX_VIEWPORTS)
        {
            const int clamped = n < 1 ? 1 : int(eMPGame::MAX_VIEWPORTS);
            warningf("WARNING: [%s]: player count out of range, %i used.\n", o, clamped);
            n = clamped;
        }
        theMPGame.requestedPlayers = n;
    }
    else if (option.startsWith("-mpgame"))
        _mpGameMode = true;
    else if (option.startsWith("-mpc="))
    {
        const unsigned int v = unsigned(std::atoi(o + 5));
        if (v >= 2)
            errorf("'%s' out of range (max %i).", o, 2);
        _mpc = int(v);
    }
    else if (option.startsWith("-usesinglempscript"))
        _useSingleMpScript = true;
    else
        return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// The frame and its requests

void eGameApplication::requestRestart()
{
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
    request = REQUEST_NONE;
    // The console's own save interface is never shown on this host.
    if (getFrozenMask() != 0)
        menuPassivated(FREEZE_EXTERNAL_UI);
    eApplication::tick(dt);
}

void eGameApplication::update(float dt, float t)
{
    if (_Hooks.groupManagerPreUpdate)
        _Hooks.groupManagerPreUpdate();
    eApplication::update(dt, t);
}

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
            pose.scale = hero->localSRP.scale;
            hero->localSRP = pose;
            hero->worldSRP = pose;
            hero->setInitialSRP(pose);
        }
        if (eRefCounter* o = getObserver(); o && o->instanceOf(&eObserver::_TypeInfo))
            static_cast<eObserver*>(o)->attachCtrl(nullptr);
    }
    else
        putHeroAtHeroProxy();
    for (int i = 0; i < theMPGame.numViewports; ++i)
        if (eObserver* o = theMPGame.getObserver(i))
            o->preRestart();
    eApplication::restartScene();
}

void eGameApplication::commitScene()
{
    dprintf("  --------------------.commit: '%s'.--------------------------\n",
            checkpoint ? checkpoint->getName().c_str() : "");
    for (int i = 0; i < commitables.length(); ++i)
        commitables[i]->commit();
    if (eScene* s = sceneOf(this))
        s->commit();
}

// ---------------------------------------------------------------------------
// Heroes and cameras

void eGameApplication::setHero(Actor* actor)
{
    hero = actor;
}

void eGameApplication::deleteHero()
{
    heroChild = nullptr;
    hero = nullptr;
}

void eGameApplication::createObserver()
{
    if (!hero)
    {
        eApplication::createObserver();
        return;
    }
    if (eRefCounter* old = observer.get(); old && old->instanceOf(&eNode::_TypeInfo))
        static_cast<eNode*>(old)->detach();
    // The game camera of the cameras' subsystem takes this place once it
    // exists; until then the player looks through a plain observer.
    eRef<eObserver> camera = new eObserver();
    camera->setName("$observer");
    observer = camera.get();
    if (eScene* s = sceneOf(this))
        s->attachChild(camera.get(), -1);
}

void eGameApplication::loadHero(const eString& name)
{
    eInputManager::_HasTwoPlayers = false;
    observer = nullptr;
    deleteHero();
    displayLoadingScreen();
    const int n = theMPGame.requestedPlayers;
    for (int i = 1; i <= n; ++i)
        loadNextHero(name, true);
    const int slot = theMPGame.activeViewport < 0 ? 0 : theMPGame.activeViewport;
    if (slot < theMPGame.numViewports)
        observer = theMPGame.getObserver(slot);
}

void eGameApplication::loadNextHero(const eString& name, bool camera)
{
    const int k = theMPGame.numViewports + 1;
    hero = nullptr;
    bool keepObserver = false;
    if (observer)
    {
        keepObserver = theMPGame.requestedPlayers > 1 && theMPGame.activeViewport == eMPGame::ONE_SCREEN;
        if (!keepObserver)
            observer = nullptr;
    }
    hero = factoryActor(name + ".def");
    if (!hero)
        errorf("%s.def: the hero could not be made.", name.c_str());
    eString heroName("$hero");
    if (k > 1)
        heroName.printf("$hero-%i", k);
    hero->setName(heroName);
    if (eScene* s = sceneOf(this))
        s->attachChild(hero.get(), -1);
    if (camera && !keepObserver)
    {
        createObserver();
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
    pose.position.x = 100.0f * float(k - 1);
    hero->setInitialSRP(pose);
    hero->localSRP = pose;
    hero->dirtySphBound();
    hero = theMPGame.getPlayer(0);
    observer = theMPGame.getObserver(0);
}

// ---------------------------------------------------------------------------
// Levels and start points

void eGameApplication::loadLevel(const eString& name)
{
    levelName = name;
    checkpoint = nullptr;
    // Meshes that take "EnvRimLighting" when their actors begin find the
    // level's rim lookup ready.
    eShaderAdapter::initClass();
    load(name, true);
}

void eGameApplication::freeLevel()
{
    startPoints.empty();
    startPointNames.empty();
}

void eGameApplication::uploadProxies(unsigned int mask, bool flag)
{
    eApplication::uploadProxies(mask, flag);
    enumStartPoints();
    startIndex = 0;
    putHeroAtHeroProxy();
}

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
        if (f.name == "zun01")
        {
            at = 0;
            while (at < startPointNames.count && startPointNames[at] == "zun01")
                ++at;
        }
        else
        {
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
    eString line("startPts: ");
    for (int i = 0; i < startPointNames.count; ++i)
        line += eString("'") + startPointNames[i] + "' ";
    dprintf("%s\n", line.c_str());
}

void eGameApplication::putHeroAtHeroProxy()
{
    if (!hero)
        return;
    if (theMPGame.requestedPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN)
    {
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
    pose.scale = hero->localSRP.scale;
    hero->localSRP = pose;
    hero->dirtySphBound();
    hero->setInitialSRP(pose);
}

void eGameApplication::configureInitialCheckPoint()
{
    const eString s = _Hooks.savePointName ? _Hooks.savePointName() : eString();
    startIndex = 0;
    if (s.isEmpty())
        return;
    for (int i = 0; i < startPointNames.count; ++i)
        if (startPointNames[i] == s)
        {
            startIndex = i;
            if (actorKind(startPoints[i]) == "Checkpoint")
                checkpoint = static_cast<Actor*>(startPoints[i]);
            return;
        }
    dprintf("WARNING: savepoint '%s' not found.\n", s.c_str());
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
    if (egetKeyToggleCount('*') % 4 == 3 || !hero || !o)
    {
        eApplication::quickSave();
        return;
    }
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, true);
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
    if (readQuickSave(path.c_str(), bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT))
    {
        eArchive ar;
        ar.loadFromMemory(bytes.data(), bytes.size(), path.c_str());
        ar.loadBegin(eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, true);
        ar.addRef(o);
        ar.addRef(hero.get());
        o->serialize(ar);
        hero->serialize(ar);
        ar.loadClose();
        hero->worldSRP = hero->localSRP;
        hero->setInitialSRP(hero->localSRP);
        if (eScene* s = sceneOf(this))
            hero->restart(s->getAnimate());
        sendv(hero.get(), "enablePlayer");
        sendv(hero.get(), "quickLoadNotification");
        dprintf("archive '%s' loaded.\n", path.c_str());
    }
    eFS::endLoad();
}
