#include "game/gadgets/Services.h"

#include "game/gadgets/AddFX.h"
#include "game/gadgets/GiraffeNeck.h"
#include "game/gadgets/SplineExtension.h"

void registerGameGadgetsServices()
{
    installGiraffeNeckWater();
    installSplineExtension();
    installAddFX();
}
