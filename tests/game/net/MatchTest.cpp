// The manager's frame cycle, modes, the reliable channel and the text
// commands between a server and a client on the loopback pair.
#include "game/net/NetSupport.h"

#include "game/net/Wire.h"
#include "support/DemoRun.h"
#include "engine/scene/Observer.h"
#include "engine/script/classes/Property.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelSet.h"

TEST(Match, WithoutAHostNameTheFrameIsLeftAlone)
{
    NetActors world(2);
    const int kept = theMPGame.numPlayers;
    // Three players make the mask 0x7 below, one bit each for slots 0 to 2.
    theMPGame.numPlayers = 3;
    // This manager is never started and so has no host name: the frame calls must neither count a
    // frame nor allocate actor records, while restart still enables the players.
    eNetMgr m;
    m.postBegin();
    m.preUpdate(0.1f);
    m.postUpdate(0.1f);
    EXPECT_EQ(m._frameID, 0);
    EXPECT_EQ(m._clActorInfos, nullptr);
    m.restart();
    EXPECT_EQ(m._enabledPlayersMask, 0x7);
    theMPGame.numPlayers = kept;
}

TEST(Match, TooManyActorsStopTheRestart)
{
    // One more than the limit. The count is checked in restart, so postBegin has to get through
    // first.
    NetActors world(451);
    NetPair p;
    p.startServer();
    p.server.postBegin();
    EXPECT_FATAL(p.server.restart(), "Too many actors (451, max 450).");
}

TEST(Match, ModesAndOneReadySteadyGoForTwoStartMatches)
{
    NetActors world(1);
    NetPair p;
    std::string log = netLog([&] { p.play(); });
    EXPECT_NE(log.find("setWarmupMode"), std::string::npos);
    log = netLog([&] {
        // The same command twice in different case: names are matched without regard to case, and
        // the second must not set off another countdown.
        p.server.dispachTextCommand("/startMatch", 1);
        p.server.dispachTextCommand("/STARTMATCH", 1);
        // Calling restart directly spares the test the countdown. The second call shows that the
        // request was used up by the first.
        p.server.restart();
        p.server.restart();
    });
    size_t count = 0;
    // Searching on from one past each hit counts every occurrence, so a repeated mode change would
    // give 2.
    for (size_t at = log.find("setReadySteadyGoMode"); at != std::string::npos;
         at = log.find("setReadySteadyGoMode", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(p.server._hostInfo.mode, 2);
    log = netLog([&] { p.server.stop(); });
    EXPECT_NE(log.find("setInitialMode"), std::string::npos);
    // stop puts the mode back from 2 to 0.
    EXPECT_EQ(p.server._hostInfo.mode, 0);
}

TEST(Match, FrameRecordsFollowTheFrameNumberModulo64)
{
    NetActors world(1);
    NetPair p;
    netLog([&] { p.play(); });
    // 70 frames go past the 64 records, so the first few slots are written twice.
    for (int f = 1; f <= 70; ++f)
    {
        // The position carries the frame number, so a record shows which frame wrote it.
        world.actors[0]->localSRP.position.x = float(f);
        p.server.preUpdate(1.0f / 30.0f);
        p.server.postUpdate(1.0f / 30.0f);
        ASSERT_EQ(p.server._frameID, f);
        // Frame 5 goes to record 5, frame 64 to record 0 and frame 70 to record 6.
        EXPECT_EQ(p.server._frames[f % 64]->states[0].pos[0], float(f));
    }
    // Frame 6 was overwritten by frame 70.
    EXPECT_EQ(p.server._frames[6]->states[0].pos[0], 70.0f);
}

// "/startMatch" restarts both sides, each after its own countdown. A server
// that restarts first, and whose restarted frames the client acknowledged
// while it still counted down, once never sent its restart frame again: the
// client then waited for it forever. Here the server's frames are long (its
// countdown passes in one) and the client's short.
TEST(Match, AClientRestartingAfterTheServerResumes)
{
    NetActors world(2);
    NetPair p;
    std::string log = netLog([&] {
        p.play();
        for (int f = 0; f < 10; ++f)
            p.frame();
        // Sent as slot 0, the host's own.
        p.server.dispachTextCommand("/startMatch", 0);
        int serverRestartedAt = -1, clientRestartedAt = -1;
        for (int f = 0; f < 120; ++f)
        {
            // Read before the updates, so that a flag that was set here and is clear afterwards
            // marks the frame in which that side restarted.
            const bool serverWaiting = p.server._pendingRestart, clientWaiting = p.client._pendingRestart;
            // One second a frame for the server against a thirtieth for the client: over the 120
            // frames the client's clock moves four seconds, and its countdown ends many frames
            // after the server's.
            p.server.preUpdate(1.0f);
            p.server.postUpdate(1.0f);
            p.client.preUpdate(1.0f / 30.0f);
            p.client.postUpdate(1.0f / 30.0f);
            if (serverWaiting && !p.server._pendingRestart)
                serverRestartedAt = f;
            if (clientWaiting && !p.client._pendingRestart)
                clientRestartedAt = f;
        }
        ASSERT_GE(serverRestartedAt, 0);
        // Proves that the case in question came up: the server ran more than five frames past its
        // restart while the client still counted down.
        ASSERT_GT(clientRestartedAt, serverRestartedAt + 5);
    });
    EXPECT_EQ(p.server._hostInfo.mode, 2) << log;
    EXPECT_FALSE(p.client._restartSync) << log;
    // The client has acknowledged the restart frame or a later one, so the restart did reach it.
    EXPECT_GE(p.server._clients[1]._frameAck, p.server._restartFrame) << log;
    // Both sides go on with the match: the client acknowledges the server's
    // frames as they come.
    const int acked = p.server._clients[1]._frameAck;
    netLog([&] {
        for (int f = 0; f < 5; ++f)
            p.frame();
    });
    EXPECT_GT(p.server._clients[1]._frameAck, acked);
    EXPECT_FALSE(p.client._restartSync);
}

// -------------------------------------------------------- reliable channel

TEST(Reliable, ALostBlockGoesBackInFrontOfTheQueue)
{
    // The channel's state is tested alone, without a link; the lines below do by hand what sending
    // a block does.
    eSVInfo sv;
    sv.reset();
    ASSERT_TRUE(sv.say("a"));
    // Sent: the queue moves in flight.
    sv.inFlightMask = sv.dirtyMask = 4;
    // Leaves the bit 4 in inFlightMask only, as for a block that was sent and not yet
    // acknowledged.
    sv.dirtyMask = 0;
    // One byte more than the length, to take the terminating zero along.
    std::memcpy(sv.inFlightText, sv.queuedText, size_t(sv.queuedTextLen) + 1);
    sv.inFlightTextLen = sv.queuedTextLen;
    sv.queuedTextLen = 0;
    sv.queuedText[0] = 0;
    ASSERT_TRUE(sv.say("b"));
    sv.reliableDropped();
    // "a" was said first and must stay first, with a byte 1 between the commands. The literal is
    // split in two because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(std::string(sv.queuedText, size_t(sv.queuedTextLen)), std::string("a\x01" "b"));
    // The lost block's bit has moved back from in flight to dirty, so it is due to be sent again.
    EXPECT_EQ(sv.dirtyMask, 4);
    EXPECT_EQ(sv.inFlightMask, 0);
    EXPECT_EQ(sv.inFlightTextLen, 0);
}

TEST(Reliable, TheBudgetRefusesWhatWouldNotFit)
{
    eSVInfo sv;
    sv.reset();
    const std::string big(200, 'x');
    ASSERT_TRUE(sv.say(big.c_str()));
    // Counted as in the last line, 201 + 60 + 2 = 263, too much where 256 still fits.
    const std::string more(60, 'y');
    bool said = true;
    const std::string log = netLog([&] { said = sv.say(more.c_str()); });
    EXPECT_FALSE(said);
    EXPECT_NE(log.find("Text buffer overrun: "), std::string::npos);
    // A refused text leaves the queue as it was, with no part of it added, and shorter ones can
    // still follow.
    EXPECT_EQ(sv.queuedTextLen, 200);
    EXPECT_TRUE(sv.say(std::string(53, 'z').c_str())); // 201 + 53 + 2 = 256
}

// Commands reach the other side once each, in order, whatever the link
// loses, repeats or reorders.
TEST(Reliable, CommandsArriveOnceEachThroughALossyLink)
{
    // Collects the plain text that the client receives, in order of arrival.
    struct Listener : eNetMgr::LogListener
    {
        std::vector<std::string> lines;
        void log(const char* text) override { lines.push_back(text); }
    };
    NetActors world(2);
    NetPair p;
    Listener heard;
    p.client._logListener = &heard;
    netLog([&] {
        p.play();
        for (int f = 0; f < 10; ++f)
            p.frame();
        for (int i = 0; i < 6; ++i)
        {
            p.server.sayToClients(("hello " + std::to_string(i)).c_str());
            // Every odd i loses the next datagram; 2 repeats one and 4 swaps two. The text is
            // already queued by then, so the trouble meets the traffic that carries it.
            p.link.dropNext(i % 2);
            if (i == 2)
                p.link.duplicateNext(1);
            if (i == 4)
                p.link.swapNext();
            for (int f = 0; f < 3; ++f)
                p.frame();
        }
        // Frames without new trouble, to let what was lost be sent again and acknowledged.
        for (int f = 0; f < 40; ++f)
            p.frame();
    });
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back("hello " + std::to_string(i));
    // Comparing the whole list catches a missing line, a repeated one and a wrong order at once.
    EXPECT_EQ(heard.lines, expected);
    // Both masks at 0 mean that nothing waits for an acknowledgement and nothing is left to send.
    EXPECT_EQ(p.server._clients[1].inFlightMask, 0);
    EXPECT_EQ(p.server._clients[1].dirtyMask, 0);
}

TEST(Reliable, CommandNamesIgnoreCaseAndOthersAreWrapped)
{
    NetActors world(1);
    NetPair p;
    netLog([&] {
        p.play();
        // Known in upper case too, and passed on to the client as "/r".
        p.server.dispachTextCommand("/R", 1);
        EXPECT_TRUE(p.server._pendingRestart);
        p.server.dispachTextCommand("/rx", 1);
        p.server.dispachTextCommand("/n   ", 1);
    });
    const std::string queued(p.server._clients[1].queuedText, size_t(p.server._clients[1].queuedTextLen));
    // "/rx" only begins like a known command, and "/n" has nothing but blanks after it. Both go on
    // unchanged, wrapped in "/cmd:" with the number of the slot that sent them, here 1.
    EXPECT_EQ(queued, std::string("/r\x01/cmd:1:/rx\x01/cmd:1:/n   "));
}

TEST(Reliable, AvatarsAreGrantedOnceAndInRange)
{
    NetActors world(1);
    NetPair p(3);
    eNetLoopback link2;
    netLog([&] {
        p.play();
        // Called directly, with no machine behind it, which fills slot 2 and leaves its replies in
        // the queue to be read below.
        p.server.connection(9, "third"); // slot 2
        // Gives both players a model, as 0xFF stands for none.
        p.server._hostInfo.players[1].model = 1;
        p.server._hostInfo.players[2].model = 1;
        // Drops what the join queued, so that the queues hold only the answers to the commands
        // below.
        p.server._clients[1].queuedTextLen = 0;
        p.server._clients[2].queuedTextLen = 0;
        // The first request is granted; player 2 then asks for the same avatar and later for 9,
        // which is out of range, and is refused both times. Asking again for its own must leave
        // player 1 with avatar 3.
        p.server.dispachTextCommand("/setAvatar 3", 1);
        p.server.dispachTextCommand("/setAvatar 3", 2);
        p.server.dispachTextCommand("/setAvatar 3", 1); // its own avatar again
        p.server.dispachTextCommand("/setAvatar 9", 2);
    });
    EXPECT_EQ(p.server.getPlayerAvatar(1), 3);
    EXPECT_EQ(p.server.getPlayerAvatar(2), 0xFF);
    const std::string one(p.server._clients[1].queuedText, size_t(p.server._clients[1].queuedTextLen));
    const std::string two(p.server._clients[2].queuedText, size_t(p.server._clients[2].queuedTextLen));
    EXPECT_NE(one.find("/cmd:1:/setAvatarPassed"), std::string::npos) << one;
    EXPECT_EQ(two.find("/cmd:2:/setAvatarPassed"), std::string::npos) << two;
    // Searching on from the first refusal proves that there are two.
    const size_t first = two.find("/cmd:2:/setAvatarFailed");
    ASSERT_NE(first, std::string::npos) << two;
    EXPECT_NE(two.find("/cmd:2:/setAvatarFailed", first + 1), std::string::npos) << two; // taken, then 9
}

TEST(Reliable, GameStrings)
{
    struct Case
    {
        const char* text;
        const char* level;
        int tl, fl, gt, wt;
        const char* warning; // null: none
    };
    // Blanks around the name and the "=" are allowed. An unknown key such as xx, or a key without
    // "=", ends the parsing with a warning, but values read before it stay: tl is 5 in the first
    // case. The last name is cut to 23 characters without a warning.
    const Case cases[] = {
        {"lvl_2?tl=5&xx=3", "lvl_2", 5, 7, 0, 0, "WARNING: junk at the end of game string: ''"},
        {"arena?tl=1&fl=2&gt=3&wt=4", "arena", 1, 2, 3, 4, nullptr},
        {"arena  ?fl = 9", "arena", 0, 9, 0, 0, nullptr},
        {"arena!", "arena", 0, 7, 0, 0, "WARNING: junk at the end of game string: '!'"},
        {"arena?tl5", "arena", 0, 7, 0, 0, "WARNING: junk at the end of game string: ''"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvw", 0, 7, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        eNetMgr m;
        // A string without fl takes the value from the current game, hence the 7 in most cases;
        // the other three numbers fall back to 0.
        m._hostInfo.game.fl = 7;
        const std::string log = netLog([&] { m.parsePendingGame(c.text); });
        EXPECT_STREQ(m._pendingGame.levelName, c.level);
        EXPECT_EQ(m._pendingGame.tl, c.tl);
        EXPECT_EQ(m._pendingGame.fl, c.fl);
        EXPECT_EQ(m._pendingGame.gt, c.gt);
        EXPECT_EQ(m._pendingGame.wt, c.wt);
        EXPECT_EQ(log.find("WARNING") != std::string::npos, c.warning != nullptr) << log;
        if (c.warning)
        {
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        }
    }
}

TEST(Reliable, ALevelWhileOneIsPendingIsDropped)
{
    NetActors world(1);
    NetPair p;
    netLog([&] {
        p.play();
        p.server._clients[1].queuedTextLen = 0;
        p.server.dispachTextCommand("/l arena", 1);
        p.server.dispachTextCommand("/l other", 1);
        // On the client, -1 stands for the server as the sender.
        p.client.dispachTextCommand("/l arena", -1);
        p.client.dispachTextCommand("/l other", -1);
    });
    EXPECT_STREQ(p.server._pendingGame.levelName, "arena");
    EXPECT_STREQ(p.client._pendingGame.levelName, "arena");
    // The dropped level is not passed on either: the queue holds the first command alone.
    EXPECT_EQ(std::string(p.server._clients[1].queuedText, size_t(p.server._clients[1].queuedTextLen)), "/l arena");
}

// A level is a path every machine loads: one that is not in the disc's
// list (or no name at all) pends nowhere, and the player who asked is told.
TEST(Reliable, ALevelOutsideTheListIsRefused)
{
    NetActors world(1);
    NetPair p;
    netLog([&] { p.play(); });
    // Both report clocks stand still, so no time passes between refusals and each side writes only
    // its first to the log.
    p.server.reportClockUS = p.client.reportClockUS = [] { return uint64_t(0); };
    std::string log;
    // An unknown name, no name before the parameters, a listed name with one character too many,
    // and a path.
    for (const char* level : {"zzz_no_such_level", "?tl=5", "arena_", "../arena"})
    {
        SCOPED_TRACE(level);
        // Emptied each round, so that the reply under test is at the front of the queue.
        p.server._clients[1].queuedTextLen = 0;
        const std::string command = std::string("/l ") + level;
        log += netLog([&] {
            p.server.dispachTextCommand(command.c_str(), 1);
            p.client.dispachTextCommand(command.c_str(), -1);
        });
        EXPECT_EQ(p.server._pendingGame.levelName[0], 0);
        EXPECT_EQ(p.client._pendingGame.levelName[0], 0);
        const std::string told(p.server._clients[1].queuedText, size_t(p.server._clients[1].queuedTextLen));
        // rfind from position 0 can match only at the very start, so this asks whether the reply
        // begins with the refusal.
        EXPECT_EQ(told.rfind("/cmd:1:/l refused: ", 0), 0u) << told;
    }
    // Each side logs the first refusal, and counts the others.
    EXPECT_EQ(countOf(log, "which is not a level of this disc: refused"), 2) << log;
    EXPECT_NE(log.find("player 1 asked for level 'zzz_no_such_level'"), std::string::npos) << log;
    EXPECT_NE(log.find("the server asked for level 'zzz_no_such_level'"), std::string::npos) << log;
    // The client cannot follow: its match ends, saying why once.
    EXPECT_EQ(p.client._matchEnd, eNetMgr::MATCH_NO_LEVEL);
    EXPECT_TRUE(p.client.isMatchLost());
    EXPECT_EQ(countOf(log, "net: the match ended: the server asked for level 'zzz_no_such_level', which this disc "
                           "does not have"),
              1)
        << log;
    EXPECT_STREQ(p.server._hostInfo.game.levelName, "arena");

    // Another of a listed level's names, in any case, pends as its folder.
    eLevelDesc* arena = theGame.getLevel(theGame.find("arena"));
    // The alias goes into the shared level list and is cut again below, as the last entry, so that
    // other tests find the list unchanged.
    arena->_aliases.add(eString("a1"));
    netLog([&] {
        p.server.dispachTextCommand("/l A1?fl=3", 1);
        p.client.dispachTextCommand("/l A1?fl=3", -1);
    });
    arena->_aliases.cutByIndex(arena->_aliases.count - 1);
    EXPECT_STREQ(p.server._pendingGame.levelName, "arena");
    EXPECT_STREQ(p.client._pendingGame.levelName, "arena");
    EXPECT_EQ(p.server._pendingGame.fl, 3);
}

TEST(Reliable, HostOnlyControlWrapsAPlayersMatchCommands)
{
    NetActors world(1);
    NetPair p;
    // With this set, the same commands that pend in the tests above change nothing on the server
    // when player 1 sends them.
    p.server._hostOnlyControl = true;
    netLog([&] {
        p.play();
        p.server._clients[1].queuedTextLen = 0;
        p.server.dispachTextCommand("/r", 1);
        p.server.dispachTextCommand("/startMatch", 1);
        p.server.dispachTextCommand("/l arena", 1);
    });
    EXPECT_FALSE(p.server._pendingRestart);
    EXPECT_FALSE(p.server._startMatchPending);
    EXPECT_EQ(p.server._pendingGame.levelName[0], 0);
    // Each command goes back wrapped with the sender's slot, as an unknown one would, and in the
    // order sent.
    EXPECT_EQ(std::string(p.server._clients[1].queuedText, size_t(p.server._clients[1].queuedTextLen)),
              "/cmd:1:/r\x01/cmd:1:/startMatch\x01/cmd:1:/l arena");
}

// A model byte past the avatar's bank of models is stored as no model
// (0xFF); one inside it is kept. The avatar's script names a bank of two.
TEST(Reliable, AModelOutsideTheAvatarsBankIsNoModel)
{
    NetActors world(2);
    eRef<Script> banked = new Script();
    banked->name = "Banked";
    Property* models = new Property(short(Script::addString("models")));
    // The bank is found by this text, so the model set below must bear exactly the same name.
    models->setStringValue(Script::addString("netbank_a netbank_b"));
    banked->properties.add(eRef<Property>(models));
    world.actors[1]->script = banked.get();
    eRef<eModelSet> bank = new eModelSet();
    bank->name = "netbank_a netbank_b";
    bank->models.add(eRef<eModel>(new eModel()));
    bank->models.add(eRef<eModel>(new eModel()));
    theModelMgr.sets.add(bank);
    // The order of attaching makes actor 0 avatar 0 and actor 1 avatar 1.
    theMPGame.attachPlayer(world.actors[0].get(), new eObserver());
    theMPGame.attachPlayer(world.actors[1].get(), new eObserver());
    {
        NetPair p;
        netLog([&] { p.play(); });
        // Points player 1 at the actor whose script names the bank.
        p.server._hostInfo.players[1].avatar = 1;
        const struct
        {
            const char* command;
            int model;
        } cases[] = {{"/m 1", 1}, {"/m 2", 0xFF}, {"/m 0", 0}, {"/m 300", 0xFF}};
        for (const auto& c : cases)
        {
            const std::string log = netLog([&] { p.server.dispachTextCommand(c.command, 1); });
            EXPECT_EQ(p.server._hostInfo.players[1].model, c.model) << c.command << "\n" << log;
        }
        // Without a bank the byte is kept (the actor wraps it).
        world.actors[1]->script = world.script.get();
        netLog([&] { p.server.dispachTextCommand("/m 7", 1); });
        EXPECT_EQ(p.server._hostInfo.players[1].model, 7);
    }
    theMPGame.detachAllPlayers();
    // Takes the bank out of the shared manager again, comparing pointers and not names. Going
    // backwards keeps the indexes still to be visited valid after a cut.
    for (int i = theModelMgr.sets.length() - 1; i >= 0; --i)
        if (theModelMgr.sets[i].get() == bank.get())
            theModelMgr.sets.cutByIndex(i);
}
