// eMagnet: a multiplayer power. While its owner's power-up manager says the
// magnet is on, the owner pulls things out of a 30-degree cone in front of
// it: medals there are touched (and so picked up by their own scripts),
// weapons of five kinds are told to disarm, and every other player in the
// cone within reach loses one coin every five frames, which flies towards
// the owner. The reach is the free distance ahead, at most 700. The visual,
// a chain of seven bones in the last egg of its eggs factory, shortens and
// shrinks as something comes close in front.
#pragma once

#include "engine/collision/SphereIsect.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"

class eEggsFactory;
class eExtraAlbox;
class eExtraPosMultiCtrl;
class ePowerUpManagerMP;
class eTransform;

class eMagnet : public Gadget
{
    E_TYPE(eMagnet)
    E_HANDLER(eMagnet)
public:
    enum
    {
        MAX_PLAYERS = 8,
        NUM_BONES = 7
    };

    eMagnet();
    ~eMagnet() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override { Gadget::end(actor, state); }
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override { coinTimer = 0.0f; }
    bool isSimulated() override { return true; }

    // The free distance in front of the owner, at most 700.
    float freeDistance();
    // Pulls the chain towards its root by t = (1 - d / 700)^2.
    void bend(float d);

    ePowerUpManagerMP* managers[MAX_PLAYERS];
    int ownSlot;
    float coinTimer;
    eExtraAlbox* extraAlbox;   // property; not counted
    eEggsFactory* eggsFactory; // property; not counted
    eArray<eExtraPosMultiCtrl*> boneControllers;
    eArray<eTransform*> bones;

private:
    void pullMedalsAndWeapons(float d);
    void takeCoins(float d, float dt);
};

// The magnet's sphere query: only actors in the owner's cone that are
// medals, or weapons it disarms on the way, are tested.
class eMagnetIA : public eSphereIsectAction
{
public:
    explicit eMagnetIA(Actor* owner) : owner(owner) {}

    int processGeo(eGeometry*) override { return FINISHED; }
    int processMesh(eTriMesh*) override { return FINISHED; }
    int processActor(ePivot* actor) override;
    int processGroup(eGroup*) override { return FINISHED; }
    int processTransform(eTransform*) override { return FINISHED; }
    int processPivot(ePivot*) override { return FINISHED; }
    int processCylNode(eCylNode*) override { return FINISHED; }
    int processSphNode(eSphNode*) override { return FINISHED; }

    Actor* owner; // not counted
};

extern unsigned int eMagnet_ClassID;
