#include "game/riding/Services.h"

#include "engine/app/Registration.h"
#include "game/riding/AutonomusAgent.h"

// Each installer lives beside what it installs, in the file named.
void installRiddenHorseLimit(); // ode_horse_bodies.cpp: a level of ridden heroes fits as many players as horses

// The agents' manager becomes the game's global gadget "theAAManager", so
// that scripts register places with it and it restarts with every level.
void registerGameRidingServices()
{
    installRiddenHorseLimit();
    thePackageHooks.aaManager = &theAAManager;
}
