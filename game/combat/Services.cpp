/*
 * Connects the combat code to the hooks of lower modules in one call; the thrower pool is handed
 * over by address, not as a copy.
 */
#include "game/combat/Services.h"

#include "engine/app/Registration.h"
#include "game/combat/melee/EnemyKiller.h"
#include "game/combat/smashing/ObjectThrowerPool.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/combat/melee/TraceGadget.h"
#include "game/combat/melee/ZunKiller.h"

void registerGameCombatServices()
{
    thePackageHooks.objectThrowerPool = &theObjectThrowerPool;
    installShaftCombatServices();
    installEnemyKiller();
    installZunKiller();
    installFlockTrace();
}
