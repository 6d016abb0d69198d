// eGameApplication: the game layer of the application object. It loads one
// hero actor per player, gives each player a camera, finds the start points
// of a level, places the heroes on them, keeps the current checkpoint, and
// serves restart and commit requests made during a frame at the start of the
// next tick. It adds the multi-player options and the quick save of the hero
// and its camera.
#pragma once

#include "app/Application.h"

class Actor;
class eNode;
class eTransform;

class eGameApplication : public eApplication
{
public:
    enum Request
    {
        REQUEST_NONE = 0,
        REQUEST_COMMIT = 1,
        REQUEST_RESTART = 2
    };

    eGameApplication();
    ~eGameApplication() override;

    virtual void loadHero(const eString& name);
    virtual void loadNextHero(const eString& name, bool camera);
    virtual void loadLevel(const eString& name);
    virtual void freeLevel();
    virtual void deleteHero();
    virtual void enumStartPoints();
    virtual void commitScene();
    virtual Actor* getHero() { return hero.get(); }
    virtual void setHero(Actor* actor);

    void createObserver() override;
    void tick(float dt) override;
    void update(float dt, float time) override;
    void uploadProxies(unsigned int mask, bool flag) override;
    void quickLoad() override;
    void quickSave() override;
    int parseOption(const eString& option) override;
    void restartScene() override;

    // A pending request is never overwritten.
    void requestRestart();
    void requestSaveState();
    void setCheckpoint(Actor* actor);
    void configureInitialCheckPoint();
    void putHeroAtHeroProxy();
    void putHeroAt(eTransform* at);
    eString getQuicksaveFilePath() const;

    eRef<Actor> hero;
    eRef<Actor> heroChild;
    eString levelName;
    eString startName;
    eArray<eString> startPointNames; // sorted; "zun01" first
    int startIndex;
    eArray<eTransform*> startPoints; // parallel to the names; nodes of the scene
    eRef<Actor> checkpoint;
    int request;

    // What the game layer needs of the subsystems above it; each may be
    // unset.
    struct Hooks
    {
        // The actor made from a script path (".def"); by default the
        // script runtime's loader.
        eRef<Actor> (*factoryActor)(const eString& path) = nullptr;
        // A proxy of proxy type 1 (a start proxy).
        bool (*isStartProxy)(eNode* node) = nullptr;
        // The enemy-group coordinator's pre-update.
        void (*groupManagerPreUpdate)() = nullptr;
        // The level list's save point name.
        eString (*savePointName)() = nullptr;
    };
    static Hooks _Hooks;
};

// cos(40 degrees): the steepest slope a character walks.
extern float SLOPE_NORMAL_Z;
extern int _mpc;
extern bool _useSingleMpScript;
// "-mpgame": the level list's multi-player mode, read when the level list
// has one.
extern bool _mpGameMode;
