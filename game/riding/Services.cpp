#include "game/riding/Services.h"

#include "engine/app/Registration.h"
#include "game/riding/AutonomusAgent.h"

// The agents' manager becomes the game's global gadget "theAAManager", so
// that scripts register places with it and it restarts with every level.
void registerGameRidingServices()
{
    thePackageHooks.aaManager = &theAAManager;
}
