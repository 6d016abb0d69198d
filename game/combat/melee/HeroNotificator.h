// eHeroNotificator: turns two conditions about the heroes into events for
// its actor's script (typically an enemy's): whether the hero may steer
// (the steering test of the actor's own eZunKiller) and whether the
// application's hero is invisible for enemies (its multiplayer power-up
// manager). An event is raised only when a condition changes between two
// updates; the first values, taken at begin, raise nothing.
#pragma once

#include "engine/core/Gadget.h"

class Actor;

class eHeroNotificator : public Gadget
{
    E_TYPE(eHeroNotificator)
    E_HANDLER(eHeroNotificator)
public:
    eHeroNotificator();
    ~eHeroNotificator() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override {}

    bool steeringBefore, steeringNow;
    bool invisibilityBefore, invisibilityNow;
    int killerIndex;
    int powerUpIndex;

private:
    bool steering() const;
    // The hero's multiplayer power-up manager: the one at powerUpIndex when
    // it is one, else looked up (a later hero may lay its gadgets out
    // differently).
    Gadget* heroPowerUps(Actor* hero) const;
};

extern unsigned int eHeroNotificator_ClassID;
