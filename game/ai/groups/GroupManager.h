// eGroupManager (one instance, theGroupManager): the coordinator of the
// enemies that fight the heroes. Every enemy carries an eGroupCtrl and an
// eGroupInfo; through them it registers here, is shared out to one of up to
// eight heroes (the player slots of theMPGame), asks for permission to walk
// somewhere or to attack (coins), and reads named per-hero semaphores such
// as "atak", which caps how many enemies attack one hero at once.
//
// It is a global gadget of the static pool with no update of its own: the
// game application calls preUpdate before every simulation sub-step, and
// postUpdate runs among the application's post-update callbacks after the
// scene update of that sub-step (coins are handed out there). On a client
// of a networked match it does nothing; the server decides.
//
// The enemies, factories and per-mesh lists hold counted references: an
// enemy released by its pool before the level ends stays readable here
// (it is only dropped at end). Records are found by comparing actors; the
// active list holds record indexes, so a registration in the middle of a
// sub-step never leaves it pointing into moved storage.
//
// The coin step (GroupManager_coins.cpp) and the position search
// (GroupManager_positions.cpp) draw from the engine's shared eRnd sequence;
// their order of draws is part of the game's behaviour, so the sorts there
// are the manager's own fixed algorithm, never the C library's.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include "game/ai/navi/NaviMesh.h"

#include <cstdint>
#include <vector>

class Actor;
class eGroupCtrl;

// One change of an enemy's coin, for the danger estimate.
struct eEvHistoryEntry
{
    Actor* actor = nullptr; // compared only, never read through
    float time = 0.0f;
    uint32_t oldState = 0, oldKind = 0, newState = 0, newKind = 0;
};

// The coin history: at most kMax entries, oldest first.
struct eEvEntries
{
    enum
    {
        kMax = 100
    };
    std::vector<eEvHistoryEntry> entries;

    // Drops the oldest entry when full, then appends.
    void add(const eEvHistoryEntry& e);
    // From the newest backwards, the n-th entry (n 0 or 1: the first) whose
    // old state, old kind, new state and new kind match the masks a, b, c,
    // d: a mask of 1 matches anything, any other one a field sharing a bit
    // with it. 1 and out set when found, else 0.
    int findLastEntryByStAndKnd(uint32_t a, uint32_t b, uint32_t c, uint32_t d, eEvHistoryEntry& out,
                                uint32_t n) const;
};

struct eGroupNotification
{
    int32_t key = 0;
    int32_t value = 0;
    float time = 0.0f;
    Actor* actor = nullptr;
};

struct eGroupHeroInfo
{
    std::vector<eRef<eGroupCtrl>> enemies;
    std::vector<eRef<Actor>> factories;
    eNaviInfo naviInfo;
};

// The state name compares by length, then characters; one byte per hero.
struct eGroupSemaphore
{
    eString name;
    uint8_t states[8] = {};
};

// The registered enemies first found above one mesh (null included).
struct eActorNaviInfo
{
    eNaviMesh* mesh = nullptr;
    std::vector<eRef<Actor>> actors;
};

enum : int32_t
{
    COIN_FREE = 2,
    COIN_OFFERED = 4,
    COIN_TAKEN = 8,
    COIN_GOTO = 2,
    COIN_ATTACK = 4,
    COIN_ATTACK2 = 8
};

struct eGroupEnemyInfo
{
    eRef<Actor> actor;
    int32_t coinState = COIN_FREE;
    int32_t coinKind = COIN_GOTO;
    ePoint3 allocatedPos = ePoint3(0.0f, 0.0f, 0.0f);
    float offerTime = 0.0f;
    float reminderTime = 0.0f;
    int32_t keepAway = 1;
    ePoint3 moveDir = ePoint3(0.0f, 0.0f, 0.0f);
    bool canAttack = true;
    bool canGoto = true;
    float attackRng = 0.0f;
};

class eGroupManager : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eGroupManager)
    E_HANDLER(eGroupManager)
public:
    enum
    {
        MAX_HEROES = 8
    };

    eGroupManager();
    ~eGroupManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postUpdate() override;

    // --- Each sub-step ---
    void preUpdate();
    void reassignEnemies();
    void reassignActorsToNMs();
    void updateHeroEFactories(int h);
    void reassignSingleEnemy(int to, int from);

    // --- Registration and heroes ---
    void registerActor(Actor* a);
    void registerEFactory(Actor* f);
    int chooseHero(eNaviMesh* mesh, eGroupCtrl* c);
    bool matchHeroNmesh(int h, eNaviMesh* mesh) const;
    void unassignFromHero(int h, eGroupCtrl* c);
    eNaviInfo getHeroNaviInfo(int h) const;
    // The actor of player slot h; null outside the slots or for an empty one.
    static Actor* heroActor(int h);
    static int isPosInsideBox(const ePoint3& p, Actor* f, float m);
    static int isHeroInsideBox(int h, Actor* f, float m);
    int getEnemiesNumberFromEF(int h, Actor* f) const;
    int getEnemiesNumberFromCommonEF(int h, int o) const;

    // --- Semaphores and attackers ---
    void setSemaphore(const eString& name, int h, bool state);
    int getSemaphore(const eString& name, int h) const;
    void update_AttackSemaState(int h);
    void restoreDefaultAttackersAmount(int h);
    void setAttackersAmount(int h, int n);
    int getPosInAttackersDistRank(eGroupCtrl* c, int h) const;
    bool enemyCanAttackHero(eGroupCtrl* c, int h) const;
    void checkEveryEnemyIsRedundantAttacker(int h);

    // --- Queries ---
    int anyGet(const eString& path) const;
    static int meGet(Actor* a, const eString& path);
    int getDesolatedSide(eGroupCtrl* c) const;
    static int checkSide(const ePoint3& p, const ePoint3& d, const ePoint3& q);
    int isHeroAttackedByOther(Actor* a, int h) const;
    int timeToRotate(Actor* a, int h) const;
    int getNowAttackingNum();
    float calculateThreatForHero();
    int setLAT();
    int canAnt(float x);
    int calcFuzzyDelay(Actor* a) const;
    void setLastDeadEnemyPos(ePoint3 p) { lastDeadEnemyPos = p; }
    ePoint3 getLastDeadEnemyPos() { return lastDeadEnemyPos; }

    // --- Coins (GroupManager_coins.cpp) ---
    int notify(int kind, Actor* a, int h);
    // Moves an enemy's coin to state and kind and logs the change in the
    // coin history; answers the change's time.
    float changeCoin(Actor* a, eGroupEnemyInfo& r, int32_t state, int32_t kind);
    int overtakeCoin(Actor* a, int h);
    int relieveCoin(Actor* a, int h);
    int overtakeAttack(Actor* a, int h);
    int setCanAttack(Actor* a, int h, bool b);
    bool canAttackBeOvertaken(Actor* a, int h, float x);
    float estimateHeroDanger();
    bool checkProperOrientation(Actor* a);
    bool isAttackGood(Actor* a);
    void updateAttackAssignments();
    void updateActorCoins();
    // The goto coins (y) and attack coins (z) one coin step may give, from
    // the enemies that need a coin, the free attackers, the goto coins out,
    // the attack coins out and the attack quota.
    static void coinQuotas(int nF, int freeAtk, int gotoN, int holders, int maxAtk, int& y, int& z);
    int compare_ActorsByAttack(Actor* a, Actor* b);
    int compare_ActorsByAttack2(Actor* a, Actor* b);
    // The manager's sort: a stable insertion sort, so that the sequence of
    // comparisons (and so of random draws) is fixed and ends after at most
    // n(n-1)/2 comparisons whatever the comparator answers.
    template <class Cmp>
    static void sortActors(std::vector<Actor*>& v, Cmp cmp)
    {
        for (size_t i = 1; i < v.size(); ++i)
        {
            Actor* x = v[i];
            size_t j = i;
            while (j > 0 && cmp(v[j - 1], x) > 0)
            {
                v[j] = v[j - 1];
                --j;
            }
            v[j] = x;
        }
    }

    // --- Positions (GroupManager_positions.cpp) ---
    bool calculateNewPos(Actor* a, ePoint3& out, unsigned int away, bool aroundHero, bool spread, bool roomAround,
                         bool allowQ12, bool allowQ48, bool heroZone);
    // The walk from e to c passes no nearer than 320 to h (measured from
    // the point of the line nearest to h, when it lies strictly between).
    static bool clearOfHero(const ePoint3& e, const ePoint3& c, const ePoint3& h);
    bool calculateAllocatedPos(Actor* a, ePoint3& out, unsigned int away);
    bool calculatePosInCVC(Actor* a, ePoint3& out, unsigned int away);
    bool requestNewPos(Actor* a, int h, bool aroundHero, unsigned int away, bool roomAround, bool allowQ12,
                       bool allowQ48, bool heroZone);
    ePoint3 getAllocatedPos(Actor* a);
    static bool posInsideCameraViewCone(Actor* a, const ePoint3& p);
    static bool clampToGizmoPart(Actor* a, ePoint3& p, float margin);
    float calculateDispersionInPt(Actor* a, const ePoint3& p) const;
    float calculateDispersionInPath(Actor* a, const ePoint3& from, const ePoint3& to) const;
    void setLastCoinPos(ePoint3 p);
    ePoint3 getLastCoinPos();
    void handleAdjacentNMs();
    bool sendToNmPt(Actor* a);

    // --- Lookups ---
    eGroupEnemyInfo* findInfo(Actor* a);
    const eGroupEnemyInfo* findInfo(Actor* a) const;
    const eActorNaviInfo* findNaviEntry(Actor* a) const;
    // A's navigation mesh: the locator's of its eNaviMeshHelper.
    eNaviMesh* actorMesh(Actor* a) const;
    Gadget* enemyGadget(Actor* a, int index, const eTypeInfo* type) const;
    // Scene time and its step in this sub-step (0 without a scene).
    static float now();
    static float sceneStep();
    // Empties the eight hero records.
    void clearHeroes();

    eEvEntries coinLog;
    std::vector<eRef<Actor>> enemies;
    std::vector<eRef<Actor>> factories;
    std::vector<eActorNaviInfo> naviInfos;
    std::vector<eGroupEnemyInfo> enemyInfos;
    std::vector<int> activeEnemies; // indexes into enemyInfos
    std::vector<eGroupNotification> notifications;
    eGroupHeroInfo heroInfo[MAX_HEROES];
    std::vector<eGroupSemaphore> semaphores;
    int32_t attackersNow[MAX_HEROES];
    int32_t attackersAmount[MAX_HEROES];
    int32_t defaultAttackersAmount[MAX_HEROES];
    int32_t attackersCount;
    int32_t naviMeshHelperIdx, groupInfoIdx, traceGadgetIdx;
    ePoint3 lastDeadEnemyPos;
    std::vector<ePoint3> coinPositions; // at most 5, oldest first
    int32_t thrownCoins;
    float latTime;
    bool combat;
    bool begun; // added to the application's post-update callbacks
};

extern eGroupManager theGroupManager;

// The AI package's part: puts theGroupManager into the static pool on the
// first call; its class id then, 0 later.
unsigned int groupManagerRegistration();

extern unsigned int eGroupManager_ClassID;
