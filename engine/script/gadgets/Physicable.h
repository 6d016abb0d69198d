// ePhysicable: the gadget base of every actor component that owns bodies in
// an ODE world (a ridden horse, a ball, a tail). Between its gadget begin and
// end it is registered with the main world theOdeWorld, which calls it
// around every ODE sub-step (loads before, copy-back after).
#pragma once

#include "engine/collision/OdeWorldBase.h"
#include "engine/core/Gadget.h"

class ePhysicable : public Gadget, public ePhysicableObject
{
    E_TYPE(ePhysicable)
public:
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
};

extern unsigned int ePhysicable_ClassID;
