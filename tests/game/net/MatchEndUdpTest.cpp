// A client game on 127.0.0.1 whose match ends under it: the server game
// quits, is killed, or (a server of the test's own) sends data the client
// cannot take. Each time the client says why, in the log and on the
// screen, and goes back to its front end, where it plays on.
#include "NetPeers.h"

#include "support/DemoRun.h"

#include <gtest/gtest.h>

namespace
{
// The client's end of the match as its log tells it: the reason, the
// notice shown, and the front end loaded after it; "" or what is missing.
std::string wentBackToTheFrontEnd(GameProcess& client, const std::string& reason, const std::string& notice)
{
    for (const std::string& line : {"net: the match ended: " + reason, "on screen: " + notice,
                                    std::string("back to the front end"), std::string("TIMEINFO:                 levels/gallery")})
        if (!client.waitFor(line))
            return "no \"" + line + "\" in the client's log:\n" + client.log();
    const std::string log = client.log();
    if (log.find("Loading level 'levels/gallery'", log.find("back to the front end")) == std::string::npos)
        return "the front end's level did not load:\n" + log;
    return "";
}
} // namespace

// The server quits (its power button): the client hears its bye. The
// client recorded the match, and its replay ends the same way.
TEST(MatchEndUdp, TheServerQuits)
{
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    GameProcess server("net-end-server", {"-net", "-netport=" + std::to_string(port), "-frames=0", "levels\\yard"});
    ASSERT_TRUE(server.waitFor("net: serving on UDP port")) << server.log();
    const std::string saves = makeTempDir("net-end-saves");
    GameProcess client("net-end-client", {"-net=127.0.0.1:" + std::to_string(port), "-frames=0", "-record",
                                          "-savedir=" + saves, "levels\\yard"});
    ASSERT_TRUE(client.waitFor("updatePlayerEnable( 1, 1)")) << client.log();
    EXPECT_EQ(server.quit(), 0) << server.log();
    EXPECT_EQ(wentBackToTheFrontEnd(client, "the server left (it quit or stopped the match)",
                                    "The match has ended: the server quit."),
              "");
    EXPECT_EQ(client.quit(), 0) << client.log();
    EXPECT_EQ(countOf(client.log(), "net: the match ended:"), 1) << client.log();

    GameProcess replay("net-end-replay", {"-play", "-frames=0", "-savedir=" + saves, "levels\\yard"});
    EXPECT_EQ(wentBackToTheFrontEnd(replay, "the server left (it quit or stopped the match)",
                                    "The match has ended: the server quit."),
              "");
    EXPECT_EQ(replay.quit(), 0) << replay.log();
}

// The server is killed: nothing more comes from it, and the client gives it
// up once the driver's silence has passed.
TEST(MatchEndUdp, TheServerIsKilled)
{
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    GameProcess server("net-killed-server", {"-net", "-netport=" + std::to_string(port), "-frames=0", "levels\\yard"});
    ASSERT_TRUE(server.waitFor("net: serving on UDP port")) << server.log();
    GameProcess client("net-killed-client", {"-net=127.0.0.1:" + std::to_string(port), "-frames=0", "levels\\yard"});
    ASSERT_TRUE(client.waitFor("updatePlayerEnable( 1, 1)")) << client.log();
    kill(server.pid, SIGKILL);
    EXPECT_EQ(wentBackToTheFrontEnd(client, "the server stopped answering",
                                    "The match has ended: the connection to the server was lost."),
              "");
    EXPECT_EQ(client.quit(), 0) << client.log();
}

// A server whose net data never fits the client's table: after eight such
// blocks in a row the client leaves.
TEST(MatchEndUdp, TheServersDataDoesNotFit)
{
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    RawServer server(port, "yard");
    GameProcess client("net-baddata-client", {"-net=127.0.0.1:" + std::to_string(port), "-frames=0", "levels\\yard"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (server.clientFrame < 0 && !client.ended() && std::chrono::steady_clock::now() < until)
    {
        server.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(server.clientFrame, 0) << client.log();
    for (int i = 0; i < 8; ++i)
        server.sendBadNetData();
    EXPECT_EQ(wentBackToTheFrontEnd(client, "eight net data blocks in a row did not fit",
                                    "The match has ended: the server's game or level differs from this one."),
              "");
    EXPECT_EQ(client.quit(), 0) << client.log();
}

// A server whose level is not the client's (its checksum differs): the
// client leaves at its first such packet, and says so on the screen too.
TEST(MatchEndUdp, TheServersLevelDiffers)
{
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    RawServer server(port, "yard");
    GameProcess client("net-crc-client", {"-net=127.0.0.1:" + std::to_string(port), "-frames=0", "levels\\yard"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (server.clientFrame < 0 && !client.ended() && std::chrono::steady_clock::now() < until)
    {
        server.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(server.clientFrame, 0) << client.log();
    // Two frame numbers far ahead of the server's, the second following on
    // from the first (as anyone who can put datagrams on the server's
    // address can send them): the server's next packet is still taken.
    server.sendEmpty();
    server.sendEmpty(0x7FFFFF00);
    server.sendEmpty(0x7FFFFF01);
    server.sendWrongChecksum();
    EXPECT_EQ(wentBackToTheFrontEnd(client, "CRC check failed: local crc: 0x",
                                    "The match has ended: the server's game or level differs from this one."),
              "");
    EXPECT_NE(client.log().find("server crc: 0xDEADBEEF (the level differs)"), std::string::npos) << client.log();
    EXPECT_EQ(client.quit(), 0) << client.log();
}

// A server (of the test's own) that plays a level this disc lacks, or
// names a path for one: the joining client refuses the match at once and
// goes back to its front end.
TEST(MatchEndUdp, TheServersLevelIsNotOnTheDisc)
{
    for (const char* level : {"zzz_no_such_level", "../etc"})
    {
        SCOPED_TRACE(level);
        const int port = freeNetPort();
        ASSERT_GT(port, 0);
        RawServer server(port, level);
        GameProcess client("net-nolevel-client", {"-net=127.0.0.1:" + std::to_string(port), "-frames=0", "levels\\yard"});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!server.clientID && !client.ended() && std::chrono::steady_clock::now() < until)
        {
            server.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_NE(server.clientID, 0) << client.log();
        EXPECT_EQ(wentBackToTheFrontEnd(client, std::string("Wrong level name in eJoinPkt: the server plays '") + level +
                                                    "', which this disc lacks",
                                        "The match has ended: the server chose a level this game does not have."),
                  "");
        EXPECT_EQ(client.quit(), 0) << client.log();
    }
}

// The arena, where each player brings a horse, fits five players. A game
// that serves it for six plays the five it fits and says so, and a client
// that joins learns the five slots; a client whose server (one of the
// test's own) announces six refuses the match when it loads the level, and
// goes back to its front end.
TEST(MatchEndUdp, ALevelRefusesMorePlayersThanItFits)
{
    {
        const int port = freeNetPort();
        ASSERT_GT(port, 0);
        GameProcess server("net-six-server",
                           {"-net", "-np=6", "-netport=" + std::to_string(port), "-frames=0", "levels\\arena"});
        ASSERT_TRUE(server.waitFor("net: serving on UDP port")) << server.log();
        ASSERT_TRUE(server.waitFor("arena: stands at (400, ")) << server.log();
        RawClient peer(port);
        ASSERT_TRUE(peer.join(port)) << server.log();
        ASSERT_EQ(peer.joinBlock.size(), 296u);
        EXPECT_EQ(peer.joinBlock[2], 5) << server.log();
        const std::string log = server.log();
        EXPECT_NE(log.find("WARNING: level 'levels\\arena' fits at most 5 players (each brings its own "
                           "'characters/horseRiding/ArenaHorse'), not 6: 5 play"),
                  std::string::npos)
            << log;
        EXPECT_EQ(countOf(log, "arena: stands at"), 5) << log;
        EXPECT_EQ(server.quit(), 0) << server.log();
    }
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    RawServer server(port, "arena", 6);
    GameProcess client("net-six-client", {"-net=127.0.0.1:" + std::to_string(port), "-frames=0"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!server.clientID && !client.ended() && std::chrono::steady_clock::now() < until)
    {
        server.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(server.clientID, 0) << client.log();
    EXPECT_EQ(wentBackToTheFrontEnd(client, "level 'levels\\arena' fits at most 5 players",
                                    "The match has ended: it has more players than this level fits."),
              "");
    EXPECT_EQ(client.quit(), 0) << client.log();
}

// The README's two commands: a server of the arena, and a client named no
// level, which takes the server's (not the front end's) and plays its
// player. When the client quits, the server says so in its log and on its
// screen.
TEST(MatchEndUdp, TheReadmesClientTakesTheServersLevelAndTheServerSeesItLeave)
{
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    GameProcess server("net-readme-server", {"-savedir=" + makeTempDir("net-readme-server-saves"), "-net",
                                             "-netport=" + std::to_string(port), "-frames=0", "levels\\arena"});
    ASSERT_TRUE(server.waitFor("net: serving on UDP port")) << server.log();
    GameProcess client("net-readme-client", {"-savedir=" + makeTempDir("net-readme-client-saves"),
                                             "-net=127.0.0.1:" + std::to_string(port), "-frames=0"});
    ASSERT_TRUE(client.waitFor("updatePlayerEnable( 1, 1)")) << client.log();
    ASSERT_TRUE(client.waitFor("arena: stands at (100, ")) << client.log();
    const std::string log = client.log();
    EXPECT_NE(log.find("Loading level 'levels\\arena'"), std::string::npos) << log;
    EXPECT_EQ(log.find("frontend.def"), std::string::npos) << log;
    EXPECT_EQ(log.find("net: the match ended"), std::string::npos) << log;
    EXPECT_EQ(client.quit(), 0) << client.log();
    EXPECT_TRUE(server.waitFor("net: player 2 (slot 1) left the match: it quit or stopped its match")) << server.log();
    EXPECT_TRUE(server.waitFor("on screen: Player 2 has left the match.")) << server.log();
    EXPECT_EQ(server.quit(), 0) << server.log();
}
