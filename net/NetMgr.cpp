#include "net/NetMgr.h"

#include "ai/ActorHelpers.h"
#include "app/Application.h"
#include "core/Log.h"
#include "game/shell/Gamelet.h"
#include "game/input/PadGadget.h"
#include "scene/MPGame.h"

eNetMgr theNetMgr;

int eNetMgr::getMaxClients() const
{
    return theMPGame.numPlayers;
}

int eNetMgr::convertAvatarToPlayer(unsigned char avatar) const
{
    const int n = getMaxClients();
    for (int slot = 0; slot < n && slot < MAX_PLAYERS; ++slot)
        if (avatars[slot] == avatar)
            return slot;
    return -1;
}

void eNetMgr::setHostName(const char*)
{
    hostNamed = true;
}

bool eNetMgr::start(bool)
{
    if (!hostNamed)
        return true;
    warningf("network play is not available in this build\n");
    return false;
}

void eNetMgr::stop()
{
    hostNamed = false;
    isRunning = false;
    isServer = false;
}

void eNetMgr::requestStartMatch() {}

void installNetGameFlow()
{
    // The menu commands start, stop and host matches.
    eDod2Gamelet::_NetHooks.hasHostName = [] { return theNetMgr.hasHostName(); };
    eDod2Gamelet::_NetHooks.setHostName = [](const char* name) { theNetMgr.setHostName(name); };
    eDod2Gamelet::_NetHooks.start = [](bool asClient) { return theNetMgr.start(asClient); };
    eDod2Gamelet::_NetHooks.stop = [] { theNetMgr.stop(); };
    eDod2Gamelet::_NetHooks.requestStartMatch = [] { theNetMgr.requestStartMatch(); };
}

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
    // The pad gadgets find their player's pad and camera through the slot
    // of the actor's avatar, and leave a client's own player to it.
    ePadGadget::_NetHooks.getLocalPlayerActor = [] { return theNetMgr.getLocalPlayerActor(); };
    ePadGadget::_NetHooks.convertAvatarToPlayer = [](unsigned char avatar) {
        return theNetMgr.convertAvatarToPlayer(avatar);
    };
    // The AI's observer lookup converts avatars while a match runs.
    theActorHelperNetHooks.isMatchRunning = [] { return theNetMgr.isRunning; };
    theActorHelperNetHooks.convertAvatarToPlayer = [](unsigned char avatar) {
        return theNetMgr.convertAvatarToPlayer(avatar);
    };
}

