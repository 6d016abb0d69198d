// eGrassReplicator: thickens the level's grass when its state begins. Every
// grass mesh of the current scene (a mesh whose name starts "+trawa") loses
// its collision and is copied into `numReplicatedLayers` layers stacked
// `step` apart above it, each copy under a transform of its own beside the
// mesh. Then every geometry whose name holds "@" goes to manual draw pass
// 1. All the work is done at begin.
#pragma once

#include "engine/core/Gadget.h"

class eScene;

class eGrassReplicator : public Gadget
{
    E_TYPE(eGrassReplicator)
    E_HANDLER(eGrassReplicator)
public:
    enum : unsigned int
    {
        MANUAL_DP1_MASK = 0x10000000
    };

    eGrassReplicator();

    void begin(Actor* actor, State* state) override;

    // The copying and the draw-pass rule over scene.
    void replicate(eScene* scene);

    float step;
    int numReplicatedLayers;

private:
    // The layers are made once: a second begin would copy the copies.
    bool replicated;
};

extern unsigned int eGrassReplicator_ClassID;
