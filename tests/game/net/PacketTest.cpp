// Frame packets between the two managers: what the server sends, how the
// client takes (or refuses) it, the prediction ring and the smoothing.
#include "game/net/NetSupport.h"

#include "engine/app/Application.h"
#include "game/net/Wire.h"
#include "support/DemoRun.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/ReplicationClient.h"

namespace
{
// The parts of a frame packet a test looks at.
struct Parsed
{
    uint16_t hdr = 0;
    int records = 0;
    int k = 0;
    int relMaskLow = -1, relMaskHigh = -1;
};

Parsed parse(const std::vector<unsigned char>& b)
{
    Parsed p;
    eWireReader r(b.data(), int(b.size()));
    r.skip(20);
    p.hdr = r.u16();
    r.skip(2);
    if (p.hdr & 0x4000)
        r.skip(4);
    if (p.hdr & 0x8000)
    {
        p.relMaskLow = r.u8();
        p.relMaskHigh = r.u8();
        const int mask = p.relMaskLow | p.relMaskHigh << 8;
        for (int s = 0; s < 8; ++s)
            if (mask & (1 << s))
                r.skip(32);
        if (mask & 0x200)
            r.skip(r.u8());
        if (mask & 0x400)
        {
            const int m = r.u8();
            EXPECT_EQ(m, 0) << "the tests register no net data";
        }
    }
    if (p.hdr & 0x400)
        r.skip(1);
    if (p.hdr & 0x1000)
    {
        const int mask = r.u8();
        for (int s = 0; s < 8; ++s)
            if (mask & (1 << s))
                r.skip(1);
    }
    if (p.hdr & 0x800)
        r.skip(4 + 72 + r.u8());
    p.records = p.hdr & 0x3FF;
    for (int i = 0; i < p.records; ++i)
    {
        int index;
        unsigned short fields;
        eActorState s;
        bool bad;
        readActorRecord(r, index, fields, s, bad);
    }
    p.k = r.u8();
    EXPECT_TRUE(r.ok);
    return p;
}

// Runs the server alone for n frames (the client sends nothing).
void serverFrames(NetPair& p, int n)
{
    for (int i = 0; i < n; ++i)
    {
        p.server.preUpdate(1.0f / 30.0f);
        p.server.postUpdate(1.0f / 30.0f);
    }
}

std::vector<unsigned char> sendOne(NetPair& p)
{
    unsigned char netData[E_MAX_NET_DATA_SIZE] = {};
    p.server.sendPacketToClient(p.server._clients[1], 1, p.server._frames[p.server._frameID % 64], netData, 1.0f);
    EXPECT_FALSE(p.clientEnd->inbox.empty());
    std::vector<unsigned char> b = p.clientEnd->inbox.back().bytes;
    p.clientEnd->inbox.clear();
    return b;
}
} // namespace

TEST(Packets, AClientThatAcknowledgedNothingGetsEveryFrame)
{
    NetActors world(3);
    NetPair p;
    netLog([&] { p.play(); });
    world.actors[1]->localSRP.position.x = 4.0f; // moved since the baseline
    serverFrames(p, 10);
    p.server._clients[1]._frameAck = -1;
    Parsed a = parse(sendOne(p));
    EXPECT_EQ(a.k, 11);
    EXPECT_EQ(a.records, 1);
    EXPECT_TRUE(a.hdr & 0x4000); // the checksum until a frame after the restart is acknowledged

    serverFrames(p, 90);
    Parsed b = parse(sendOne(p));
    EXPECT_EQ(b.k, 64);
    // An acknowledgement older than 64 frames: measured from the baseline.
    p.server._clients[1]._frameAck = 20;
    Parsed c = parse(sendOne(p));
    EXPECT_EQ(c.k, 64);
    EXPECT_EQ(c.records, 1);
    EXPECT_EQ(p.server._clients[1].lastBaselineAck, 20);
    // A recent one: only what changed since.
    p.server._clients[1]._frameAck = 99;
    Parsed d = parse(sendOne(p));
    EXPECT_EQ(d.k, 1);
    EXPECT_EQ(d.records, 0);
    EXPECT_FALSE(d.hdr & 0x4000);
}

TEST(Packets, TheReliableMaskGoesLowByteFirst)
{
    NetActors world(1);
    NetPair p;
    netLog([&] { p.play(); });
    serverFrames(p, 2);
    p.server._clients[1].dirtyMask = 0x0201;
    p.server._clients[1].say("hi");
    Parsed a = parse(sendOne(p));
    EXPECT_EQ(a.relMaskLow, 0x01);
    EXPECT_EQ(a.relMaskHigh, 0x02);
}

TEST(Packets, ClientPacketsAtTheServer)
{
    NetActors world(1);
    NetPair p;
    netLog([&] { p.play(); });
    serverFrames(p, 5);
    unsigned char pkt[24] = {};
    pkt[3] = 2; // acknowledges frame 2
    EXPECT_TRUE(p.server.processClientPacket(eNetLoopback::CLIENT_ID, 1, pkt, 24));
    EXPECT_EQ(p.server._clients[1]._remoteFrameID, 1);
    EXPECT_EQ(p.server._clients[1]._frameAck, 2);
    // Again, or late: dropped; an acknowledgement of a frame not yet sent too.
    EXPECT_FALSE(p.server.processClientPacket(eNetLoopback::CLIENT_ID, 1, pkt, 24));
    pkt[3] = 5;
    EXPECT_FALSE(p.server.processClientPacket(eNetLoopback::CLIENT_ID, 2, pkt, 24));
    // A player record promised but not there.
    pkt[3] = 2;
    pkt[4] = 2;
    EXPECT_FALSE(p.server.processClientPacket(eNetLoopback::CLIENT_ID, 3, pkt, 24));
    EXPECT_EQ(p.server.malformedPackets, 3);
    std::string log = netLog([&] { EXPECT_FALSE(p.server.processClientPacket(99, 4, pkt, 24)); });
    EXPECT_NE(log.find("WARNING: sv: unknown client netID '99'."), std::string::npos);
    // Shorter than a header: ignored.
    EXPECT_TRUE(p.server.processClientPacket(eNetLoopback::CLIENT_ID, 5, pkt, 23));
    EXPECT_EQ(p.server._clients[1]._remoteFrameID, 1);
}

// A frame number from the far future is dropped, not taken: the packets
// that follow still pass. A peer that really ran on (the other side was
// loading a level) is taken at its second packet after the leap. Two
// datagrams that are not the peer's, the second following on from the
// first, take the stream for a packet: the peer's next one takes it back.
TEST(Packets, AFrameNumberFromTheFarFutureIsNotTaken)
{
    NetActors world(3);
    NetPair p;
    netLog([&] { p.play(); });
    for (int f = 0; f < 4; ++f)
        netLog([&] { p.frame(); });
    serverFrames(p, 1);
    std::vector<unsigned char> packet = sendOne(p);
    unsigned char input[24] = {};
    const struct
    {
        int frame;
        bool taken;
    } steps[] = {{1000, true},          {0x7FFFFFFF, false}, {1001, true},  {1001 + 4096, true},
                 {200000, false},       {300000, false},     {300001, true}, {300002, true},
                 {300002 + 4097, false}, {300003, true},  {0x7FF00000, false}, {0x7FF00001, true},
                 {300004, true},         {300005, true}};
    const int clientFrame = p.client._sv._remoteFrameID;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(p.server.processClientPacket(eNetLoopback::CLIENT_ID, s.frame, input, 24), s.taken);
        const int at = clientFrame + s.frame;
        netLog([&] {
            EXPECT_EQ(p.client.processServerPacket(eNetLoopback::SERVER_ID, at, packet.data(), int(packet.size()),
                                                   1.0f),
                      s.taken);
        });
    }
    EXPECT_EQ(p.server._clients[1]._remoteFrameID, 300005);
    EXPECT_EQ(p.client._sv._remoteFrameID, clientFrame + 300005);
}

TEST(Packets, UnknownPeersAreWarnedAboutOverTheLink)
{
    NetActors world(1);
    NetPair q;
    netLog([&] {
        q.startServer();
        q.server.postBegin();
        q.server.restart();
    });
    unsigned char pkt[24] = {};
    q.serverEnd->inbox.push_back(eNetDatagram{0, std::vector<unsigned char>(pkt, pkt + 24)});
    const std::string log = netLog([&] { serverFrames(q, 1); });
    EXPECT_NE(log.find("WARNING: sv: unknown client netID '7'."), std::string::npos);
}

TEST(Packets, TheClientTakesTheServersStateAndRefusesBadPackets)
{
    NetActors world(3);
    NetPair p;
    netLog([&] { p.play(); });
    for (int f = 0; f < 4; ++f)
        netLog([&] { p.frame(); });
    world.actors[2]->localSRP.position = ePoint3(7, 8, 9);
    world.actors[2]->velocity[0] = 0.5f;
    serverFrames(p, 1);
    std::vector<unsigned char> good = sendOne(p);
    world.actors[2]->localSRP.position = ePoint3(0, 0, 0); // the client's own idea
    const int frame = p.server._frameID;

    // Cut short, or naming an actor the level does not have: dropped whole.
    std::vector<unsigned char> cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(p.client.processServerPacket(eNetLoopback::SERVER_ID, frame, cut.data(), int(cut.size()), 1.0f));
    std::vector<unsigned char> wrongIndex = good;
    for (size_t i = 24; i + 1 < wrongIndex.size(); ++i)
        if (wrongIndex[i] == 2 && (wrongIndex[i + 1] & 0x10)) // index word of actor 2 with position
        {
            wrongIndex[i] = 0xFF;
            wrongIndex[i + 1] |= 1;
            break;
        }
    EXPECT_FALSE(p.client.processServerPacket(eNetLoopback::SERVER_ID, frame, wrongIndex.data(),
                                              int(wrongIndex.size()), 1.0f));
    EXPECT_FALSE(p.client.processServerPacket(3, frame, good.data(), int(good.size()), 1.0f)); // not the server
    EXPECT_EQ(world.actors[2]->localSRP.position.x, 0.0f);

    ASSERT_TRUE(p.client.processServerPacket(eNetLoopback::SERVER_ID, frame, good.data(), int(good.size()), 1.0f));
    EXPECT_EQ(world.actors[2]->localSRP.position.x, 7.0f);
    EXPECT_EQ(p.client._clActorInfos[2].vel[0], 0.5f);
    // The same datagram again is stale: dropped, play goes on.
    EXPECT_FALSE(p.client.processServerPacket(eNetLoopback::SERVER_ID, frame, good.data(), int(good.size()), 1.0f));

    // A later packet without actor 2: it holds its place, no longer moving.
    serverFrames(p, 1);
    p.server._clients[1]._frameAck = p.server._frameID - 1;
    std::vector<unsigned char> later = sendOne(p);
    ASSERT_TRUE(p.client.processServerPacket(eNetLoopback::SERVER_ID, frame + 1, later.data(), int(later.size()), 1.0f));
    EXPECT_EQ(p.client._clActorInfos[2].vel[0], 0.0f);
    EXPECT_EQ(world.actors[2]->localSRP.position.x, 7.0f);
}

// A level that differs from the server's ends the client's match with the
// reason; the game goes on (back to its front end) and takes no more of
// the server's packets.
TEST(Packets, AChecksumMismatchEndsTheClientsMatch)
{
    NetActors world(1);
    NetPair p;
    netLog([&] { p.play(); });
    serverFrames(p, 1);
    std::vector<unsigned char> b = sendOne(p);
    p.client._levelCRC = 0x12345678;
    char text[160];
    std::snprintf(text, sizeof text,
                  "net: the match ended: CRC check failed: local crc: 0x12345678, server crc: 0x%08X (the level differs)",
                  p.server._levelCRC);
    bool taken = true;
    std::string fatal;
    const std::string log = netLog([&] {
        fatal = FATAL_TEXT(taken = p.client.processServerPacket(eNetLoopback::SERVER_ID, 1, b.data(), int(b.size()), 1.0f));
    });
    EXPECT_EQ(fatal, "<no fatal error>");
    EXPECT_FALSE(taken);
    EXPECT_EQ(p.client._matchEnd, eNetMgr::MATCH_DIFFERS);
    EXPECT_TRUE(p.client.isMatchLost());
    EXPECT_EQ(countOf(log, text), 1) << log;
    EXPECT_FALSE(p.client.processServerPacket(eNetLoopback::SERVER_ID, 2, b.data(), int(b.size()), 1.0f));
}

// ------------------------------------------------------------- prediction

TEST(Prediction, TheRingReplaysMergesOrGivesUp)
{
    NetActors world(1);
    Actor* a = world.actors[0].get();
    struct Case
    {
        int moves;
        float T;
        int replayed;
    };
    const Case cases[] = {
        {7, 0.5f, 7},  // the first move from T, then the others
        {8, 0.5f, 0},  // too many waiting: abandoned
        {3, 0.95f, 2}, // the first ends within 0.1 frame of T: merged into the next
        {9, 0.95f, 0}, // eight after the merged one: abandoned
        {1, 0.9995f, 0},
        {3, 5.0f, 0}, // all older than the server's time
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.moves);
        ePrediction ring;
        for (int i = 1; i <= c.moves; ++i)
            ring.record(eClInput(), float(i), 1.0f);
        EXPECT_EQ(ring.replay(a, c.T), c.replayed);
        if (c.replayed == 0 && c.T < 1.0f && c.moves > 1)
        {
            EXPECT_EQ(ring.length(), 0);
        }
    }
    ePrediction full;
    for (int i = 0; i < 200; ++i)
        full.record(eClInput(), float(i), 1.0f);
    EXPECT_EQ(full.length(), 127);
}

namespace
{
struct Bytes : eReplicationClient
{
    int packBytes(unsigned char* out) override
    {
        out[0] = 42;
        return 1;
    }
    void unpackBytes(const unsigned char* in, int size) override { got = size == 1 ? in[0] : -1; }
    void dumpBytes(std::ostream&, const unsigned char*, int) override {}
    int got = 0;
};
} // namespace

TEST(Prediction, LatencyAboveTenFramesCountsAsNone)
{
    NetActors world(2);
    const int keptViewports = theMPGame.numViewports;
    theMPGame.attachPlayer(world.actors[0].get(), new eObserver());
    theMPGame.attachPlayer(world.actors[1].get(), new eObserver());
    {
        NetPair p;
        netLog([&] { p.play(); });
        for (int f = 0; f < 4; ++f)
            netLog([&] { p.frame(); });
        Bytes bytes;
        p.server._hostInfo.players[1].avatar = 1;
        p.client._hostInfo.players[1].avatar = 1;
        p.server._clients[1].rplClient = &bytes;
        p.client._clients[1].rplClient = &bytes;
        p.client._localPlayerActor = world.actors[1].get();
        // Each packet's latency (microseconds) and the line it logs: each
        // kind out of range is logged once an interval (here: once), then
        // counted.
        p.client.reportClockUS = [] { return uint64_t(0); };
        const struct
        {
            int64_t us;
            const char* line;
            float latency30;
        } steps[] = {{400000, "latency30 > 10: 12", 0.0f}, // 0.4 s: 12 frames
                     {400000, nullptr, 0.0f},
                     {100000, nullptr, 3.0f},
                     {-10000, "latency30 < 0: -0.3", 0.0f},
                     {-20000, nullptr, 0.0f},
                     {-40000, "latency30 < -1: -1.2", 0.0f},
                     {-10000, nullptr, 0.0f}};
        for (const auto& step : steps)
        {
            SCOPED_TRACE(step.us);
            eApplication::_StartFrameUS = 1000000;
            serverFrames(p, 1);
            p.server._clients[1]._frameAck = p.server._frameID - 1;
            std::vector<unsigned char> b = sendOne(p);
            eApplication::_StartFrameUS = uint64_t(1000000 + step.us);
            const std::string log = netLog([&] {
                EXPECT_TRUE(p.client.processServerPacket(eNetLoopback::SERVER_ID, p.server._frameID, b.data(),
                                                         int(b.size()), 1.0f));
            });
            EXPECT_EQ(countOf(log, "latency30"), step.line ? 1 : 0) << log;
            if (step.line)
            {
                EXPECT_NE(log.find(step.line), std::string::npos) << log;
            }
            EXPECT_FLOAT_EQ(p.client._latency30, step.latency30);
        }
        EXPECT_EQ(bytes.got, 42);
        p.client._localPlayerActor = nullptr;
        // The counts when the match stops.
        const std::string counts = netLog([&] { p.client.stop(); });
        EXPECT_NE(counts.find("net: 1 more packets with latency30 > 10"), std::string::npos) << counts;
        EXPECT_NE(counts.find("net: 2 more packets with latency30 < 0"), std::string::npos) << counts;
        EXPECT_EQ(countOf(counts, "latency30 < -1"), 0) << counts;
    }
    theMPGame.detachAllPlayers();
    EXPECT_EQ(theMPGame.numViewports, keptViewports);
}
