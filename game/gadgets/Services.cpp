/*
 * Runs the install functions of four gameplay gadget modules in a fixed order, so that callers
 * need just one entry point.
 */
#include "game/gadgets/Services.h"

#include "game/gadgets/spawn/AddFX.h"
#include "game/gadgets/look/GiraffeNeck.h"
#include "game/gadgets/routes/SplineExtension.h"

// NodeContainer.cpp: the thrower chooser's navigation points.
void installThrowerChooserNodes();

void registerGameGadgetsServices()
{
    installGiraffeNeckWater();
    installSplineExtension();
    installAddFX();
    installThrowerChooserNodes();
}
