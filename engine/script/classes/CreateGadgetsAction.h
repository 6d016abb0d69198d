// Gadget instantiation: when a script is bound to an actor, every gadget
// declaration of every state gets its instance in the actor's gadget table,
// a new one per actor or, for classes that share one instance, the one the
// declaration keeps. And the registry of thrower gadgets, which hold and
// throw other actors and are known by their slot.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/Gadget.h"
#include "engine/script/classes/State.h"
class Actor;

class CreateGadgetsAction : public StateAction
{
public:
    explicit CreateGadgetsAction(eArray<eRef<Gadget>>& table) : table(&table) {}
    void action(State* s) override { createGadgetsFromState(s); }
    // The states s overrides first, so the most derived declaration of a
    // slot is written last.
    void createGadgetsFromState(State* s);

    eArray<eRef<Gadget>>* table;
};

class eActorThrower : public Gadget
{
    E_TYPE(eActorThrower)
public:
    eActorThrower() : registryIndex(-1) {}
    // On a network client the server's state of a thrown actor arrives as a
    // thrower index: the thrower named takes the actor, or lets it go back
    // to its pool. Throwers that hold actors override them.
    virtual void throwActor(Actor*) {}
    virtual void detachActor(Actor*) {}
    int registryIndex;
};

class eActorThrowerMgr
{
public:
    enum
    {
        MAX_THROWERS = 512
    };
    void registerThrower(eActorThrower* t);
    void unregisterThrower(eActorThrower* t);
    void purge();

    eActorThrower* throwers[MAX_THROWERS] = {};
    int count = 0;
};

extern eActorThrowerMgr theActorThrowerMgr;
extern unsigned int eActorThrower_ClassID;
