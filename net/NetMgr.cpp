#include "net/NetMgr.h"

#include "app/Application.h"
#include "scene/MPGame.h"

eNetMgr theNetMgr;

void installNetPlayers()
{
    // The player viewports show the avatars chosen for the match.
    eMPGame::_Hooks.playerAvatar = [](int slot) { return int(theNetMgr.getPlayerAvatar(slot)); };
    // The application asks which player of a match is this console's.
    eApplication::_NetHooks.localClientIndex = [] { return theNetMgr.localClientIndex; };
    // A client shows the connecting message until its frames pass the mark.
    eApplication::_NetHooks.isHoldingConnectingMessage = [] {
        return theNetMgr.isRunning && !theNetMgr.isServer && theNetMgr.clientFrame <= theNetMgr.connectingMark;
    };
}
