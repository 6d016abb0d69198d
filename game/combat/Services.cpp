#include "game/combat/Services.h"

#include "app/Registration.h"
#include "game/combat/EnemyKiller.h"
#include "game/combat/ObjectThrowerPool.h"
#include "game/combat/PowerUpManagerMP.h"
#include "game/combat/TraceGadget.h"
#include "game/combat/ZunKiller.h"

void registerGameCombatServices()
{
    thePackageHooks.objectThrowerPool = &theObjectThrowerPool;
    installShaftCombatServices();
    installEnemyKiller();
    installZunKiller();
    installFlockTrace();
}
