// eAddFX: a fixed pool of copies of one effect actor (an "fx/" archive whose
// top node is an actor with its own script), played on demand at a
// placement, at a node, under a node or on the ground below a node.
//
// Every copy is loaded, uploaded and begun when the gadget begins and then
// parked, disabled, under a root group of the scene (one group shared by
// every pool without a `rootName`). A copy is busy while its node is
// enabled: an effect frees its copy by disabling its own actor when it
// ends. Playing only re-parents, restarts and enables a free copy, so it
// allocates nothing. The footprints and the character physics play their
// effects through the slots this module installs (installAddFX).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/script/gadgets/InstanceContainer.h"

class Actor;
class eGroup;
class eSRP;
class eTransform;

class eAddFX : public eInstanceContainer
{
    E_TYPE(eAddFX)
    E_HANDLER(eAddFX)
public:
    // The shared root group's name, a direct child of the current scene.
    static const char* const ROOT_GROUP_NAME;

    eAddFX();
    ~eAddFX() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override {}
    void launch() override;
    // An actor copied with the cloner shares the same pool.
    eObject* clone(eCloner& cloner) override;
    int getNumInstances() const override { return numCopies; }
    eString getInstanceDescription() const override;

    // The first parked copy; null when every copy plays.
    Actor* allocEffect();
    void restartTarget(Actor* copy);
    void attachAndPlayAt(Actor* copy, const eSRP& srp);
    // A free copy played under the root at srp; nothing when none is free.
    void attachAndPlayAt(const eSRP& srp);

    Actor* attachAndPlayAtNode(eTransform* t);
    Actor* playAtNode(eTransform* t);
    Actor* playAtGround(eTransform* t, eNode* boxOwner);
    void reparentToNode(eTransform* t, Actor* copy);
    void disableTarget(Actor* copy);
    void finishTarget(Actor* copy);
    bool isActive(Actor* copy);

    eArray<eRef<Actor>> _instances;
    int numCopies;
    eGroup* _root; // not counted: the scene holds it
    eString fxArName;
    eString rootName;
    bool applyPlaySRP;
    bool ignoreScale;
    eString nodeName;
    eString scriptName;
};

// Points the footprints' and the character physics' effect slots at the pool.
void installAddFX();

extern unsigned int eAddFX_ClassID;
