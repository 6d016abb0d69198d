// eParticleManager: the gadget that gives an actor a pool of copies of one
// particle emitter. The pool is built once, when the actor first begins; an
// "attachTo" message fires the next copy (round robin) at a node, either
// re-parented under it or placed by a transform at its world position under
// the scene's shared "ParticleManagerTransforms" group. Copies of the gadget
// share one pool.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/gadgets/InstanceContainer.h"

class eGroup;
class eParticleEmiter;
class eTransform;

class eParticleManager : public eInstanceContainer
{
    E_TYPE(eParticleManager)
    E_HANDLER(eParticleManager)
public:
    eParticleManager();
    ~eParticleManager() override;

    eObject* clone(eCloner& cloner) override;
    void begin(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate*) override {}
    void restart() override;
    int getNumInstances() const override { return maxNumParticles; }
    eString getInstanceDescription() const override { return particleName; }

    // Fires the next copy at node g for actor a (the message's sender).
    void attachTo(eGroup* g, Actor* a);

    // --- Fields, in order ---
    eArray<eRef<eParticleEmiter>> emitters;
    eArray<eRef<eTransform>> transforms;
    eRef<eGroup> rootGroup;
    int maxNumParticles;
    eString particleName;
    int nextIndex;
    bool begun;
    bool attachToSceneRoot;
    float offsetX, offsetY, offsetZ;
    float scale;
    bool ignoreRotation;
    bool managerUpdate;
};

extern unsigned int eParticleManager_ClassID;
