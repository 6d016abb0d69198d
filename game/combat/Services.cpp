#include "game/combat/Services.h"

#include "app/Registration.h"
#include "game/combat/ObjectThrowerPool.h"

void registerGameCombatServices()
{
    thePackageHooks.objectThrowerPool = &theObjectThrowerPool;
}
