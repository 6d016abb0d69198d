// The manager's own network drivers.
//
// eNetDemoRecorder wraps the platform's driver on a client and writes every
// datagram the client receives into the demo file, with the client's scene
// time and its net frame number; eNetDemoPlayer needs no network and
// replays such a file as if a server were sending it, each datagram in the
// net frame the recording client received it. What the network delivered
// twice, late or out of order is in the file as it came; the replaying
// client drops it as the recording one did.
//
// Why the frame number: a live client passes a few frames (as many as its
// first server packet took to arrive) at scene time 0, while a replay has
// that packet at once. Delivered by scene time, every packet then reached
// the replay a few net frames earlier than it reached the client, the
// server's acknowledgements named other moves, and prediction replayed a
// different number of them: the player's own horse stood elsewhere until
// the next authoritative state.
//
// Demo file "demos/demo01.edemo" under the save folder: no header; records
// (big-endian) ending with the magic "end!". A record is either
//   "dfrc", f32 scene time, s32 frame tag, s32 client frame, s32 length n,
//           the n bytes: delivered once the replaying client's net frame
//           reaches the recorded one (by scene time when the player has no
//           frame counter);
//   "dfrm", f32 scene time, s32 frame tag, s32 length n, the n bytes: the
//           older record without a client frame, still read and delivered
//           once the scene time reaches its recorded time.
//   "dlft", s32 client frame f, s32 notice k, s32 cause: the last record
//           before "end!" when the recorder knew the client's frames. The
//           replay's server leaves at the k-th connection notice
//           (notifyConnect) in the replaying client's net frame f (or at its
//           first notice past that frame): the notice at which the recording
//           client saw its server leave, or else the first one it never made
//           because it stopped; it leaves for the recorded cause (eNetLeave:
//           0 unknown, 1 it said bye, 2 it went silent), so that the replay
//           tells the player what the client told. Without it (or without a
//           frame counter) the server leaves at the first notice after the
//           last record.
//   "dend", s32 client frame f, s32 notice k: the older end record, without
//           the cause, still read.
// The join block (frame tag -1) is delivered at once either way. A demo is
// outside data: a record longer than the reader's buffer, a bad magic or a
// short file stops the replay with a fatal error naming what was wrong. The
// file is opened as the save slots are: no symbolic link followed, a plain
// file only, at most 1 GiB (a recording ends there).
//
// Why the end record: a server whose packets come late (a loaded machine,
// a slow network) leaves the recording client frames with nothing received
// before it stops or notices the server gone. Ended at its last record, a
// replay lost the match in the first of those frames, which the client had
// still played. The notice is counted within its frame because a frame
// asks twice (the manager's update and the shell's end of frame), and the
// two must not trade places.
//
// eNetLoopback is an in-process pair of drivers (a server end and a client
// end) for tests and benchmarks; it can drop, duplicate and reorder
// datagrams on command.
#pragma once

#include "engine/app/NetDrv.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The demo file's host path.
std::string netDemoPath();

// The connection notices (notifyConnect calls) of one client frame, counted
// alike by the recorder and the player so that a recorded notice number
// names the same call in the replay.
struct eNetNoticeCount
{
    int frame = -1, count = 0;
    // Counts a notice made in client frame f: its number within f, from 1.
    int add(int f)
    {
        if (f != frame)
            frame = f, count = 0;
        return ++count;
    }
    // The number the next notice in client frame f would have.
    int next(int f) const { return (f == frame ? count : 0) + 1; }
};

class eNetDemoRecorder : public eNetDrv
{
public:
    explicit eNetDemoRecorder(eNetDrv* wrapped) : drv(wrapped) {}
    ~eNetDemoRecorder() override;

    void init() override { drv->init(); }
    void close() override { drv->close(); }
    void notifyConnect(eNetConnectNotify* n) override;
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
    // The client's net frame number written with each record; without it
    // the recorder writes the older record that has none.
    std::function<int()> clientFrame;

private:
    void writeBytes(const void* p, int n);
    // Whether n more bytes keep the file within a demo's limit; when not,
    // the file is ended there (with a warning) and recording stops.
    bool roomFor(long long n);
    // Writes the end records and closes the file.
    void endFile();

    eNetDrv* drv;
    FILE* file = nullptr;
    long long written = 0;
    // The notices so far; the one that saw the server leave (frame -1: none).
    eNetNoticeCount notices;
    int leftFrame = -1, leftNotice = 0;
    eNetLeave leftWhy = NET_LEAVE_UNKNOWN;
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
    // The replaying client's net frame number: records that carry the
    // recording client's are due when it reaches theirs.
    std::function<int()> clientFrame;

private:
    void readBytes(void* p, int n);
    void readHeader();
    bool due();
    // The recorded server has left by notice `notice` of client frame `frame`.
    bool leaving(int frame, int notice) const;

    FILE* file = nullptr;
    bool connected = false;
    bool disconnected = false;
    bool frameReady = false;
    float nextTime = 0.0f;
    int nextFrame = 0;
    bool nextHasClientFrame = false;
    int nextClientFrame = 0;
    // As in the recorder; the leave from "dend" (hasLeave false: at the first
    // notice after the last record).
    eNetNoticeCount notices;
    bool hasLeave = false;
    int leaveFrame = 0, leaveNotice = 0;
    eNetLeave leaveWhy = NET_LEAVE_UNKNOWN;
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
