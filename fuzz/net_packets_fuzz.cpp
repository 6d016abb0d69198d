// Datagrams of a network match: the first byte picks the reader, the rest
// is the packet. 0: a client packet at a server with one client; 1: a frame
// packet at a joined client; 2: a public net data block; each over a level
// of a few scripted actors, whose net data table also holds a multiplayer
// power-up manager's blocks; 3: the manager's replication record.
#include "FuzzSupport.h"

#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/shell/LevelList.h"
#include "game/net/NetDemo.h"
#include "game/net/NetMgr.h"
#include "game/net/Wire.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace
{
// Joins a client to a server over one loopback link, then hands each input to one side as a
// packet. The rig outlives an input, so state left by one packet meets the next, and the frame
// counters keep rising. The link is declared before both managers and is therefore destroyed after
// them.
struct Match
{
    eRef<Script> script;
    eRef<Actor> actors[3];
    eNetLoopback link;
    eNetMgr server, client;
    unsigned char shared[3][8] = {};
    eRef<ePowerUpManagerMP> powerUps[2] = {new ePowerUpManagerMP(), new ePowerUpManagerMP()};
    // The attach hook captures nothing, so it finds its manager through this static. It has to be
    // set before attachNetBlocks runs, and it stays on the client after setup.
    static eNetMgr* attachTo;
    int clientFrame = 1, serverFrame = 1;

    Match()
    {
        script = new Script();
        script->name = "Fuzz";
        for (int i = 0; i < 2; ++i)
        {
            State* s = new State();
            s->name = i ? "b" : "a";
            script->registerState(s);
            script->addChild(s);
        }
        for (eRef<Actor>& a : actors)
        {
            a = new Actor();
            a->setScript(script.get());
            a->activeStates[0] = script.get();
            a->activeStateCount = 1;
            Actor::theActors.add(a.get());
        }
        eRef<eLevelDesc> d = new eLevelDesc();
        d->_name = "arena";
        theGame.currentList().add(d);
        theMPGame.numPlayers = 2;
        server.driverFactory = [this] { return link.makeServerEnd(); };
        client.driverFactory = [this] {
            eNetLoopback::End* end = link.makeClientEnd();
            // The client's idle callback runs the server's connection handling, so a join can be
            // answered while client.start is still waiting.
            end->onIdle = [this] { server.handleConnections(); };
            return end;
        };
        ePowerUpManagerMP::_NetHooks.attachPublicNetData = [](eNetDataMutator* m, void* buffer, int size) {
            attachTo->attachPublicNetData(m, buffer, size);
        };
        server.setHostName("");
        client.setHostName("fuzz");
        server.start(false);
        // Filled in after the server starts and before the client does, so the host record already
        // names the level when the client joins.
        std::strcpy(server._hostInfo.game.levelName, "arena");
        client.start(false);
        for (eNetMgr* m : {&server, &client})
        {
            // Both managers attach the same two buffers, of 2 and 8 bytes, in the same order.
            m->attachPublicNetData(nullptr, shared[0], 2);
            m->attachPublicNetData(nullptr, shared[1], 8);
            attachTo = m;
            powerUps[m == &server ? 0 : 1]->attachNetBlocks();
            m->postBegin();
            m->restart();
        }
        for (int i = 0; i < 5; ++i)
        {
            server.preUpdate(1.0f / 30.0f);
            server.postUpdate(1.0f / 30.0f);
        }
    }
};

eNetMgr* Match::attachTo = nullptr;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Match* match = fuzzRigOnce<Match>();
    if (!match || size < 1)
        return 0;
    fuzzRun([&] {
        // The selector byte is not part of the packet: 6 gives 6 % 4 = 2, the net data block. A
        // one-byte input passes an empty packet, n = 0.
        const unsigned char* p = data + 1;
        const int n = int(size - 1);
        switch (data[0] % 4)
        {
        case 0:
            match->server.processClientPacket(eNetLoopback::CLIENT_ID, match->serverFrame++, p, n);
            break;
        case 1:
            // Copied before each frame packet, so the two sides agree on the level whatever an
            // earlier input did to the client.
            match->client._levelCRC = match->server._levelCRC;
            match->client.processServerPacket(eNetLoopback::SERVER_ID, match->clientFrame++, p, n, 1.0f);
            break;
        case 2:
        {
            eWireReader r(p, n);
            match->client.unpackNetData(r);
            break;
        }
        default:
        {
            std::ostringstream dump;
            match->powerUps[1]->dumpBytes(dump, p, n);
            match->powerUps[1]->unpackBytes(p, n);
        }
        }
    });
    return 0;
}
