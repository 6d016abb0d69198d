#include "net/NetMgr.h"

#include "scene/MPGame.h"

eNetMgr theNetMgr;

namespace
{
// The player viewports show the avatars chosen for the match.
[[maybe_unused]] const bool avatarHook =
    (eMPGame::_Hooks.playerAvatar = [](int slot) { return int(theNetMgr.getPlayerAvatar(slot)); }, true);
} // namespace
