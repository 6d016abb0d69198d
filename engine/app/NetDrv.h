// eNetDrv: the abstract network driver the network manager talks through.
// It moves datagrams between numbered peers (each tagged with the sender's
// frame number), publishes the server information, and reports connections
// and disconnections when asked. The manager never touches a socket itself:
// the platform's factory (createNetDrv, engine/app/Startup.h) supplies the host's
// UDP driver, and the manager's own demo drivers stand in for it when a
// match is recorded or replayed.
#pragma once

#include <cstdint>

// Why a peer left, as far as its driver knows.
enum eNetLeave
{
    NET_LEAVE_UNKNOWN = 0,
    NET_LEAVE_BYE = 1,    // it said it leaves (its game quit or stopped the match)
    NET_LEAVE_SILENCE = 2 // it stopped answering
};

class eNetConnectNotify
{
public:
    virtual ~eNetConnectNotify() = default;
    // 1 when the peer is accepted, 0 when refused.
    virtual int connection(int netID, const char* name) = 0;
    virtual void disconnection(int netID) = 0;
    // A driver that knows why a peer left says so through this one.
    virtual void disconnectionBecause(int netID, eNetLeave) { disconnection(netID); }
};

class eNetDiscoverNotify
{
public:
    virtual ~eNetDiscoverNotify() = default;
    virtual void serverFound(const char* name, const void* info, int size) = 0;
};

class eNetDrv
{
public:
    virtual ~eNetDrv() = default;
    virtual void init() {}
    virtual void close() {}
    // Delivers the pending connection notices; called once per frame.
    virtual void notifyConnect(eNetConnectNotify* notify) = 0;
    virtual void notifyDiscover(eNetDiscoverNotify*) {}
    virtual bool isLanDisconnected() { return false; }
    virtual int beginFindServers() { return 0; }
    virtual void endFindServers() {}
    // Microseconds to add to the server's clock to obtain this machine's.
    virtual int64_t getHardwareTimeOffsetUS() { return 0; }
    // 0 on failure.
    virtual int startServer() = 0;
    virtual int startClient(const char* host, bool flag) = 0;
    virtual void disconnect() = 0;
    virtual void setServerInfo(const void* data, int size) = 0;
    virtual int recvServerInfo(void*, int) { return 0; }
    // frame -1 marks an out-of-frame datagram (the join block).
    virtual void send(int netID, int frame, const void* data, int size) = 0;
    // The next datagram's length (0 or less when none), its peer and tag.
    virtual int recv(int& netID, int& frame, void* data, int capacity) = 0;
    virtual void barrier() {}
    virtual void dumpStats() {}
};

// The host's UDP driver: a server listens on `port`; a client joins
// "HOST[:PORT]" (a missing port: `port`). Peers are bound to the address
// and port they first spoke from; datagrams from elsewhere are dropped.
eNetDrv* createUdpNetDrv(int port);

// The default port of network play ("-netport=" changes it).
enum
{
    E_NET_DEFAULT_PORT = 27350
};
struct eNetPortState
{
    int port = E_NET_DEFAULT_PORT;
};
extern eNetPortState g_netPort;
