// theNetMgr (eNetMgr): the network manager. It runs a match of one server
// and up to seven clients over an abstract driver (eNetDrv, engine/app/NetDrv.h).
// The server simulates the level; each client sends the input of its one
// local player and receives, up to 60 times a second, the server's actor
// states, player records and script replication, predicting its own player
// in between. A reliable channel carries text commands; public net data
// keeps a few gadget buffers equal everywhere; a level checksum keeps
// machines with different level data apart.
//
// The player queries (avatar of a slot, slot of an avatar, this machine's
// slot and own player's actor) hold from the first frame on, also when no
// network game ever runs: then every slot's avatar reads 0, the client index
// is 0 and there is no local player actor.
//
// Everything runs on the main thread inside the frame loop; the driver is
// polled. Every packet, join block and demo record is outside data, parsed
// with bounded readers (game/net/Wire.h): a malformed one is dropped and
// counted, never trusted as an index.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/net/ActorState.h"
#include "game/net/Prediction.h"
#include "engine/app/NetDataMutator.h"
#include "engine/app/NetDrv.h"

#include <cstdint>
#include <functional>

class Actor;
class eMsg;
class eReplicationClient;
struct eRplBuffer;
struct eServerPkt;
struct eWireReader;
struct eWireWriter;

enum
{
    E_NET_PROTOCOL_VERSION = 35,
    E_JOIN_PKT_SIZE = 296,
    E_PLAYER_RECORD_SIZE = 32,
    E_MAX_NICK_CHARS = 13,
    E_NET_FRAMES = 64,
    E_MAX_NET_ACTORS = 450,
    E_NET_PKT_SIZE = 16384,
    E_TEXT_BUFFER_SIZE = 256,
    E_MAX_NET_DATA_BUFS = 33,
    E_MAX_NET_DATA_SIZE = 128,
    E_MAX_WEAPONS = 20,
    E_NET_AVATARS = 8,
    // How far past the last frame number taken a peer's packet may be: a
    // peer sends at most 60 packets a second, so this is a peer running
    // at some 245,000 frames a second.
    E_MAX_FRAME_LEAP = 4096
};

// One player slot's record: model (0xFF: empty), colour (0-6), avatar
// (0xFF: none), a spare byte and a nickname of at most 13 UTF-16 characters.
// A nickname is a name, never text to run: control characters (the reliable
// channel's command separator 0x01 among them) are dropped wherever one
// comes in from a peer or from 8-bit text, so that no machine's line made of
// it can split into commands.
struct ePlayerRecord
{
    unsigned char model = 0;
    unsigned char color = 0;
    unsigned char avatar = 0;
    unsigned char spare = 0;
    char16_t nick[14] = {};

    bool isPlaying() const { return model != 0xFF && avatar != 0xFF; }
    void write(eWireWriter& w) const;
    // Reads a record; its nickname's control characters are dropped.
    void read(eWireReader& r);
    // The nickname as 8-bit text (one byte a character; '?' for a character
    // 8 bits cannot hold).
    eString nickAsText() const;
    // At most 13 characters of 8-bit text (each byte one character), its
    // control bytes dropped.
    void setNick(const char* text);
};

// A game record: the settings and level name a match plays (bytes 8 to 39
// of the join block).
struct eGameRecord
{
    uint16_t tl = 0, fl = 0, gt = 0, wt = 0;
    char levelName[24] = {};
};

// The server information block, which is also the join packet (296 bytes).
struct eJoinPkt
{
    unsigned char version = 0;
    unsigned char connected = 0;
    unsigned char playerCount = 0;
    unsigned char slot = 0;
    unsigned char playersMask = 0;
    unsigned char mode = 0;
    unsigned char warmup = 0;
    eGameRecord game;
    ePlayerRecord players[8];

    void write(unsigned char* out) const;
    // Reads exactly E_JOIN_PKT_SIZE bytes.
    void read(const unsigned char* in);
};


// A line that a peer could make the log write with every packet or hello
// (a refusal, a latency out of range). The first is written; later ones
// are counted, and the count is written once an interval has passed (or
// when the match stops), so that a flood costs a line, not a line each.
struct eNetReport
{
    enum
    {
        INTERVAL_US = 10000000
    };
    const char* kind; // what is counted, for the count's line
    uint64_t lastUS = 0;
    int unwritten = 0;
    bool written = false;

    explicit eNetReport(const char* what) : kind(what) {}
    // Writes the line (a warning or information) when it is due; counts it
    // otherwise.
    void note(uint64_t nowUS, bool warning, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Writes the count of the lines not written, once the interval passed
    // (or at once with `now` false).
    void flush(uint64_t nowUS, bool now);
};

// The state of one connection, on either side.
class eBaseNetInfo
{
public:
    virtual ~eBaseNetInfo() = default;
    virtual void reliableTransmited();
    virtual void reliableDropped();

    void reset();
    // Whether a packet tagged `frame` belongs to the peer's stream of
    // frame numbers. They only grow, by a few a packet (more after lost
    // packets): a number at or a little behind the last one taken comes
    // again or late (STALE). One implausibly far from it, ahead or behind,
    // is dropped (OUT), unless it follows on from the last such one: then
    // the peer really ran on and the stream goes on from there (JUMP). A
    // datagram put on the peer's address by anyone else can make such a
    // pair, but cannot know the stream's own numbers: the peer's next
    // packet follows on from where the stream was before the jump and takes
    // it back at once (BACK), so that no datagrams but the peer's own ever
    // lock its packets out. NEXT, JUMP and BACK take the frame.
    enum eFrameVerdict
    {
        FRAME_NEXT,
        FRAME_STALE,
        FRAME_OUT,
        FRAME_JUMP,
        FRAME_BACK
    };
    eFrameVerdict takeFrame(int frame);
    // Queues a text command; false (with "Text buffer overrun: ") when the
    // queue and the block in flight would not fit the 256-byte budget.
    bool say(const char* text);

    int netID = 0;
    float sendTimer = 0.0f;
    int _remoteFrameID = -1;
    // The last frame taken (kept when a restart forgets _remoteFrameID), the
    // last one dropped as out of the stream, which the next may confirm, and
    // where the stream was before its last jump (-1: none of each).
    int lastFrameTaken = -1;
    int leapFrame = -1;
    int leftFrame = -1;
    int _frameAck = -1;
    int ackToggle = 0;
    int recvToggle = 0;
    uint16_t dirtyMask = 0;
    uint16_t inFlightMask = 0;
    int reliableFrame = -1;
    int reliableSendCount = 0;
    char inFlightText[E_TEXT_BUFFER_SIZE] = {};
    int inFlightTextLen = 0;
    char queuedText[E_TEXT_BUFFER_SIZE] = {};
    int queuedTextLen = 0;
    float sendTimes[E_NET_FRAMES] = {};
    eNetReport overruns{"texts refused with \"Text buffer overrun\""};
};

// The client's record of its server.
class eSVInfo : public eBaseNetInfo
{
public:
    void reset()
    {
        eBaseNetInfo::reset();
        lastServerTime = -1.0f;
    }
    float lastServerTime = -1.0f;
    int64_t hardwareTimeOffsetUS = 0;
};

// The server's record of one client (and, through its index, of the avatar
// of that index: its replication client).
class eClInfo : public eBaseNetInfo
{
public:
    void reliableTransmited() override;
    void reliableDropped() override;
    void reset()
    {
        eBaseNetInfo::reset();
        lastBaselineAck = -1;
    }

    int lastBaselineAck = -1;
    unsigned char weapon = 0;
    eReplicationClient* rplClient = nullptr;
    unsigned char ackNetData[E_MAX_NET_DATA_SIZE] = {};
    unsigned char inFlightNetData[E_MAX_NET_DATA_SIZE] = {};
    int inFlightNetDataLen = 0;
};

// One server frame: its replication data, the players' weapons and mask,
// and every actor's state.
struct eFrameInfo
{
    eRplBuffer* rpl = nullptr;
    unsigned char weapons[8] = {};
    unsigned char playersMask = 0;
    eActorState* states = nullptr;
};

// The client's last received placement of one actor.
struct eClActorInfo
{
    float pos[3] = {0, 0, 0};
    float vel[3] = {0, 0, 0};
    int packets = 0;
};

struct eNetDataEntry
{
    void* buffer = nullptr;
    int size = 0;
    eNetDataMutator* mutator = nullptr;
};

class eNetMgr : public eNetConnectNotify
{
public:
    enum
    {
        MAX_PLAYERS = 8,
        NO_AVATAR = 0xFF
    };

    eNetMgr();
    ~eNetMgr() override;

    // ------------------------------------------------------------ queries
    unsigned char getPlayerAvatar(int slot) const
    {
        return slot >= 0 && slot < MAX_PLAYERS ? _hostInfo.players[slot].avatar : (unsigned char)NO_AVATAR;
    }
    void setPlayerAvatar(int slot, unsigned char avatar)
    {
        if (slot >= 0 && slot < MAX_PLAYERS)
            _hostInfo.players[slot].avatar = avatar;
    }
    Actor* getLocalPlayerActor() const { return _localPlayerActor; }
    // The local player's actor, or the one it carries (the rider on the
    // local player's horse): on a client they move and run their scripts
    // here, ahead of the server, and its packets do not drive them.
    bool isLocalPlayers(const Actor* actor) const;
    int getClientIndex() const { return _clientIndex; }
    int getMaxClients() const;
    int convertAvatarToPlayer(unsigned char avatar) const;
    const char16_t* getClientName(int slot) const { return _hostInfo.players[slot & 7].nick; }
    unsigned char getClientColor(int slot) const { return _hostInfo.players[slot & 7].color; }
    eReplicationClient* getCurrentReplicationClient() const;

    // ---------------------------------------------------------- lifecycle
    void setHostName(const eString& name);
    bool hasHostName() const { return _netEnabled; }
    bool start(bool flag);
    void stop();
    void preBegin();
    void postBegin();
    void postEnd();
    void restart();
    void preUpdate(float dt);
    void postUpdate(float dt);
    void requestRestart();
    void requestStartMatch();
    void setupPendingRestart();
    void setInitialMode();
    void setWarmupMode();
    void setReadySteadyGoMode();
    void handleConnections();
    void fadeOutActiveViewport();
    void dumpStats() {}
    // A network game shows a viewport but cannot go on (a client's match
    // that ended has said why).
    bool isMatchLost();
    // Why a client's match ended.
    enum eMatchEnd
    {
        MATCH_GOES_ON = 0,
        MATCH_SERVER_QUIT, // the server left
        MATCH_LOST,        // the link to it was lost
        MATCH_REFUSED,     // the server is full
        MATCH_NO_LEVEL,    // the server asked for a level this disc does not have
        MATCH_DIFFERS,     // the server's data does not fit this game (another version, another level)
        MATCH_TOO_MANY     // the match has more players than its level fits
    };
    // A client's match ends: the reason goes to the log and the screen once;
    // the game shell then stops the match and returns to the front end.
    void endMatch(eMatchEnd why, const char* detail);
    // A join block this game cannot take: the match ends as it starts.
    bool refuseJoin(eMatchEnd why, const char* detail);
    eMatchEnd _matchEnd = MATCH_GOES_ON;

    // ------------------------------------------------------ player slots
    int connection(int netID, const char* name) override;
    void disconnection(int netID) override;
    void disconnectionBecause(int netID, eNetLeave why) override;
    void reportPlayerLeft(int slot, const eString& nick, eNetLeave why);
    void setPlayerNickW(const char16_t* name);
    void setPlayerModel(unsigned char model);
    void writePlayerDataAsText(int what);
    void updateServerInfo();
    void dirtyToNotifyOtherClients(int bits, int except);
    void clearAvatarsAndUpdateServerInfo();
    void updatePlayerModel(int slot);
    void updatePlayerEnable(int slot, bool enable);
    void updatePlayerColor(int slot);

    // ------------------------------------------------------- text commands
    void clientSay(const char* text);
    // The server's announcement to every player (a client's text goes to
    // its server): text, never run as a command anywhere.
    void serverSay(const char* text);
    void sayToPlayer(int slot, const char* text);
    void sayToClients(const char* text);
    // Reads a text block (u8 n, n bytes) and dispatches its commands; false
    // when the block reaches past the reader's end.
    bool unpackAndDispachTextCommands(eWireReader& r, int from);
    // One command of a peer's text block: refused (with a line) when it
    // holds a control byte, else dispatched.
    void dispachPeerText(const char* text, int from);
    void dispachTextCommand(const char* text, int from);
    void parsePendingGame(const char* game);
    void logs(const char* text);
    // Whether a player may restart, start the match or change the level.
    bool mayControlMatch(int from) const;
    // Whether a game string's level is one of the disc's list.
    bool isDiscLevel(const char* game) const;
    void refuseLevel(const char* game, int from);

    // ------------------------------------------------------ frame packets
    void sendPacketToServer();
    void recvPacketsFromClients();
    void sendPacketToClient(eClInfo& client, int slot, eFrameInfo* frame, const unsigned char* netData, float dt30);
    void recvPacketFromServer(float dt30);
    void buildFrameInfo(eFrameInfo* frame);
    // The parsers, also the fuzz targets' entries; false for a packet that
    // was dropped as malformed.
    bool processClientPacket(int netID, int frame, const unsigned char* data, int size);
    bool processServerPacket(int netID, int frame, const unsigned char* data, int size, float dt30);

    // ------------------------------------------------- input and prediction
    void buildClInput(eClInput& input, int slot);
    void applyClInput(const eClInput& input, int slot, int pad);
    void postUpdateClientScene(float dt);

    // ----------------------------------------------------- public net data
    void attachPublicNetData(eNetDataMutator* mutator, void* buffer, int size);
    void collectNetData(unsigned char* out) const;
    unsigned char* putNetData(unsigned char* out, const unsigned char* end, const unsigned char* old,
                              const unsigned char* current, const char* tag) const;
    // Applies a net data block; false (nothing applied) for a block whose
    // entry index or sizes do not fit.
    bool unpackNetData(eWireReader& r);
    unsigned int computeLevelCRC() const;

    // --------------------------------------------------------------- data
    eSVInfo _sv;
    eClInfo _clients[8];
    int _avatarActorIndex[8];
    bool _netEnabled = false;
    eJoinPkt _hostInfo;
    ePlayerRecord _localPlayerData;
    // The local player had chosen no avatar when it took its slot and plays
    // the slot's own (given back when the match stops).
    bool _avatarOfSlot = false;
    unsigned char _enabledPlayersMask = 0;
    int _frameID = 0;
    int _lastPktRemoteFrameID = -1;
    int _lastPktBeforeJump = -1; // _lastPktRemoteFrameID when the server's frames last jumped
    float _timeSinceLastPkt = 0.0f;
    float _latency30 = 0.0f;
    int _clientIndex = 0;
    eFrameInfo* _frames[E_NET_FRAMES] = {};
    eFrameInfo* _baseFrame = nullptr;
    int _numFrameActors = 0;
    float _time30 = 0.0f;
    eClActorInfo* _clActorInfos = nullptr;
    Actor* _localPlayerActor = nullptr;
    eGameRecord _pendingGame;
    eGameRecord _currentGame;
    float _pendingGameTimer = -1.0f;
    bool _pendingRestart = false;
    float _pendingRestartTimer = -1.0f;
    bool _startMatchPending = false;
    // statistics
    int pktsReceived = 0, latencySum = 0, rplFramesSent = 0, bytesSent = 0, bytesReceived = 0, pktsSent = 0;
    int malformedPackets = 0;
    int _badNetDataBlocks = 0; // net data blocks refused in a row (client)
    float statsTime = 0.0f;
    eNetDrv* _netDrv = nullptr;
    bool _isServer = false;
    bool _serverPlays = true;
    eString _hostName;
    unsigned int _levelCRC = 0;
    bool _restartSync = false;
    // Client: the server's restarted frames arrived while this side was
    // still counting down to its own restart. The frames it acknowledged
    // then were skipped, so once restarted it acknowledges none (-1) until
    // the server's next restart frame comes, or the server, which saw them
    // acknowledged, would never send one again.
    bool _serverRestartedFirst = false;
    int _restartFrame = 0;
    eRef<eMsg> disablePlayerMsg;
    eRef<eMsg> enablePlayerMsg;
    struct LogListener
    {
        virtual ~LogListener() = default;
        virtual void log(const char* text) = 0;
    };
    LogListener* _logListener = nullptr;
    bool _recordDemo = false;
    bool _playDemo = false;
    // "-nethostonly": only the host restarts, starts the match or changes
    // the level; by default any connected player may.
    bool _hostOnlyControl = false;
    eNetDataEntry _netData[E_MAX_NET_DATA_BUFS];
    int _netDataCount = 0;
    int _netDataSize = 0;

    // The lines a peer could repeat with every packet or hello.
    eNetReport _serverFullReport{"connections refused because the server is full"};
    eNetReport _unknownPeerReport{"packets from unknown net ids dropped"};
    eNetReport _levelReport{"level commands refused"};
    eNetReport _leapReport{"packets dropped for a frame number far ahead"};
    eNetReport _controlByteReport{"texts refused for a control byte"};
    eNetReport _latencyReports[3] = {eNetReport("packets with latency30 < -1"), eNetReport("packets with latency30 > 10"),
                                     eNetReport("packets with latency30 < 0")};
    void flushReports(bool now);

    // Where drivers come from (the platform's by default; tests hand out
    // loopback ends) and how long a joining client waits for its block.
    std::function<eNetDrv*()> driverFactory;
    // The clock the reports' interval is measured on (the host's).
    std::function<uint64_t()> reportClockUS;
    int64_t joinTimeoutUS = 10000000;
    // The scene's clock as the manager reads and sets it.
    float sceneTime() const;
    void setSceneTime(float t, float dt);

private:
    void createNetDrv();
    void freeFrameMemory();
    void allocFrameMemory(int actors);
    void resetNetDataCopies();
    bool hasPendingReliable(const eBaseNetInfo& info) const;
    // A pending game or restart waits until the reliable commands sent before
    // it are through: on the server every playing client's, on a client the
    // server link's (and a client without its link yet waits too).
    bool reliableStillInFlight() const;
    void applyPendingGame(float t30);
    void applyPendingRestart(float t30);
    void setApplicationLevelName(const char* name);
    bool clientJoin();
    void takeSlotAvatar(int slot);
    void sendToActor(int avatar, eMsg* msg);
    // The steps of processServerPacket.
    bool readServerPacket(const unsigned char* data, int size, eServerPkt& p);
    bool readServerReliable(eWireReader& r, eServerPkt& p);
    // The frame number of a peer's packet (takeFrame), with its line in
    // the log; false for a packet to drop.
    bool acceptFrame(eBaseNetInfo& info, int frame, const char* who);
    bool checkRestartSync(const eServerPkt& p);
    void applyServerReliable(const eServerPkt& p);
    void applyActorRecords(const eServerPkt& p, bool restartWait);
    void playServerReplication(const eServerPkt& p);
    void applyClientBlock(const eServerPkt& p, float dt30);
    void extrapolate(float dt30);
    eFrameInfo* newFrame(int actors);
    void deleteFrame(eFrameInfo* f);
    bool _optionsApplied = false;

public:
    // The command-line switches, read once at the first start.
    void applyOptions();
};

extern eNetMgr theNetMgr;

// A peer's bytes as text the log can hold: control bytes and every byte
// above 127 (a peer's bytes are no UTF-8 the log can trust) are written
// "\xNN".
eString escapePeerText(const char* text);
