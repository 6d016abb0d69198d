// theNetMgr: the network manager of multi-player matches. Here only what
// the application and the player viewports read of it: the players' chosen
// avatars, which the viewports show through static switches, and this
// console's place in a match (its player slot, whether it serves).
#pragma once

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

    unsigned char avatars[MAX_PLAYERS] = {0, 0, 0, 0, 0, 0, 0, 0};
    int localClientIndex = -1; // negative until the server assigns a slot
    bool isRunning = false;    // a network game runs
    bool isServer = false;
    unsigned int clientFrame = 0;    // the client's frame counter
    unsigned int connectingMark = 0; // the connecting message is held up to here
};

extern eNetMgr theNetMgr;
