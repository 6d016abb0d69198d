// Datagrams at the host's UDP driver's own layer (engine/app/UdpNetDrv.cpp:
// the magic, the kinds, the frame tag, the peers bound to their addresses),
// sent through real sockets on 127.0.0.1 to a serving driver and to a
// joined client driver. The input is a run of datagrams, each a control
// byte (bit 7 set: to the client, else to the server; bits 0-1: which of
// four sending sockets; the client's socket 0 is its server's address), a
// big-endian u16 length and the bytes. Once they are sent, each driver
// serves them as the manager asks: its connection notices, then every
// datagram it hands up.
#include "FuzzSupport.h"

#include "engine/app/NetDrv.h"
#include "platform/net/udp.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace
{
int freePort()
{
    const int s = udpOpenServer(0);
    const int port = udpLocalPort(s);
    udpClose(s);
    return port;
}

struct Notices : eNetConnectNotify
{
    bool lost = false;
    int connection(int, const char*) override { return 1; }
    void disconnection(int) override { lost = true; }
};

struct Rig
{
    eNetDrv* server = nullptr;
    udpAddress serverAddress;
    int toServer[4] = {-1, -1, -1, -1};

    eNetDrv* client = nullptr;
    int clientsServer = -1; // the socket the client takes for its server
    udpAddress clientAddress;
    int toClient[4] = {-1, -1, -1, -1};

    Rig()
    {
        const int port = freePort();
        server = createUdpNetDrv(port);
        server->startServer();
        udpResolve(("127.0.0.1:" + std::to_string(port)).c_str(), port, serverAddress);
        for (int& s : toServer)
            s = udpOpenClient(serverAddress);
        clientsServer = udpOpenServer(0);
        for (int i = 1; i < 4; ++i)
            toClient[i] = udpOpenServer(0);
        joinClient();
    }

    // A client driver joins the test's own server socket: its hello is
    // answered with a welcome.
    void joinClient()
    {
        delete client;
        const int port = udpLocalPort(clientsServer);
        client = createUdpNetDrv(port);
        int joined = 0;
        std::thread joining([&] { joined = client->startClient(("127.0.0.1:" + std::to_string(port)).c_str(), false); });
        unsigned char buf[64];
        bool welcomed = false;
        for (int tries = 0; !welcomed && tries < 20000; ++tries)
        {
            udpAddress from;
            const int n = udpRecv(clientsServer, from, buf, sizeof buf);
            if (n >= 5 && std::memcmp(buf, "eNd1", 4) == 0 && buf[4] == 0)
            {
                clientAddress = from;
                const unsigned char welcome[13] = {'e', 'N', 'd', '1', 1, 0, 0, 0, 0, 0, 0, 0, 0};
                udpSend(clientsServer, from, welcome, sizeof welcome);
                welcomed = true;
            }
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        joining.join();
        toClient[0] = clientsServer;
        (void)joined;
    }

    void drain(int socket)
    {
        unsigned char buf[16384];
        udpAddress from;
        while (socket >= 0 && udpRecv(socket, from, buf, sizeof buf) > 0)
        {
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig* rig = fuzzRigOnce<Rig>();
    if (!rig)
        return 0;
    fuzzRun([&] {
        for (size_t at = 0; at + 3 <= size;)
        {
            const int control = data[at];
            size_t n = size_t(data[at + 1]) << 8 | data[at + 2];
            at += 3;
            n = std::min(n, size - at);
            const int k = control & 3;
            if (control & 0x80)
                udpSend(rig->toClient[k], rig->clientAddress, data + at, int(n));
            else
                udpSend(rig->toServer[k], rig->serverAddress, data + at, int(n));
            at += n;
        }
        unsigned char buf[16384];
        int id = 0, frame = 0;
        Notices serverNotices, clientNotices;
        rig->server->notifyConnect(&serverNotices);
        while (rig->server->recv(id, frame, buf, sizeof buf) > 0)
            rig->server->send(id, int(uint32_t(frame) + 1u), buf, 8);
        rig->client->notifyConnect(&clientNotices);
        while (rig->client->recv(id, frame, buf, sizeof buf) > 0)
            rig->client->send(id, int(uint32_t(frame) + 1u), buf, 8);
        for (int s : rig->toServer)
            rig->drain(s);
        for (int i = 1; i < 4; ++i)
            rig->drain(rig->toClient[i]);
        rig->drain(rig->clientsServer);
        // A client that lost its server (a bye from it) joins again.
        if (clientNotices.lost)
            rig->joinClient();
    });
    return 0;
}
