// eTrialEffectGadget: a short glowing trail behind a flying projectile
// actor. "startTrial" remembers where the actor is; for the next eight
// frames of its clock the gadget stretches a small additive mesh from that
// point to the actor's present position, widening it and fading it out.
// The mesh's vertices come from eEnemyBulletModyfier, which turns two
// points, a width and an opacity into two crossed ribbons before each draw.
// Every trail of a scene hangs in one shared group, "$trialEffectGroup",
// which outlives the gadgets that made it.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/GeoSet.h"

class eGroup;
class eTriMesh;

// Two triangle strips of four vertices: the ribbon across s1 = d x (0, 0, 1)
// and the one across s2 = d x s1, where d is the flight direction; twice as
// wide at the head as at the tail. The side vectors are not made unit
// length, so a trail seen flying straight up or down has no width.
class eEnemyBulletModyfier : public eModifier
{
public:
    eEnemyBulletModyfier() = default;
    ~eEnemyBulletModyfier() override;

    void evalState(eGeoSet* g) override;
    // The trail's geo set: two strips, texture coordinates (0, 0), (1, 0),
    // (0, 1), (1, 1) in each, white vertices at start and end.
    eGeoSet* createGeoSet();

    float width = 5.0f; // half-width at the tail
    ePoint4 start = ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
    ePoint4 end = ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
    float alpha = 1.0f;
};

class eTrialEffectGadget : public Gadget
{
    E_TYPE(eTrialEffectGadget)
    E_HANDLER(eTrialEffectGadget)
public:
    eTrialEffectGadget();
    ~eTrialEffectGadget() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate* clock) override;
    // The trail follows a replicated projectile too.
    bool isSimulated() override { return true; }

    void startTrial();
    void stopTrial();

    eRef<eEnemyBulletModyfier> modifier;
    eRef<eTriMesh> mesh; // "enemyBullets"
    ePoint3 start;       // the tail, world space
    ePoint3 end;         // the head, world space
    eString textureName;
    bool active;
    eRef<eGroup> group; // the scene's "$trialEffectGroup"
    float age;          // frames since the trail started
    int frameCount;     // updates since the trail started
};

extern unsigned int eTrialEffectGadget_ClassID;
