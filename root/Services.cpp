/*
 * Wires the whole program in one pass: a one-time guard, a snapshot of the boundary slots, then
 * one registration call per module. The snapshot has to precede the calls, because a slot
 * installed before it would be recorded as part of the loaded state. The sequence of calls is
 * itself the module order, so moving a line changes which modules are already wired when the next
 * one registers.
 */
#include "root/Services.h"
#include "root/Census.h"

#include "game/ai/Services.h"
#include "engine/app/Services.h"
#include "engine/core/Services.h"
#include "game/fx/Services.h"
#include "game/camera/Services.h"
#include "game/care/Services.h"
#include "game/career/Services.h"
#include "game/riding/Services.h"
#include "game/screens/Services.h"
#include "game/combat/Services.h"
#include "game/custom/Services.h"
#include "game/gadgets/Services.h"
#include "game/physics/Services.h"
#include "game/shell/Services.h"
#include "game/net/Services.h"
#include "engine/render/Services.h"
#include "engine/scene/Services.h"
#include "engine/script/actor/Services.h"
#include "engine/script/classes/Services.h"
#include "engine/script/codegen/Services.h"
#include "engine/script/gadgets/Services.h"
#include "engine/script/models/Services.h"
#include "game/sound/Services.h"
#include "game/tools/Services.h"
#include "engine/ui/Services.h"

void registerEngineServices()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, so a registration that called back into this function would
    // return at once instead of running the sequence again.
    registered = true;
    // What the slots hold before anything installs: the census fails on a
    // slot that a static initialiser set.
    recordBoundariesBeforeRegistration();
    // The module order (ARCHITECTURE.md), lowest first.
    registerCoreServices();
    registerRenderServices();
    registerSceneServices();
    registerAppServices();
    registerScriptClassesServices();
    registerScriptActorServices();
    registerScriptCodegenServices();
    registerScriptModelsServices();
    registerScriptGadgetsServices();
    registerUiServices();
    registerGameShellServices();
    registerGamePhysicsServices();
    registerGameCameraServices();
    registerGameRidingServices();
    registerGameCustomServices();
    registerGameCareerServices();
    registerGameScreensServices();
    registerSoundServices();
    registerFxServices();
    registerGameCareServices();
    registerAiServices();
    registerGameCombatServices();
    registerGameGadgetsServices();
    registerToolsServices();
    // The census check belongs after this last call; asked earlier, it would report the slots of
    // modules not yet registered as unset.
    registerNetServices();
}
