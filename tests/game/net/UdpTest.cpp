// Two processes on 127.0.0.1 over the host's UDP driver. The test starts
// this test program twice more as peers (a server and a client, each a
// small level of three scripted actors) on a free port; the client records
// a demo, and a third run replays it with no network. Each peer stops by
// itself after a bounded number of frames and a bounded wait.
#include "NetPeers.h"
#include "game/net/NetSupport.h"

#include "support/DemoRun.h"

#include "platform/net/udp.h"
#include "platform/save/save.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <atomic>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const int kFrames = 240;

int freePort()
{
    const int s = udpOpenServer(0);
    const int port = udpLocalPort(s);
    udpClose(s);
    return port;
}

pid_t spawn(const std::string& role, int port, const std::string& out, const std::string& saves)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("NET_PEER_ROLE", role.c_str(), 1);
        setenv("NET_PEER_PORT", std::to_string(port).c_str(), 1);
        setenv("NET_PEER_OUT", out.c_str(), 1);
        setenv("NET_PEER_SAVES", saves.c_str(), 1);
        execl("/proc/self/exe", "test_game_net", "--gtest_filter=UdpPeer.Run",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// "serverFrame x" lines: where the peer saw actor 2 at each server frame.
std::map<int, float> readFrames(const std::string& path)
{
    std::map<int, float> m;
    std::ifstream in(path);
    int f;
    float x;
    while (in >> f >> x)
        m[f] = x;
    return m;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

// One peer; runs only when the UDP test starts it.
TEST(UdpPeer, Run)
{
    const char* role = std::getenv("NET_PEER_ROLE");
    if (!role)
        GTEST_SKIP();
    const std::string r = role;
    const int port = std::atoi(std::getenv("NET_PEER_PORT"));
    saveSetRoot(std::getenv("NET_PEER_SAVES"));
    std::ofstream out(std::getenv("NET_PEER_OUT"));
    NetActors world(3);
    if (theGame.find("arena") < 0)
    {
        eRef<eLevelDesc> d = new eLevelDesc();
        d->_name = "arena";
        theGame.currentList().add(d);
    }
    theMPGame.numPlayers = 2;
    eNetMgr m;
    m.driverFactory = [port] { return createUdpNetDrv(port); };
    float clock = 0.0f;
    if (r == "server")
        m.setHostName("");
    else
    {
        m._recordDemo = r == "client";
        m._playDemo = r == "play";
        m.setHostName(("127.0.0.1:" + std::to_string(port)).c_str());
    }
    ASSERT_TRUE(m.start(false));
    if (r == "server")
    {
        std::strcpy(m._hostInfo.game.levelName, "arena");
        // The test starts the client once the server serves.
        std::ofstream(std::string(std::getenv("NET_PEER_OUT")) + ".serving") << "serving\n";
    }
    if (auto* rec = dynamic_cast<eNetDemoRecorder*>(m._netDrv))
        rec->sceneTime = [&] { return clock; };
    if (auto* play = dynamic_cast<eNetDemoPlayer*>(m._netDrv))
        play->sceneTime = [&] { return clock; };
    m.postBegin();
    m.restart();
    // Events end the match (the client's frames, its leaving, the demo's
    // end); the clock only bounds a peer whose other side never came, on a
    // machine of any load. The replay runs as fast as it can, its frames
    // bounded.
    const auto begin = std::chrono::steady_clock::now();
    int lastApplied = -1;
    int clientSince = -1; // the server's frame when the client came
    for (int f = 0; (r != "play" || f < 3000) && std::chrono::steady_clock::now() - begin < std::chrono::seconds(300);
         ++f)
    {
        clock = float(f);
        if (r == "server")
        {
            world.actors[2]->localSRP.position.x = 0.5f * float(m._frameID + 1);
            world.actors[2]->velocity[0] = 0.0f;
        }
        m.preUpdate(1.0f / 60.0f);
        m.postUpdate(1.0f / 60.0f);
        if (r == "server")
        {
            out << m._frameID << ' ' << world.actors[2]->localSRP.position.x << '\n';
            // Serve until the client has come, had its frames and left: they
            // count from its coming, whenever a loaded machine started it.
            if (clientSince < 0 && m._hostInfo.connected > 1)
                clientSince = m._frameID;
            if (clientSince >= 0 && m._hostInfo.connected == 1 && m._frameID > clientSince + kFrames + 200)
                break;
            if (clientSince >= 0 && m._frameID > clientSince + 2000)
                break;
        }
        else
        {
            if (m._lastPktRemoteFrameID != lastApplied)
            {
                lastApplied = m._lastPktRemoteFrameID;
                out << lastApplied << ' ' << world.actors[2]->localSRP.position.x << '\n';
            }
            if (r != "play" && m.pktsReceived >= kFrames)
                break;
            if (r == "play" && m.isMatchLost())
                break;
        }
        if (r != "play")
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    out.flush();
    m.stop();
    theMPGame.numPlayers = 0;
}

TEST(Udp, ServerAndClientProcessesPlayOneMatch)
{
    const std::string dir = makeTempDir("udp");
    const int port = freePort();
    ASSERT_GT(port, 0);
    // The client says hello every tenth of a second until the server answers,
    // for up to ten seconds, which a loaded machine may take to start a
    // process: it starts once the server says it serves (or has ended).
    const pid_t server = spawn("server", port, dir + "/server.txt", dir + "/server-saves");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    int status = 0;
    bool serverEnded = false;
    while (!std::ifstream(dir + "/server.txt.serving").good() && std::chrono::steady_clock::now() < until &&
           !(serverEnded = waitpid(server, &status, WNOHANG) == server))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(serverEnded) << "the server ended before it served";
    const pid_t client = spawn("client", port, dir + "/client.txt", dir + "/client-saves");
    ASSERT_EQ(waitpid(client, &status, 0), client);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::map<int, float> seenByServer = readFrames(dir + "/server.txt");
    const std::map<int, float> seenByClient = readFrames(dir + "/client.txt");
    ASSERT_GT(seenByClient.size(), size_t(kFrames / 4));
    int compared = 0;
    for (const auto& [frame, x] : seenByClient)
    {
        if (frame < 0)
            continue;
        auto it = seenByServer.find(frame);
        ASSERT_NE(it, seenByServer.end()) << frame;
        EXPECT_EQ(x, it->second) << "server frame " << frame;
        ++compared;
    }
    EXPECT_GT(compared, kFrames / 4);

    // The recorded demo, replayed with no network, gives the same frames.
    {
        const std::string from = dir + "/client-saves/demos/demo01.edemo";
        makeFolders(dir + "/play-saves/demos");
        std::ifstream src(from, std::ios::binary);
        ASSERT_TRUE(src.good());
        std::ofstream dst(dir + "/play-saves/demos/demo01.edemo", std::ios::binary);
        dst << src.rdbuf();
    }
    const pid_t player = spawn("play", 0, dir + "/play.txt", dir + "/play-saves");
    ASSERT_EQ(waitpid(player, &status, 0), player);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readText(dir + "/play.txt"), readText(dir + "/client.txt"));
}

namespace
{
int packetsReceived(const std::string& log)
{
    const size_t at = log.rfind("net: ");
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 5);
}
} // namespace

// The game itself: a server and a client process on the yard, the client
// recording; then the recording replayed by a third game with no network.
TEST(Udp, TwoGamesPlayTheYardAndTheDemoReplaysIt)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    DemoRun server, client, replay;
    std::string serverFailed;
    std::thread serving([&] {
        serverFailed = runDemo("net-server", "levels\\yard", 900, {}, "-net -netport=" + std::to_string(port), server);
    });
    const std::string clientFailed = runDemo("net-client", "levels\\yard", 200, {100, 150},
                                             "-net=127.0.0.1:" + std::to_string(port) + " -fdt=1 -record -savedir='{dir}/saves'",
                                             client);
    serving.join();
    ASSERT_EQ(clientFailed, "");
    ASSERT_EQ(serverFailed, "");
    const std::string log = client.log();
    EXPECT_NE(log.find("_hostInfo recv'd: level: yard, #P = 2 / 2, slot = 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("CRC check failed"), std::string::npos);
    const int received = packetsReceived(log);
    EXPECT_GT(received, 50) << log;

    const std::string replayFailed =
        runDemo("net-replay", "levels\\yard", 200, {100, 150}, "-play -fdt=1 -savedir='" + client.dir + "/saves'", replay);
    ASSERT_EQ(replayFailed, "");
    const std::string replayLog = replay.log();
    EXPECT_NE(replayLog.find("eNetDemoPlayer: file"), std::string::npos) << replayLog;
    EXPECT_NE(replayLog.find("_hostInfo recv'd: level: yard"), std::string::npos);
    // The replay runs the client's scene clock again: it has the recorded
    // packets by the same frame (give or take the last frame's).
    EXPECT_NEAR(packetsReceived(replayLog), received, 2) << replayLog;
    // And it shows what the client showed. (By frame 200 its demo has ended:
    // the recorded server left, and the game went back to its first level.)
    ASSERT_EQ(replay.frames.size(), client.frames.size());
    for (size_t k = 0; k < client.frames.size(); ++k)
        EXPECT_TRUE(replay.frames[k] == client.frames[k]) << "shot " << k;
}

namespace
{
int droppedPackets(const std::string& log)
{
    const size_t at = log.rfind(" sent, ");
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 7);
}
} // namespace

// Between the two games, a network that delivers some of the server's
// packets twice and some late (a relay of the test's). The client drops
// what comes again or after a later one; its recording holds every datagram
// as it came, and the replay, which drops the same ones, shows what the
// client showed.
TEST(Udp, ADemoRecordedOverADuplicatingNetworkReplays)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    UdpRelay relay(port);
    DemoRun server, client, replay;
    std::string serverFailed;
    std::thread serving([&] {
        serverFailed = runDemo("net-dup-server", "levels\\yard", 900, {}, "-net -netport=" + std::to_string(port), server);
    });
    const std::string clientFailed =
        runDemo("net-dup-client", "levels\\yard", 200, {100, 150},
                "-net=127.0.0.1:" + std::to_string(relay.port) + " -fdt=1 -record -savedir='{dir}/saves'", client);
    serving.join();
    ASSERT_EQ(clientFailed, "");
    ASSERT_EQ(serverFailed, "");
    EXPECT_GT(relay.duplicated, 0);
    EXPECT_GT(relay.delayed, 0);
    const std::string log = client.log();
    EXPECT_NE(log.find("_hostInfo recv'd: level: yard"), std::string::npos) << log;
    EXPECT_GT(droppedPackets(log), 0) << log;

    const std::string replayFailed =
        runDemo("net-dup-replay", "levels\\yard", 200, {100, 150}, "-play -fdt=1 -savedir='" + client.dir + "/saves'", replay);
    ASSERT_EQ(replayFailed, "") << replay.log();
    const std::string replayLog = replay.log();
    EXPECT_EQ(replayLog.find("packet order problem"), std::string::npos) << replayLog;
    EXPECT_EQ(packetsReceived(replayLog), packetsReceived(log)) << replayLog;
    EXPECT_EQ(droppedPackets(replayLog), droppedPackets(log)) << replayLog;
    ASSERT_EQ(replay.frames.size(), client.frames.size());
    for (size_t k = 0; k < client.frames.size(); ++k)
        EXPECT_TRUE(replay.frames[k] == client.frames[k]) << "shot " << k;
}

namespace
{
// The y of the last "arena: stands at (x, y, z)" line of a log whose x is
// near `x` (each hero stands a hundred units beside the one before it), or 0.
float lastStandY(const std::string& log, float x)
{
    float y = 0.0f;
    const std::string tag = "arena: stands at (";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
    {
        float px = 0.0f, py = 0.0f, pz = 0.0f;
        if (std::sscanf(log.c_str() + at + tag.size(), "%f, %f, %f", &px, &py, &pz) == 3 && std::fabs(px - x) < 5.0f)
            y = py;
    }
    return y;
}

// Where two RGB pictures of the same size differ: the box round every
// differing pixel (x0 > x1 when none does).
struct DiffBox
{
    int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

DiffBox diffBox(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w)
{
    DiffBox d;
    for (size_t k = 0; k + 2 < a.size() && k + 2 < b.size(); k += 3)
        if (a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2])
        {
            const int x = int(k / 3) % w, y = int(k / 3) / w;
            ++d.count;
            d.x0 = std::min(d.x0, x);
            d.x1 = std::max(d.x1, x);
            d.y0 = std::min(d.y0, y);
            d.y1 = std::max(d.y1, y);
        }
    return d;
}

// `b` with the rows where it differs from `a` across most of the width
// taken from `a`, and how many there were: a notice's band, which lies
// over the whole width of a picture for a few seconds (the server's, when
// its client has left).
int withoutANoticeBand(const std::vector<unsigned char>& a, std::vector<unsigned char>& b, int w)
{
    int rows = 0;
    const size_t row = size_t(w) * 3;
    for (size_t at = 0; at + row <= a.size() && at + row <= b.size(); at += row)
    {
        int differing = 0;
        for (size_t k = at; k < at + row; k += 3)
            differing += a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2];
        if (differing * 2 > w)
        {
            std::copy(a.begin() + long(at), a.begin() + long(at + row), b.begin() + long(at));
            ++rows;
        }
    }
    return rows;
}
} // namespace

// The arena: each game brings a horse with its rider for each of the two
// players, and the level is loaded by its path, not from the level list, so
// the server announces its folder. The client joins it and rides its own
// horse from an input script: up on the cross (the pace quickens to a walk),
// then Z (back to a stand). The server's copy of that horse walks and stops
// on the client's presses, and the client, which predicts its own horse,
// shows it where the server has it. The recording replays frame for frame.
//
// Neither game paces its frames: the client starts first and waits for the
// server, and the server runs far longer than the client needs to send its
// presses, so it has them and has stopped the horse before its last frame
// whichever process the machine favours. The client's own horse takes its
// pad only once the server's answer to the join has enabled its player:
// about ten frames after the level starts on an idle machine, over eighty on
// a loaded one (the level starts near frame 27). A press before that moves
// the server's copy alone, so the presses wait until frame 200.
TEST(Udp, TwoGamesPlayTheArenaAndTheClientRidesItsOwnHorse)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    const std::string pads = demoPadsOption("net-arena-pads", "200 0 press UP\n"
                                                              "280 0 release UP\n"
                                                              "280 0 press Z\n"
                                                              "320 0 release Z\n");
    // The client's run and its replay: the same frames, the same shots.
    const int clientFrames = 401;
    const std::vector<int> clientShots = {40, 360, 400};
    DemoRun server, client, replay;
    std::string clientFailed;
    std::thread joining([&] {
        clientFailed = runDemo("net-arena-client", "levels\\arena", clientFrames, clientShots,
                               "-net=127.0.0.1:" + std::to_string(port) + " -fdt=1 -record " + pads +
                                   " -savedir='{dir}/saves'",
                               client);
    });
    const std::string serverFailed =
        runDemo("net-arena-server", "levels\\arena", 1500, {1499}, "-net -netport=" + std::to_string(port), server);
    joining.join();
    ASSERT_EQ(clientFailed, "");
    ASSERT_EQ(serverFailed, "");
    // Both riders mount on the server: each follows its own horse.
    const std::string served = server.log();
    EXPECT_EQ(countOf(served, "arena: mounted"), 2) << served;
    const std::string log = client.log();
    EXPECT_NE(log.find("_hostInfo recv'd: level: arena, #P = 2 / 2, slot = 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Loading level 'levels\\arena'"), std::string::npos) << log;
    EXPECT_EQ(log.find("CRC check failed"), std::string::npos);
    const int received = packetsReceived(log);
    EXPECT_GT(received, 50) << log;

    // The server's copy of the client's horse (the second, at x = 100)
    // walked on the client's up and stood again on its Z, down the slope
    // (how far depends on how many frames the server ran between the two:
    // the games do not pace their frames); the server's own horse had no
    // presses and never left its place.
    EXPECT_GE(countOf(served, "arena: walk"), 1) << served;
    EXPECT_LT(lastStandY(served, 100.0f), -1.0f) << served;
    EXPECT_EQ(lastStandY(served, 0.0f), 0.0f) << served;
    // The client moved it at once, before the server's answer.
    EXPECT_GE(countOf(log, "arena: walk"), 1) << log;
    EXPECT_LT(lastStandY(log, 100.0f), -1.0f) << log;

    // Once both horses stand, the client's view is the server's: the same
    // camera on the same slope, both horses where the server has them. Only
    // the horses differ (their standing loops run on each machine's own
    // clock), so every differing pixel lies round them. (The server may
    // still show that its client left, in a band across its picture.)
    ASSERT_EQ(server.frames.size(), 1u);
    for (size_t k : {size_t(1), size_t(2)})
    {
        std::vector<unsigned char> served = server.frames[0];
        EXPECT_LE(withoutANoticeBand(client.frames[k], served, client.w), 80) << "shot " << k;
        const DiffBox d = diffBox(client.frames[k], served, client.w);
        EXPECT_GE(d.x0, 290) << "shot " << k;
        EXPECT_LE(d.x1, 370) << "shot " << k;
        EXPECT_GE(d.y0, 160) << "shot " << k;
        EXPECT_LE(d.y1, 250) << "shot " << k;
    }

    // The replay, with the same input script for the client's own horse,
    // gives the client's frames: each packet comes in the client's frame
    // that received it, and the prediction replays the same moves.
    const std::string replayFailed = runDemo("net-arena-replay", "levels\\arena", clientFrames, clientShots,
                                             "-play -fdt=1 " + pads + " -savedir='" + client.dir + "/saves'", replay);
    ASSERT_EQ(replayFailed, "") << replay.log();
    const std::string replayLog = replay.log();
    EXPECT_NE(replayLog.find("_hostInfo recv'd: level: arena"), std::string::npos) << replayLog;
    EXPECT_EQ(packetsReceived(replayLog), received) << replayLog;
    ASSERT_EQ(replay.frames.size(), client.frames.size());
    for (size_t k = 0; k < client.frames.size(); ++k)
        EXPECT_TRUE(replay.frames[k] == client.frames[k]) << "shot " << k;
}

// A client started as a player starts it, with no level on its command
// line and only the server's address: it joins at once and plays the
// server's arena, without the front end that a game started so shows over
// its first level (whose actor the arena lacks the nodes of, and which would
// make the client's level differ from the server's).
TEST(Udp, AClientStartedWithoutALevelPlaysTheServersArena)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    DemoRun server, client;
    std::string clientFailed;
    std::thread joining([&] {
        clientFailed = runDemo("net-bare-client", kDemoNoLevel, 300, {},
                               "-net=127.0.0.1:" + std::to_string(port) + " -savedir='{dir}/saves'", client);
    });
    const std::string serverFailed =
        runDemo("net-bare-server", "levels\\arena", 900, {}, "-net -netport=" + std::to_string(port), server);
    joining.join();
    ASSERT_EQ(clientFailed, "");
    ASSERT_EQ(serverFailed, "");
    const std::string log = client.log();
    EXPECT_NE(log.find("Loading level 'levels\\arena'"), std::string::npos) << log;
    EXPECT_GE(countOf(log, "arena: mounted"), 1) << log;
    for (const char* never : {"Failed to link", "frontend.def", "CRC check failed", "back to the front end", "WARNING"})
        EXPECT_EQ(log.find(never), std::string::npos) << never << "\n" << log;
}

// The host's UDP driver in one process: ids are bound to the address a
// hello came from, and anything from elsewhere is dropped.
TEST(Udp, TheDriverTalksOnlyToPeersThatSaidHello)
{
    struct Notices : eNetConnectNotify
    {
        std::vector<std::string> seen;
        int connection(int netID, const char*) override
        {
            seen.push_back("connect " + std::to_string(netID));
            return 1;
        }
        void disconnection(int netID) override { seen.push_back("disconnect " + std::to_string(netID)); }
    };
    const int port = freePort();
    std::unique_ptr<eNetDrv> server(createUdpNetDrv(port));
    std::string log = netLog([&] { ASSERT_EQ(server->startServer(), 1); });
    unsigned char buf[64];
    int id = 0, frame = 0;

    // Data from an address that never said hello.
    udpAddress to;
    ASSERT_TRUE(udpResolve(("127.0.0.1:" + std::to_string(port)).c_str(), port, to));
    const int stranger = udpOpenClient(to);
    const unsigned char forged[] = {'e', 'N', 'd', '1', 2, 0, 0, 0, 9, 'x'};
    ASSERT_TRUE(udpSend(stranger, to, forged, sizeof forged));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server->recv(id, frame, buf, sizeof buf), 0);

    // A client joins while the server polls.
    Notices serverNotices, clientNotices;
    std::atomic<bool> serving{true};
    std::thread poller([&] {
        while (serving)
        {
            int i, f;
            unsigned char b[64];
            server->recv(i, f, b, sizeof b);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::unique_ptr<eNetDrv> client(createUdpNetDrv(port));
    const int joined = client->startClient(("127.0.0.1:" + std::to_string(port)).c_str(), false);
    serving = false;
    poller.join();
    ASSERT_EQ(joined, 1);
    server->notifyConnect(&serverNotices);
    client->notifyConnect(&clientNotices);
    EXPECT_EQ(serverNotices.seen, std::vector<std::string>{"connect 3"});
    EXPECT_EQ(clientNotices.seen, std::vector<std::string>{"connect 1"});

    // What is sent arrives, once the machine gets to it: each wait is for
    // the datagram itself (the bound only ends a failure).
    auto received = [](eNetDrv& drv, int& from, int& tag, unsigned char* into, int size) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int n = 0;
        while ((n = drv.recv(from, tag, into, size)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return n;
    };
    ASSERT_TRUE(udpSend(stranger, to, forged, sizeof forged)); // still a stranger
    client->send(1, 5, "hi", 2);
    ASSERT_EQ(received(*server, id, frame, buf, sizeof buf), 2);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(frame, 5);
    EXPECT_EQ(std::memcmp(buf, "hi", 2), 0);
    EXPECT_EQ(server->recv(id, frame, buf, sizeof buf), 0);
    server->send(3, -1, "join", 4);
    ASSERT_EQ(received(*client, id, frame, buf, sizeof buf), 4);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(frame, -1);

    // Leaving is noticed on the other side.
    client->disconnect();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    server->notifyConnect(&serverNotices);
    while (serverNotices.seen.size() < 2 && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server->notifyConnect(&serverNotices);
    }
    EXPECT_EQ(serverNotices.seen, (std::vector<std::string>{"connect 3", "disconnect 3"}));
    udpClose(stranger);
}

namespace
{
// The box round the pixels of a picture that `is` picks, from row y0 down.
template <class F>
DiffBox boxOf(const std::vector<unsigned char>& rgb, int w, int y0, F is)
{
    DiffBox d;
    for (size_t k = size_t(y0) * size_t(w) * 3; k + 2 < rgb.size(); k += 3)
        if (is(int(rgb[k]), int(rgb[k + 1]), int(rgb[k + 2])))
        {
            const int x = int(k / 3) % w, y = int(k / 3) / w;
            ++d.count;
            d.x0 = std::min(d.x0, x);
            d.x1 = std::max(d.x1, x);
            d.y0 = std::min(d.y0, y);
            d.y1 = std::max(d.y1, y);
        }
    return d;
}
} // namespace

// The client gallops its own horse down the arena's slope towards the
// camera. Its rider runs on the client too, ahead of the server's packets,
// on the horse the client predicts: in every picture the rider's blue
// jacket sits on the horse's brown body. (The rider was left where the
// server's last packet had it, far behind its horse.)
TEST(Udp, TheRiderStaysOnTheClientsGallopingHorse)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    std::string pads;
    for (int f = 200; f <= 230; f += 10)
        pads += std::to_string(f) + " 0 press UP\n" + std::to_string(f + 5) + " 0 release UP\n";
    const std::string padsOption = demoPadsOption("net-gallop-pads", pads);
    DemoRun server, client;
    std::string clientFailed;
    std::thread joining([&] {
        clientFailed = runDemo("net-gallop-client", "levels\\arena", 351, {290, 320, 350},
                               "-net=127.0.0.1:" + std::to_string(port) + " -fdt=1 " + padsOption, client);
    });
    const std::string serverFailed =
        runDemo("net-gallop-server", "levels\\arena", 1200, {}, "-net -netport=" + std::to_string(port), server);
    joining.join();
    ASSERT_EQ(clientFailed, "");
    ASSERT_EQ(serverFailed, "");
    EXPECT_GE(countOf(client.log(), "arena: gallop"), 1) << client.log();
    int seen = 0;
    for (size_t k = 0; k < client.frames.size(); ++k)
    {
        // Below the other player's horse, which stands far up the slope.
        const int below = 228;
        const DiffBox horse = boxOf(client.frames[k], client.w, below, [](int r, int g, int b) {
            return r >= 40 && r <= 140 && g * 4 < r * 3 && b * 2 < r;
        });
        const DiffBox jacket =
            boxOf(client.frames[k], client.w, below, [](int r, int g, int b) { return b > r + 60 && b > g + 40; });
        if (horse.count < 150)
            continue; // the horse has passed the camera
        ++seen;
        SCOPED_TRACE("shot " + std::to_string(k));
        ASSERT_GT(jacket.count, 0);
        EXPECT_GE(jacket.x0, horse.x0 - 12);
        EXPECT_LE(jacket.x1, horse.x1 + 12);
        EXPECT_GE(jacket.y1, horse.y0 - 12);
        EXPECT_LE(jacket.y0, horse.y1);
    }
    EXPECT_GE(seen, 2);
}
