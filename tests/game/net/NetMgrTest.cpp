// The network manager's player queries as they stand before any network
// game: no local player, slot 0, and avatars found only among the players
// of theMPGame.
#include "game/net/NetMgr.h"
#include "engine/scene/MPGame.h"
#include "support/TestSupport.h"

TEST(NetMgr, PlayerQueriesWithoutANetworkGame)
{
    EXPECT_EQ(theNetMgr.getLocalPlayerActor(), nullptr);
    EXPECT_EQ(theNetMgr.getClientIndex(), 0);

    const int keptPlayers = theMPGame.numPlayers;
    theMPGame.numPlayers = 1;
    EXPECT_EQ(theNetMgr.getMaxClients(), 1);
    EXPECT_EQ(theNetMgr.convertAvatarToPlayer(0), 0);
    EXPECT_EQ(theNetMgr.convertAvatarToPlayer(3), -1);

    // Slots 0 to 2 play; slot 1 has no avatar, slot 3 (no player) has 3.
    theMPGame.numPlayers = 3;
    theNetMgr.setPlayerAvatar(1, eNetMgr::NO_AVATAR);
    theNetMgr.setPlayerAvatar(2, 2);
    theNetMgr.setPlayerAvatar(3, 3);
    EXPECT_EQ(theNetMgr.convertAvatarToPlayer(eNetMgr::NO_AVATAR), 1);
    EXPECT_EQ(theNetMgr.convertAvatarToPlayer(2), 2);
    EXPECT_EQ(theNetMgr.convertAvatarToPlayer(3), -1);
    // More players than records: never a slot past the table.
    theMPGame.numPlayers = 12;
    EXPECT_EQ(theNetMgr.convertAvatarToPlayer(7), -1);

    for (int slot = 0; slot < eNetMgr::MAX_PLAYERS; ++slot)
        theNetMgr.setPlayerAvatar(slot, 0);
    theMPGame.numPlayers = keptPlayers;
}
