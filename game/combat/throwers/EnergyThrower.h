// eEnergyThrower: scatters a burst of pooled items out of its actor on the
// script message "throwEnergy". It owns no pool: it drives a multi-target
// thrower of the same actor ("thrower"), taking each item from that
// thrower's eggs factory, giving the item's sphere-based physics a push,
// gravity, damping and spin attenuation by one of three spray patterns
// (a forward fan, a random pop, or a ring), and letting the thrower throw.
//
// The thrower must have begun first (its factory is read at begin); a
// thrower without a factory, or items without sphere-based physics, stop
// the level at begin with a configuration error.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class eMultiTargetThrower;

class eEnergyThrower : public Gadget
{
    E_TYPE(eEnergyThrower)
    E_HANDLER(eEnergyThrower)
public:
    eEnergyThrower();
    ~eEnergyThrower() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}

    // Throws min(n, free items) items in one burst.
    void throwEnergyItems(int n);
    // The push of item i of a burst of count, and its gravity factor; draws
    // from the engine's random sequence as the pattern needs. baseAngle in
    // degrees.
    ePoint3 forceOf(int i, int count, float baseAngle, float& gravityOut);

    bool powerUpThrower;
    bool forwardDirection;
    float minPitch; // degrees
    float maxPitch; // degrees
    float gravity;
    int physicsIndex; // of eSphereBasedPhysics in every item's gadget list
    float power;
    eMultiTargetThrower* thrower;
};

extern unsigned int eEnergyThrower_ClassID;
