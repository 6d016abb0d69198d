// eShaft: turns a script actor into a source of electricity for a limited
// time. While active (after "activate", for shaftTime frames) it throws
// short ambient arcs from its bones into the surroundings, strikes small
// animals in reach ("Pigeon", "Boar") dead with arcs, and attacks other
// players' characters within hurtRange with bursts of arcs from its bones
// to theirs (40 frames of a burst, then 20 quiet ones), telling both
// actors. The last 20 frames of a period fire nothing new. Variants make it
// a potion effect (wide arcs round the actor) or arcs into the sky.
//
// It owns a pool of 24 single arcs (eOneShaft): 0-3 ambient, 4-23 strikes
// and attacks, and runs after each simulation step (post-update). Its
// queries are bounded by the actor's eExtraAlbox, which must be set.
//
// The bone lists are kept per player slot, sized to the slot count, so
// that an attacked slot's list is always addressable; an arc from or to an
// empty list is not drawn.
//
// Team partners and the multiplayer power-up managers belong to the combat
// code above this module: it installs _Hooks.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class eExtraAlbox;
class eGroup;
class eOneShaft;
class eTransform;

class eShaft : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eShaft)
    E_HANDLER(eShaft)
public:
    enum
    {
        MAX_SLOTS = 8,
        NUM_SHAFTS = 24,
        NUM_AMBIENT = 4
    };

    eShaft();
    ~eShaft() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate*) override {}
    void postUpdate() override;

    void activate(bool toTheSky);
    void deactivate();
    void addBonesFromString(int list, eString names);
    bool checkForTarget(int slot);
    bool calculateTracePoints(eTransform** start, ePoint3& end);
    bool calculateShortShaft(eTransform** start, ePoint3& end);
    int slotCount() const;

    // What the combat code serves; unset, no actors are partners and no
    // power-up manager is told who attacked.
    struct Hooks
    {
        // Team partners never attack each other.
        bool (*isActorPair)(Actor* a, Actor* b) = nullptr;
        // The actor's multiplayer power-up manager, or null.
        Gadget* (*findPowerUpManagerMP)(Actor* actor) = nullptr;
        // Records who last attacked the manager's player.
        void (*setLastTouchSender)(Gadget* manager, Actor* sender) = nullptr;
    };
    static Hooks _Hooks;

    // Script properties.
    float hurtRange;
    float freeShaftRange;
    float shaftTime;
    eExtraAlbox* extraAlbox;
    eString bonesToAttach;
    eString textureName;
    bool isPotionShaft;
    int numSegmentsSmallShaft;

    Gadget* powerUpManagers[MAX_SLOTS];
    eArray<eRef<eOneShaft>> shafts;
    eArray<eTransform*> boneLists[MAX_SLOTS]; // bones below player actors; not counted
    int numLists;                             // lists in use (0 until restart builds them)
    eArray<Actor*> hits;                      // animals struck in the current step
    int ownSlot;
    float cooldown[MAX_SLOTS];
    bool attacking[MAX_SLOTS];
    float attackTime[MAX_SLOTS];
    bool active;
    float timer;
    float spawnTimer;
    eGroup* group; // held by the scene
    bool toTheSky;

private:
    bool fireFromList(int from, int to, float frames);
    eOneShaft* firstIdleStrike();
    eTransform* randomBone(int list);
    bool registered;
};

extern unsigned int eShaft_ClassID;
