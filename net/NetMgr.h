// theNetMgr: the network manager of multi-player matches. Here only what
// the application, the player viewports and the pad gadgets read of it: the
// players' chosen avatars, which the viewports show through static switches,
// which player slot an avatar belongs to, and this console's place in a
// match (its player slot, its own player's actor, whether it serves). The
// queries hold from the first frame on, also when no network game ever runs:
// then every slot's avatar reads 0, the client index is 0 and there is no
// local player actor.
#pragma once

class Actor;

class eNetMgr
{
public:
    enum
    {
        MAX_PLAYERS = 8,
        NO_AVATAR = 0xFF
    };

    // The avatar byte of the slot's player (NO_AVATAR when none is chosen).
    unsigned char getPlayerAvatar(int slot) const
    {
        return slot >= 0 && slot < MAX_PLAYERS ? avatars[slot] : (unsigned char)NO_AVATAR;
    }
    void setPlayerAvatar(int slot, unsigned char avatar)
    {
        if (slot >= 0 && slot < MAX_PLAYERS)
            avatars[slot] = avatar;
    }

    // The actor of this machine's own player on a network client; null
    // otherwise.
    Actor* getLocalPlayerActor() const { return localPlayerActor; }
    int getClientIndex() const { return localClientIndex; }
    // The number of players of theMPGame.
    int getMaxClients() const;
    // The first slot below getMaxClients() whose player has the avatar; -1
    // when none.
    int convertAvatarToPlayer(unsigned char avatar) const;

    // The match as the game's menus drive it. Naming a host (an empty name:
    // this console hosts) sets the host-name flag and stopping clears it. A
    // start with no host named only restarts the local game and succeeds;
    // this build has no network transport, so a start with a host named
    // fails and the game stays single-player.
    void setHostName(const char* name);
    bool hasHostName() const { return hostNamed; }
    bool start(bool asClient);
    void stop();
    void requestStartMatch();

    unsigned char avatars[MAX_PLAYERS] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool hostNamed = false;
    int localClientIndex = 0;          // this machine's player slot
    Actor* localPlayerActor = nullptr; // not counted; a client's own player
    bool isRunning = false;    // a network game runs
    bool isServer = false;
    unsigned int clientFrame = 0;    // the client's frame counter
    unsigned int connectingMark = 0; // the connecting message is held up to here
};

extern eNetMgr theNetMgr;
