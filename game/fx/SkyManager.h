// eSkyManager: the gadget of a sky actor, a pivot holding the sky's layers.
// At begin it moves the actor to the front of the scene under a shared
// eDepthless group with a long far distance, orders the layers by
// descending name (the order the group paints them in) and prepares every
// node of the sky for background drawing; while it runs, it puts the sky back
// on the camera's position after every scene update, so the sky never
// shows its edge however far the camera goes.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/scene/Traverse.h"

class eGroup;
class eNode;

class eSkyManager : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eSkyManager)
    E_HANDLER(eSkyManager)
public:
    eSkyManager();
    ~eSkyManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void postUpdate() override;

    // Orders a subtree's children by descending name, groups first.
    static void sortChildren(eGroup* group);
    // Descending name order for sorting node references.
    static int cmpNodeByName(const void* a, const void* b);

    // Prepares one node of the sky for background drawing.
    class Setup : public eTraverseAction
    {
    public:
        int action(eNode* node) override;
    };

    // Properties, in the order scripts see them.
    bool inheritObserverPos;
    bool allowZMovement;
    bool flushXRefManager;
    bool ignoreNonIdentityXform;
    int masterLayer;
    float offset;
    float altDepthFar;

    bool registered; // the post-update callback is installed

private:
    void reportParentTransform(eTransform* parentXform);
};

extern unsigned int eSkyManager_ClassID;
