#include "net/NetMgr.h"

#include "app/Application.h"
#include "scene/MPGame.h"

eNetMgr theNetMgr;

namespace
{
// The player viewports show the avatars chosen for the match.
[[maybe_unused]] const bool avatarHook =
    (eMPGame::_Hooks.playerAvatar = [](int slot) { return int(theNetMgr.getPlayerAvatar(slot)); }, true);
// The application asks which player of a match is this console's.
[[maybe_unused]] const bool clientHook =
    (eApplication::_NetHooks.localClientIndex = [] { return theNetMgr.localClientIndex; }, true);
// A client shows the connecting message until its frames pass the mark.
[[maybe_unused]] const bool connectingHook = (eApplication::_NetHooks.isHoldingConnectingMessage = [] {
    return theNetMgr.isRunning && !theNetMgr.isServer && theNetMgr.clientFrame <= theNetMgr.connectingMark;
}, true);
} // namespace
