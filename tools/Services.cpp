#include "tools/Services.h"

#include "app/Registration.h"
#include "tools/MeshInstanceMgr.h"
#include "tools/NodeActions.h"

void registerToolsServices()
{
    thePackageHooks.meshInstanceMgr = &theMeshInstanceMgr;
    thePackageHooks.nodeActions = &theNodeActions;
}
