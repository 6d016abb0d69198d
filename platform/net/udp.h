// udp: the host's datagram sockets for network play. One non-blocking UDP
// socket per endpoint, IPv4 or IPv6 through getaddrinfo. Addresses are kept
// as opaque byte blocks so that the driver above can bind a peer to the
// exact address and port it spoke from and compare them byte for byte.
#pragma once

#include <cstdint>

struct udpAddress
{
    unsigned char bytes[128] = {}; // a sockaddr_storage, zero-padded
    unsigned int length = 0;

    bool operator==(const udpAddress& o) const;
};

// Opens a socket bound to the port on every local address (a server), or on
// an ephemeral port of the family of `peer` (a client). -1 (errno saying
// why) when it fails.
int udpOpenServer(int port);
int udpOpenClient(const udpAddress& peer);
void udpClose(int socket);

// "HOST[:PORT]" or "[V6HOST]:PORT"; a missing port is defaultPort, an empty
// host the loopback address. False when the name does not resolve.
bool udpResolve(const char* hostAndPort, int defaultPort, udpAddress& out);

// True when the whole datagram went out.
bool udpSend(int socket, const udpAddress& to, const void* data, int size);
// The next waiting datagram's length (0 when none, -1 on an error); larger
// datagrams than the capacity are cut by the system and reported cut.
int udpRecv(int socket, udpAddress& from, void* data, int capacity);

// The port a socket is bound to (0 when unknown).
int udpLocalPort(int socket);

// The host's monotonic clock in microseconds.
uint64_t udpClockUS();
