// eGenericIsectAction: lets an actor send one named message to the actors of
// one script kind around it. On "updateAllObjectsAround" a cylinder query
// runs over everything whose axis-list box overlaps the actor's; every actor
// of the kind it meets that takes part in collision is sent the message
// once. Static geometry, meshes, groups and collision nodes are skipped
// without being tested.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/String.h"

class eGenericIsectAction : public Gadget
{
    E_TYPE(eGenericIsectAction)
    E_HANDLER(eGenericIsectAction)
public:
    eGenericIsectAction();
    ~eGenericIsectAction() override;

    // The query; nothing happens for an actor without an axis-list box.
    void updateAllObjectsAround();

    float r;
    float h;
    eString actorKind;
    eString actorMessage;
};

extern unsigned int eGenericIsectAction_ClassID;
