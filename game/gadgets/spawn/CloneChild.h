// eCloneChild: multiplies the actors its actor carries. On the first begin
// every child of the actor that is itself an actor is deep-copied
// `numClones` times (named "<child>_clone_<k>"), and the copies are attached
// after the existing children, so copies are never copied again. Later
// begins add nothing; the copies are ordinary actors of the scene.
#pragma once

#include "engine/core/Gadget.h"

class eCloneChild : public Gadget
{
    E_TYPE(eCloneChild)
    E_HANDLER(eCloneChild)
public:
    eCloneChild();

    void begin(Actor* actor, State* state) override;

    bool done;
};

extern unsigned int eCloneChild_ClassID;
