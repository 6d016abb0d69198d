// A game serving the yard on 127.0.0.1 and a client of the test's own
// making that sends what no game of ours would: a level the disc does not
// have, frame numbers from the far future, a flood of hellos, names made of
// commands. The server must play on through all of it, and say each thing
// once.
#include "NetPeers.h"

#include "support/DemoRun.h"

#include <gtest/gtest.h>

TEST(HostileUdp, NoPlayerCanStopOrLockOutTheServer)
{
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    GameProcess server("net-hostile-server", {"-net", "-netport=" + std::to_string(port), "-frames=0", "levels\\yard"});
    ASSERT_TRUE(server.waitFor("net: serving on UDP port")) << server.log();
    RawClient peer(port);
    ASSERT_TRUE(peer.join(port)) << server.log();
    ASSERT_TRUE(peer.playUntil([&] { return peer.lastServerFrame >= 0; })) << server.log();

    // A level that is not in the disc's list is refused, with a line back
    // to the player who asked; the server plays on well past the moment
    // the level would have been changed.
    peer.send("/l zzz_no_such_level");
    ASSERT_TRUE(peer.playUntil([&] { return peer.heard("refused") || server.ended(); })) << server.log();
    EXPECT_TRUE(peer.heard("zzz_no_such_level")) << server.log();
    const int asked = peer.lastServerFrame;
    ASSERT_TRUE(peer.playUntil([&] { return peer.lastServerFrame > asked + 200 || server.ended(); }));
    EXPECT_FALSE(server.ended()) << server.log();

    // One datagram tagged with the last frame number there is: dropped, and
    // the player's next packets (a rename) still reach the server.
    peer.send("", 0x7FFFFFFF);
    peer.send("/n Mallory");
    EXPECT_TRUE(peer.playUntil([&] { return peer.heard("renamed to Mallory") || server.ended(); }) &&
                peer.heard("renamed to Mallory"))
        << server.log();
    // Two, the second following on from the first, as a forger who can put
    // datagrams on the player's address makes them without knowing the
    // player's own numbers: the player's next packet takes its stream back.
    peer.send("", 0x7FFFFF00);
    peer.send("", 0x7FFFFF01);
    peer.send("/n Trudy");
    EXPECT_TRUE(peer.playUntil([&] { return peer.heard("renamed to Trudy") || server.ended(); }) &&
                peer.heard("renamed to Trudy"))
        << server.log();

    // A flood of hellos from 300 addresses at a full server: each is
    // refused, the log says so once and counts the rest.
    udpAddress to;
    ASSERT_TRUE(udpResolve(("127.0.0.1:" + std::to_string(port)).c_str(), port, to));
    const unsigned char hello[] = {'e', 'N', 'd', '1', 0};
    std::vector<int> flood;
    for (int i = 0; i < 300; ++i)
    {
        flood.push_back(udpOpenClient(to));
        udpSend(flood.back(), to, hello, sizeof hello);
    }
    ASSERT_TRUE(server.waitFor("'Server is Full': rejecting connection.")) << server.log();
    const int before = peer.lastServerFrame;
    ASSERT_TRUE(peer.playUntil([&] { return peer.lastServerFrame > before + 100 || server.ended(); }));
    for (int s : flood)
        udpClose(s);

    EXPECT_EQ(server.quit(), 0);
    const std::string log = server.log();
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "'zzz_no_such_level', which is not a level of this disc"), 1) << log;
    EXPECT_LE(countOf(log, "'Server is Full': rejecting connection."), 2) << log;
    EXPECT_NE(log.find("more connections refused because the server is full"), std::string::npos) << log;
}

// A joined player whose name holds the reliable channel's separator (byte
// 0x01) round "/r" and "/l hub", who renames itself "/l gallery" and then
// again: the server announces each rename to every player as a line that
// begins with the old name. Names are data on every machine: the game
// client, which runs the commands among the server's lines, runs none of
// these; the server, which lets only its host change the level
// ("-nethostonly"), does not take its own line for a level command; and the
// name's byte above 127 reaches the logs escaped.
TEST(HostileUdp, APlayersNamesAreNeverCommands)
{
    const int port = freeNetPort();
    ASSERT_GT(port, 0);
    GameProcess server("net-names-server", {"-net", "-nethostonly", "-np=3", "-netport=" + std::to_string(port),
                                            "-frames=0", "levels\\yard"});
    ASSERT_TRUE(server.waitFor("net: serving on UDP port")) << server.log();
    GameProcess client("net-names-client", {"-net=127.0.0.1:" + std::to_string(port), "-frames=0", "levels\\yard"});
    ASSERT_TRUE(client.waitFor("updatePlayerEnable( 1, 1)")) << client.log();
    RawClient peer(port);
    ASSERT_TRUE(peer.join(port)) << server.log();
    ASSERT_TRUE(peer.playUntil([&] { return peer.lastServerFrame >= 0; })) << server.log();

    peer.sendRecord(u"x\x01/r\x01/l hub");
    ASSERT_TRUE(peer.playUntil([&] { return !peer.recordPending || server.ended(); })) << server.log();
    peer.send("/n /l gallery");
    ASSERT_TRUE(peer.playUntil([&] { return peer.heard("renamed to /l gallery") || server.ended(); }))
        << server.log();
    peer.send("/n Ren\xE9" "e");
    ASSERT_TRUE(peer.playUntil([&] { return peer.heard("renamed to Ren") || server.ended(); })) << server.log();
    ASSERT_TRUE(client.waitFor("renamed to Ren")) << client.log();

    // The lines went out as they were said, the one that would begin as a
    // command behind a blank.
    EXPECT_TRUE(peer.heard("x/r/l hub renamed to /l gallery")) << server.log();
    EXPECT_TRUE(peer.heard(" /l gallery renamed to Ren\xE9" "e")) << server.log();
    const std::string clientLog = client.log(), serverLog = server.log();
    for (const std::string* log : {&clientLog, &serverLog})
    {
        EXPECT_EQ(log->find("parsePendingGame"), std::string::npos) << *log;
        EXPECT_EQ(log->find("/cl=-1: '/"), std::string::npos) << *log;
        EXPECT_EQ(log->find('\xE9'), std::string::npos) << *log;
        EXPECT_NE(log->find("renamed to Ren\\xE9e'"), std::string::npos) << *log;
    }
    EXPECT_EQ(clientLog.find("net: the match ended"), std::string::npos) << clientLog;
    EXPECT_EQ(client.quit(), 0) << client.log();
    EXPECT_EQ(server.quit(), 0) << server.log();
}
