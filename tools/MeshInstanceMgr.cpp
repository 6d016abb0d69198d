#include "tools/MeshInstanceMgr.h"

#include "scene/MPGame.h"

eMeshInstanceMgr theMeshInstanceMgr;

namespace
{
// The players' frame is bracketed by the instanced meshes.
[[maybe_unused]] const bool frameHooks =
    (eMPGame::_Hooks.preFrame = [](eDrawContext* dc) { theMeshInstanceMgr.preFrame(dc); },
     eMPGame::_Hooks.postFrame = [](eDrawContext* dc) { theMeshInstanceMgr.postFrame(dc); }, true);
} // namespace
