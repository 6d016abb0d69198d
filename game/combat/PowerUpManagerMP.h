// ePowerUpManagerMP: the power-up manager of a hero in the multiplayer
// party game. What stands here is what the effects below the combat code
// use of it: the record of who last attacked its player (an electric shaft
// says so when its burst starts). The inventory, weapons, item use, timers
// and network side come with the multiplayer game.
#pragma once

#include "game/powerup/PowerUpManager.h"

class ePowerUpManagerMP : public ePowerUpManager
{
    E_TYPE(ePowerUpManagerMP)
public:
    ePowerUpManagerMP();
    ~ePowerUpManagerMP() override;

    bool isSimulated() override { return true; }
    void setLastTouchSender(Actor* a) { lastTouchSender = a; }

    Actor* lastTouchSender; // not counted
};

// Installs the shaft's view of partners and power-up managers.
void installShaftCombatServices();

extern unsigned int ePowerUpManagerMP_ClassID;
