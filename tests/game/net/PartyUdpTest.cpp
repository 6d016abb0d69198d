// The party yard over UDP on 127.0.0.1: a server (playing the network
// party's input script on its remote) and a client that joins it, each
// stopping by itself after a bounded number of frames. The client loads the
// server's level by its folder. The server's player 1 starts the match with
// + (the yard restarts on both machines and leaves its warm-up), takes the
// item box, selects the stones and throws one at player 2, whom the
// client's Z, pressed again and again, keeps in front of player 1: the
// server flies the stone, it comes down on player 2, who has no shield,
// and fells it: its frags go to -1 on the server, and the client's copy,
// which learns them from the server's net data, shows the same. The
// server's choice of the stones reaches the client's copy of player 1
// through the weapon byte, so the stone comes into its hand there too.
// The menhir the server's rider throws later flies on the server only.
#include "support/DemoRun.h"
#include "support/TestSupport.h"
#include "platform/net/udp.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
int freeUdpPort()
{
    const int s = udpOpenServer(0);
    const int port = udpLocalPort(s);
    udpClose(s);
    return port;
}
} // namespace

TEST(Udp, TwoGamesPlayThePartyYard)
{
    const int port = freeUdpPort();
    ASSERT_GT(port, 0);
    DemoRun server, client;
    // The two start together, and the client says hello until the server
    // answers (up to ten seconds), so it has joined before the server's +
    // at frame 10, or joins the started match soon after; its Z every 30 frames puts player 2 in
    // front of player 1 whenever it comes. Neither game paces its frames: the server's
    // steps come 300 frames after its +, so the restart (which waits for
    // the client to answer, however slowly it loads the level) comes before
    // them, and the client runs well past the server's end (after which it
    // goes back to its front end), so it has seen the fall whichever process the
    // machine favours.
    std::string clientFailed;
    std::thread joining([&] {
        clientFailed = runDemo("net-party-client", "levels\\party", 2100, {},
                               "-net=127.0.0.1:" + std::to_string(port) + " -pads='" + sourceDir() +
                                   "/tests/game/net/data/party_client.pads'",
                               client);
    });
    const std::string serverFailed =
        runDemo("net-party-server", "levels\\party", 700, {},
                "-net -netport=" + std::to_string(port) + " -pads='" + sourceDir() +
                    "/tests/game/net/data/party_server.pads'",
                server);
    joining.join();
    ASSERT_EQ(clientFailed, "");
    ASSERT_EQ(serverFailed, "");
    const std::string served = server.log();
    // The match started once, and the yard began again after it.
    EXPECT_EQ(countOf(served, "party: player 1 starts the match\n"), 1) << served;
    EXPECT_EQ(countOf(served, "setReadySteadyGoMode"), 1) << served;
    const size_t started = served.find("setReadySteadyGoMode");
    ASSERT_NE(started, std::string::npos) << served;
    const std::string afterStart = served.substr(started);
    for (const char* step : {"party: player 1 stands\n", "party: player 2 stands\n",
                             "party: player 1 takes the item box\n", "party: player 1 selects the stones\n",
                             "party: player 1 takes a stone in the hand\n", "party: player 1 throws\n",
                             "party: a stone flies\n", "party: a stone lands\n", "party: a stone hits player 2\n",
                             "party: the stone fells player 2\n", "party: player 2 has frags -1\n"})
        EXPECT_EQ(countOf(afterStart, step), 1) << step << served;
    EXPECT_EQ(countOf(served, "party: player 2's shield takes the hit"), 0) << served;
    EXPECT_EQ(countOf(served, "fragCount:"), 1) << served;
    const std::string log = client.log();
    EXPECT_NE(log.find("_hostInfo recv'd: level: party, #P = 2 / 2, slot = 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Loading level 'levels\\party'"), std::string::npos) << log;
    EXPECT_EQ(log.find("CRC check failed"), std::string::npos) << log;
    // The server's rider threw: the client's copy of it hears the same, with
    // the stone in its hand.
    EXPECT_EQ(countOf(log, "party: player 1 throws\n"), 1) << log;
    EXPECT_EQ(countOf(log, "party: player 1 takes a stone in the hand\n"), 1) << log;
    EXPECT_EQ(countOf(log, "party: player 1 takes an egg in the hand\n"), 0) << log;
    // The frags each machine showed, in order: the same lines on both, and
    // player 2's fall among them.
    auto fragLines = [](const std::string& text) {
        std::string lines;
        for (size_t at = text.find("party: player "); at != std::string::npos; at = text.find("party: player ", at + 1))
        {
            const std::string line = text.substr(at, text.find('\n', at) - at);
            if (line.find(" has frags ") != std::string::npos)
                lines += line + "\n";
        }
        return lines;
    };
    EXPECT_EQ(fragLines(served), "party: player 2 has frags -1\n") << served;
    EXPECT_EQ(fragLines(log), fragLines(served)) << log;
    // The server's rider throws the menhir at 520: the server flies it and
    // it lands there; the client's copy of the stone is never started or
    // moved by the client itself (it waits for the server's placement).
    for (const char* step : {"party: player 1 throws the menhir\n", "party: the thrown menhir flies\n",
                             "party: the thrown menhir lands\n"})
        EXPECT_EQ(countOf(afterStart, step), 1) << step << served;
    EXPECT_EQ(countOf(log, "eMenhir::power"), 0) << log;
    EXPECT_EQ(countOf(log, "party: the thrown menhir flies\n"), 0) << log;
    EXPECT_EQ(countOf(log, "party: the thrown menhir lands\n"), 0) << log;
}
