#include "script/runtime/Services.h"

#include "app/Registration.h"
#include "script/runtime/MathHelpers.h"

void registerScriptRuntimeServices()
{
    // The maths helpers are one of the engine package's global gadgets.
    thePackageHooks.math = &theMath;
}
