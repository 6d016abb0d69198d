#include "tools/MeshInstanceMgr.h"

#include "scene/MPGame.h"

eMeshInstanceMgr theMeshInstanceMgr;

// The players' frame is bracketed by the instanced meshes.
void installMeshInstanceFrame()
{
    eMPGame::_Hooks.preFrame = [](eDrawContext* dc) { theMeshInstanceMgr.preFrame(dc); };
    eMPGame::_Hooks.postFrame = [](eDrawContext* dc) { theMeshInstanceMgr.postFrame(dc); };
}
