#include "engine/Services.h"
#include "engine/Census.h"

#include "ai/Services.h"
#include "app/Services.h"
#include "core/Services.h"
#include "fx/Services.h"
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
#include "net/Services.h"
#include "render/Services.h"
#include "scene/Services.h"
#include "script/actor/Services.h"
#include "script/classes/Services.h"
#include "script/codegen/Services.h"
#include "script/gadgets/Services.h"
#include "script/models/Services.h"
#include "sound/Services.h"
#include "tools/Services.h"
#include "ui/Services.h"

void registerEngineServices()
{
    static bool registered = false;
    if (registered)
        return;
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
    registerNetServices();
}
