// The platform switches that the scene's load-time passes read: the compiled
// archive names of prop folders, the Wii's shorter grass distances and the
// PS2 path of scene compilation.
#include "engine/app/GlobalSettings.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"

void installSceneSettings()
{
    eProxy::_Hooks.outputARName = [](const eString& base) { return theGlobalSettings.getOutputARName(base); };
    _IsWiiOrSim = [] { return theGlobalSettings.isWiiOrSim(); };
    _IsPS2OrSim = [] { return theGlobalSettings.isPS2OrSim(); };
}
