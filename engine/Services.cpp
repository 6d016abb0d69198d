#include "engine/Services.h"

#include "game/camera/Services.h"
#include "game/combat/Services.h"
#include "game/shell/Services.h"
#include "script/runtime/Services.h"
#include "tools/Services.h"

void registerEngineServices()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerScriptRuntimeServices();
    registerGameShellServices();
    registerGameCameraServices();
    registerGameCombatServices();
    registerToolsServices();
}
