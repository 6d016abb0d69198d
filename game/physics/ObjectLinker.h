// eObjectLinker: lets an actor carry another actor on one of its nodes. The
// object asks to be taken with "attachAndHide"; on the next update it hangs
// under the carrier's bone with no offset, no rotation and unit world
// scale, takes part in no collision, and the carrier's node "env" is
// hidden. "unlinkObject" tells the object "detachFromActor"; on the next
// update it goes back under its former parent, collidable as before, at the
// carrier's position with the rotation it had while carried, with its
// former world scale, and "env" shows again.
//
// A second object while one is carried first lets the carried one go; a
// release asked for before the attach is carried out is honoured right
// after it; requests without a sender are ignored with a warning.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eGroup;
class eNode;

class eObjectLinker : public Gadget
{
    E_TYPE(eObjectLinker)
    E_HANDLER(eObjectLinker)
public:
    eObjectLinker();
    ~eObjectLinker() override;

    void begin(Actor* actor, State* state) override;
    // Lets a carried object go (back under its former parent) and drops
    // the references.
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void setAttachObject(Actor* object);
    void setDetachObject();
    void attachObject();
    void detachObject(bool placeInWorld);

    bool attached;
    bool detachRequested;
    eRef<eNode> bone;
    eRef<Actor> object;
    eRef<eGroup> formerParent;
    float savedScale;
    unsigned short savedNoCollide;
    eNode* envNode; // a node below the carrier
};

extern unsigned int eObjectLinker_ClassID;
