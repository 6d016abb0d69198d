/*
 * Defines the global mesh instance manager and routes eMPGame's frame hooks to it.
 */
#include "tools/MeshInstanceMgr.h"

#include "scene/MPGame.h"

E_TYPE_IMPL(eMeshInstanceMgr, Gadget, 0x7082214, TYPE_CLASS, &Gadget::handler, nullptr, 0)

eMeshInstanceMgr theMeshInstanceMgr;

eMeshInstanceMgr::eMeshInstanceMgr() { setName("theMeshInstanceMgr"); }

// The players' frame is bracketed by the instanced meshes.
void installMeshInstanceFrame()
{
    // The manager is reached only when a hook runs; installing leaves its state alone.
    eMPGame::_Hooks.preFrame = [](eDrawContext* dc) { theMeshInstanceMgr.preFrame(dc); };
    eMPGame::_Hooks.postFrame = [](eDrawContext* dc) { theMeshInstanceMgr.postFrame(dc); };
}
