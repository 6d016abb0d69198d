// eGameApplication: the game layer of the application object. It loads one
// hero actor per player, gives each player a camera, finds the start points
// of a level, places the heroes on them, keeps the current checkpoint, and
// serves restart and commit requests made during a frame at the start of the
// next tick. It adds the multi-player options and the quick save of the hero
// and its camera.
#pragma once

#include "engine/app/Application.h"

class Actor;
class eLight;
class eNode;
class eObserver;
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
    // The players the level fits of `players` (each brings a hero of the
    // level's script, of which the first, `first`, is loaded).
    int playersTheLevelFits(Actor* first, const eString& name, int players);
    virtual void loadLevel(const eString& name);
    virtual void freeLevel();
    virtual void deleteHero();
    virtual void enumStartPoints();
    virtual void commitScene();
    virtual Actor* getHero() { return hero.get(); }
    virtual void setHero(Actor* actor);

    void createObserver() override;
    void onKey(int key, int x, int y) override;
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
    // The player's game camera, made whether or not there is a hero.
    void createGameCamera();
    // The actor the hero's script names as its child (misc "childName"),
    // loaded, named, placed in the global environment and handed to the
    // hero's parent gadget; none when the script names no child.
    eRef<Actor> uploadChildActor(Actor* actor, const eString& name);
    // Lights the actor with the lights: through its only child when that is
    // an environment, else through a new environment "global_env".
    static void attachLightsToActor(Actor* actor, const eArray<eRef<eLight>>& lights);

    eRef<Actor> hero;
    eRef<Actor> heroChild; // the first player's
    // Every player's child, by player: each must stay after its own carrier
    // in the scene, which begins its children in order.
    eArray<eRef<Actor>> heroChildren;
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
        // The enemy-group coordinator's pre-update.
        void (*groupManagerPreUpdate)() = nullptr;
        // The hero's parent gadget takes the child; false when the hero
        // has none.
        bool (*setHeroParentChild)(Actor* hero, Actor* child) = nullptr;
        // The game camera of the cameras' subsystem, and what the
        // application asks of it; without them the player looks through a
        // plain observer.
        eObserver* (*newGameCamera)(const eString& name) = nullptr;
        void (*setActivePad)(eObserver* camera, int pad) = nullptr;
        void (*forceDebugCamera)(eObserver* camera) = nullptr;
        void (*forceGameCamera)(eObserver* camera) = nullptr;
        void (*updateMouseExclusive)(eObserver* camera) = nullptr;
        void (*postQuickSaveLoad)(eObserver* camera) = nullptr;
        // How many heroes like this one a scene holds (a ridden horse's
        // physics has room for only so many); 0 for no limit.
        int (*heroesThatFit)(Actor* hero) = nullptr;
        // A network client's match meets a level that does not fit it:
        // the match ends for the reason given.
        void (*refuseMatch)(const char* why) = nullptr;
    };
    static Hooks _Hooks;
};

// cos(40 degrees): the steepest slope a character walks.
extern const float SLOPE_NORMAL_Z;
// The game shell's options from the command line; they live as long as the
// program.
struct GameShellOptionsState
{
    int mpc = -1;                   // "-mpc="
    bool useSingleMpScript = false; // "-usesinglempscript"
};
extern GameShellOptionsState g_gameShell;
