// The power-up manager's view of the egg factories and throwers it uses.
#include "game/combat/PowerUpManagerMP.h"

#include "core/Log.h"
#include "script/actor/Actor.h"
#include "sound/SampleGCN.h"

eWeaponFactoryView* makeWeaponFactoryView(Gadget* factory)
{
    if (factory)
        warningf("ePowerUpManagerMP: factory %s is no multi-egg factory; no weapons.", factory->getName().c_str());
    return nullptr;
}

const char* checkCoinThrowerEggs(Gadget*)
{
    return nullptr;
}
