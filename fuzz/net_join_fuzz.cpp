// A join block as a client receives it from its server: any bytes, any
// length, delivered as the first datagram of a loopback driver.
#include "FuzzSupport.h"

#include "game/shell/LevelList.h"
#include "game/net/NetDemo.h"
#include "game/net/NetMgr.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool levels = [] {
        eRef<eLevelDesc> d = new eLevelDesc();
        d->_name = "arena";
        theGame.currentList().add(d);
        return true;
    }();
    (void)levels;
    fuzzRun([&] {
        eNetLoopback link;
        eNetDrv* serverEnd = link.makeServerEnd();
        eNetMgr client;
        client.joinTimeoutUS = 0;
        client.setHostName("fuzz");
        client.driverFactory = [&] {
            eNetLoopback::End* end = link.makeClientEnd();
            end->inbox.push_back(eNetDatagram{-1, std::vector<unsigned char>(data, data + size)});
            return end;
        };
        struct Stop
        {
            eNetMgr& m;
            eNetDrv* s;
            ~Stop()
            {
                m.stop();
                delete s;
            }
        } stop{client, serverEnd};
        client.start(false);
    });
    return 0;
}
