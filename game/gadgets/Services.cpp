#include "game/gadgets/Services.h"

#include "game/gadgets/GiraffeNeck.h"

void registerGameGadgetsServices()
{
    installGiraffeNeckWater();
}
