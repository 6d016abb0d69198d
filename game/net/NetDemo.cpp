/*
 * Stands in for a network driver in three ways: copying what a client receives into a file,
 * feeding that file back, and passing datagrams between two ends in one process. Recorder and
 * player both call add() on the same kind of notice counter before they act on a notice, so a
 * recorded leave lands on the same call in the replay. The player stays one record header ahead:
 * startClient() parses the first, recv() hands out the body and parses the next, and due() and
 * leaving() decide from the parsed fields. Loopback ends and their pair hold raw pointers to each
 * other, which either side clears on destruction.
 */
#include "game/net/NetDemo.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "platform/save/save.h"
#include "engine/scene/Scene.h"
#include "game/net/NetMgr.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
const char kDemoFolder[] = "demos/";
const char kDemoName[] = "demo01.edemo";
// The longest demo file: a match of hours. A longer file is refused unread,
// and a recording stops (ending the file whole) before it would pass it.
const long long kMaxDemoBytes = 1LL << 30;

std::string demoName()
{
    return std::string(kDemoFolder) + kDemoName;
}

// "<what> file <path> <done>." with the path in white, as one line.
void reportFile(const char* what, const std::string& path, const char* done)
{
    logWrite(what);
    logWrite(": file ");
    dcolorWhite();
    logWrite(path.c_str());
    dcolorNormal();
    logWrite(" ");
    logWrite(done);
    logWrite(".\n");
}

// A record's four magic bytes as the log can hold them.
eString magicText(const unsigned char* magic)
{
    // The fifth byte stays zero, so four magic bytes without a terminator still form a string that
    // escapePeerText() can walk.
    char text[5] = {};
    std::memcpy(text, magic, 4);
    return escapePeerText(text);
}

float currentSceneTime()
{
    eApplication* app = eApplication::_Current;
    eScene* scene = app ? app->getScene() : nullptr;
    return scene ? scene->anim.getOuterTime() : 0.0f;
}
} // namespace

std::string netDemoPath()
{
    return saveHostPath(demoName().c_str());
}

// ---------------------------------------------------------------- recorder

eNetDemoRecorder::~eNetDemoRecorder()
{
    if (file)
        std::fclose(file);
    // The recorder owns the driver it wraps; whoever passed it in must not delete it. The end
    // records come from endFile(), so disconnect() has to run first for a complete demo.
    delete drv;
}

// The wrapped driver starts first, and a refusal leaves no demo file behind. Without a file the
// other methods simply pass calls through.
int eNetDemoRecorder::startClient(const char* host, bool flag)
{
    const int r = drv->startClient(host, flag);
    if (r == 0)
        return 0;
    // Opened as the save slots are: in the save folder, through no link,
    // a plain file only (a pipe would hold the game up).
    const std::string path = netDemoPath();
    file = saveOpenForWriting(demoName().c_str());
    if (!file)
        errorf("unable to create file '%s': %s.", path.c_str(), saveErrorText(saveLastError()));
    written = 0;
    reportFile("eNetDemoRecorder", path, "created");
    return r;
}

void eNetDemoRecorder::writeBytes(const void* p, int n)
{
    if (std::fwrite(p, 1, size_t(n), file) != size_t(n))
        errorf("eNetDemoRecorder.writeBytes(): unable to write %i bytes.", n);
    written += n;
}

bool eNetDemoRecorder::roomFor(long long n)
{
    // What ends the file ("dend" and "end!") always fits.
    if (written + n + 16 <= kMaxDemoBytes)
        return true;
    warningf("WARNING: eNetDemoRecorder: '%s' has reached %lli bytes, the most a demo may hold; the recording "
             "stops here.",
             netDemoPath().c_str(), kMaxDemoBytes);
    endFile();
    return false;
}

// The datagram goes to the caller unchanged whether or not it is recorded. Empty and failed
// receives leave no record, and once roomFor() has closed the file the game plays on unrecorded.
int eNetDemoRecorder::recv(int& netID, int& frame, void* data, int capacity)
{
    const int n = drv->recv(netID, frame, data, capacity);
    // 20 is the longer header, with the client frame; the older one takes 16. A datagram of 100
    // bytes therefore asks for 120.
    if (file && n > 0 && roomFor(20 + (long long)n))
    {
        unsigned char head[20];
        std::memcpy(head, clientFrame ? "dfrc" : "dfrm", 4);
        const float t = sceneTime ? sceneTime() : currentSceneTime();
        putBEFloat(head + 4, t);
        putBE32(head + 8, uint32_t(frame));
        int at = 12;
        if (clientFrame)
        {
            putBE32(head + at, uint32_t(clientFrame()));
            at += 4;
        }
        // The length is the last header field in both layouts: offset 16 after "dfrc", offset 12
        // after "dfrm". So at + 4 is the header's size in either case.
        putBE32(head + at, uint32_t(n));
        writeBytes(head, at + 4);
        writeBytes(data, n);
    }
    return n;
}

void eNetDemoRecorder::notifyConnect(eNetConnectNotify* n)
{
    // Passes the notices on, and keeps which call saw the server leave.
    struct Watch : eNetConnectNotify
    {
        eNetConnectNotify* to = nullptr;
        bool left = false;
        eNetLeave why = NET_LEAVE_UNKNOWN;
        int connection(int netID, const char* name) override { return to->connection(netID, name); }
        void disconnection(int netID) override { disconnectionBecause(netID, NET_LEAVE_UNKNOWN); }
        void disconnectionBecause(int netID, eNetLeave cause) override
        {
            left = true;
            why = cause;
            to->disconnectionBecause(netID, cause);
        }
    } watch;
    watch.to = n;
    const int f = clientFrame ? clientFrame() : 0;
    // Counted before the driver is asked, because the player also counts before it tests for the
    // leave. Counting afterwards would shift the recorded number by one.
    const int k = notices.add(f);
    drv->notifyConnect(&watch);
    // The first leave is kept; later disconnection notices do not move it.
    if (watch.left && leftFrame < 0)
    {
        leftFrame = f;
        leftNotice = k;
        leftWhy = watch.why;
    }
}

// The driver disconnects before the file is finished, so the end record takes the client frame as
// it stands at this moment.
void eNetDemoRecorder::disconnect()
{
    drv->disconnect();
    endFile();
}

void eNetDemoRecorder::endFile()
{
    if (file)
    {
        if (clientFrame)
        {
            // Without a notice of the server leaving, the replay's server
            // leaves at the first notice this client did not make.
            const int f = leftFrame >= 0 ? leftFrame : clientFrame();
            // Example: the client stopped in frame 40 after two notices, so next(40) gives 3. The
            // replay's server leaves at the third notice of frame 40, or at the first one of a
            // later frame.
            const int k = leftFrame >= 0 ? leftNotice : notices.next(f);
            unsigned char end[16];
            std::memcpy(end, "dlft", 4);
            putBE32(end + 4, uint32_t(f));
            putBE32(end + 8, uint32_t(k));
            putBE32(end + 12, uint32_t(leftFrame >= 0 ? leftWhy : NET_LEAVE_UNKNOWN));
            writeBytes(end, 16);
        }
        writeBytes("end!", 4);
        std::fclose(file);
        // The null pointer turns recording off in recv() and makes a second endFile() do nothing.
        file = nullptr;
    }
}

// ------------------------------------------------------------------ player

eNetDemoPlayer::~eNetDemoPlayer()
{
    if (file)
        std::fclose(file);
}

// Host and flag are ignored. Match state is reset here so that one player object can replay again
// from the start.
int eNetDemoPlayer::startClient(const char*, bool)
{
    connected = disconnected = false;
    notices = eNetNoticeCount();
    hasLeave = false;
    // Outside data, opened as the save slots are: no link followed (out of
    // the save folder or into a system file), a plain file only (a pipe
    // would hold the game up for ever), no longer than a demo may be.
    const std::string path = netDemoPath();
    file = saveOpenForReading(demoName().c_str(), kMaxDemoBytes);
    if (!file)
    {
        const int err = saveLastError();
        if (err == EFBIG)
            errorf("unable to open file '%s': longer than a demo may be (%lli bytes).", path.c_str(), kMaxDemoBytes);
        errorf("unable to open file '%s': %s.", path.c_str(), saveErrorText(err));
    }
    reportFile("eNetDemoPlayer", path, "opened");
    // recv() and due() work from an already parsed header, so the first one must be read before
    // either is called.
    readHeader();
    return 1;
}

void eNetDemoPlayer::readBytes(void* p, int n)
{
    if (!file || std::fread(p, 1, size_t(n), file) != size_t(n))
        errorf("eNetDemoPlayer.readBytes(): unable to read %i bytes.", n);
}

// Reads a record's header up to but not including its length, which recv() reads when the record
// is due. On "end!" it clears frameReady, which stops recv() and lets leaving() take effect.
void eNetDemoPlayer::readHeader()
{
    unsigned char magic[4];
    readBytes(magic, 4);
    const bool withCause = std::memcmp(magic, "dlft", 4) == 0;
    if (withCause || std::memcmp(magic, "dend", 4) == 0)
    {
        unsigned char b[12];
        // After the magic, "dlft" holds three words (frame, notice, cause) and "dend" two.
        readBytes(b, withCause ? 12 : 8);
        hasLeave = true;
        leaveFrame = int(getBE32(b));
        leaveNotice = int(getBE32(b + 4));
        const uint32_t cause = withCause ? getBE32(b + 8) : 0;
        // The cause comes from the file, so a value other than the two known ones becomes
        // "unknown" before it is turned into the enum.
        leaveWhy = cause == NET_LEAVE_BYE || cause == NET_LEAVE_SILENCE ? eNetLeave(cause) : NET_LEAVE_UNKNOWN;
        // The magic is replaced by the one that follows the end record. Since it must be "end!",
        // the chain below falls into its last-record branch.
        readBytes(magic, 4);
        if (std::memcmp(magic, "end!", 4) != 0)
            errorf("Wrong magic '%s' after the end record.", magicText(magic).c_str());
    }
    const bool withClientFrame = std::memcmp(magic, "dfrc", 4) == 0;
    if (withClientFrame || std::memcmp(magic, "dfrm", 4) == 0)
    {
        frameReady = true;
        unsigned char b[12];
        readBytes(b, withClientFrame ? 12 : 8);
        nextTime = getBEFloat(b);
        nextFrame = int(getBE32(b + 4));
        nextHasClientFrame = withClientFrame;
        nextClientFrame = withClientFrame ? int(getBE32(b + 8)) : 0;
    }
    else if (std::memcmp(magic, "end!", 4) == 0)
        frameReady = false;
    else
        errorf("Wrong frame magic '%s'.", magicText(magic).c_str());
}

// Delivers at most one record per call and returns 0 while the next one is not due, so a caller
// can loop until 0 and get all that belongs to this frame.
int eNetDemoPlayer::recv(int& netID, int& frame, void* data, int capacity)
{
    if (!frameReady || !due())
        return 0;
    frame = nextFrame;
    unsigned char b[4];
    readBytes(b, 4);
    const int n = int(getBE32(b));
    // The length is checked before a byte of the record is read.
    if (n < 0 || n > capacity)
        errorf("bad demo record length %i", n);
    readBytes(data, n);
    // Reading ahead here is what makes frameReady drop as soon as the last record is delivered,
    // not at the next attempt to receive.
    readHeader();
    // The same id that notifyConnect() announces for the recorded server; the client compares the
    // two.
    netID = 2;
    return n;
}

bool eNetDemoPlayer::due()
{
    if (nextFrame == -1)
        return true; // the join block
    if (nextHasClientFrame && clientFrame)
        return clientFrame() >= nextClientFrame;
    // Reached by records without a client frame, and by a player whose clientFrame was not set.
    const float now = sceneTime ? sceneTime() : currentSceneTime();
    return now >= nextTime;
}

// The server cannot leave while records remain. After that, with a leave at frame 40, notice 3:
// (40, 2) is too early, (40, 3) and (41, 1) both count.
bool eNetDemoPlayer::leaving(int frame, int notice) const
{
    if (frameReady)
        return false;
    if (!hasLeave || !clientFrame)
        return true;
    return frame > leaveFrame || (frame == leaveFrame && notice >= leaveNotice);
}

void eNetDemoPlayer::notifyConnect(eNetConnectNotify* notify)
{
    const int f = clientFrame ? clientFrame() : 0;
    const int k = notices.add(f);
    // The first notice connects and can do nothing else, so a disconnection comes at the second
    // notice at the earliest. Each of the two is given once per startClient().
    if (!connected)
    {
        connected = true;
        notify->connection(2, "[demo]");
    }
    else if (!disconnected && leaving(f, k))
    {
        disconnected = true;
        notify->disconnectionBecause(2, leaveWhy);
    }
}

void eNetDemoPlayer::disconnect()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

// ---------------------------------------------------------------- loopback

eNetLoopback::eNetLoopback() = default;

// The ends may outlive the pair. With their pointer cleared, their calls return early instead of
// reaching into a destroyed object.
eNetLoopback::~eNetLoopback()
{
    if (server)
        server->pair = nullptr;
    if (client)
        client->pair = nullptr;
}

eNetLoopback::End* eNetLoopback::makeServerEnd()
{
    server = new End(this, true);
    return server;
}

eNetLoopback::End* eNetLoopback::makeClientEnd()
{
    client = new End(this, false);
    return client;
}

eNetLoopback::End::~End()
{
    if (!pair)
        return;
    // The pair forgets this end only if it still points at it; a newer end made in its place stays
    // linked.
    if (pair->server == this)
        pair->server = nullptr;
    if (pair->client == this)
        pair->client = nullptr;
}

// Applies the test commands in a fixed order: drop, hold back, duplicate, then release of the held
// datagram. After swapNext(), sending A and B delivers B, A; with duplicateNext(1) given between
// the two sends it is B, B, A.
void eNetLoopback::deliver(End* to, eNetDatagram d)
{
    // Counts datagrams handed over, including those dropped next.
    ++sent;
    if (dropCount > 0)
    {
        --dropCount;
        return;
    }
    if (swapPending)
    {
        swapPending = false;
        holding = true;
        held = std::move(d);
        return;
    }
    if (duplicateCount > 0)
    {
        --duplicateCount;
        to->inbox.push_back(d);
    }
    to->inbox.push_back(std::move(d));
    if (holding)
    {
        holding = false;
        to->inbox.push_back(std::move(held));
    }
}

int eNetLoopback::End::startClient(const char*, bool)
{
    // A client can join only while a server end exists, so makeServerEnd() has to come first.
    if (isServerEnd || !pair || !pair->server)
        return 0;
    joined = true; // the server end notices it at its next notifyConnect
    return 1;
}

void eNetLoopback::End::notifyConnect(eNetConnectNotify* notify)
{
    if (!pair)
        return;
    if (isServerEnd)
    {
        End* c = pair->client;
        if (c && c->joined && !noticed)
        {
            noticed = true;
            notify->connection(CLIENT_ID, "");
        }
        // Set by the other end's disconnect(). Clearing it gives the notice once, and clearing
        // noticed lets a client that joins again be announced again.
        if (left)
        {
            left = false;
            noticed = false;
            notify->disconnection(CLIENT_ID);
        }
        return;
    }
    if (joined && !noticed)
    {
        noticed = true;
        notify->connection(SERVER_ID, "server");
    }
    if (left)
    {
        left = false;
        notify->disconnection(SERVER_ID);
    }
}

void eNetLoopback::End::disconnect()
{
    if (!pair)
        return;
    End* other = isServerEnd ? pair->client : pair->server;
    if (other)
        other->left = true;
    joined = false;
}

void eNetLoopback::End::setServerInfo(const void* data, int size)
{
    if (pair)
        pair->serverInfo.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
}

void eNetLoopback::End::send(int netID, int frame, const void* data, int size)
{
    if (!pair || size < 0)
        return;
    // Each end knows exactly one peer id; a datagram for another id is dropped without a word and
    // does not count as sent.
    End* to = isServerEnd ? (netID == CLIENT_ID ? pair->client : nullptr) : (netID == SERVER_ID ? pair->server : nullptr);
    if (!to)
        return;
    eNetDatagram d;
    d.frame = frame;
    d.bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    pair->deliver(to, std::move(d));
}

int eNetLoopback::End::recv(int& netID, int& frame, void* data, int capacity)
{
    // onIdle may run the other side and so fill this inbox, which is why emptiness is tested again
    // afterwards. It runs once per call, so an idle peer cannot cause a loop.
    if (inbox.empty() && onIdle)
        onIdle();
    if (inbox.empty())
        return 0;
    eNetDatagram d = std::move(inbox.front());
    inbox.pop_front();
    // A datagram longer than the buffer is cut to capacity, and the rest is lost because the
    // datagram has already left the queue.
    const int n = std::min(int(d.bytes.size()), capacity);
    if (n > 0)
        std::memcpy(data, d.bytes.data(), size_t(n));
    frame = d.frame;
    netID = isServerEnd ? CLIENT_ID : SERVER_ID;
    return n;
}
