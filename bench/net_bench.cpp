// Network play: the server's frame for 450 actors and seven clients (us per
// frame, with the bytes of an average packet), a client applying a packet
// of 450 actor deltas (us per packet), a replay of seven predicted moves
// (us per replay) and the level checksum of 450 actors (us, once a level).
#include "engine/core/Ref.h"
#include "game/shell/LevelList.h"
#include "game/net/NetDemo.h"
#include "game/net/NetMgr.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Drives the network code inside one process, without sockets. A Level puts moving actors into the
// global actor list, and a Match joins a server and a client over an in-memory link. Where a
// benchmark needs both, the Level is made first, so the actors are there when play begins and are
// still alive when the Match stops its managers. The replay and the checksum need a Level alone.
struct Level
{
    eRef<Script> script = new Script();
    std::vector<eRef<Actor>> actors;

    explicit Level(int n)
    {
        script->name = "Bench";
        for (int i = 0; i < 2; ++i)
        {
            State* s = new State();
            s->name = i ? "b" : "a";
            script->registerState(s);
            script->addChild(s);
        }
        for (int i = 0; i < n; ++i)
        {
            eRef<Actor> a = new Actor();
            a->setScript(script.get());
            a->activeStates[0] = script.get();
            a->activeStateCount = 1;
            a->flags |= eNode::ENABLED | eNode::VISIBLE | eNode::UPDATABLE;
            a->anim.tracks.add(new eTrack("walk", 0.0f, 30.0f, ANIM_REPEAT));
            Actor::theActors.add(a.get());
            actors.push_back(a);
        }
    }
    ~Level()
    {
        // The global list holds plain pointers while the vector holds the references, so each
        // actor leaves the list before its reference is dropped. Only this level's actors are cut.
        for (eRef<Actor>& a : actors)
            Actor::theActors.cutByIndex(Actor::theActors.find(a.get()));
    }
    void move(int frame)
    {
        for (size_t i = 0; i < actors.size(); ++i)
        {
            // Every actor gets a new position each frame, so each has a change to send: frame 10
            // puts actor 3 at 1.0 + 3 = 4.0. The velocity equals the step of 0.1 per frame.
            actors[i]->localSRP.position.x = float(frame) * 0.1f + float(i);
            actors[i]->velocity[0] = 0.1f;
        }
    }
};

// A server and one joined client on a loopback pair, the level begun.
struct Match
{
    // Declared before the managers and so destroyed after them, since their drivers are ends of
    // this link.
    eNetLoopback link;
    eNetMgr server, client;
    eNetLoopback::End* clientEnd = nullptr;

    Match()
    {
        // The level list is global and outlives a Match, so "arena" is added only the first time.
        if (theGame.find("arena") < 0)
        {
            eRef<eLevelDesc> d = new eLevelDesc();
            d->_name = "arena";
            theGame.currentList().add(d);
        }
        theMPGame.numPlayers = 8;
        server.driverFactory = [this] { return link.makeServerEnd(); };
        client.driverFactory = [this] {
            clientEnd = link.makeClientEnd();
            // Both ends share one thread: while the client idles, the server handles its
            // connections, so the join can complete. The lambdas keep this object's address, so a
            // Match must not be copied or moved.
            clientEnd->onIdle = [this] { server.handleConnections(); };
            return clientEnd;
        };
        server.setHostName("");
        client.setHostName("bench");
        server.start(false);
        // Set between the two starts, so the server's host information names the level before the
        // client joins.
        std::strcpy(server._hostInfo.game.levelName, "arena");
        client.start(false);
        for (eNetMgr* m : {&server, &client})
        {
            m->postBegin();
            m->restart();
        }
    }
    ~Match()
    {
        client.stop();
        server.stop();
    }
};

void serverFrame(benchmark::State& state)
{
    Level level(450);
    Match m;
    // Six more clients that the pair does not carry: their packets are built
    // and handed to the driver like the first one's.
    for (int c = 2; c < 8; ++c)
    {
        m.server._clients[c].netID = 100 + c;
        m.server._clients[c]._remoteFrameID = 0;
    }
    int frame = 0;
    for (auto _ : state)
    {
        level.move(++frame);
        // No client answers inside the loop, so slots 1 to 7 are acknowledged by hand, two frames
        // behind: at frame 10 they hold 8.
        for (int c = 1; c < 8; ++c)
            m.server._clients[c]._frameAck = m.server._frameID - 2;
        m.server.preUpdate(1.0f / 60.0f);
        m.server.postUpdate(1.0f / 60.0f);
        m.clientEnd->inbox.clear();
    }
    state.counters["bytes/packet"] = m.server.pktsSent ? double(m.server.bytesSent) / m.server.pktsSent : 0.0;
}
BENCHMARK(serverFrame)->Unit(benchmark::kMicrosecond);

void clientApply(benchmark::State& state)
{
    Level level(450);
    Match m;
    for (int f = 0; f < 4; ++f)
    {
        m.server.preUpdate(1.0f / 30.0f);
        m.server.postUpdate(1.0f / 30.0f);
    }
    level.move(1000);
    m.server.postUpdate(1.0f / 30.0f);
    unsigned char netData[E_MAX_NET_DATA_SIZE] = {};
    m.server._clients[1]._frameAck = -1;
    m.server.sendPacketToClient(m.server._clients[1], 1, m.server._frames[m.server._frameID % 64], netData, 1.0f);
    // A copy, because the inbox that owns these bytes is cleared next.
    const std::vector<unsigned char> pkt = m.clientEnd->inbox.back().bytes;
    m.clientEnd->inbox.clear();
    int frame = 1;
    m.client._levelCRC = m.server._levelCRC;
    // The same bytes go in every pass, but under a rising frame number, so no pass repeats a
    // number already used.
    for (auto _ : state)
        m.client.processServerPacket(eNetLoopback::SERVER_ID, frame++, pkt.data(), int(pkt.size()), 1.0f);
    state.counters["bytes"] = double(pkt.size());
}
BENCHMARK(clientApply)->Unit(benchmark::kMicrosecond);

void replaySevenMoves(benchmark::State& state)
{
    Level level(1);
    for (auto _ : state)
    {
        // A fresh ring each pass holds exactly seven moves, so making and filling it is part of
        // the measured time.
        ePrediction ring;
        for (int i = 1; i <= 7; ++i)
            ring.record(eClInput(), float(i), 1.0f);
        benchmark::DoNotOptimize(ring.replay(level.actors[0].get(), 0.5f));
    }
}
BENCHMARK(replaySevenMoves)->Unit(benchmark::kMicrosecond);

void levelChecksum(benchmark::State& state)
{
    Level level(450);
    // This manager is never started; the checksum needs only the actors that the Level put in the
    // global list.
    eNetMgr m;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.computeLevelCRC());
}
BENCHMARK(levelChecksum)->Unit(benchmark::kMicrosecond);
} // namespace
