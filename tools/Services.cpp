#include "tools/Services.h"

#include "app/Registration.h"
#include "tools/MeshInstanceMgr.h"
#include "tools/NodeActions.h"

// Each installer lives beside what it installs, in the file named.
void installSceneDump(); // DumpAction.cpp: the scene's pass dumps go to the dump stream
void installMeshInstanceFrame(); // MeshInstanceMgr.cpp: instanced meshes bracket the players' frame

void registerToolsServices()
{
    installSceneDump();
    installMeshInstanceFrame();
    thePackageHooks.meshInstanceMgr = &theMeshInstanceMgr;
    thePackageHooks.nodeActions = &theNodeActions;
}
