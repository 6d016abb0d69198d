#include "engine/script/gadgets/Services.h"

#include "engine/app/Registration.h"
#include "engine/script/gadgets/MathHelpers.h"

// Each installer lives beside what it installs, in the file named.
void installScriptPackage(); // ScriptPackage.cpp: the script package's global gadgets
void installVibrationSwitch(); // Vibrate.cpp: the input manager reads the vibration switch
void installStateDumper(); // StateDumper.cpp: reported actors' state changes reach the dumper

void registerScriptGadgetsServices()
{
    installScriptPackage();
    installVibrationSwitch();
    installStateDumper();
    // The maths helpers are one of the engine package's global gadgets.
    thePackageHooks.math = &theMath;
}
