/*
 * Installs the script runtime, game shell and sound services once, in that order.
 */
#include "engine/Services.h"

#include "game/shell/Services.h"
#include "script/runtime/Services.h"
#include "sound/Services.h"

void registerEngineServices()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls, so a nested call returns at once.
    registered = true;
    registerScriptRuntimeServices();
    registerGameShellServices();
    registerSoundServices();
}
