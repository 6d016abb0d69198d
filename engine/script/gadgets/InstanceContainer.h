// eInstanceContainer: the base of gadgets that keep a pool of prebuilt
// instances to hand out (particle managers, pooled effects, egg factories):
// how many instances they hold, a one-line description of them, and the
// memory the pool takes.
#pragma once

#include "engine/core/Gadget.h"

class eInstanceContainer : public Gadget
{
    E_TYPE(eInstanceContainer)
public:
    eInstanceContainer() : usedMemory(0) {}

    virtual int getNumInstances() const = 0;
    virtual eString getInstanceDescription() const = 0;

    void setUsedMemory(int bytes) { usedMemory = bytes; }
    int getUsedMemory() const { return usedMemory; }

    int usedMemory;
};

extern unsigned int eInstanceContainer_ClassID;
