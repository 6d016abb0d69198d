#include "game/gadgets/Services.h"

#include "game/gadgets/AddFX.h"
#include "game/gadgets/GiraffeNeck.h"
#include "game/gadgets/SplineExtension.h"

// NodeContainer.cpp: the thrower chooser's navigation points.
void installThrowerChooserNodes();

void registerGameGadgetsServices()
{
    installGiraffeNeckWater();
    installSplineExtension();
    installAddFX();
    installThrowerChooserNodes();
}
