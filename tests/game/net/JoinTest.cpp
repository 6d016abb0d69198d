// The join handshake and the server's player slots, over the loopback pair.
#include "game/net/NetSupport.h"

#include "support/DemoRun.h"

#include "game/net/Wire.h"

namespace
{
// Gives a test the server's join block as raw bytes, so it can change them or deliver them itself.
// The vector gets its full size first because write fills the memory behind data() and cannot make
// it grow.
std::vector<unsigned char> joinBlock(const eNetMgr& from)
{
    std::vector<unsigned char> b(E_JOIN_PKT_SIZE);
    from._hostInfo.write(b.data());
    return b;
}
} // namespace

TEST(Join, ClientReceivesTheBlockAndBecomesSlotOne)
{
    NetPair p;
    p.startServer();
    p.server.setPlayerNickW(u"Host");
    // ASSERT_TRUE returns from the lambda only, so after a failed start the checks below still
    // run.
    const std::string log = netLog([&] { ASSERT_TRUE(p.client.start(false)); });
    EXPECT_EQ(p.client.getClientIndex(), 1);
    EXPECT_STREQ(p.client._currentGame.levelName, "arena");
    EXPECT_EQ(p.client._hostInfo.playerCount, 2);
    EXPECT_EQ(p.server._hostInfo.connected, 2);
    // One bit for each taken slot: the host in slot 0 and the client in slot 1 give 1 + 2 = 3.
    EXPECT_EQ(p.server._hostInfo.playersMask, 3);
    EXPECT_EQ(p.server._clients[1].netID, int(eNetLoopback::CLIENT_ID));
    EXPECT_EQ(p.link.serverInfo.size(), size_t(E_JOIN_PKT_SIZE));
    EXPECT_NE(log.find("_hostInfo recv'd: level: arena, #P = 2 / 2, slot = 1, PM = 3"), std::string::npos) << log;
    EXPECT_NE(log.find("player#0: Host, mdl="), std::string::npos) << log;
}

// A block this game cannot take ends the match as it starts, with its own
// reason: the game goes on, back to its front end.
TEST(Join, BadBlocksAreRefused)
{
    struct Case
    {
        const char* what;
        // Changes the block in place, by byte offset or by length. The entries without a capture
        // convert to this plain function pointer.
        void (*spoil)(std::vector<unsigned char>&);
        eNetMgr::eMatchEnd end;
        const char* reason;
    };
    // The offsets follow the block's layout: byte 0 is the protocol version, byte 2 the player
    // count, and the level name starts at byte 16. The copied names bring their terminating zero
    // along, hence 7 bytes for "../etc" and 8 for "nowhere". Cutting one byte from the 296 gives
    // the 295 in the second reason.
    const Case cases[] = {
        {"older version", [](std::vector<unsigned char>& b) { b[0] = 34; }, eNetMgr::MATCH_DIFFERS,
         "Invalid protocol version. Server uses version 34. You've got version 35."},
        {"one byte short", [](std::vector<unsigned char>& b) { b.pop_back(); }, eNetMgr::MATCH_DIFFERS,
         "Unable to recv eJoinPkt. (295 bytes recv)"},
        {"no player slots", [](std::vector<unsigned char>& b) { b[2] = 0; }, eNetMgr::MATCH_DIFFERS,
         "Invalid player count in eJoinPkt (0)."},
        {"nine player slots", [](std::vector<unsigned char>& b) { b[2] = 9; }, eNetMgr::MATCH_DIFFERS,
         "Invalid player count in eJoinPkt (9)."},
        {"a path for a level", [](std::vector<unsigned char>& b) { std::memcpy(&b[16], "../etc", 7); },
         eNetMgr::MATCH_NO_LEVEL, "Wrong level name in eJoinPkt: the server plays '../etc', which this disc lacks"},
        {"a level not in the list", [](std::vector<unsigned char>& b) { std::memcpy(&b[16], "nowhere", 8); },
         eNetMgr::MATCH_NO_LEVEL, "Wrong level name in eJoinPkt: the server plays 'nowhere', which this disc lacks"},
        {"an unterminated level name with a control byte",
         [](std::vector<unsigned char>& b) {
             // All 24 bytes are filled, so no zero ends the name. Byte 27 is 0x1B, which the log
             // must show as the text \x1B and not as the raw control byte.
             std::memset(&b[16], 'a', 24);
             b[17] = 27;
         },
         eNetMgr::MATCH_NO_LEVEL,
         "Wrong level name in eJoinPkt: the server plays 'a\\x1Baaaaaaaaaaaaaaaaaaaaaa', which this disc lacks"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetPair p;
        p.startServer();
        // A usable slot, so that the spoiled part is the only thing wrong with the block.
        p.server._hostInfo.slot = 1;
        std::vector<unsigned char> block = joinBlock(p.server);
        c.spoil(block);
        // start asks this factory for its driver. The block is put in the inbox before the driver
        // is handed over, so it already waits when the client first reads; the lambda holds the
        // block by reference, and it must be spoiled by then.
        p.client.driverFactory = [&] {
            p.clientEnd = p.link.makeClientEnd();
            p.clientEnd->inbox.push_back(eNetDatagram{-1, block});
            return p.clientEnd;
        };
        bool started = false;
        std::string text;
        // The macro yields the text of a fatal error, so the result of start is stored from inside
        // its argument.
        const std::string log = netLog([&] { text = FATAL_TEXT(started = p.client.start(false)); });
        EXPECT_EQ(text, "<no fatal error>");
        // A refused block still counts as a start: the caller learns of the refusal from _matchEnd
        // and isMatchLost, not from the return value.
        EXPECT_TRUE(started);
        EXPECT_EQ(p.client._matchEnd, c.end);
        EXPECT_TRUE(p.client.isMatchLost());
        EXPECT_EQ(countOf(log, std::string("net: the match ended: ") + c.reason), 1) << log;
    }
}

// A full server answers slot 0xFF: the client's match ends at once as
// refused, saying so, and the game goes back to its front end.
TEST(Join, AFullServerRefusesTheMatch)
{
    NetPair p;
    p.startServer();
    // Set before the block is written, as the slot travels inside it.
    p.server._hostInfo.slot = 0xFF;
    std::vector<unsigned char> block = joinBlock(p.server);
    p.client.driverFactory = [&] {
        p.clientEnd = p.link.makeClientEnd();
        p.clientEnd->inbox.push_back(eNetDatagram{-1, block});
        return p.clientEnd;
    };
    bool started = false;
    const std::string log = netLog([&] { started = p.client.start(false); });
    EXPECT_TRUE(started);
    EXPECT_EQ(p.client._matchEnd, eNetMgr::MATCH_REFUSED);
    EXPECT_TRUE(p.client.isMatchLost());
    EXPECT_EQ(countOf(log, "net: the match ended: Server is Full."), 1) << log;
}

// A second start on either side returns true and leaves the connection alone: the IDs and the
// client's slot are those of the first join, though the client now passes true where it passed
// false.
TEST(Join, StartingAnOpenMatchAgainKeepsIt)
{
    NetPair p;
    p.startServer();
    ASSERT_TRUE(p.client.start(false));
    EXPECT_TRUE(p.server.start(true));
    EXPECT_TRUE(p.client.start(true));
    EXPECT_EQ(p.server._clients[1].netID, int(eNetLoopback::CLIENT_ID));
    EXPECT_EQ(p.client._sv.netID, int(eNetLoopback::SERVER_ID));
    EXPECT_EQ(p.client.getClientIndex(), 1);
}

TEST(Join, FullServerAnswersSlotFF)
{
    NetPair p(2);
    p.startServer();
    ASSERT_TRUE(p.client.start(false));
    int answered = -1;
    // Calls the server's connection handler directly with a made-up ID. The host and the first
    // client already hold both slots, so this third peer gets 0.
    const std::string log = netLog([&] { answered = p.server.connection(42, "late"); });
    EXPECT_EQ(answered, 0);
    EXPECT_NE(log.find("'Server is Full': rejecting connection."), std::string::npos);
    // The refusal is left in the slot field of _hostInfo, where a joining client reads 0xFF as a
    // full server.
    EXPECT_EQ(p.server._hostInfo.slot, 0xFF);
    EXPECT_EQ(p.server._hostInfo.connected, 2); // nobody was added
}

TEST(Join, DedicatedServerGivesTheFirstClientSlotZero)
{
    NetPair p(2);
    // Must be set before the server starts: the server then takes no slot, has index -1, and
    // leaves slot 0 for the first client.
    p.server._serverPlays = false;
    p.startServer();
    EXPECT_EQ(p.server.getClientIndex(), -1);
    ASSERT_TRUE(p.client.start(false));
    EXPECT_EQ(p.client.getClientIndex(), 0);
    EXPECT_EQ(p.server._hostInfo.playersMask, 1);
}

TEST(Join, SilentServerEndsTheWait)
{
    NetPair p;
    p.startServer();
    // 50000 microseconds, so the wait ends after a twentieth of a second.
    p.client.joinTimeoutUS = 50000;
    p.client.driverFactory = [&] { return p.clientEnd = p.link.makeClientEnd(); }; // nobody serves
    // Starts as true so that the false below can only come from start.
    bool started = true;
    netLog([&] { started = p.client.start(false); });
    // No answer differs from a bad one: start itself fails here, and the client is left with
    // neither a host name nor a driver.
    EXPECT_FALSE(started);
    EXPECT_FALSE(p.client.hasHostName());
    EXPECT_EQ(p.client._netDrv, nullptr);
}

TEST(Join, NicknamesFillTwentySixBytesAtMost)
{
    eNetMgr m;
    m.setPlayerNickW(u"ABCDEFGHIJKLMNOP");
    unsigned char bytes[E_PLAYER_RECORD_SIZE];
    eWireWriter w(bytes, sizeof bytes);
    m._localPlayerData.write(w);
    // The nickname starts at byte 4 of the record, two bytes a letter with the high byte first.
    // For i = 12 the zero is at byte 28 and 'M' at byte 29, so the 13 letters kept end just before
    // the two zero bytes at 30 and 31.
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ(bytes[4 + 2 * i], 0);
        EXPECT_EQ(bytes[5 + 2 * i], 'A' + i);
    }
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(bytes[31], 0);
    EXPECT_EQ(m._localPlayerData.nickAsText(), eString("ABCDEFGHIJKLM"));
}

TEST(Join, ColoursComeFromTheNameAndAvoidTakenOnes)
{
    // The player count is shared by the whole program, so the old value is put back at the end for
    // the tests that follow.
    const int kept = theMPGame.numPlayers;
    theMPGame.numPlayers = 8;
    eNetMgr m;
    // A model of 0xFF means no player, so none of these slots holds a colour against slot 1.
    for (ePlayerRecord& r : m._hostInfo.players)
        r.model = 0xFF;
    // The empty name hashes to 0: colour 0, or the next free one.
    m.updatePlayerColor(1);
    EXPECT_EQ(m._hostInfo.players[1].color, 0);
    // Slot 0 now counts as a player with colour 0, which pushes slot 1 on to colour 1.
    m._hostInfo.players[0].model = 1;
    m._hostInfo.players[0].color = 0;
    m.updatePlayerColor(1);
    EXPECT_EQ(m._hostInfo.players[1].color, 1);
    // Eight players with models: seven colours cannot all differ, and the
    // choice still ends.
    for (int s = 0; s < 8; ++s)
    {
        m._hostInfo.players[s].model = 1;
        m._hostInfo.players[s].color = (unsigned char)(s % 7);
    }
    m._hostInfo.players[7].color = 0;
    m.updatePlayerColor(7);
    // Each of the colours 0 to 6 is held by another slot, so only the range can be asked for.
    EXPECT_LT(m._hostInfo.players[7].color, 7);
    theMPGame.numPlayers = kept;
}

TEST(Join, DisconnectionFreesTheSlot)
{
    NetPair p;
    p.startServer();
    ASSERT_TRUE(p.client.start(false));
    netLog([&] { p.server.disconnection(eNetLoopback::CLIENT_ID); });
    EXPECT_EQ(p.server._clients[1].netID, 0);
    EXPECT_EQ(p.server._hostInfo.playersMask, 1);
    EXPECT_EQ(p.server._hostInfo.players[1].model, 0xFF);
    // A notice for an id nobody holds changes nothing.
    p.server.disconnection(99);
    // The count went from 2 to 1 with the real client and must not drop again for the unknown ID.
    EXPECT_EQ(p.server._hostInfo.connected, 1);
}

// No screen chooses avatars: a player without one plays its slot's, and the
// server's table (through the client's first packets) says so, so each
// slot's pad reaches its own hero. A chosen avatar stays, and the one given
// by the slot goes again when the match stops.
TEST(Join, APlayerWithoutAnAvatarPlaysItsSlots)
{
    for (const bool serverPlays : {true, false})
    {
        SCOPED_TRACE(serverPlays ? "the server plays" : "dedicated server");
        NetPair p;
        p.server._serverPlays = serverPlays;
        p.startServer();
        ASSERT_TRUE(p.client.start(false));
        const int slot = p.client.getClientIndex();
        EXPECT_EQ(slot, serverPlays ? 1 : 0);
        // Both sides are set up before the first frame. The frames then carry the client's
        // packets, from which the server learns its avatar.
        netLog([&] {
            p.server.postBegin();
            p.client.postBegin();
            p.server.restart();
            p.client.restart();
            for (int f = 0; f < 4; ++f)
                p.frame();
        });
        EXPECT_EQ(p.client._localPlayerData.avatar, slot);
        EXPECT_EQ(p.server.getPlayerAvatar(slot), slot);
        // The lookup back from avatar to player must agree with the table.
        EXPECT_EQ(p.server.convertAvatarToPlayer((unsigned char)slot), slot);
        // A server that plays gets avatar 0 for its own slot; a dedicated one has no slot and
        // keeps 0xFF, no avatar.
        EXPECT_EQ(p.server._localPlayerData.avatar, serverPlays ? 0 : 0xFF);
        if (serverPlays)
        {
            EXPECT_EQ(p.server.getPlayerAvatar(0), 0);
        }
        netLog([&] { p.client.stop(); });
        EXPECT_EQ(p.client._localPlayerData.avatar, 0xFF);
    }
    // An avatar chosen before the match is the one played.
    NetPair p;
    // Differs from slot 1, which the client will get, so a default taken from the slot would show.
    p.client._localPlayerData.avatar = 5;
    p.startServer();
    ASSERT_TRUE(p.client.start(false));
    netLog([&] {
        p.server.postBegin();
        p.client.postBegin();
        p.server.restart();
        p.client.restart();
        for (int f = 0; f < 4; ++f)
            p.frame();
    });
    EXPECT_EQ(p.server.getPlayerAvatar(1), 5);
    netLog([&] { p.client.stop(); });
    EXPECT_EQ(p.client._localPlayerData.avatar, 5);
}
