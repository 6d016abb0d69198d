// eRecomputeVisMask: a gadget that keeps its actor's children visible only
// from the visibility cell the actor stands in. Every update it checks that
// the actor is still inside the cell it last found; only when it has left
// does it scan the current scene's cells again and give every direct child
// the new cell's bit, or every bit outside all cells.
//
// eALBoxEntryCreator: a gadget that, as it begins, asks the current scene's
// collision manager for an axis-list entry point covering its actor's box.
#pragma once

#include "engine/core/Gadget.h"

class eRecomputeVisMask : public Gadget
{
    E_TYPE(eRecomputeVisMask)
    E_HANDLER(eRecomputeVisMask)
public:
    void begin(Actor* actor, State* state) override;
    void update(eAnimate*) override { progressiveUpdate(); }
    void restart() override { progressiveUpdate(); }
    virtual void progressiveUpdate();

    int cell = -1; // the cell last found, -1 none
};

class eALBoxEntryCreator : public Gadget
{
    E_TYPE(eALBoxEntryCreator)
    E_HANDLER(eALBoxEntryCreator)
public:
    void begin(Actor* actor, State* state) override;
};

extern unsigned int eRecomputeVisMask_ClassID;
extern unsigned int eALBoxEntryCreator_ClassID;
