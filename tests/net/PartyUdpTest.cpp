// The party yard over UDP on 127.0.0.1: a server (playing the party input
// script on its remote) and a client that joins it, each stopping by
// itself after a bounded number of frames. The client loads the server's
// level by its folder and sees the first player's throw that the server's
// rider made, with the server's weapon: the server's choice of the stones
// reaches the client's copy of player 1 through the weapon byte, so the
// stone comes into its hand there too. Both machines show the same frags:
// the server stays in its warm-up (nothing starts the match), so the frags
// stay at 0, and the client's copy, which learns them from the server's net
// data, never shows another count.
// The menhir the server's rider throws later flies on the server only.
#include "support/DemoRun.h"
#include "support/TestSupport.h"
#include "platform/net/udp.h"

#include <gtest/gtest.h>

#include <chrono>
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
    // The client starts first and waits for the server (up to ten seconds),
    // so it has joined before the server's rider throws at frame 260
    // however slowly the machine starts the server. Neither game paces its
    // frames, and a client draws its frames faster than the server that
    // plays the input script: the client runs well past the server's end
    // (after which it simply goes on alone), so it has seen the throws
    // whichever process the machine favours.
    std::string clientFailed;
    std::thread joining([&] {
        clientFailed = runDemo("net-party-client", "levels\\party", 1800, {},
                               "-net=127.0.0.1:" + std::to_string(port), client);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string serverFailed =
        runDemo("net-party-server", "levels\\party", 600, {},
                "-net -netport=" + std::to_string(port) + " -pads='" + sourceDir() +
                    "/tests/game/combat/data/party_input.pads'",
                server);
    joining.join();
    ASSERT_EQ(clientFailed, "");
    ASSERT_EQ(serverFailed, "");
    const std::string served = server.log();
    for (const char* step : {"party: player 1 stands\n", "party: player 2 stands\n",
                             "party: player 1 takes the item box\n", "party: player 1 selects the stones\n",
                             "party: player 1 takes a stone in the hand\n",
                             "party: player 1 throws\n", "party: a stone flies\n"})
        EXPECT_EQ(countOf(served, step), 1) << step << served;
    const std::string log = client.log();
    EXPECT_NE(log.find("_hostInfo recv'd: level: party, #P = 2 / 2, slot = 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Loading level 'levels\\party'"), std::string::npos) << log;
    EXPECT_EQ(log.find("CRC check failed"), std::string::npos) << log;
    // The server's rider threw: the client's copy of it hears the same, with
    // the stone in its hand.
    EXPECT_EQ(countOf(log, "party: player 1 throws\n"), 1) << log;
    EXPECT_EQ(countOf(log, "party: player 1 takes a stone in the hand\n"), 1) << log;
    EXPECT_EQ(countOf(log, "party: player 1 takes an egg in the hand\n"), 0) << log;
    // The frags each machine showed, in order: the same lines on both.
    EXPECT_EQ(countOf(served, "fragCount:"), 0) << served;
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
    EXPECT_EQ(fragLines(log), fragLines(served));
    // The server's rider throws the menhir at 480: the server flies it and
    // it lands there; the client's copy of the stone is never started or
    // moved by the client itself (it waits for the server's placement).
    for (const char* step : {"party: player 1 throws the menhir\n", "party: the thrown menhir flies\n",
                             "party: the thrown menhir lands\n"})
        EXPECT_EQ(countOf(served, step), 1) << step << served;
    EXPECT_EQ(countOf(log, "eMenhir::power"), 0) << log;
    EXPECT_EQ(countOf(log, "party: the thrown menhir flies\n"), 0) << log;
    EXPECT_EQ(countOf(log, "party: the thrown menhir lands\n"), 0) << log;
}
