// The manager's own network drivers.
//
// eNetDemoRecorder wraps the platform's driver on a client and writes every
// datagram the client receives into the demo file, with the client's scene
// time; eNetDemoPlayer needs no network and replays such a file as if a
// server were sending it, each datagram once the scene time reaches its
// recorded time.
//
// Demo file "demos/demo01.edemo" under the save folder: no header; records
// of the magic "dfrm", f32 scene time, s32 frame tag, s32 length n and the
// n bytes (big-endian), ending with the magic "end!". A demo is outside
// data: a record longer than the reader's buffer, a bad magic or a short
// file stops the replay with a fatal error naming what was wrong.
//
// eNetLoopback is an in-process pair of drivers (a server end and a client
// end) for tests and benchmarks; it can drop, duplicate and reorder
// datagrams on command.
#pragma once

#include "app/NetDrv.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The demo file's host path.
std::string netDemoPath();

class eNetDemoRecorder : public eNetDrv
{
public:
    explicit eNetDemoRecorder(eNetDrv* wrapped) : drv(wrapped) {}
    ~eNetDemoRecorder() override;

    void init() override { drv->init(); }
    void close() override { drv->close(); }
    void notifyConnect(eNetConnectNotify* n) override { drv->notifyConnect(n); }
    void notifyDiscover(eNetDiscoverNotify* n) override { drv->notifyDiscover(n); }
    int beginFindServers() override { return drv->beginFindServers(); }
    void endFindServers() override { drv->endFindServers(); }
    int64_t getHardwareTimeOffsetUS() override { return drv->getHardwareTimeOffsetUS(); }
    int startServer() override { return drv->startServer(); }
    int startClient(const char* host, bool flag) override;
    void disconnect() override;
    void setServerInfo(const void* data, int size) override { drv->setServerInfo(data, size); }
    void send(int netID, int frame, const void* data, int size) override { drv->send(netID, frame, data, size); }
    int recv(int& netID, int& frame, void* data, int capacity) override;
    void barrier() override { drv->barrier(); }
    void dumpStats() override { drv->dumpStats(); }

    // The scene time written with each record; the current scene's clock
    // unless a test sets its own.
    std::function<float()> sceneTime;

private:
    void writeBytes(const void* p, int n);

    eNetDrv* drv;
    FILE* file = nullptr;
};

class eNetDemoPlayer : public eNetDrv
{
public:
    ~eNetDemoPlayer() override;

    void notifyConnect(eNetConnectNotify* notify) override;
    int startServer() override { return 0; }
    int startClient(const char* host, bool flag) override;
    void disconnect() override;
    void setServerInfo(const void*, int) override {}
    void send(int, int, const void*, int) override {}
    int recv(int& netID, int& frame, void* data, int capacity) override;

    std::function<float()> sceneTime;

private:
    void readBytes(void* p, int n);
    void readHeader();

    FILE* file = nullptr;
    bool connected = false;
    bool disconnected = false;
    bool frameReady = false;
    float nextTime = 0.0f;
    int nextFrame = 0;
};

// One datagram in flight between the ends of a loopback pair.
struct eNetDatagram
{
    int frame;
    std::vector<unsigned char> bytes;
};

class eNetLoopback
{
public:
    class End : public eNetDrv
    {
    public:
        End(eNetLoopback* pair, bool server) : pair(pair), isServerEnd(server) {}
        void notifyConnect(eNetConnectNotify* notify) override;
        int startServer() override { return isServerEnd ? 1 : 0; }
        int startClient(const char*, bool) override;
        void disconnect() override;
        void setServerInfo(const void* data, int size) override;
        void send(int netID, int frame, const void* data, int size) override;
        int recv(int& netID, int& frame, void* data, int capacity) override;

        // Called when recv finds nothing (a test serves the other side).
        std::function<void()> onIdle;
        std::deque<eNetDatagram> inbox;
        // The ends are owned by the manager that uses them; the pair only
        // points at them while both live.
        ~End() override;

    private:
        friend class eNetLoopback;
        eNetLoopback* pair;
        bool isServerEnd;
        bool joined = false;  // client: its connection is known to the server
        bool noticed = false; // the connection notice was given on this end
        bool left = false;    // the peer left: a disconnection notice waits
    };

    eNetLoopback();
    ~eNetLoopback();
    // New ends, handed to the managers (which delete them at stop).
    End* makeServerEnd();
    End* makeClientEnd();

    // Datagrams towards the client (server -> client) or the server.
    void dropNext(int count) { dropCount = count; }
    void duplicateNext(int count) { duplicateCount = count; }
    // Holds the next datagram back until the one after it was delivered.
    void swapNext() { swapPending = true; }

    enum
    {
        CLIENT_ID = 7, // the server's id of the client
        SERVER_ID = 1  // the client's id of the server
    };
    std::vector<unsigned char> serverInfo;
    int sent = 0;

private:
    void deliver(End* to, eNetDatagram d);

    End* server = nullptr;
    End* client = nullptr;
    int dropCount = 0;
    int duplicateCount = 0;
    bool swapPending = false;
    bool holding = false;
    eNetDatagram held;
};
