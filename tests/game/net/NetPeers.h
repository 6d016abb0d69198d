// Peers for the network tests that run the game itself: a game process the
// test starts and ends (SIGTERM is the power button: an orderly quit), and
// a hand-made client that speaks the frame packets' client side over the
// host's UDP driver, so that a test can send what no game of ours would.
#pragma once

#include "engine/app/NetDrv.h"
#include "platform/net/udp.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline int freeNetPort()
{
    const int s = udpOpenServer(0);
    const int port = udpLocalPort(s);
    udpClose(s);
    return port;
}

// The game on the built disc, its output in <dir>/log.txt.
struct GameProcess
{
    std::string dir, logPath;
    pid_t pid = -1;
    int status = -1; // the exit status once it ended (-1: killed or running)

    GameProcess(const char* tag, const std::vector<std::string>& args)
    {
        dir = makeTempDir(tag);
        logPath = dir + "/log.txt";
        std::vector<std::string> argv = {binaryDir() + "/main/game", "-disc=" + binaryDir() + "/disc",
                                         "-shots=" + dir, "-shotframes=0"};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = fork();
        if (pid == 0)
        {
            if (!std::freopen(logPath.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
                _exit(99);
            std::vector<char*> raw;
            for (std::string& a : argv)
                raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(98);
        }
    }
    ~GameProcess()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    std::string log() const
    {
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits (a bound against a hung game, not a pause) until the log holds
    // `text`, or the game ended.
    bool waitFor(const std::string& text, int seconds = 240)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            if (log().find(text) != std::string::npos)
                return true;
            if (ended())
                return log().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool ended()
    {
        if (pid <= 0)
            return true;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid)
            return false;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        pid = -1;
        return true;
    }
    // Waits for the game to end by itself; its exit status (-1: killed).
    int wait(int seconds = 240)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pid > 0 ? -2 : status;
    }
    // The power button: the game quits in order. Its exit status.
    int quit(int seconds = 240)
    {
        if (pid > 0)
            kill(pid, SIGTERM);
        return wait(seconds);
    }
};

// A client written by hand over the UDP driver: it joins, acknowledges the
// server's frames and reliable blocks as a game does, and sends client
// packets with whatever frame tag and text a test gives it.
struct RawClient
{
    std::unique_ptr<eNetDrv> drv;
    std::vector<unsigned char> joinBlock;
    int lastServerFrame = -1;
    int serverAck = -1; // the last of our frames the server acknowledged
    int recvToggle = 0;
    int frame = 0;
    std::vector<std::string> texts; // the text commands the server sent us
    // A player record to send (its nickname, 16-bit characters), in every
    // packet from recordFrom on until the server acknowledges one of them.
    std::u16string recordNick;
    int recordFrom = -1;
    bool recordPending = false;

    explicit RawClient(int port) : drv(createUdpNetDrv(port)) {}

    struct Ignore : eNetConnectNotify
    {
        int connection(int, const char*) override { return 1; }
        void disconnection(int) override {}
    };

    // Joins the server on 127.0.0.1; true once its join block came.
    bool join(int port, int seconds = 120)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (drv->startClient(("127.0.0.1:" + std::to_string(port)).c_str(), false) == 0)
            if (std::chrono::steady_clock::now() >= until)
                return false;
        while (joinBlock.empty() && std::chrono::steady_clock::now() < until)
        {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !joinBlock.empty();
    }

    // Reads what the server sent: the join block, then frame packets.
    void pump()
    {
        Ignore notices;
        drv->notifyConnect(&notices);
        unsigned char buf[16384];
        int id = 0, tag = 0;
        for (int n; (n = drv->recv(id, tag, buf, sizeof buf)) > 0;)
        {
            if (tag == -1)
            {
                joinBlock.assign(buf, buf + n);
                continue;
            }
            if (n < 24 || std::memcmp(buf, "frm!", 4) != 0)
                continue;
            if (tag > lastServerFrame)
                lastServerFrame = tag;
            const int ack = int(uint32_t(buf[4]) << 24 | uint32_t(buf[5]) << 16 | uint32_t(buf[6]) << 8 | buf[7]);
            if (ack > serverAck)
                serverAck = ack;
            if (recordPending && recordFrom >= 0 && serverAck >= recordFrom)
                recordPending = false;
            const int hdr = buf[20] << 8 | buf[21];
            if (!(hdr & 0x8000))
                continue;
            recvToggle ^= 1;
            size_t at = 24 + ((hdr & 0x4000) ? 4 : 0);
            if (at + 2 > size_t(n))
                continue;
            const int mask = buf[at] | buf[at + 1] << 8;
            at += 2;
            for (int s = 0; s < 8; ++s)
                if (mask & (1 << s))
                    at += 32;
            if ((mask & 0x200) && at < size_t(n))
            {
                const size_t len = buf[at++];
                std::string block(reinterpret_cast<const char*>(buf + at), std::min(len, size_t(n) - at));
                for (size_t from = 0;;)
                {
                    const size_t cut = block.find('\x01', from);
                    texts.push_back(block.substr(from, cut == std::string::npos ? cut : cut - from));
                    if (cut == std::string::npos)
                        break;
                    from = cut + 1;
                }
            }
        }
    }

    // One client packet: the acknowledgement of the server's last frame,
    // no input, and the text when there is one; tagged `tag` (the next
    // frame number by default).
    void send(const std::string& text = "", int tag = -1)
    {
        std::vector<unsigned char> p(24, 0);
        const uint32_t ack = uint32_t(lastServerFrame);
        for (int i = 0; i < 4; ++i)
            p[size_t(i)] = (unsigned char)(ack >> (24 - 8 * i));
        p[4] = (unsigned char)(recvToggle | (text.empty() ? 0 : 4) | (recordPending ? 2 : 0));
        const int sent = tag == -1 ? ++frame : tag;
        if (recordPending)
        {
            if (recordFrom < 0)
                recordFrom = sent;
            const unsigned char head[4] = {0, 0, 0xFF, 0}; // model 0, colour, no avatar, spare
            p.insert(p.end(), head, head + 4);
            for (size_t i = 0; i < 14; ++i)
            {
                const char16_t c = i < recordNick.size() ? recordNick[i] : u'\0';
                p.push_back((unsigned char)(c >> 8));
                p.push_back((unsigned char)(c & 0xFF));
            }
        }
        if (!text.empty())
        {
            p.push_back((unsigned char)text.size());
            p.insert(p.end(), text.begin(), text.end());
        }
        drv->send(1, sent, p.data(), int(p.size()));
    }
    // From the next packet on, a player record with this nickname (at
    // most 13 characters go), until the server has acknowledged it.
    void sendRecord(const std::u16string& nick)
    {
        recordNick = nick;
        recordFrom = -1;
        recordPending = true;
    }

    // Plays a client for a while: packets at about 60 a second, reading
    // what comes back, until `done` or the bound.
    template <class F>
    bool playUntil(F done, int seconds = 120)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            pump();
            if (done())
                return true;
            send();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }
    bool heard(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// A server written by hand: it answers a joining game with a join block for
// `level` (the player gets slot 1) and then sends the frame packets a test
// asks for.
struct RawServer
{
    std::unique_ptr<eNetDrv> drv;
    std::string level;
    int clientID = 0;
    int clientFrame = -1; // the last frame number the client sent
    int frame = 0;

    int players; // the match's player slots

    RawServer(int port, const std::string& levelName, int slots = 2)
        : drv(createUdpNetDrv(port)), level(levelName), players(slots)
    {
        drv->startServer();
    }

    struct Accept : eNetConnectNotify
    {
        int id = 0;
        int connection(int netID, const char*) override
        {
            id = netID;
            return 1;
        }
        void disconnection(int) override {}
    };

    void pump()
    {
        Accept accept;
        drv->notifyConnect(&accept);
        if (accept.id && !clientID)
        {
            clientID = accept.id;
            std::vector<unsigned char> b(296, 0);
            b[0] = 35;   // version
            b[1] = 2;    // connected
            b[2] = (unsigned char)players; // player slots
            b[3] = 1;    // the joining player's slot
            b[4] = 3;    // players mask
            b[5] = 1;    // warm-up
            std::memcpy(&b[16], level.c_str(), std::min<size_t>(level.size(), 23));
            for (int s = 0; s < 8; ++s)
            {
                b[size_t(40 + 32 * s)] = s == 0 ? 0 : 0xFF;     // model
                b[size_t(40 + 32 * s + 2)] = s == 0 ? 0 : 0xFF; // avatar
            }
            drv->send(clientID, -1, b.data(), int(b.size()));
        }
        unsigned char buf[16384];
        int id = 0, tag = 0;
        while (drv->recv(id, tag, buf, sizeof buf) > 0)
            if (id == clientID && tag > clientFrame)
                clientFrame = tag;
    }

    // A frame packet whose reliable block holds a net data block for an
    // entry no table has (index 200), and one empty replication frame.
    void sendBadNetData()
    {
        std::vector<unsigned char> p = {'f', 'r', 'm', '!'};
        for (int i = 0; i < 4; ++i)
            p.push_back((unsigned char)(uint32_t(clientFrame) >> (24 - 8 * i)));
        p.resize(20, 0); // start time, scene time
        p.push_back(0x80); // header: a reliable block, no records
        p.push_back(0x00);
        p.push_back(0);
        p.push_back(0);
        p.push_back(0x00); // content mask 0x400, low byte first
        p.push_back(0x04);
        p.push_back(1);   // one buffer
        p.push_back(200); // an entry no table has
        p.push_back(1);   // k: one replication frame
        p.push_back(0);
        p.push_back(2);
        drv->send(clientID, ++frame, p.data(), int(p.size()));
    }

    // A frame packet with nothing in it but one empty replication frame,
    // tagged `tag` (the next frame number by default).
    void sendEmpty(int tag = -1)
    {
        std::vector<unsigned char> p = {'f', 'r', 'm', '!'};
        for (int i = 0; i < 4; ++i)
            p.push_back((unsigned char)(uint32_t(clientFrame) >> (24 - 8 * i)));
        p.resize(24, 0); // start time, scene time, no header bits
        p.push_back(1); // k: one replication frame
        p.push_back(0);
        p.push_back(2);
        drv->send(clientID, tag == -1 ? ++frame : tag, p.data(), int(p.size()));
    }

    // A frame packet that carries a level checksum no level of the disc
    // has, and one empty replication frame.
    void sendWrongChecksum()
    {
        std::vector<unsigned char> p = {'f', 'r', 'm', '!'};
        for (int i = 0; i < 4; ++i)
            p.push_back((unsigned char)(uint32_t(clientFrame) >> (24 - 8 * i)));
        p.resize(20, 0); // start time, scene time
        p.push_back(0x40); // header: a level checksum, no records
        p.push_back(0x00);
        p.push_back(0);
        p.push_back(0);
        for (unsigned char c : {0xDE, 0xAD, 0xBE, 0xEF})
            p.push_back(c);
        p.push_back(1); // k: one replication frame
        p.push_back(0);
        p.push_back(2);
        drv->send(clientID, ++frame, p.data(), int(p.size()));
    }
};

// A relay of datagrams between the games on 127.0.0.1, as a network that
// now and then delivers a datagram twice or late: clients join it on its
// own port, and it passes everything on to the server and back. Of the
// server's frame packets, every fifth goes twice and every seventh after
// the one behind it.
struct UdpRelay
{
    int port = 0; // where a client joins
    std::atomic<int> duplicated{0}, delayed{0};

    explicit UdpRelay(int serverPort)
    {
        listening = udpOpenServer(0);
        port = udpLocalPort(listening);
        udpResolve(("127.0.0.1:" + std::to_string(serverPort)).c_str(), serverPort, server);
        toServer = udpOpenClient(server);
        relaying = std::thread([this] { run(); });
    }
    ~UdpRelay()
    {
        running = false;
        relaying.join();
        udpClose(listening);
        udpClose(toServer);
    }

private:
    void run()
    {
        std::vector<unsigned char> held;
        int frames = 0;
        unsigned char buf[16384 + 64];
        while (running)
        {
            bool idle = true;
            udpAddress from;
            int n = udpRecv(listening, from, buf, sizeof buf);
            if (n > 0)
            {
                client = from;
                hasClient = true;
                udpSend(toServer, server, buf, n);
                idle = false;
            }
            n = udpRecv(toServer, from, buf, sizeof buf);
            if (n > 0 && hasClient)
            {
                idle = false;
                // The driver's data kind, then the frame tag, then "frm!".
                const bool framePacket = n >= 13 && buf[4] == 2 && std::memcmp(buf + 9, "frm!", 4) == 0;
                if (framePacket && ++frames % 7 == 0 && held.empty())
                    held.assign(buf, buf + n);
                else
                {
                    udpSend(listening, client, buf, n);
                    if (framePacket && frames % 5 == 0)
                    {
                        udpSend(listening, client, buf, n);
                        ++duplicated;
                    }
                    if (framePacket && !held.empty())
                    {
                        udpSend(listening, client, held.data(), int(held.size()));
                        held.clear();
                        ++delayed;
                    }
                }
            }
            if (idle)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int listening = -1, toServer = -1;
    udpAddress server, client;
    bool hasClient = false;
    std::atomic<bool> running{true};
    std::thread relaying;
};
