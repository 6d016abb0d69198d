// theObjectThrowerPool: the throwable objects of the level. Throwable actors
// register here and unregister before they go; throwers pick only from this
// list. The pool holds no references.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"

class Actor;

class eObjectThrowerPool : public Gadget
{
    E_TYPE(eObjectThrowerPool)
    E_HANDLER(eObjectThrowerPool)
public:
    eObjectThrowerPool();

    void end(Actor* actor, State* state) override;
    void restart() override;

    // Appends a that is not listed yet.
    void registerActor(Actor* a);
    // The last entry takes a's place; a warning when a is not listed.
    void unregisterActor(Actor* a);

    eArray<Actor*> objects;
};

extern eObjectThrowerPool theObjectThrowerPool;
extern unsigned int eObjectThrowerPool_ClassID;
