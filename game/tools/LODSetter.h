// eLODSetter: a gadget that shows one of up to three detail levels of its
// actor ("+LOD_1", "+LOD_2", "+LOD_3" by default) by the observer's
// distance, after every scene update. The limit of the level shown is
// raised by bufferSize, so a camera hovering at a limit does not make the
// levels flicker. A limit of -1 bounds nothing: it is never raised and sets
// no lower bound, so the defaults (all -1) keep level 1. As the gadget
// begins it also clears the updatable flag of the actor's static parts.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/String.h"

class eNode;

class eLODSetter : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eLODSetter)
    E_HANDLER(eLODSetter)
public:
    eLODSetter();
    ~eLODSetter() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate*) override {}
    void postUpdate() override;

    // The level the limits give at distance d seen from the current level
    // (-1 none); the current level when it still holds or none does.
    int selectLevel(float d) const;
    // Shows level (its node enabled, the other two disabled).
    void applyLevel(int level);
    // Clears the updatable flag of every node of the subtree that neither
    // animates nor holds something that does; true when the subtree is active.
    static bool sleepInactiveBillboardsR(eNode* node);

    float lod1D = -1.0f, lod2D = -1.0f, lod3D = -1.0f;
    eString lod1Name, lod2Name, lod3Name;
    int currentLevel = -1;
    eNode* lodNodes[3] = {nullptr, nullptr, nullptr}; // inside the actor, not counted
    float bufferSize = 10.0f;

private:
    bool registered = false;
};

extern unsigned int eLODSetter_ClassID;
