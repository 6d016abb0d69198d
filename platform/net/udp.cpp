/*
 * Opens non-blocking UDP sockets, turns host text into socket addresses, and moves single
 * datagrams between them. An address travels as raw sockaddr bytes plus a length, so IPv4 and IPv6
 * take the same path from udpResolve or udpRecv into udpSend. Sockets are plain descriptors that
 * the caller owns and hands to udpClose. No state is kept between calls.
 */
#include "platform/net/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

bool udpAddress::operator==(const udpAddress& o) const
{
    // The lengths are compared first, so memcmp reads only the used bytes. An IPv4 peer received
    // on the dual-stack socket has a mapped IPv6 address, which differs from the same host's
    // AF_INET form.
    return length == o.length && std::memcmp(bytes, o.bytes, length) == 0;
}

namespace
{
bool setNonBlocking(int fd)
{
    // Reading the flags first keeps the others set when O_NONBLOCK is added.
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}
} // namespace

int udpOpenServer(int port)
{
    // A dual-stack IPv6 socket takes IPv4 peers too; hosts without IPv6 fall
    // back to IPv4 alone.
    int fd = socket(AF_INET6, SOCK_DGRAM, 0);
    if (fd >= 0)
    {
        int off = 0;
        // This must come before bind, as the option cannot be changed on a bound socket.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_any;
        a.sin6_port = htons(uint16_t(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && setNonBlocking(fd))
            return fd;
        // A failed bind lands here too, not just missing IPv6, and the port is then tried on IPv4.
        close(fd);
    }
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !setNonBlocking(fd))
    {
        // errno stays the bind's, for the caller's message.
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int udpOpenClient(const udpAddress& peer)
{
    const sockaddr* sa = reinterpret_cast<const sockaddr*>(peer.bytes);
    if (peer.length == 0)
        return -1;
    // The family comes from the peer, so the socket can send to it. Nothing is connected: each
    // udpSend still names its destination.
    const int fd = socket(sa->sa_family, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    if (!setNonBlocking(fd))
    {
        close(fd);
        return -1;
    }
    return fd;
}

void udpClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

bool udpResolve(const char* hostAndPort, int defaultPort, udpAddress& out)
{
    std::string text = hostAndPort ? hostAndPort : "";
    std::string host = text;
    std::string port = std::to_string(defaultPort);
    if (!text.empty() && text[0] == '[')
    {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        if (close + 1 < text.size())
        {
            if (text[close + 1] != ':')
                return false;
            port = text.substr(close + 2);
        }
    }
    else if (text.find(':') != std::string::npos && text.find(':') == text.rfind(':'))
    {
        host = text.substr(0, text.find(':'));
        port = text.substr(text.find(':') + 1);
    }
    if (host.empty())
        host = "127.0.0.1";
    // Five digits at most keep atoi within int before the range check; "host:" fails on its empty
    // port.
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 ||
        std::atoi(port.c_str()) > 65535)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0 || !list)
        return false;
    bool ok = false;
    // Only the first result is considered.
    if (list->ai_addrlen <= sizeof out.bytes)
    {
        out = udpAddress{};
        std::memcpy(out.bytes, list->ai_addr, list->ai_addrlen);
        out.length = unsigned(list->ai_addrlen);
        ok = true;
    }
    freeaddrinfo(list);
    return ok;
}

bool udpSend(int fd, const udpAddress& to, const void* data, int size)
{
    if (fd < 0 || size < 0)
        return false;
    const ssize_t n = sendto(fd, data, size_t(size), 0, reinterpret_cast<const sockaddr*>(to.bytes), to.length);
    return n == size;
}

int udpRecv(int fd, udpAddress& from, void* data, int capacity)
{
    if (fd < 0)
        return -1;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // MSG_TRUNC makes n the datagram's full length, so a result above capacity means the tail was
    // cut off.
    const ssize_t n = recvfrom(fd, data, size_t(capacity), MSG_TRUNC, reinterpret_cast<sockaddr*>(&ss), &len);
    // Nothing waiting yields 0, as does an empty datagram; -1 is a real error.
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    from = udpAddress{};
    std::memcpy(from.bytes, &ss, len < sizeof from.bytes ? len : sizeof from.bytes);
    from.length = len < sizeof from.bytes ? unsigned(len) : unsigned(sizeof from.bytes);
    return int(n);
}

int udpLocalPort(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return 0;
    if (ss.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}

uint64_t udpClockUS()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s and 5000999 ns give 2005000.
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}
