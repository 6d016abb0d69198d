// A demo file as "-play" reads it: any bytes in "demos/demo01.edemo",
// replayed record by record.
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "game/net/NetDemo.h"
#include "game/net/NetMgr.h"
#include "platform/save/save.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Replays the input through an eNetDemoPlayer: the bytes are written to the path netDemoPath
// gives, then come startClient, up to 64 pairs of notifyConnect and recv, and disconnect. Notices
// answers each connection with 1 and ignores disconnections.
struct Notices : eNetConnectNotify
{
    int connection(int, const char*) override { return 1; }
    void disconnection(int) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs on the first input only; it makes the folder part of the demo path, which the write for
    // each input relies on.
    static bool rooted = [] {
        saveSetRoot(fuzzScratchDir().c_str());
        const std::string path = netDemoPath();
        eFS::makePath(path.substr(0, path.rfind('/')).c_str());
        return true;
    }();
    (void)rooted;
    fuzzRun([&] {
        const std::string path = netDemoPath();
        fuzzWriteFile(path, data, size);
        eNetDemoPlayer player;
        player.sceneTime = [] { return 1.0e6f; };
        player.clientFrame = [] { return 1 << 30; };
        Notices notices;
        player.startClient("", false);
        unsigned char buf[E_NET_PKT_SIZE];
        for (int i = 0; i < 64; ++i)
        {
            int id = 0, frame = 0;
            player.notifyConnect(&notices);
            // A result of zero or less ends the replay early.
            if (player.recv(id, frame, buf, sizeof buf) <= 0)
                break;
        }
        player.disconnect();
    });
    return 0;
}
