/*
 * Runs a networked match as server or client: it opens the driver, hosts or joins, and wraps each
 * game frame in network work. preUpdate() sends what the previous postUpdate() stored, advances
 * _frameID and then receives; postUpdate() stores the new state or, on a client, the input for
 * prediction. Frame memory is allocated when a level begins and freed when it ends, and restart()
 * resets the baselines that both sides start from. Level changes and restarts stay pending until
 * nothing reliable is outstanding. The install functions at the end bind the manager to the
 * engine's hooks.
 */
#include "game/net/NetMgr.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/input/PadGadget.h"
#include "game/physics/HeroParent.h"
#include "game/physics/History.h"
#include "game/shell/Gamelet.h"
#include "game/shell/LevelList.h"
#include "game/net/NetDemo.h"
#include "game/net/Wire.h"
#include "platform/net/udp.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

// The hooks installed at the end of this file all act on this one instance.
eNetMgr theNetMgr;

// ------------------------------------------------------------ wire records

void ePlayerRecord::write(eWireWriter& w) const
{
    // A record takes 32 bytes: four single bytes and 14 big-endian characters. Places past the
    // nickname limit go out as zeros, so the size does not depend on that limit.
    w.u8(model);
    w.u8(color);
    w.u8(avatar);
    w.u8(spare);
    for (int i = 0; i < 14; ++i)
        w.u16(uint16_t(i < E_MAX_NICK_CHARS ? nick[i] : 0));
}

namespace
{
// A character a nickname may hold: none of the C0 or C1 controls.
bool isNickChar(unsigned int c)
{
    // 0x7F is refused together with 0x80 to 0x9F; 0x20 (space) and 0xA0 pass.
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
}
} // namespace

// The inverse of write(), but the nickname is filtered because it comes from a peer. A first zero
// ends it.
void ePlayerRecord::read(eWireReader& r)
{
    model = r.u8();
    color = r.u8();
    avatar = r.u8();
    spare = r.u8();
    char16_t wire[14];
    // All 14 characters are consumed before any is judged; stopping early would leave the reader
    // in the middle of this record and spoil the next one.
    for (char16_t& c : wire)
        c = char16_t(r.u16());
    std::memset(nick, 0, sizeof nick);
    for (int i = 0, k = 0; i < E_MAX_NICK_CHARS && wire[i]; ++i)
        if (isNickChar(wire[i]))
            nick[k++] = wire[i];
}

// Narrows to one byte per character and puts '?' for whatever does not fit. Characters from 0xA0
// to 0xFF stay as single bytes, so clientJoin() still escapes the result before logging it.
eString ePlayerRecord::nickAsText() const
{
    char text[E_MAX_NICK_CHARS + 1] = {};
    for (int i = 0; i < E_MAX_NICK_CHARS && nick[i]; ++i)
        text[i] = nick[i] < 0x100 && isNickChar(nick[i]) ? char(nick[i]) : '?';
    return eString(text);
}

// Each input byte becomes one character of the same value. Refused bytes do not use up a place,
// excess text is cut, and null gives an empty nickname.
void ePlayerRecord::setNick(const char* text)
{
    std::memset(nick, 0, sizeof nick);
    for (int k = 0; k < E_MAX_NICK_CHARS && text && *text; ++text)
        if (isNickChar((unsigned char)*text))
            nick[k++] = char16_t((unsigned char)*text);
}

// The order and widths here are the wire format and must match read() step by step: 8 single
// bytes, 4 words, 24 bytes of level name, then the player records.
void eJoinPkt::write(unsigned char* out) const
{
    eWireWriter w(out, E_JOIN_PKT_SIZE);
    w.u8(version);
    w.u8(connected);
    w.u8(playerCount);
    w.u8(slot);
    w.u8(playersMask);
    w.u8(mode);
    w.u8(warmup);
    w.u8(0);
    w.u16(game.tl);
    w.u16(game.fl);
    w.u16(game.gt);
    w.u16(game.wt);
    w.bytes(game.levelName, 24);
    for (const ePlayerRecord& p : players)
        p.write(w);
}

// Decodes without judging: counts, slot and avatars may hold any value, and the level name may
// lack its terminator. clientJoin() checks them before they are used.
void eJoinPkt::read(const unsigned char* in)
{
    eWireReader r(in, E_JOIN_PKT_SIZE);
    version = r.u8();
    connected = r.u8();
    playerCount = r.u8();
    slot = r.u8();
    playersMask = r.u8();
    mode = r.u8();
    warmup = r.u8();
    // Steps over the padding byte that write() sends as zero; without this read the following
    // words would be shifted by one byte.
    r.u8();
    game.tl = r.u16();
    game.fl = r.u16();
    game.gt = r.u16();
    game.wt = r.u16();
    r.bytes(game.levelName, 24);
    for (ePlayerRecord& p : players)
        p.read(r);
}

// Makes peer text fit for one log line: a byte outside printable ASCII becomes four characters, so
// a line feed is shown as \x0A. Null gives an empty string.
eString escapePeerText(const char* text)
{
    eString out;
    char buf[8];
    // Walked as unsigned bytes, since with a signed char the values from 0x80 up would be negative
    // and print with extra digits.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
    {
        if (*p < 0x20 || *p >= 0x7F)
        {
            std::snprintf(buf, sizeof buf, "\\x%02X", *p);
            out += buf;
        }
        else
        {
            buf[0] = char(*p);
            buf[1] = 0;
            out += buf;
        }
    }
    return out;
}

// ------------------------------------------------------------- reports

void eNetReport::note(uint64_t nowUS, bool warning, const char* format, ...)
{
    // Within an interval the first message is written and the rest are only counted. The written
    // flag lets the very first one through whatever the clock says.
    if (written && nowUS - lastUS < uint64_t(INTERVAL_US))
    {
        ++unwritten;
        return;
    }
    // Forced out before the new line, so the count of suppressed messages stands ahead of the
    // message that follows them.
    flush(nowUS, true);
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (warning)
        warningf("%s", line);
    else
        informationf("%s", line);
    written = true;
    lastUS = nowUS;
}

// Writes the number of suppressed messages, once the interval is over or at once when `now` is
// set. It restarts the interval too, so a summary also holds back the messages right after it.
void eNetReport::flush(uint64_t nowUS, bool now)
{
    if (unwritten == 0 || (!now && nowUS - lastUS < uint64_t(INTERVAL_US)))
        return;
    informationf("net: %i more %s", unwritten, kind);
    unwritten = 0;
    lastUS = nowUS;
}

void eNetMgr::flushReports(bool now)
{
    // One clock reading serves every report, so they are all judged against the same moment.
    const uint64_t t = reportClockUS();
    for (eNetReport* r : {&_serverFullReport, &_unknownPeerReport, &_levelReport, &_leapReport, &_controlByteReport, &_latencyReports[0],
                          &_latencyReports[1], &_latencyReports[2], &_sv.overruns})
        r->flush(t, now);
    for (eClInfo& c : _clients)
        c.overruns.flush(t, now);
}

// ---------------------------------------------------------- the manager

eNetMgr::eNetMgr()
{
    for (int& i : _avatarActorIndex)
        i = -1;
    _hostInfo = eJoinPkt();
    // Marks that no avatar was chosen, which is what allows takeSlotAvatar() to hand one out
    // later.
    _localPlayerData.avatar = NO_AVATAR;
    disablePlayerMsg = new eMsg("disablePlayer");
    enablePlayerMsg = new eMsg("enablePlayer");
    setPlayerNickW(u"");
    setPlayerModel(0);
    // Both functions are replaceable, so another driver or clock can be put in before the match
    // starts.
    driverFactory = [] { return ::createNetDrv(); };
    reportClockUS = [] { return udpClockUS(); };
}

eNetMgr::~eNetMgr()
{
    freeFrameMemory();
    // A game that ends without stopping its match (a fatal error) still
    // tells its peers it leaves.
    if (_netDrv)
    {
        // Disconnecting comes before closing, while the driver can still send. After stop() the
        // pointer is null and this is skipped.
        _netDrv->disconnect();
        _netDrv->close();
    }
    delete _netDrv;
    _netDrv = nullptr;
}

// The larger of the two counts: with 0 heroes attached and 4 requested the answer is 4.
int eNetMgr::getMaxClients() const
{
    // Before the heroes of a level are attached the count asked for stands
    // in (a server starts before its first level loads).
    return theMPGame.numPlayers > theMPGame.requestedPlayers ? theMPGame.numPlayers : theMPGame.requestedPlayers;
}

// Slots and avatars are separate numberings. This returns the first slot whose record names the
// avatar, or -1 when nobody plays it.
int eNetMgr::convertAvatarToPlayer(unsigned char avatar) const
{
    const int n = getMaxClients();
    for (int slot = 0; slot < n && slot < MAX_PLAYERS; ++slot)
        if (_hostInfo.players[slot].avatar == avatar)
            return slot;
    return -1;
}

// Besides the player's own actor this accepts the child held by its hero-parent gadget, so both
// count as local.
bool eNetMgr::isLocalPlayers(const Actor* actor) const
{
    if (!actor || !_localPlayerActor)
        return false;
    if (actor == _localPlayerActor)
        return true;
    const Gadget* g = _localPlayerActor->findGadget(&eHeroParent::_TypeInfo);
    return g && static_cast<const eHeroParent*>(g)->getChild() == actor;
}

// Goes from slot to avatar first, because _clients[].rplClient is looked up by avatar. Without a
// slot, or with avatar 0xFF, there is no client.
eReplicationClient* eNetMgr::getCurrentReplicationClient() const
{
    if (_clientIndex < 0 || _clientIndex >= MAX_PLAYERS)
        return nullptr;
    const unsigned char avatar = _hostInfo.players[_clientIndex].avatar;
    return avatar < E_NET_AVATARS ? _clients[avatar].rplClient : nullptr;
}

float eNetMgr::sceneTime() const
{
    eApplication* app = eApplication::_Current;
    eScene* scene = app ? app->getScene() : nullptr;
    return scene ? scene->anim.getOuterTime() : 0.0f;
}

void eNetMgr::setSceneTime(float t, float dt)
{
    eApplication* app = eApplication::_Current;
    if (eScene* scene = app ? app->getScene() : nullptr)
    {
        scene->anim.setOuterTime(t);
        scene->anim.setDelta(dt);
    }
}

// Takes the command-line options over once. Later starts keep whatever host the menus have set
// since then.
void eNetMgr::applyOptions()
{
    if (_optionsApplied)
        return;
    _optionsApplied = true;
    _serverPlays = theNetOptions.localView;
    _recordDemo = theNetOptions.recordDemo;
    _playDemo = theNetOptions.playDemo;
    _hostOnlyControl = theNetOptions.hostOnlyControl;
    // A host name given explicitly wins, even with a demo to play; the placeholder serves to make
    // setHostName() choose the client role.
    if (theNetOptions.hostNameSet)
        setHostName(theNetOptions.hostName);
    else if (_playDemo)
        setHostName("[demo]"); // a replay runs as a client of the recorded server
}

// The name decides the role: empty means this machine is the server, anything else makes it a
// client of that host. Either way networking is switched on, which start() requires.
void eNetMgr::setHostName(const eString& name)
{
    _netEnabled = true;
    _hostName = name;
    _isServer = name.length() == 0;
}

// ----------------------------------------------------------- lifecycle

void eNetMgr::createNetDrv()
{
    if (_netDrv)
        return;
    if (_playDemo)
    {
        eNetDemoPlayer* player = new eNetDemoPlayer();
        // Read through `this` at each call, so the driver sees the current frame number and not
        // the one at creation.
        player->clientFrame = [this] { return _frameID; };
        _netDrv = player;
    }
    else
    {
        _netDrv = driverFactory ? driverFactory() : nullptr;
        if (_netDrv && _recordDemo)
        {
            // The recorder takes over the driver, so deleting _netDrv later destroys both. It is
            // put on before init() so that the call reaches the real driver through it.
            eNetDemoRecorder* recorder = new eNetDemoRecorder(_netDrv);
            recorder->clientFrame = [this] { return _frameID; };
            _netDrv = recorder;
        }
    }
    if (_netDrv)
        _netDrv->init();
}

// Returns false if the network game could not be opened. With networking off it returns true,
// because a single-player start is no failure; a refused join also returns true and is reported
// through the match end.
bool eNetMgr::start(bool flag)
{
    if (!_netEnabled)
        return true;
    // The menus start the match again when a multi-player level is chosen:
    // an open match keeps its driver, its connections and its slots.
    if (_netDrv)
        return true;
    _sv.reset();
    for (eClInfo& c : _clients)
        c.reset();
    _hostInfo = eJoinPkt();
    _hostInfo.version = E_NET_PROTOCOL_VERSION;
    _hostInfo.playerCount = (unsigned char)getMaxClients();
    // A server that plays occupies slot 0, so its count and its mask both start at 1; a dedicated
    // one starts with both at 0.
    _hostInfo.connected = _hostInfo.playersMask = _serverPlays ? 1 : 0;
    // Must precede the copy of _localPlayerData into slot 0, or the published record would still
    // lack the avatar.
    if (_serverPlays && _isServer)
        takeSlotAvatar(0);
    if (_serverPlays)
        _hostInfo.players[0] = _localPlayerData;
    // Every slot not taken by the local player is marked free with model and avatar 0xFF.
    for (int s = _serverPlays ? 1 : 0; s < MAX_PLAYERS; ++s)
    {
        _hostInfo.players[s] = ePlayerRecord();
        _hostInfo.players[s].model = 0xFF;
        _hostInfo.players[s].avatar = 0xFF;
    }
    _pendingGame = eGameRecord();
    _pendingRestart = false;
    _frameID = 0;
    _lastPktRemoteFrameID = -1;
    _matchEnd = MATCH_GOES_ON;
    _serverRestartedFirst = false;
    pktsReceived = latencySum = rplFramesSent = bytesSent = bytesReceived = pktsSent = malformedPackets = 0;
    statsTime = 0.0f;

    if (!_playDemo && _recordDemo && _isServer)
        warningf("-record records what a client receives: this server records nothing\n");
    createNetDrv();
    if (!_netDrv)
    {
        // No transport: the game stays single-player.
        informationf("no network driver on this machine%s: the game stays single-player",
                     _recordDemo ? " (-record needs one)" : "");
        // With no driver there is nothing to disconnect; the call clears _netEnabled and the
        // viewport, so the frame functions return early.
        stop();
        return false;
    }
    if (_isServer)
    {
        updatePlayerColor(0);
        setWarmupMode();
        if (_netDrv->startServer() == 0)
        {
            cerrorf("unable to startServer. (Only one server allowed on this machine)");
            return false;
        }
        // -1 means this machine has no slot of its own, as on a dedicated server.
        _clientIndex = _serverPlays ? 0 : -1;
        theMPGame.setActiveViewport(0);
        theMPGame.isServer = true;
        updateServerInfo();
        return true;
    }
    if (_netDrv->startClient(_hostName.c_str(), flag) == 0)
    {
        stop();
        return false;
    }
    _sv.hardwareTimeOffsetUS = _netDrv->getHardwareTimeOffsetUS();
    // Gives the driver a first chance to report the server before the wait begins; clientJoin()
    // repeats this as long as no id is known.
    _netDrv->notifyConnect(this);
    return clientJoin();
}

// Waits for the server's first datagram, checks it field by field and only then adopts it. A
// timeout returns false after stop(); a block that cannot be used goes through refuseJoin(), which
// returns true.
bool eNetMgr::clientJoin()
{
    unsigned char block[E_NET_PKT_SIZE];
    int n = 0;
    const uint64_t begin = udpClockUS();
    for (;;)
    {
        // Both are filled in by recv(); starting from known values keeps an unset id or frame from
        // being read.
        int id = _sv.netID, frame = -1;
        n = _netDrv->recv(id, frame, block, sizeof block);
        if (n > 0 && id == _sv.netID)
        {
            _sv._remoteFrameID = frame;
            break;
        }
        if (n > 0)
            continue; // not from the server
        // A server that never answers (or a demo without records) leaves
        // the game to its menu instead of waiting for ever.
        if (int64_t(udpClockUS() - begin) >= joinTimeoutUS)
        {
            informationf("no join block from the server: the network game stops");
            stop();
            return false;
        }
        // Half a millisecond between attempts keeps the wait from occupying the processor.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (_sv.netID == 0)
            _netDrv->notifyConnect(this);
    }
    // A block this game cannot take (another version, a level this disc
    // lacks) ends the match as the server refusing it: the player is told
    // why and goes back to the front end, the game goes on.
    char why[160];
    // The version is checked before the size, since another version may well send a block of
    // another length and the player should hear the real reason.
    if (block[0] != E_NET_PROTOCOL_VERSION)
    {
        std::snprintf(why, sizeof why, "Invalid protocol version. Server uses version %i. You've got version %i.",
                      block[0], int(E_NET_PROTOCOL_VERSION));
        return refuseJoin(MATCH_DIFFERS, why);
    }
    if (n != E_JOIN_PKT_SIZE)
    {
        std::snprintf(why, sizeof why, "Unable to recv eJoinPkt. (%i bytes recv)", n);
        return refuseJoin(MATCH_DIFFERS, why);
    }
    eJoinPkt pkt;
    pkt.read(block);
    // Checked before it becomes requestedPlayers below, which bounds the loops over the player
    // slots.
    if (pkt.playerCount == 0 || pkt.playerCount > MAX_PLAYERS)
    {
        std::snprintf(why, sizeof why, "Invalid player count in eJoinPkt (%i).", pkt.playerCount);
        return refuseJoin(MATCH_DIFFERS, why);
    }
    // The level name becomes the level this machine loads: only a plain
    // name of the level list is accepted.
    bool nameOk = pkt.game.levelName[23] == 0 && pkt.game.levelName[0] != 0;
    for (int i = 0; nameOk && pkt.game.levelName[i]; ++i)
    {
        const char c = pkt.game.levelName[i];
        nameOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    // A game that joins from its command line does so before its shell has
    // read the level table: the plain name then only names a folder under
    // "levels\\", which it cannot leave, and which must hold a level.
    if (nameOk && theGame.getCount() == 0)
        nameOk = eFS::fileExists((std::string("levels/") + pkt.game.levelName + "/misc.ini").c_str()) != 0;
    if (!nameOk || (theGame.getCount() > 0 && theGame.find(eString(pkt.game.levelName)) < 0))
    {
        char name[25] = {};
        // The name may have failed the check for lack of a terminator, so it is copied into 25
        // zeroed bytes before it is printed.
        std::memcpy(name, pkt.game.levelName, 24);
        std::snprintf(why, sizeof why, "Wrong level name in eJoinPkt: the server plays '%s', which this disc lacks",
                      escapePeerText(name).c_str());
        return refuseJoin(MATCH_NO_LEVEL, why);
    }
    informationf("_hostInfo recv'd: level: %s, #P = %i / %i, slot = %i, PM = %x, GT = %i", pkt.game.levelName,
                 pkt.connected, pkt.playerCount, pkt.slot, pkt.playersMask, pkt.game.gt);
    for (int s = 0; s < MAX_PLAYERS; ++s)
        if (pkt.playersMask & (1 << s))
            informationf("player#%i: %s, mdl=%i, avatar=%i, color=%i", s,
                         escapePeerText(pkt.players[s].nickAsText().c_str()).c_str(), pkt.players[s].model,
                         pkt.players[s].avatar, pkt.players[s].color);
    // A full server refuses the player: the match it joined ends at once,
    // with the reason on screen, and the game goes back to its front end.
    if (pkt.slot > 7)
        return refuseJoin(MATCH_REFUSED, "Server is Full.");
    // Avatars are later used as array indices. An out-of-range value becomes 0xFF, the same mark
    // as a player without an avatar.
    for (ePlayerRecord& p : pkt.players)
        if (p.avatar >= E_NET_AVATARS && p.avatar != 0xFF)
            p.avatar = 0xFF;
    // Adopted as a whole once every check has passed, so a refused block leaves the earlier host
    // info alone.
    _hostInfo = pkt;
    _currentGame = pkt.game;
    _clientIndex = pkt.slot;
    // Fills the local record first; the next line then puts it over whatever the server sent for
    // this slot.
    takeSlotAvatar(pkt.slot);
    _hostInfo.players[pkt.slot] = _localPlayerData;
    theMPGame.setActiveViewport(pkt.slot);
    theMPGame.isServer = false;
    // Lets getMaxClients() answer with the server's count until this machine has loaded the level.
    theMPGame.requestedPlayers = pkt.playerCount;
    setApplicationLevelName(pkt.game.levelName);
    return true;
}

// Leaves the driver open and returns true, so start() does not look failed. The recorded reason
// makes isMatchLost() true, and that is how the game learns to leave.
bool eNetMgr::refuseJoin(eMatchEnd why, const char* detail)
{
    theMPGame.setActiveViewport(0);
    theMPGame.isServer = false;
    endMatch(why, detail);
    return true;
}

// No screen of this game chooses an avatar before a match, and a player
// without one is not playing: no pad of its slot reaches any actor, and a
// client predicts nothing. A player that has chosen none when it takes a
// slot plays the avatar of that slot, so the first player rides the first
// hero and the second the second. Its own record carries the avatar to the
// server (in its first packets), which publishes it to every client; an
// avatar asked for with "/setAvatar" replaces it as before.
void eNetMgr::takeSlotAvatar(int slot)
{
    if (_localPlayerData.avatar != NO_AVATAR || slot < 0 || slot >= E_NET_AVATARS)
        return;
    _localPlayerData.avatar = (unsigned char)slot;
    // Remembers that the avatar came from the slot. stop() then takes it back, so a player who had
    // slot 3 and joins the next match in slot 1 gets avatar 1 and not 3.
    _avatarOfSlot = true;
}

// Also serves as the cleanup of a failed start, so it must work without a driver. The flags below
// are reset in either case.
void eNetMgr::stop()
{
    if (_avatarOfSlot)
    {
        _localPlayerData.avatar = NO_AVATAR;
        _avatarOfSlot = false;
    }
    if (_netDrv)
    {
        // Pending counts are written now, because a stopped match has no later frame to flush
        // them.
        flushReports(true);
        informationf("net: %i packets received, %i sent, %i dropped as malformed", pktsReceived, pktsSent,
                     malformedPackets);
        freeFrameMemory();
        _netDrv->disconnect();
        _netDrv->close();
        delete _netDrv;
        _netDrv = nullptr;
    }
    _netEnabled = false;
    _playDemo = false;
    _clientIndex = 0;
    _localPlayerActor = nullptr;
    theMPGame.setActiveViewport(-1);
    theMPGame.isServer = false;
    setInitialMode();
    _pendingGame = eGameRecord();
    _pendingRestart = false;
}

// Marks the current frame as the restart point and drops pending restarts. The local player actor
// is forgotten because the level it belonged to is being replaced.
void eNetMgr::preBegin()
{
    _restartFrame = _frameID;
    _pendingGameTimer = -1.0f;
    _pendingRestartTimer = -1.0f;
    _pendingRestart = false;
    _localPlayerActor = nullptr;
}

eFrameInfo* eNetMgr::newFrame(int actors)
{
    eFrameInfo* f = new eFrameInfo();
    f->rpl = new eRplBuffer();
    f->rpl->reset();
    // At least one element, so a level without actors still gets a valid array.
    f->states = new eActorState[actors > 0 ? actors : 1];
    return f;
}

void eNetMgr::deleteFrame(eFrameInfo* f)
{
    if (!f)
        return;
    delete f->rpl;
    delete[] f->states;
    delete f;
}

// Allocates everything sized by the actor count: the client's reference data, the ring of frames
// and the baseline. The old set goes first, so it can be called again when the count changes.
void eNetMgr::allocFrameMemory(int actors)
{
    freeFrameMemory();
    _numFrameActors = actors;
    _clActorInfos = new eClActorInfo[actors > 0 ? actors : 1];
    for (eFrameInfo*& f : _frames)
        f = newFrame(actors);
    _baseFrame = newFrame(actors);
}

// Nulls each pointer after deletion, so repeated calls do nothing. _clActorInfos being null is
// also the sign, tested throughout, that no level is ready for the network.
void eNetMgr::freeFrameMemory()
{
    delete[] _clActorInfos;
    _clActorInfos = nullptr;
    for (eFrameInfo*& f : _frames)
    {
        deleteFrame(f);
        f = nullptr;
    }
    deleteFrame(_baseFrame);
    _baseFrame = nullptr;
    _numFrameActors = 0;
}

// A level loaded by its path rather than from the list ("levels\\arena")
// is announced by its folder, which a joining client loads the same way;
// anything else is not announced.
static eString unlistedLevelFolder(const eString& path)
{
    const char* p = path.c_str();
    if (std::strncmp(p, "levels\\", 7) != 0 && std::strncmp(p, "levels/", 7) != 0)
        return eString();
    const char* name = p + 7;
    const size_t n = std::strlen(name);
    // The name must fit 23 characters plus terminator in the join block. "levels\\arena" gives
    // "arena"; "levels\\a\\b" gives nothing, since a separator is not an allowed character.
    if (n == 0 || n > 23)
        return eString();
    for (size_t i = 0; i < n; ++i)
    {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return eString();
    }
    return eString(name);
}

// Sets up the network side of a freshly loaded level. The actors must already exist, as the frame
// memory and the avatar table are built from Actor::theActors.
void eNetMgr::postBegin()
{
    if (_netEnabled)
    {
        const int n = Actor::theActors.count;
        allocFrameMemory(n);
        int simulated = 0;
        for (int i = 0; i < n; ++i)
            if (!Actor::theActors[i]->isNotSimulated())
                ++simulated;
        informationf("theActors.length() = %i, numSimulatedActors = %i", n, simulated);
        _levelCRC = computeLevelCRC();
        // Raised until the first exchange after the restart; while it is set, postUpdate() records
        // no input and the hooks report a client as waiting.
        _restartSync = true;
        // The level may fit fewer players than the match was opened for
        // (its heroes ride horses): those it fits are the match's slots.
        if (_isServer && _hostInfo.playerCount != getMaxClients())
        {
            _hostInfo.playerCount = (unsigned char)getMaxClients();
            updateServerInfo();
        }
        // A server that was not told a level by "/l" plays the one loaded;
        // its list name is what a joining client loads.
        if (_isServer && !_hostInfo.game.levelName[0])
        {
            eString name;
            if (eLevelDesc* d = theGame.getLevel(theGame.getCurrentLevel()))
                name = d->_name;
            else if (auto* game = dynamic_cast<eGameApplication*>(eApplication::_Current))
                name = unlistedLevelFolder(game->levelName);
            if (!name.isEmpty())
            {
                // At most 23 characters are copied, because a joining client refuses a name whose
                // last byte is not zero.
                std::strncpy(_hostInfo.game.levelName, name.c_str(), 23);
                _currentGame = _hostInfo.game;
                updateServerInfo();
            }
        }
        for (int i = 0; i < MAX_PLAYERS; ++i)
        {
            // -1 stays for avatars without a viewport in this level.
            _avatarActorIndex[i] = -1;
            if (i < theMPGame.numViewports)
                _avatarActorIndex[i] = Actor::theActors.find(theMPGame.getPlayer(i));
        }
    }
    _startMatchPending = false;
}

// The check for frame memory makes a second call harmless to the match: the avatars are cleared
// once for each level that was set up.
void eNetMgr::postEnd()
{
    if (_netEnabled && _clActorInfos)
    {
        clearAvatarsAndUpdateServerInfo();
        freeFrameMemory();
    }
    _netDataCount = 0;
    _netDataSize = 0;
}

// The acknowledged copy, the copy in flight and its length describe one exchange, so they are
// cleared together for every client.
void eNetMgr::resetNetDataCopies()
{
    for (eClInfo& c : _clients)
    {
        std::memset(c.ackNetData, 0, sizeof c.ackNetData);
        std::memset(c.inFlightNetData, 0, sizeof c.inFlightNetData);
        c.inFlightNetDataLen = 0;
    }
}

void eNetMgr::sendToActor(int avatar, eMsg* msg)
{
    if (avatar < 0 || avatar >= theMPGame.numViewports)
        return;
    if (Actor* a = theMPGame.getPlayer(avatar))
        theMPGame.send(reinterpret_cast<eObject*>(a), msg);
}

// Brings the match to its starting state, in single-player as well. Server and client run the same
// steps so that both begin with a matching baseline.
void eNetMgr::restart()
{
    _restartFrame = _frameID;
    const int players = getMaxClients();
    // Without a network match every player is enabled. For 4 players the mask is (1 << 4) - 1 =
    // 0x0F, and from 8 players on it is 0xFF.
    if (theMPGame.activeViewport < 0 || !_netEnabled)
    {
        for (int i = 0; i < players && i < theMPGame.numViewports; ++i)
            sendToActor(i, enablePlayerMsg.get());
        _enabledPlayersMask = (unsigned char)((1 << (players < 8 ? players : 8)) - 1);
        return;
    }
    if (_startMatchPending)
    {
        setReadySteadyGoMode();
        _startMatchPending = false;
    }
    // A delta record has nine bits for the actor index, so the number of actors must be limited
    // before any state is sent.
    if (Actor::theActors.count > E_MAX_NET_ACTORS)
        errorf("Too many actors (%i, max %i).", Actor::theActors.count, int(E_MAX_NET_ACTORS));
    if (!_clActorInfos || _numFrameActors != Actor::theActors.count)
        allocFrameMemory(Actor::theActors.count);
    _restartSync = true;
    for (eClInfo& c : _clients)
    {
        // While this is negative preUpdate() sends that client nothing.
        c._remoteFrameID = -1;
        c.leapFrame = -1;
    }
    resetNetDataCopies();
    const bool client = !_isServer;
    if (client)
        for (int i = 0; i < _numFrameActors; ++i)
        {
            Actor* a = Actor::theActors[i];
            eClActorInfo& r = _clActorInfos[i];
            // A client starts its per-actor reference from where the actors stand now, with no
            // packets counted yet.
            r.pos[0] = a->localSRP.position.x;
            r.pos[1] = a->localSRP.position.y;
            r.pos[2] = a->localSRP.position.z;
            for (int k = 0; k < 3; ++k)
                r.vel[k] = a->velocity[k];
            r.packets = 0;
        }
    _enabledPlayersMask = 0;
    bool used[8] = {};
    for (int i = 0; i < players && i < MAX_PLAYERS; ++i)
    {
        if (eObserver* o = i < theMPGame.numViewports ? theMPGame.getObserver(i) : nullptr)
            o->setUpdatable(false);
        const ePlayerRecord& p = _hostInfo.players[i];
        if ((_hostInfo.playersMask & (1 << i)) && p.isPlaying() && p.avatar < E_NET_AVATARS)
        {
            // Avatars are marked here, slots in the mask below. If slot 0 plays avatar 2, bit 0 is
            // set and used[2] is true, so avatars 0, 1 and 3 are the ones disabled further down.
            used[p.avatar] = true;
            updatePlayerModel(i);
            sendToActor(p.avatar, enablePlayerMsg.get());
            _enabledPlayersMask |= (unsigned char)(1 << i);
        }
    }
    for (int a = 0; a < players && a < MAX_PLAYERS; ++a)
        if (!used[a])
            sendToActor(a, disablePlayerMsg.get());
    // All observers were switched off above; a playing server gets its own one back, a client none
    // at this point.
    if (!client && _serverPlays && theMPGame.numViewports > 0)
        if (eObserver* o = theMPGame.getObserver(0))
            o->setUpdatable(true);
    buildFrameInfo(_baseFrame);
    for (int a = 0; a < players && a < MAX_PLAYERS && a < theMPGame.numViewports; ++a)
    {
        const int idx = Actor::theActors.find(theMPGame.getPlayer(a));
        if (idx < 0 || idx >= _numFrameActors)
            continue;
        eActorState& s = _baseFrame->states[idx];
        // Both sides enter the same fixed placement for the heroes, far outside any level, so a
        // delta against the baseline means the same on either end whatever their own heroes were
        // doing.
        s.pos[0] = s.pos[1] = s.pos[2] = 1000000.0f;
        s.rot[0] = s.rot[1] = s.rot[2] = 0;
        s.scale = 1.0f;
        if (client)
        {
            Actor* actor = Actor::theActors[idx];
            // The client's actors are moved there as well, so that they agree with the baseline
            // until the server's first state places them.
            actor->localSRP = eSRP(eCtorIDENTITY);
            actor->localSRP.position = ePoint3(1000000.0f, 1000000.0f, 1000000.0f);
            actor->dirtySphBound();
        }
    }
    for (eFrameInfo* f : _frames)
    {
        // Every frame of the ring starts as a copy of the baseline, so no state from before the
        // restart can serve as a reference.
        for (int i = 0; i < _numFrameActors; ++i)
            f->states[i] = _baseFrame->states[i];
        std::memcpy(f->weapons, _baseFrame->weapons, sizeof f->weapons);
        f->rpl->reset();
    }
    // Cleared after the copies were taken: the ring keeps the weapons just built while the
    // baseline itself holds none.
    std::memset(_baseFrame->weapons, 0, sizeof _baseFrame->weapons);
    _baseFrame->playersMask = 0;
    _timeSinceLastPkt = 0.0f;
    _latency30 = 0.0f;
    _time30 = 0.0f;
    // Inputs recorded before the restart must not be replayed on top of the new positions.
    g_prediction._prediction.clear();
}

// --------------------------------------------------------------- modes

void eNetMgr::setInitialMode()
{
    _hostInfo.mode = 0;
    informationf("setInitialMode");
}

void eNetMgr::setWarmupMode()
{
    _hostInfo.mode = 1;
    _hostInfo.warmup = 0;
    informationf("setWarmupMode");
}

void eNetMgr::setReadySteadyGoMode()
{
    _hostInfo.mode = 2;
    informationf("setReadySteadyGoMode");
}

void eNetMgr::requestRestart()
{
    if (_isServer)
        setupPendingRestart();
    else
        clientSay("/r");
}

void eNetMgr::requestStartMatch()
{
    clientSay("/startMatch");
}

// A request during a pending restart is ignored, so the clients are told once. The timer at -1
// means the wait for outstanding messages has not finished.
void eNetMgr::setupPendingRestart()
{
    if (_pendingRestart)
        return;
    _pendingRestart = true;
    _pendingRestartTimer = -1.0f;
    if (_isServer)
        sayToClients("/r");
}

void eNetMgr::handleConnections()
{
    if (_netDrv)
    {
        _netDrv->notifyConnect(this);
        flushReports(false);
    }
}

void eNetMgr::fadeOutActiveViewport()
{
    if (_clientIndex >= 0 && _clientIndex < theMPGame.numViewports)
        if (Actor* a = theMPGame.getPlayer(_clientIndex))
            theMPGame.sendv(reinterpret_cast<eObject*>(a), "fadeOut");
}

// Notes the reason as a side effect, so the notice appears the first time a loss is seen. The link
// is tested again in the return value because endMatch() ignores a server.
bool eNetMgr::isMatchLost()
{
    if (!_netDrv)
        return true;
    if (_netDrv->isLanDisconnected())
        endMatch(MATCH_LOST, "the network link is down");
    else if (!_isServer && _sv.netID == 0)
        endMatch(MATCH_LOST, "the link to the server is gone");
    return _matchEnd != MATCH_GOES_ON || _netDrv->isLanDisconnected() || (!_isServer && _sv.netID == 0);
}

void eNetMgr::endMatch(eMatchEnd why, const char* detail)
{
    // The first reason wins. A refusal is thus not overwritten by the lost link that follows it,
    // and a server shows no notice at all.
    if (_isServer || !_netDrv || _matchEnd != MATCH_GOES_ON)
        return;
    _matchEnd = why;
    informationf("net: the match ended: %s", detail);
    // Indexed by the eMatchEnd value, so the order here must follow that enum.
    static const char* const kNotices[] = {nullptr,
                                           "MP_MATCH_END_QUIT",
                                           "MP_MATCH_END_LOST",
                                           "MP_MATCH_END_REFUSED",
                                           "MP_MATCH_END_LEVEL",
                                           "MP_MATCH_END_DIFFERS",
                                           "MP_MATCH_END_TOO_MANY"};
    if (eApplication::_Current)
        eApplication::_Current->showNotice(kNotices[why]);
}

// ---------------------------------------------------------- frame cycle

void eNetMgr::preUpdate(float dt)
{
    if (!_netEnabled || !_clActorInfos)
        return;
    // Time in thirtieths of a second, the unit of the pending timers: a frame of 1/60 s counts
    // 0.5.
    const float t30 = dt * 30.0f;
    applyPendingRestart(t30);
    if (!_clActorInfos)
        return; // the restart replaced the level
    if (_isServer)
    {
        unsigned char netData[E_MAX_NET_DATA_SIZE] = {};
        collectNetData(netData);
        // _frameID has not advanced yet, so this is the frame the previous postUpdate() filled,
        // complete with its replication data.
        eFrameInfo* f = _frames[_frameID % E_NET_FRAMES];
        for (int c = _serverPlays ? 1 : 0; c < MAX_PLAYERS; ++c)
        {
            eClInfo& client = _clients[c];
            if (client.netID == 0)
                continue;
            client.sendTimer += dt;
            // Limits each client to about 60 packets a second however fast the server runs.
            if (client.sendTimer >= 1.0f / 60.0f && client._remoteFrameID >= 0)
                sendPacketToClient(client, c, f, netData, t30);
        }
    }
    else if (_sv.netID != 0)
    {
        _sv.sendTimer += dt;
        if (_sv.sendTimer >= 1.0f / 60.0f)
            sendPacketToServer();
    }
    statsTime += dt;
    _time30 += t30;
    _timeSinceLastPkt += dt;
    // Sits between sending and receiving: what goes out belongs to the finished frame, what comes
    // in to the new one. The demo drivers read the same counter.
    ++_frameID;
    if (_netDrv)
        _netDrv->notifyConnect(this);
    if (_isServer)
    {
        recvPacketsFromClients();
        // Opens the replication buffer of the new frame; postUpdate() closes it, with the
        // simulation writing in between.
        theReplicator.beginFrame(_frames[_frameID % E_NET_FRAMES]->rpl);
    }
    else if (_sv.netID != 0)
        recvPacketFromServer(t30);
}

void eNetMgr::postUpdate(float dt)
{
    if (!_netEnabled)
        return;
    const float t30 = dt * 30.0f;
    if (_clActorInfos)
    {
        if (_isServer)
        {
            theReplicator.endFrame();
            // Stored after the simulation under the same _frameID, ready to be sent by the next
            // preUpdate().
            buildFrameInfo(_frames[_frameID % E_NET_FRAMES]);
        }
        else if (_sv.netID != 0 && !(_restartSync || _sv._frameAck <= _restartFrame))
        {
            eApplication* app = eApplication::_Current;
            if (!app || app->getFrozenMask() == 0)
                postUpdateClientScene(dt);
            // Recorded even when the scene is frozen, so prediction has an input for each frame it
            // may have to replay.
            eClInput input;
            buildClInput(input, _clientIndex);
            g_prediction._prediction.record(input, _time30, t30);
        }
    }
    applyPendingGame(t30);
    if (pktsReceived == 500)
        dumpStats();
}

// Looks at the upper byte of the masks and disregards the lower one, counting bits that are
// waiting as well as bits sent but not acknowledged.
bool eNetMgr::hasPendingReliable(const eBaseNetInfo& info) const
{
    return ((info.dirtyMask | info.inFlightMask) & 0xFF00) != 0;
}

// A client waits for every bit and also while it has no server. A server asks just the connected
// clients for their upper byte, so one that has left cannot hold up a restart.
bool eNetMgr::reliableStillInFlight() const
{
    if (!_isServer)
        return _sv.netID == 0 || ((_sv.dirtyMask | _sv.inFlightMask) != 0);
    for (int c = _serverPlays ? 1 : 0; c < getMaxClients() && c < MAX_PLAYERS; ++c)
        if (_clients[c].netID != 0 && hasPendingReliable(_clients[c]))
            return true;
    return false;
}

// Works in two steps: first wait until nothing reliable is outstanding, then let 15 more units
// (half a second) pass. At 60 frames a second that is 30 frames after the last acknowledgement.
void eNetMgr::applyPendingGame(float t30)
{
    if (_pendingGame.levelName[0] == 0)
        return;
    if (_pendingGameTimer < 0.0f)
    {
        if (reliableStillInFlight())
            return;
        _pendingGameTimer = 0.0f;
    }
    _pendingGameTimer += t30;
    if (_pendingGameTimer < 15.0f)
        return;
    setApplicationLevelName(_pendingGame.levelName);
    setWarmupMode();
    _currentGame = _pendingGame;
    // The empty name ends the pending state; without it the level would be set again on every
    // following frame.
    _pendingGame.levelName[0] = 0;
    clearAvatarsAndUpdateServerInfo();
}

// The same two-step wait as for a level change, so the "/r" sent to the clients has arrived before
// the server restarts.
void eNetMgr::applyPendingRestart(float t30)
{
    if (!_pendingRestart)
        return;
    if (_pendingRestartTimer < 0.0f)
    {
        if (reliableStillInFlight())
            return;
        _pendingRestartTimer = 0.0f;
    }
    _pendingRestartTimer += t30;
    if (_pendingRestartTimer < 15.0f)
        return;
    // Cleared before the restart runs, so the request is already settled if the restart comes back
    // into this manager.
    _pendingRestart = false;
    if (eApplication::_Current)
        eApplication::_Current->restartScene();
    else
        restart();
}

void eNetMgr::setApplicationLevelName(const char* name)
{
    if (!eApplication::_Current)
        return;
    // The shell loads a listed level by "levels\\" and its list name.
    eString path(name);
    // A bare list name such as "arena" becomes "levels\\arena"; a name that already contains a
    // separator is taken as a path and left alone.
    if (!std::strchr(name, '\\') && !std::strchr(name, '/'))
        path = eString("levels\\") += eString(name);
    // The reference keeps the message alive for the length of the send and releases it afterwards.
    eRef<eStringMsg> msg = new eStringMsg("setUserLevelName", path);
    theMPGame.send(eApplication::_Current, msg.get());
}

// ------------------------------------------------------------- installs

void installNetGameFlow()
{
    // The menu commands start, stop and host matches.
    eDod2Gamelet::_NetHooks.hasHostName = [] { return theNetMgr.hasHostName(); };
    eDod2Gamelet::_NetHooks.setHostName = [](const char* name) { theNetMgr.setHostName(eString(name)); };
    eDod2Gamelet::_NetHooks.start = [](bool asClient) { return theNetMgr.start(asClient); };
    eDod2Gamelet::_NetHooks.stop = [] { theNetMgr.stop(); };
    eDod2Gamelet::_NetHooks.requestStartMatch = [] { theNetMgr.requestStartMatch(); };
    // Level loading brackets the match's level.
    eDod2Gamelet::_Hooks.netPreBegin = [] { theNetMgr.preBegin(); };
    eDod2Gamelet::_Hooks.netPostBegin = [] { theNetMgr.postBegin(); };
    eDod2Gamelet::_Hooks.netPostEnd = [] { theNetMgr.postEnd(); };
    eDod2Gamelet::_Hooks.handleConnections = [] { theNetMgr.handleConnections(); };
    eDod2Gamelet::_Hooks.isMatchLost = [] { return theNetMgr.isMatchLost(); };
    // A level that fits fewer players than the client's match has.
    eGameApplication::_Hooks.refuseMatch = [](const char* why) {
        theNetMgr.endMatch(eNetMgr::MATCH_TOO_MANY, why);
    };
    // The application's frame runs the match around its sub-steps.
    eApplication::_NetHooks.start = [](bool flag) {
        // Must come first: the options decide the role and may switch networking on, and start()
        // returns at once while it is off.
        theNetMgr.applyOptions();
        return theNetMgr.start(flag);
    };
    eApplication::_NetHooks.stop = [] { theNetMgr.stop(); };
    eApplication::_NetHooks.restart = [] { theNetMgr.restart(); };
    eApplication::_NetHooks.requestRestart = [] { theNetMgr.requestRestart(); };
    eApplication::_NetHooks.preUpdate = [](float dt) { theNetMgr.preUpdate(dt); };
    eApplication::_NetHooks.postUpdate = [](float dt) { theNetMgr.postUpdate(dt); };
    // A client simulates nothing until the server's first frame after its
    // restart arrived.
    eApplication::_NetHooks.isClientWaiting = [] {
        // Requires frame memory, so a client counts as waiting only after postBegin() has set up
        // its level.
        return theNetMgr._netEnabled && theNetMgr._netDrv && !theNetMgr._isServer && theNetMgr._clActorInfos &&
               theNetMgr._restartSync;
    };
    eApplication::_NetHooks.isClientWithoutSlot = [] {
        // True while the client index is negative, that is, before a slot is known.
        return theNetMgr._netEnabled && theNetMgr._netDrv && !theNetMgr._isServer && theNetMgr._clientIndex < 0;
    };
    // A dedicated server draws nothing of its own.
    eApplication::_NetHooks.isLocalView = [] {
        return !(theNetMgr._netEnabled && theNetMgr._isServer && !theNetMgr._serverPlays);
    };
    eApplication::_NetHooks.isMPServer = [] { return theMPGame.isMPServer(); };
    eApplication::_NetHooks.hasActiveViewport = [] { return theNetMgr._netEnabled && theMPGame.activeViewport >= 0; };
}

void installNetPlayers()
{
    // The player viewports show the avatars chosen for the match.
    eMPGame::_Hooks.playerAvatar = [](int slot) { return int(theNetMgr.getPlayerAvatar(slot)); };
    // The application asks which player of a match is this console's.
    eApplication::_NetHooks.localClientIndex = [] { return theNetMgr.getClientIndex(); };
    // A client shows the connecting message until the server's first frame.
    eApplication::_NetHooks.isHoldingConnectingMessage = [] {
        // Unlike isClientWaiting this does not ask for frame memory, so the message can also stay
        // up while the level is still loading.
        return theNetMgr._netEnabled && theNetMgr._netDrv && !theNetMgr._isServer && theNetMgr._restartSync;
    };
    // The pad gadgets find their player's pad and camera through the slot
    // of the actor's avatar, and leave a client's own player to it.
    ePadGadget::_NetHooks.getLocalPlayerActor = [] { return theNetMgr.getLocalPlayerActor(); };
    ePadGadget::_NetHooks.convertAvatarToPlayer = [](unsigned char avatar) {
        return theNetMgr.convertAvatarToPlayer(avatar);
    };
    // The AI's observer lookup converts avatars while a match runs.
    theActorHelperNetHooks.isMatchRunning = [] { return theNetMgr._netDrv != nullptr; };
    theActorHelperNetHooks.convertAvatarToPlayer = [](unsigned char avatar) {
        return theNetMgr.convertAvatarToPlayer(avatar);
    };
    // Actors run their state code on a client only when they are its own
    // player's (or simulated everywhere).
    Actor::_IsLocalPlayerActor = [](Actor* actor) { return theNetMgr.isLocalPlayers(actor); };
    // Each player's history gadget carries its avatar's replicated bytes.
    eHistory::_Hooks.setPlayerHistory = [](int player, eReplicationClient* history) {
        // Checked against the table size because the index comes from outside.
        // getCurrentReplicationClient() finds the entry again through the player's avatar.
        if (player >= 0 && player < eNetMgr::MAX_PLAYERS)
            theNetMgr._clients[player].rplClient = history;
    };
}
