// eEggTarget: a point thrown objects aim at, carried by a target actor: its
// actor's world position plus `offset` (in the actor's axes). Disabled
// targets are not chosen by throwers; the aim itself reads getTargetPos.
#pragma once

#include "core/Gadget.h"
#include "core/Point.h"

#include <cstdint>

class eEggTarget : public Gadget
{
    E_TYPE(eEggTarget)
    E_HANDLER(eEggTarget)
public:
    eEggTarget();

    void enter(State*) override {}
    void update(eAnimate*) override {}

    virtual ePoint3 getTargetPos();

    ePoint3 offset;
    bool enabled;
    int32_t priority;
};

extern unsigned int eEggTarget_ClassID;
