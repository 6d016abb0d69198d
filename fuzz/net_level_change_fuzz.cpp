// A level change through the network: the input is a text block (u8
// length, then commands separated by byte 0x01) as a client's packet brings
// it to the server, and as the server's brings it to a client. Each side
// dispatches its commands and runs the countdown of a game they made
// pending to its end. The level that every machine then loads (by
// "levels\" and its name) must be the folder of a level of the disc's list:
// anything else stops the run as a finding.
#include "FuzzSupport.h"

#include "game/net/NetDemo.h"
#include "game/net/NetMgr.h"
#include "game/net/Wire.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
struct Rig
{
    eNetLoopback link;
    eNetMgr server, client;

    Rig()
    {
        // The disc's list, in part: a level with other names, and two more.
        const char* const levels[][3] = {{"gallery", "demo", ""}, {"yard", "gp_t1", ""}, {"jumping", "j1", ""}};
        for (const auto& l : levels)
        {
            eRef<eLevelDesc> d = new eLevelDesc();
            d->_name = l[0];
            if (*l[1])
                d->_aliases.add(eString(l[1]));
            theGame.currentList().add(d);
        }
        theMPGame.numPlayers = 2;
        // The server runs alone (its forward to clients waits for no one);
        // the client has joined a server end of its own.
        server.setHostName("");
        server.driverFactory = [] { return new eNetLoopback::End(nullptr, true); };
        server.start(false);
        std::strcpy(server._hostInfo.game.levelName, "yard");
        eNetLoopback::End* serverEnd = link.makeServerEnd();
        (void)serverEnd;
        client.setHostName("fuzz");
        client.joinTimeoutUS = 0;
        client.driverFactory = [this] {
            eNetLoopback::End* end = link.makeClientEnd();
            unsigned char block[E_JOIN_PKT_SIZE];
            eJoinPkt pkt = server._hostInfo;
            pkt.slot = 1;
            pkt.write(block);
            end->inbox.push_back(eNetDatagram{-1, std::vector<unsigned char>(block, block + sizeof block)});
            return end;
        };
        client.start(false);
        client._sv.netID = eNetLoopback::SERVER_ID;
        client._sv.dirtyMask = client._sv.inFlightMask = 0;
    }
};

// A level name a machine may load: empty (none) or the folder of a listed
// level, exactly.
bool isListedFolder(const char* name)
{
    if (!name[0])
        return true;
    if (std::memchr(name, 0, 24) == nullptr)
        return false;
    const eLevelDesc* d = theGame.getLevel(theGame.find(eString(name)));
    return d && d->_name == eString(name);
}

void check(const eNetMgr& m, const char* side)
{
    if (!isListedFolder(m._currentGame.levelName) || !isListedFolder(m._pendingGame.levelName) ||
        !isListedFolder(m._hostInfo.game.levelName))
    {
        std::fprintf(stderr, "%s: the level '%.24s' (pending '%.24s') is no listed level's folder\n", side,
                     m._currentGame.levelName, m._pendingGame.levelName);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig* rig = fuzzRigOnce<Rig>();
    if (!rig)
        return 0;
    for (eNetMgr* m : {&rig->server, &rig->client})
        fuzzRun([&] {
            eWireReader r(data, int(size));
            m->unpackAndDispachTextCommands(r, m == &rig->server ? 1 : -1);
            for (int i = 0; i < 3; ++i)
                m->postUpdate(1.0f);
            check(*m, m == &rig->server ? "server" : "client");
            m->_pendingGame = eGameRecord();
            m->_matchEnd = eNetMgr::MATCH_GOES_ON;
            m->_sv.dirtyMask = m->_sv.inFlightMask = 0;
        });
    return 0;
}
