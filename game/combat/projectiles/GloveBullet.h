// eGloveBullet: a water bullet that, before its own scene test, looks for
// players along the move inside a generous upright cylinder around each
// (radius + 30 across, from radius below the player's feet to 115 + radius
// above them), so that a punch-like shot reliably lands. A player hit is
// sent "touch" with the bullet's actor, and the flight ends with
// "actorContact". The shooter (the bullet's eagle) and disabled players are
// never hit. Its radius must be above 0: the sub-steps are cut from it.
#pragma once

#include "game/combat/projectiles/WaterBullet.h"

class eGloveBullet : public eWaterBullet
{
    E_TYPE(eGloveBullet)
public:
    eGloveBullet() = default;

    void begin(Actor* actor, State* state) override;
    ePoint3 collisionCheck(ePoint3 from, ePoint3 delta) override;
};

extern unsigned int eGloveBullet_ClassID;
