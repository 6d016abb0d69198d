#include "game/tools/Services.h"

#include "engine/app/Registration.h"
#include "game/tools/MeshInstanceMgr.h"
#include "game/tools/NodeActions.h"

// Each installer lives beside what it installs, in the file named.
void installSceneDump(); // DumpAction.cpp: the scene's pass dumps go to the dump stream
void installMeshInstanceFrame(); // MeshInstanceMgr.cpp: instanced meshes bracket the players' frame, the loader compiles and purges them
void installLevelLoadPasses(); // LevelLoadPasses.cpp: the level loader's passes and the default material of loaded meshes
void installSceneDumper(); // SceneDumper.cpp: the model loader's and "-d"'s tree dump

void registerToolsServices()
{
    installSceneDump();
    installMeshInstanceFrame();
    installLevelLoadPasses();
    installSceneDumper();
    thePackageHooks.meshInstanceMgr = &theMeshInstanceMgr;
    thePackageHooks.nodeActions = &theNodeActions;
}
