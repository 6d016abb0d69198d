// View switching for split-screen play: an object may look different in the
// view of the player it belongs to than in the other players' views.
//
// eViewSwitch is a group of exactly two groups, "g1" (seen by its own
// player) and "g2" (seen by every other player); while drawing each player's
// viewport it draws the one that fits. eInstallViewSwitch rebuilds its
// actor's tree when the actor begins: every group holding meshes named with
// prefix1 or prefix2 gets a switch with those meshes sorted into "g1" and
// "g2"; an actor without such meshes is ghosted instead: each renderable mesh
// gets a copy with a blended ghost material that the other players see.
// Nothing is undone at end.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/String.h"
#include "engine/scene/Group.h"

class eViewSwitch : public eGroup
{
    E_TYPE(eViewSwitch)
public:
    eViewSwitch();
    eViewSwitch(eViewSwitch& source, eCloner& cloner);
    ~eViewSwitch() override;

    eObject* clone(eCloner& cloner) override;
    // Outside a multi-player game child 0; in one, child 0 in the viewport of
    // this switch's player and child 1 in the others. A missing child draws
    // nothing.
    void innerDraw(eDrawContext* dc) override;

    void setViewportIndex(int i) { viewportIndex = i; }

    int viewportIndex; // the avatar index of the switch's player; not archived
};

class eInstallViewSwitch : public Gadget
{
    E_TYPE(eInstallViewSwitch)
    E_HANDLER(eInstallViewSwitch)
public:
    eInstallViewSwitch();
    ~eInstallViewSwitch() override;

    void begin(Actor* actor, State* state) override;

    // The rebuilding of one subtree for the player of viewportIndex; the
    // number of groups given a switch by prefix (0: the tree was ghosted).
    int install(eNode* root, int viewportIndex);

    eString prefix1, prefix2, defaultGhostTextureName;
};

extern unsigned int eViewSwitch_ClassID;
extern unsigned int eInstallViewSwitch_ClassID;
