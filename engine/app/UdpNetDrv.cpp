// The host's UDP driver behind eNetDrv (see engine/app/NetDrv.h).
//
// Every datagram starts with the magic "eNd1" and a kind byte:
//   0 hello    client -> server, asking to join
//   1 welcome  server -> client: u64 the server's clock in microseconds
//   2 data     s32 the sender's frame tag (big-endian), then the payload
//   3 bye      either way: the sender leaves
//   4 alive    either way, twice a second: the sender is still there
// A server binds a net id (3, 4, ...) to the exact address and port a hello
// came from; anything else from an address without an id is dropped. A
// client speaks to its server alone and calls it net id 1. A peer silent
// for thirty seconds (a level load on a slow machine stays well within) is
// reported disconnected. Discovery, the barrier and the
// statistics answer nothing.
#include "engine/app/NetDrv.h"

#include "engine/core/Log.h"
#include "platform/net/udp.h"
#include "platform/os/ByteOrder.h"
#include "platform/os/os.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

eNetPortState g_netPort;

namespace
{
const unsigned char kMagic[4] = {'e', 'N', 'd', '1'};
enum
{
    KIND_HELLO = 0,
    KIND_WELCOME = 1,
    KIND_DATA = 2,
    KIND_BYE = 3,
    KIND_ALIVE = 4,
    HEADER = 5,
    DATA_HEADER = 9,
    MAX_PAYLOAD = 16384,
    SERVER_ID = 1,
    MAX_PEERS = 16
};
const uint64_t kSilenceUS = 30000000;
const uint64_t kAliveUS = 500000;
const uint64_t kJoinWaitUS = 10000000;

struct Peer
{
    udpAddress address;
    int netID = 0;
    uint64_t lastHeardUS = 0;
    bool announced = false; // the connection notice was given
};

class eUdpNetDrv : public eNetDrv
{
public:
    explicit eUdpNetDrv(int port) : port(port) {}
    ~eUdpNetDrv() override { udpClose(sock); }

    int startServer() override
    {
        server = true;
        sock = udpOpenServer(port);
        if (sock < 0)
        {
            // The manager's own line follows; this one says which port and
            // why, wherever the user looks.
            const int err = errno;
            char line[256];
            std::snprintf(line, sizeof line, "Error: net: cannot serve on UDP port %i: %s%s\n", port,
                          std::strerror(err),
                          err == EADDRINUSE ? " (another program uses it; -netport=PORT serves on another)" : "");
            osLogRefusal(line);
            return 0;
        }
        informationf("net: serving on UDP port %i", udpLocalPort(sock));
        return 1;
    }

    int startClient(const char* host, bool) override
    {
        server = false;
        if (!udpResolve(host, port, serverAddress))
        {
            warningf("net: cannot resolve '%s'\n", host ? host : "");
            return 0;
        }
        sock = udpOpenClient(serverAddress);
        if (sock < 0)
            return 0;
        // The server answers a hello once its frame serves connections; the
        // wait is bounded so that a silent host leaves the game playable.
        const uint64_t start = udpClockUS();
        uint64_t lastHello = 0;
        while (udpClockUS() - start < kJoinWaitUS)
        {
            const uint64_t now = udpClockUS();
            if (lastHello == 0 || now - lastHello >= 100000)
            {
                sendKind(serverAddress, KIND_HELLO);
                lastHello = now;
            }
            udpAddress from;
            const int n = udpRecv(sock, from, buffer, sizeof buffer);
            if (n >= HEADER + 8 && from == serverAddress && isOurs(n) && buffer[4] == KIND_WELCOME)
            {
                const uint64_t serverUS = getBE64(buffer + HEADER);
                offsetUS = int64_t(udpClockUS() - serverUS);
                serverPeer.address = serverAddress;
                serverPeer.netID = SERVER_ID;
                serverPeer.lastHeardUS = udpClockUS();
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        warningf("net: no answer from '%s'\n", host ? host : "");
        return 0;
    }

    int64_t getHardwareTimeOffsetUS() override { return offsetUS; }

    void disconnect() override
    {
        if (server)
            for (const Peer& p : peers)
                sendKind(p.address, KIND_BYE);
        else if (serverPeer.netID)
            sendKind(serverAddress, KIND_BYE);
        peers.clear();
        serverPeer = Peer{};
        udpClose(sock);
        sock = -1;
    }

    void setServerInfo(const void*, int) override {}

    void notifyConnect(eNetConnectNotify* notify) override
    {
        poll();
        const uint64_t now = udpClockUS();
        if (now - lastAliveUS >= kAliveUS)
        {
            lastAliveUS = now;
            if (server)
                for (const Peer& p : peers)
                    sendKind(p.address, KIND_ALIVE);
            else if (serverPeer.netID)
                sendKind(serverAddress, KIND_ALIVE);
        }
        if (!server)
        {
            if (serverPeer.netID && !serverPeer.announced)
            {
                serverPeer.announced = true;
                notify->connection(SERVER_ID, "server");
            }
            if (serverPeer.netID && (serverGone || now - serverPeer.lastHeardUS > kSilenceUS))
            {
                serverPeer = Peer{};
                notify->disconnectionBecause(SERVER_ID, serverGone ? NET_LEAVE_BYE : NET_LEAVE_SILENCE);
            }
            return;
        }
        for (size_t i = 0; i < peers.size();)
        {
            Peer& p = peers[i];
            if (!p.announced)
            {
                p.announced = true;
                if (notify->connection(p.netID, "") == 0)
                {
                    peers.erase(peers.begin() + long(i));
                    continue;
                }
            }
            if (now - p.lastHeardUS > kSilenceUS || p.lastHeardUS == 0)
            {
                const int id = p.netID;
                const eNetLeave why = p.lastHeardUS == 0 ? NET_LEAVE_BYE : NET_LEAVE_SILENCE;
                peers.erase(peers.begin() + long(i));
                notify->disconnectionBecause(id, why);
                continue;
            }
            ++i;
        }
    }

    void send(int netID, int frame, const void* data, int size) override
    {
        if (size < 0 || size > MAX_PAYLOAD)
            return;
        const udpAddress* to = nullptr;
        if (server)
        {
            for (const Peer& p : peers)
                if (p.netID == netID)
                    to = &p.address;
        }
        else if (netID == SERVER_ID && serverPeer.netID)
            to = &serverAddress;
        if (!to)
            return;
        unsigned char out[DATA_HEADER + MAX_PAYLOAD];
        std::memcpy(out, kMagic, 4);
        out[4] = KIND_DATA;
        putBE32(out + 5, uint32_t(frame));
        std::memcpy(out + DATA_HEADER, data, size_t(size));
        udpSend(sock, *to, out, DATA_HEADER + size);
    }

    int recv(int& netID, int& frame, void* data, int capacity) override
    {
        for (;;)
        {
            udpAddress from;
            int n;
            if (!pending.empty())
            {
                from = pending.front().first;
                n = int(pending.front().second.size());
                std::memcpy(buffer, pending.front().second.data(), size_t(n));
                pending.erase(pending.begin());
            }
            else
            {
                n = udpRecv(sock, from, buffer, sizeof buffer);
                if (n <= 0)
                    return 0;
                if (n > int(sizeof buffer))
                    continue; // cut by the system: not a datagram of ours
            }
            const int id = handle(from, n);
            if (id == 0 || buffer[4] != KIND_DATA || n < DATA_HEADER)
                continue;
            const int size = n - DATA_HEADER;
            if (size > capacity)
                continue;
            frame = int(getBE32(buffer + 5));
            netID = id;
            std::memcpy(data, buffer + DATA_HEADER, size_t(size));
            return size;
        }
    }

private:
    bool isOurs(int n) const { return n >= HEADER && n <= int(sizeof buffer) && std::memcmp(buffer, kMagic, 4) == 0; }

    void sendKind(const udpAddress& to, int kind)
    {
        unsigned char out[HEADER + 8];
        std::memcpy(out, kMagic, 4);
        out[4] = (unsigned char)kind;
        int n = HEADER;
        if (kind == KIND_WELCOME)
        {
            putBE64(out + HEADER, udpClockUS());
            n += 8;
        }
        udpSend(sock, to, out, n);
    }

    // Reads the driver's own kinds; returns the net id of a data datagram's
    // sender, 0 for anything not to hand up.
    int handle(const udpAddress& from, int n)
    {
        if (!isOurs(n))
            return 0;
        const int kind = buffer[4];
        const uint64_t now = udpClockUS();
        if (!server)
        {
            if (!(from == serverAddress) || !serverPeer.netID)
                return 0;
            serverPeer.lastHeardUS = now;
            if (kind == KIND_BYE)
                serverGone = true;
            return kind == KIND_DATA ? SERVER_ID : 0;
        }
        for (size_t i = 0; i < peers.size(); ++i)
        {
            Peer& p = peers[i];
            if (!(p.address == from))
                continue;
            p.lastHeardUS = now;
            if (kind == KIND_HELLO)
                sendKind(from, KIND_WELCOME);
            else if (kind == KIND_BYE)
                p.lastHeardUS = 0; // reported at the next notice
            return kind == KIND_DATA ? p.netID : 0;
        }
        if (kind == KIND_HELLO && peers.size() < MAX_PEERS)
        {
            Peer p;
            p.address = from;
            p.netID = nextID++;
            p.lastHeardUS = now;
            peers.push_back(p);
            sendKind(from, KIND_WELCOME);
        }
        return 0;
    }

    // Serves the hellos and byes waiting in the socket; data met on the way
    // is kept, in order, for the manager's next recv.
    void poll()
    {
        for (int guard = 0; sock >= 0 && guard < 256; ++guard)
        {
            udpAddress from;
            const int n = udpRecv(sock, from, buffer, sizeof buffer);
            if (n <= 0)
                break;
            if (n > int(sizeof buffer) || !isOurs(n))
                continue;
            // Data waits for the manager's next recv (a bounded queue: a
            // flood is dropped like any lost datagram).
            if (buffer[4] == KIND_DATA && pending.size() < 1024)
                pending.emplace_back(from, std::vector<unsigned char>(buffer, buffer + n));
            else
                handle(from, n);
        }
    }

    std::vector<std::pair<udpAddress, std::vector<unsigned char>>> pending;

private:
    int port;
    int sock = -1;
    bool server = false;
    bool serverGone = false;
    udpAddress serverAddress;
    Peer serverPeer;
    std::vector<Peer> peers;
    int nextID = 3;
    int64_t offsetUS = 0;
    uint64_t lastAliveUS = 0;
    unsigned char buffer[DATA_HEADER + MAX_PAYLOAD + 1];
};
} // namespace

eNetDrv* createUdpNetDrv(int port)
{
    return new eUdpNetDrv(port);
}
