// eNetMgr: frame packets between server and clients, the clients' input,
// the replay of predicted moves and the smoothing of server-driven actors.
//
// Every received packet is parsed whole with a bounded reader before any of
// it is applied: a field past the end, an actor index beyond the level's
// actors, a replication frame longer than the packet or a net data entry
// the table does not hold drops the whole packet (counted as malformed);
// the connection stays. Stale or duplicated packets are dropped too: the
// datagrams may come late, twice or not at all.
#include "game/net/NetMgr.h"

#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/net/Wire.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ReplicationClient.h"
#include "engine/script/actor/Replicator.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A button's position in this table is its bit in eClInput::buttons. buildClInput and applyClInput
// both rely on it, so changing the order changes the packet format.
const unsigned char kButtons[6] = {6, 7, 8, 9, 23, 24};

// Takes one send interval off the timer and caps what is left at half an interval. After a long
// frame a timer of 0.1 s falls to 1/120 s instead of 0.083 s, so the delay is not made up with a
// burst of packets.
void updateSendTimer(eBaseNetInfo& info)
{
    info.sendTimer = std::min(info.sendTimer - 1.0f / 60.0f, 1.0f / 120.0f);
}

} // namespace

// A frame packet read whole before anything of it is applied.
struct eServerPkt
{
    // netData, cbRpl, actors and rpl point into the received packet and own nothing, so this
    // struct must not outlive the receive buffer.
    int ack = 0;
    uint64_t startUS = 0;
    float sceneTime = 0.0f;
    uint16_t hdr = 0;
    uint32_t crc = 0;
    uint16_t relMask = 0;
    ePlayerRecord records[8];
    char text[E_TEXT_BUFFER_SIZE + 1] = {};
    // -1 means that the packet had no text block; 0 is a block that is present but empty.
    int textLen = -1;
    const unsigned char* netData = nullptr;
    int netDataLen = 0;
    unsigned char playersMask = 0;
    unsigned char weaponMask = 0;
    unsigned char weapons[8] = {};
    float cbDt30 = 0.0f;
    eActorState cbState;
    const unsigned char* cbRpl = nullptr;
    int cbRplLen = 0;
    const unsigned char* actors = nullptr;
    int actorsLen = 0;
    // The number of replication frames held in rpl, oldest first.
    int k = 0;
    const unsigned char* rpl = nullptr;
    int rplLen = 0;
};

// ------------------------------------------------------------ frame numbers

eBaseNetInfo::eFrameVerdict eBaseNetInfo::takeFrame(int frame)
{
    // After a restart _remoteFrameID is -1, and lastFrameTaken still tells where the peer's stream
    // was.
    const int last = _remoteFrameID >= 0 ? _remoteFrameID : lastFrameTaken;
    // The difference is taken in 64 bits because a frame number from the network can be any int. A
    // start of -1 (none) never matches.
    const auto followsOn = [frame](int from) {
        return from >= 0 && frame > from && int64_t(frame) - from <= E_MAX_FRAME_LEAP;
    };
    // Example with 100 as the last frame: 101 to 4196 are NEXT, and 100 or 50 is STALE. 10000 is
    // OUT and remembered in leapFrame; 10001 then follows on from it and is a JUMP, with 100 kept
    // in leftFrame. If 101 arrives next, it follows on from 100 and is BACK.
    eFrameVerdict verdict;
    if (last < 0 || followsOn(last))
        verdict = FRAME_NEXT;
    else if (frame <= last && int64_t(last) - frame < E_MAX_FRAME_LEAP)
        return FRAME_STALE;
    else if (followsOn(leftFrame))
    {
        verdict = FRAME_BACK;
        leftFrame = -1;
    }
    else if (followsOn(leapFrame))
    {
        verdict = FRAME_JUMP;
        leftFrame = last;
    }
    else
    {
        leapFrame = frame;
        return FRAME_OUT;
    }
    // Any frame taken clears the remembered leap, so two far-off packets with a good one between
    // them make no jump. A stale packet returns earlier and leaves leapFrame as it was.
    leapFrame = -1;
    _remoteFrameID = lastFrameTaken = frame;
    return verdict;
}

// ------------------------------------------------------------------ input

void eNetMgr::buildClInput(eClInput& input, int slot)
{
    // The local player's input is read from pad 1, the pad that applyClInput writes for pad 0. Pad
    // 0 is made active again before returning.
    eInputManager::setActivePad(1);
    input.buttons = 0;
    for (int b = 0; b < 6; ++b)
        if (eInputManager::isDown(kButtons[b]))
            input.buttons |= (unsigned char)(1 << b);
    // Scales a stick to -127..127, cutting off the fraction: 0.5 becomes 63. NaN fails every
    // comparison and gives 0. -128 is never produced, so dividing by 127 on the other side stays
    // within -1..1.
    auto stick = [](float v) {
        const float s = v * 127.0f;
        return (signed char)(s > 127.0f ? 127 : s < -127.0f ? -127 : (s == s ? int(s) : 0));
    };
    input.lx = stick(eInputManager::getLX());
    input.ly = stick(eInputManager::getLY());
    eInputManager::setActivePad(0);
    if (slot >= 0 && slot < theMPGame.numViewports)
        if (eObserver* o = theMPGame.getObserver(slot))
        {
            input.dir[0] = o->dir.x;
            input.dir[1] = o->dir.y;
            input.dir[2] = o->dir.z;
        }
}

// Puts a player's input where the simulation reads it: buttons and stick into pad number pad + 1,
// the view direction into the slot's observer. The server calls it with each client's packet, and
// a client uses it to restore its own live input after a replay.
void eNetMgr::applyClInput(const eClInput& input, int slot, int pad)
{
    ePadDevice* p = eInputManager::getPad(pad + 1);
    for (int b = 0; b < 6; ++b)
        p->cur.buttons[kButtons[b]] = (input.buttons >> b) & 1;
    p->cur.leftStick.x = float(input.lx) / 127.0f;
    p->cur.leftStick.y = float(input.ly) / 127.0f;
    const float len2 = input.dir[0] * input.dir[0] + input.dir[1] * input.dir[1] + input.dir[2] * input.dir[2];
    // A direction from the peer that is no direction is not applied.
    if (!(len2 > 1e-12f) || !std::isfinite(len2))
        return;
    if (slot >= 0 && slot < theMPGame.numViewports)
        if (eObserver* o = theMPGame.getObserver(slot))
            o->setDir(ePoint3(input.dir[0], input.dir[1], input.dir[2]));
}

// ------------------------------------------------------------ frame records

void eNetMgr::buildFrameInfo(eFrameInfo* frame)
{
    if (!frame)
        return;
    // Both limits are needed: the level's actor list may be longer or shorter than the number of
    // states the frame was made for.
    const int n = std::min(_numFrameActors, Actor::theActors.count);
    for (int i = 0; i < n; ++i)
        buildActorState(&frame->states[i], Actor::theActors[i]);
    for (int s = 0; s < MAX_PLAYERS && s < getMaxClients(); ++s)
        frame->weapons[s] = _clients[s].weapon;
    frame->playersMask = _hostInfo.playersMask;
}

// ---------------------------------------------------------- client -> server

void eNetMgr::sendPacketToServer()
{
    updateSendTimer(_sv);
    eClInput input;
    buildClInput(input, _clientIndex);
    if (_clientIndex >= 0 && _clientIndex < MAX_PLAYERS)
        input.weapon = _clients[_clientIndex].weapon;
    unsigned char buf[E_NET_PKT_SIZE];
    eWireWriter w(buf, sizeof buf);
    // An acknowledgement of -1 is below the server's _restartFrame, which makes sendPacketToClient
    // set header bit 0x4000 again; checkRestartSync waits for that bit.
    w.s32(_restartSync && _serverRestartedFirst ? -1 : _sv._remoteFrameID);
    unsigned char flags = (unsigned char)(_sv.recvToggle & 1);
    unsigned char* flagsAt = w.p;
    w.u8(0);
    w.zeros(3);
    input.write(w);
    // The player record goes out with every packet until the server has acknowledged one of this
    // client's frames, so losing the first packets does no harm.
    if (_sv._frameAck < 0)
    {
        flags |= 2;
        _localPlayerData.write(w);
    }
    // Only one reliable block is in flight at a time. Until its fate is known, new commands
    // collect in queuedText and leave together in the next block.
    if (_sv.inFlightMask == 0 && _sv.dirtyMask != 0)
    {
        flags |= (unsigned char)(_sv.dirtyMask & 0xFF);
        if (_sv.dirtyMask & 4)
        {
            w.reserve(1 + _sv.queuedTextLen, "cl: cli: textblk: buffer overrun.");
            w.u8((unsigned char)_sv.queuedTextLen);
            w.bytes(_sv.queuedText, _sv.queuedTextLen);
        }
        _sv.inFlightMask = _sv.dirtyMask;
        _sv.dirtyMask = 0;
        // The block counts as decided once the peer acknowledges this frame or a later one.
        _sv.reliableFrame = _frameID;
        _sv.reliableSendCount++;
        // The extra byte copies the terminating zero along with the text.
        std::memcpy(_sv.inFlightText, _sv.queuedText, size_t(_sv.queuedTextLen) + 1);
        _sv.inFlightTextLen = _sv.queuedTextLen;
        _sv.queuedText[0] = 0;
        _sv.queuedTextLen = 0;
    }
    *flagsAt = flags;
    _sv.sendTimes[_frameID % E_NET_FRAMES] = _time30;
    _netDrv->send(_sv.netID, _frameID, buf, w.length());
    bytesSent += w.length();
    ++pktsSent;
}

void eNetMgr::recvPacketsFromClients()
{
    if (!_netDrv)
        return;
    unsigned char buf[E_NET_PKT_SIZE];
    for (;;)
    {
        int id = 0, frame = 0;
        const int n = _netDrv->recv(id, frame, buf, sizeof buf);
        if (n <= 0)
            break;
        processClientPacket(id, frame, buf, n);
    }
}

bool eNetMgr::processClientPacket(int netID, int frame, const unsigned char* data, int size)
{
    if (size < 24)
        return true;
    int slot = -1;
    // When the server plays itself, slot 0 is its own player and has no connection. A netID of 0
    // marks a free slot and must not match a packet.
    for (int s = _serverPlays ? 1 : 0; s < MAX_PLAYERS; ++s)
        if (netID != 0 && _clients[s].netID == netID)
            slot = s;
    if (slot < 0)
    {
        _unknownPeerReport.note(reportClockUS(), true, "WARNING: sv: unknown client netID '%i'.", netID);
        return false;
    }
    eClInfo& c = _clients[slot];
    eWireReader r(data, size);
    const int ack = r.s32();
    const unsigned char flags = r.u8();
    r.skip(3);
    eClInput input;
    input.read(r);
    ePlayerRecord record;
    if (flags & 2)
        record.read(r);
    // The reader is copied at the start of the text, and r then skips over it only to check its
    // length. The commands run from the copy at the end, after the whole packet has been accepted.
    eWireReader text = r;
    if (flags & 4)
        r.skip(r.u8());
    // A packet that reaches past its end, acknowledges a frame not yet sent,
    // or comes again or late is dropped whole.
    char who[24];
    std::snprintf(who, sizeof who, "player %i", slot);
    // acceptFrame must come last in this chain because it advances the peer's frame stream. A
    // malformed packet must not move _remoteFrameID, or good packets after it could look stale.
    if (!r.ok || ack < -1 || ack >= _frameID || !acceptFrame(c, frame, who))
    {
        ++malformedPackets;
        return false;
    }
    if (input.weapon < E_MAX_WEAPONS)
        c.weapon = input.weapon;
    bytesReceived += size;
    ++pktsReceived;
    c._frameAck = ack;
    // The client flips its toggle once for each reliable block it takes. Once it acknowledges the
    // block's frame or a later one, a changed toggle means the block arrived, and an unchanged one
    // means it was lost. With the block in frame 40, an acknowledgement of 41 and the old toggle
    // show that frame 40 never came.
    if (c.inFlightMask && ack >= c.reliableFrame)
    {
        if ((flags & 1) != c.ackToggle)
        {
            c.ackToggle = flags & 1;
            c.reliableTransmited();
        }
        else
            c.reliableDropped();
    }
    latencySum += _frameID - ack;
    applyClInput(input, slot, slot);
    if (flags & 2)
    {
        // Avatars index tables of eight entries, so a larger number from the peer is turned into
        // 0xFF, no avatar.
        if (record.avatar >= E_NET_AVATARS && record.avatar != 0xFF)
            record.avatar = 0xFF;
        _hostInfo.players[slot] = record;
        _hostInfo.players[slot].nick[E_MAX_NICK_CHARS] = 0;
        updatePlayerColor(slot);
        dirtyToNotifyOtherClients(1 << slot, -1);
        updatePlayerModel(slot);
        updateServerInfo();
    }
    // Bits 0 and 1 are the toggle and the player record; any higher bit means a reliable block.
    // The toggle must flip exactly once per block, which holds because acceptFrame has already
    // dropped repeated packets.
    if (flags & 0xFC)
    {
        c.recvToggle ^= 1;
        if (flags & 4)
            unpackAndDispachTextCommands(text, slot);
    }
    return true;
}

// ---------------------------------------------------------- server -> client

void eNetMgr::sendPacketToClient(eClInfo& client, int slot, eFrameInfo* frame, const unsigned char* netData,
                                 float dt30)
{
    updateSendTimer(client);
    unsigned char buf[E_NET_PKT_SIZE];
    eWireWriter w(buf, sizeof buf);
    w.bytes("frm!", 4);
    w.s32(client._remoteFrameID);
    w.u64(eApplication::_StartFrameUS);
    w.f32(sceneTime());
    // The header word is filled in at the end. Its bits 0 to 9 count the actor records, and the
    // others announce parts: 0x400 players mask, 0x800 client block, 0x1000 weapons, 0x4000
    // checksum, 0x8000 reliable block. 0x2000 is the acknowledging toggle.
    unsigned char* hdrAt = w.p;
    w.u16(0);
    w.u16(0);
    uint16_t hdr = client.recvToggle ? 0x2000 : 0;
    // The level checksum is repeated until the client acknowledges a frame from the restart or
    // later, so a lost packet cannot hide it.
    if (client._frameAck < _restartFrame)
    {
        hdr |= 0x4000;
        w.u32(_levelCRC);
    }
    // Net data is compared with what this client has confirmed, and only while nothing is in
    // flight: inFlightNetData must keep describing the block that was sent.
    if (client.inFlightMask == 0 && std::memcmp(client.ackNetData, netData, size_t(_netDataSize)) != 0)
        client.dirtyMask |= 0x400;
    if (client.inFlightMask == 0 && client.dirtyMask != 0)
    {
        hdr |= 0x8000;
        w.reserve(2, "sv: pkt/nicks buffer overrun.");
        w.u16le(client.dirtyMask);
        for (int s = 0; s < MAX_PLAYERS; ++s)
            if (client.dirtyMask & (1 << s))
            {
                w.reserve(E_PLAYER_RECORD_SIZE, "sv: pkt/nicks buffer overrun.");
                _hostInfo.players[s].write(w);
            }
        if (client.dirtyMask & 0x200)
        {
            w.reserve(1 + client.queuedTextLen, "sv: pkt: textblk: buffer overrun.");
            w.u8((unsigned char)client.queuedTextLen);
            w.bytes(client.queuedText, client.queuedTextLen);
        }
        if (client.dirtyMask & 0x400)
        {
            // Only entries that differ from the confirmed copy are written, but the whole snapshot
            // is kept, as the live buffers may change again before the acknowledgement comes.
            w.p = putNetData(w.p, w.end, client.ackNetData, netData, "sv: netData");
            std::memcpy(client.inFlightNetData, netData, size_t(_netDataSize));
            client.inFlightNetDataLen = _netDataSize;
        }
        client.inFlightMask = client.dirtyMask;
        client.dirtyMask = 0;
        client.reliableFrame = _frameID;
        client.reliableSendCount++;
        std::memcpy(client.inFlightText, client.queuedText, size_t(client.queuedTextLen) + 1);
        client.inFlightTextLen = client.queuedTextLen;
        client.queuedText[0] = 0;
        client.queuedTextLen = 0;
    }
    eFrameInfo* base;
    float baseTime;
    // The acknowledged frame can be the base only while the ring of 64 still holds it. At frame
    // 200 an acknowledgement of 150 is found in entry 22, but entry 8 of frame 136 now belongs to
    // frame 200, so the baseline is used instead.
    if (client._frameAck >= 0 && _frameID - client._frameAck < E_NET_FRAMES)
    {
        base = _frames[client._frameAck % E_NET_FRAMES];
        baseTime = client.sendTimes[client._frameAck % E_NET_FRAMES];
    }
    else
    {
        base = _baseFrame;
        baseTime = 0.0f;
        client.lastBaselineAck = client._frameAck;
    }
    if (frame->playersMask != base->playersMask)
    {
        hdr |= 0x400;
        w.reserve(1, "sv: pkt/playersMask buffer overrun.");
        w.u8(frame->playersMask);
    }
    {
        w.reserve(1 + MAX_PLAYERS, "sv: pkt/weapon buffer overrun.");
        // The mask byte is written before it is known whether any weapon changed. If none did, the
        // write position goes back and the part is left out.
        unsigned char* maskAt = w.p;
        w.u8(0);
        unsigned char mask = 0;
        for (int s = 0; s < getMaxClients() && s < MAX_PLAYERS; ++s)
            if (s != slot && frame->weapons[s] != base->weapons[s])
            {
                mask |= (unsigned char)(1 << s);
                w.u8(frame->weapons[s]);
            }
        if (mask)
        {
            *maskAt = mask;
            hdr |= 0x1000;
        }
        else
            w.p = maskAt;
    }
    const unsigned char avatar = getPlayerAvatar(slot);
    if (avatar < E_NET_AVATARS && _clients[avatar].rplClient && _avatarActorIndex[avatar] >= 0 &&
        _avatarActorIndex[avatar] < _numFrameActors)
    {
        w.reserve(332, "sv: pkt/client buffer overrun.");
        w.f32(dt30);
        frame->states[_avatarActorIndex[avatar]].writeWhole(w);
        unsigned char bytes[256];
        int n = _clients[avatar].rplClient->packBytes(bytes);
        // The length travels in one byte, so at most 255 bytes can be sent.
        n = std::clamp(n, 0, 255);
        w.u8((unsigned char)n);
        w.bytes(bytes, n);
        hdr |= 0x800;
    }
    client.sendTimes[_frameID % E_NET_FRAMES] = _time30;
    const float elapsed = _time30 - baseTime;
    int count = 0;
    const int actors = std::min(_numFrameActors, Actor::theActors.count);
    for (int i = 0; i < actors; ++i)
    {
        Actor* a = Actor::theActors[i];
        // applyActorRecords and extrapolate use the same test, so client and server agree on which
        // actors are driven by records.
        if (!a->isNotSimulated())
            continue;
        const bool running = (a->flags & eNode::UPDATABLE) && (a->flags & eNode::ENABLED) && a->throwerIndex != -2 &&
                             !a->anim.isPaused();
        // The time since the base frame is passed only for an actor whose animation is running;
        // for the others no time counts as passed.
        const unsigned int bits = compare(base->states[i], frame->states[i], running ? elapsed : 0.0f);
        if (!bits)
            continue;
        w.reserve(74, "sv: pkt/as buffer overrun.");
        // The index is the actor's place in theActors, which means the same actor only if both
        // machines loaded the same level.
        writeActorRecord(w, i, fieldsFromCompare(bits), frame->states[i]);
        ++count;
    }
    // Counts the replication frames the client has not confirmed. At frame 10 with 7 acknowledged,
    // k is 3 and frames 8, 9 and 10 are sent; with nothing acknowledged, it is all frames from 0.
    // The ring limits it to 64.
    int k = client._frameAck == -1 ? _frameID + 1 : _frameID - client._frameAck;
    if (k <= 0)
        errorf("sv: ack problem (local _frameID = %i, _frameAck = %i)", _frameID, client._frameAck);
    k = std::min(k, int(E_NET_FRAMES));
    w.reserve(1, "sv: pkt/rplh buffer overrun.");
    w.u8((unsigned char)k);
    // Frames go out oldest first, so the client can skip those it has played and run the rest in
    // order.
    for (int f = _frameID - k + 1; f <= _frameID; ++f)
    {
        const eRplBuffer* rpl = _frames[((f % E_NET_FRAMES) + E_NET_FRAMES) % E_NET_FRAMES]->rpl;
        // A replication frame begins with its length, which includes those two bytes, so 2 is the
        // smallest valid size.
        const int size = std::clamp(rpl->frameSize, 2, int(E_MAX_RPL_BUFFER_SIZE));
        w.reserve(size, "sv: pkt/rpl buffer overrun.");
        if (rpl->frameSize >= 2)
            w.bytes(rpl->data, size);
        else
        {
            w.u16(2); // a frame never closed travels empty
        }
    }
    // The count has ten bits, enough for E_MAX_NET_ACTORS (450).
    hdr |= uint16_t(count & 0x3FF);
    putBE16(hdrAt, hdr);
    _netDrv->send(client.netID, _frameID, buf, w.length());
    rplFramesSent += k;
    bytesSent += w.length();
    ++pktsSent;
}

void eNetMgr::recvPacketFromServer(float dt30)
{
    if (!_netDrv)
        return;
    unsigned char buf[E_NET_PKT_SIZE];
    for (;;)
    {
        int id = _sv.netID, frame = 0;
        const int n = _netDrv->recv(id, frame, buf, sizeof buf);
        if (n <= 0)
            break;
        processServerPacket(id, frame, buf, n, dt30);
    }
    // Runs once a frame after all waiting packets, also when none came, so that actors keep moving
    // between packets.
    extrapolate(dt30);
}

// Reads a frame packet whole, checking every length, count and index
// against the packet's end and this machine's tables; false for a packet to
// drop. Nothing is applied yet.
bool eNetMgr::readServerPacket(const unsigned char* data, int size, eServerPkt& p)
{
    // r.ok tells whether all reads stayed inside the packet, and ok whether the values make sense;
    // both must hold at the end.
    eWireReader r(data, size);
    unsigned char magic[4];
    r.bytes(magic, 4);
    p.ack = r.s32();
    p.startUS = r.u64();
    p.sceneTime = r.f32();
    p.hdr = r.u16();
    r.u16();
    bool ok = std::memcmp(magic, "frm!", 4) == 0;
    if (p.hdr & 0x4000)
        p.crc = r.u32();
    // The call stands before && ok so that it runs even after a wrong magic.
    if (p.hdr & 0x8000)
        ok = readServerReliable(r, p) && ok;
    if (p.hdr & 0x400)
        p.playersMask = r.u8();
    if (p.hdr & 0x1000)
    {
        p.weaponMask = r.u8();
        for (int s = 0; s < MAX_PLAYERS; ++s)
            if (p.weaponMask & (1 << s))
                p.weapons[s] = r.u8();
    }
    if (p.hdr & 0x800)
    {
        p.cbDt30 = r.f32();
        p.cbState.readWhole(r);
        p.cbRplLen = r.u8();
        p.cbRpl = r.p;
        r.skip(p.cbRplLen);
    }
    p.actors = r.p;
    const int count = p.hdr & 0x3FF;
    for (int i = 0; i < count && ok && r.ok; ++i)
    {
        int index;
        unsigned short fields;
        eActorState s;
        bool bad;
        readActorRecord(r, index, fields, s, bad);
        // applyActorRecords uses the index on _clActorInfos and on theActors without checking
        // again, so it must fit both here.
        if (index >= _numFrameActors || index >= Actor::theActors.count)
            ok = false;
    }
    p.actorsLen = int(r.p - p.actors);
    p.k = r.u8();
    p.rpl = r.p;
    // These are the limits the sender keeps: at least the current frame, at most the 64 of its
    // ring.
    if (r.ok && (p.k < 1 || p.k > E_NET_FRAMES))
        ok = false;
    for (int f = 0; f < p.k && ok && r.ok; ++f)
    {
        const int len = r.u16();
        // A length below 2 cannot cover its own two bytes and would make the skip below negative.
        if (len < 2)
            ok = false;
        r.skip(len - 2);
    }
    p.rplLen = int(r.p - p.rpl);
    return ok && r.ok && p.ack >= -1;
}

// The reliable block's player records, text and net data block. A net data
// block this machine's table cannot hold means the server's tables differ:
// after repeated failures the match ends.
bool eNetMgr::readServerReliable(eWireReader& r, eServerPkt& p)
{
    p.relMask = r.u16le();
    for (int s = 0; s < MAX_PLAYERS; ++s)
        if (p.relMask & (1 << s))
            p.records[s].read(r);
    if (p.relMask & 0x200)
    {
        // The length is one byte, so at most 255 characters go into the 257-byte buffer and a
        // terminating zero remains.
        p.textLen = r.u8();
        r.bytes(p.text, p.textLen);
    }
    if (!(p.relMask & 0x400))
        return true;
    bool ok = true;
    p.netData = r.p;
    const int m = r.u8();
    for (int i = 0; i < m && ok && r.ok; ++i)
    {
        const int index = r.u8();
        if (index >= _netDataCount)
            ok = false;
        else
            r.skip(_netData[index].size);
    }
    p.netDataLen = int(r.p - p.netData);
    // A block cut short by the packet's end says nothing about the tables, so only complete blocks
    // that do not fit are counted. processServerPacket sets the count back to 0 with each accepted
    // packet.
    if (!ok && r.ok && ++_badNetDataBlocks >= 8)
    {
        endMatch(MATCH_DIFFERS, "eight net data blocks in a row did not fit this game's table (its level differs "
                                "from the server's)");
        _sv.netID = 0;
    }
    return ok;
}

bool eNetMgr::acceptFrame(eBaseNetInfo& info, int frame, const char* who)
{
    // Read before takeFrame, which overwrites these fields, so that the log line can name the old
    // position.
    const int last = info._remoteFrameID >= 0 ? info._remoteFrameID : info.lastFrameTaken;
    const eBaseNetInfo::eFrameVerdict verdict = info.takeFrame(frame);
    if (verdict == eBaseNetInfo::FRAME_OUT)
        _leapReport.note(reportClockUS(), true, "net: a packet of %s leaps from frame %i to %i: dropped", who, last,
                         frame);
    else if (verdict == eBaseNetInfo::FRAME_JUMP)
        _leapReport.note(reportClockUS(), true, "net: the packets of %s go on from frame %i, far from %i", who, frame,
                         last);
    else if (verdict == eBaseNetInfo::FRAME_BACK)
        _leapReport.note(reportClockUS(), true,
                         "net: the packets of %s go on from before frame %i: the ones from there to %i were not "
                         "its own",
                         who, frame, last);
    if (&info == &_sv && verdict == eBaseNetInfo::FRAME_JUMP)
    {
        // The replication frames of the stream jumped to are all new; those
        // of the one left are kept for a way back.
        _lastPktBeforeJump = _lastPktRemoteFrameID;
        // -1 makes playServerReplication play all of the packet's frames. If frame 100 was the
        // last one played before a jump and 101 then brings the stream back, the saved 100 is
        // restored and just one frame is played.
        _lastPktRemoteFrameID = -1;
    }
    else if (&info == &_sv && verdict == eBaseNetInfo::FRAME_BACK)
        _lastPktRemoteFrameID = _lastPktBeforeJump;
    return verdict == eBaseNetInfo::FRAME_NEXT || verdict == eBaseNetInfo::FRAME_JUMP ||
           verdict == eBaseNetInfo::FRAME_BACK;
}

// The level checksum and the post-restart resync; true when the rest of the
// packet after its reliable part is to be skipped.
bool eNetMgr::checkRestartSync(const eServerPkt& p)
{
    // While this client waits for the server's restart, a packet without the flag still belongs to
    // the old match, so only its reliable part is used.
    if (!(p.hdr & 0x4000))
        return _restartSync;
    // The awaited restart frame: the wait ends, and the server's time is taken over so that no
    // step is measured across the restart.
    if (_restartSync)
    {
        _restartSync = false;
        _serverRestartedFirst = false;
        _sv.lastServerTime = p.sceneTime;
        return false;
    }
    if (_pendingGameTimer >= 0.0f || _pendingRestartTimer >= 0.0f)
    {
        _serverRestartedFirst = true;
        return true;
    }
    return false;
}

// The acknowledgement of our reliable block, then the server's: player
// records, text commands and net data; the players mask and weapons.
void eNetMgr::applyServerReliable(const eServerPkt& p)
{
    _sv._frameAck = p.ack;
    // The same toggle rule as in processClientPacket, here for the commands this client sent.
    if (_sv.inFlightMask && p.ack >= _sv.reliableFrame)
    {
        const int toggle = (p.hdr & 0x2000) ? 1 : 0;
        if (toggle != _sv.ackToggle)
        {
            _sv.ackToggle = toggle;
            _sv.reliableTransmited();
        }
        else
            _sv.reliableDropped();
    }
    if (p.hdr & 0x8000)
    {
        // Flipped once per block whatever it contains; the next packet to the server carries the
        // new value as the block's receipt.
        _sv.recvToggle ^= 1;
        for (int s = 0; s < MAX_PLAYERS; ++s)
        {
            if (!(p.relMask & (1 << s)))
                continue;
            ePlayerRecord rec = p.records[s];
            if (rec.avatar >= E_NET_AVATARS && rec.avatar != 0xFF)
                rec.avatar = 0xFF;
            _hostInfo.players[s] = rec;
            updatePlayerModel(s);
            updatePlayerEnable(s, rec.isPlaying());
            // A change of this client's own slot also changes which actor it predicts, so the
            // pointer is renewed from the avatar.
            if (rec.isPlaying() && s == _clientIndex && rec.avatar < theMPGame.numViewports)
                _localPlayerActor = theMPGame.getPlayer(rec.avatar);
        }
        if (p.textLen >= 0)
        {
            // The dispatcher expects a length byte followed by the text, so the block is put
            // together again. The sender -1 stands for the server, as clients have slots from 0.
            unsigned char block[E_TEXT_BUFFER_SIZE + 1];
            block[0] = (unsigned char)p.textLen;
            std::memcpy(block + 1, p.text, size_t(p.textLen));
            eWireReader tr(block, p.textLen + 1);
            unpackAndDispachTextCommands(tr, -1);
        }
        if (p.netData)
        {
            eWireReader nr(p.netData, p.netDataLen);
            unpackNetData(nr);
        }
    }
    if (p.hdr & 0x400)
        _hostInfo.playersMask = p.playersMask;
    if (p.hdr & 0x1000)
        for (int s = 0; s < MAX_PLAYERS; ++s)
            if ((p.weaponMask & (1 << s)) && p.weapons[s] < E_MAX_WEAPONS)
                _clients[s].weapon = p.weapons[s];
}

// Actor states, with the smoothing of the actors the server drives: an
// actor with a record goes where it says, one without holds its place.
void eNetMgr::applyActorRecords(const eServerPkt& p, bool restartWait)
{
    std::vector<bool> seen(size_t(_numFrameActors), false);
    // Reads the records a second time; readServerPacket has already checked their lengths and
    // indices.
    eWireReader ar(p.actors, p.actorsLen);
    const int count = p.hdr & 0x3FF;
    for (int i = 0; i < count; ++i)
    {
        int index;
        unsigned short fields;
        eActorState s;
        bool bad;
        readActorRecord(ar, index, fields, s, bad);
        Actor* actor = Actor::theActors[index];
        eClActorInfo& R = _clActorInfos[index];
        seen[size_t(index)] = true;
        if (bad)
            continue; // more than four animation entries: the actor keeps its state
        // A record without placement keeps the position and velocity received last.
        if (fields & AS_POSVEL)
        {
            for (int k = 0; k < 3; ++k)
            {
                R.vel[k] = s.vel[k];
                R.pos[k] = s.pos[k];
            }
            R.packets = 0;
        }
        actor->localSRP.position = ePoint3(R.pos[0], R.pos[1], R.pos[2]);
        actor->dirtySphBound();
        const bool local = isLocalPlayers(actor);
        // The local player is predicted here and corrected in applyClientBlock, so records drive
        // it only during a restart, when its predicted state is void.
        if (!local || restartWait)
            unpackActorState(actor, &s, fields, local);
    }
    for (int i = 0; i < _numFrameActors; ++i)
    {
        Actor* actor = Actor::theActors[i];
        if (seen[size_t(i)] || isLocalPlayers(actor) || !actor->isNotSimulated())
            continue;
        eClActorInfo& R = _clActorInfos[i];
        // With no velocity, extrapolate leaves the actor at its last received position until a new
        // record comes.
        R.vel[0] = R.vel[1] = R.vel[2] = 0.0f;
        R.packets++;
        actor->localSRP.position = ePoint3(R.pos[0], R.pos[1], R.pos[2]);
        actor->dirtySphBound();
    }
}

// The replication frames this client has not played yet: the last n of
// the packet's k.
void eNetMgr::playServerReplication(const eServerPkt& p)
{
    int n = p.k;
    if (_lastPktRemoteFrameID != -1)
    {
        // If frame 100 was played last and packet 103 brings k = 5 frames, n is 3: the first two
        // are skipped and the last three played. Playing a frame twice would repeat its script
        // effects. After a gap longer than the packet covers, n is limited to k.
        n = _sv._remoteFrameID - _lastPktRemoteFrameID;
        if (n <= 0)
            errorf("cl: packet order problem [_sv._remoteFrameID = %i], [_lastPktRemoteFrameID = %i].",
                   _sv._remoteFrameID, _lastPktRemoteFrameID);
        n = std::min(n, p.k);
    }
    eRplBufferPlayer player;
    player.play(p.rpl, p.rplLen, p.k - n, n);
}

// The client block: the latency estimate, then the server's state of this
// client's own player and the replay of the moves the server has not seen.
void eNetMgr::applyClientBlock(const eServerPkt& p, float dt30)
{
    // The server's time stamp is moved to this machine's clock by the measured offset. The
    // difference is signed because the estimate can come out before the stamp.
    const int64_t diff = int64_t(eApplication::_StartFrameUS) - int64_t(p.startUS + uint64_t(_sv.hardwareTimeOffsetUS));
    // Converts microseconds to thirtieths of a second: 50,000 become 1.5.
    float latency30 = float(30.0 * double(diff) / 1000000.0);
    // A forced frame time runs the scene clock by frames, for runs that
    // must repeat (a recording and its replay): a host-clock latency
    // would carry the machine's load into the picture.
    if (g_application.fdt != 0.0f)
        latency30 = 0.0f;
    // An estimate out of range counts as none. Each kind is reported once
    // an interval, not with every packet: two clocks a fraction of a frame
    // apart give a small negative latency on many packets of a match.
    const char* const kinds[] = {"latency30 < -1", "latency30 > 10", "latency30 < 0"};
    // The order of the tests matters: -3 is below both -1 and 0 and must be reported as the first
    // kind, while -0.4 falls through to the last.
    const int kind = latency30 < -1.0f ? 0 : latency30 > 10.0f ? 1 : latency30 < 0.0f ? 2 : -1;
    if (kind >= 0)
    {
        _latencyReports[kind].note(reportClockUS(), false, "%s: %g, frameID = %i", kinds[kind], latency30, _frameID);
        latency30 = 0.0f;
    }
    // The moment from which moves are replayed, in thirtieths of a second: at time 300 with a step
    // of 0.5 and a latency of 1.5 it is 298.
    const float T = _time30 - dt30 - latency30;
    _latency30 = latency30;
    if (Actor* actor = _localPlayerActor)
    {
        g_prediction._IsReplay = true;
        eClInput live;
        // The live input is saved before the replay and applied again after it, so that this frame
        // goes on with what the player is pressing now and not with an old move.
        buildClInput(live, _clientIndex);
        const unsigned int index = p.cbState.stateIndex();
        // The actor is moved to the server's script state first, so that the state and replication
        // bytes unpacked next meet the state they were written in. An index this actor does not
        // have is passed over.
        if (index != getActorStateIndex(actor) && getStateByIndex(actor, index))
            shiftActorToState(actor, index);
        unpackActorState(actor, &p.cbState, AS_ALL, true);
        if (eReplicationClient* rc = getCurrentReplicationClient())
            rc->unpackBytes(p.cbRpl, p.cbRplLen);
        // The actor now stands where the server last saw it; replaying the later moves brings it
        // back to the present.
        g_prediction._prediction.replay(actor, T);
        applyClInput(live, _clientIndex, 0);
        g_prediction._IsReplay = false;
    }
    eApplication* app = eApplication::_Current;
    if (eScene* scene = app ? app->getScene() : nullptr)
        scene->anim.setOuterTime(p.sceneTime - latency30);
}

// Parses, then accepts the frame number, then applies. The 24 bytes required are the fixed header:
// magic, acknowledgement, start time, scene time, header word and two spare bytes.
bool eNetMgr::processServerPacket(int netID, int frame, const unsigned char* data, int size, float dt30)
{
    // Only the server speaks to a client.
    if (size < 24 || netID != _sv.netID || !_clActorInfos)
        return false;
    eServerPkt p;
    // The network may deliver a packet late or twice, and a recording holds
    // whatever it delivered: a replay drops what the client dropped.
    if (!readServerPacket(data, size, p) || !acceptFrame(_sv, frame, "the server"))
    {
        ++malformedPackets;
        return false;
    }
    _badNetDataBlocks = 0;

    // Must be worked out before the calls below: checkRestartSync clears _restartSync and
    // applyServerReliable overwrites _frameAck.
    const bool restartWait = _netEnabled && !_isServer && (_restartSync || _sv._frameAck <= _restartFrame);
    bytesReceived += size;
    ++pktsReceived;
    _sv._remoteFrameID = frame;
    // A level that differs from the server's cannot be played along: the
    // match ends, and the game goes back to its front end.
    if ((p.hdr & 0x4000) && p.crc != _levelCRC)
    {
        char why[128];
        std::snprintf(why, sizeof why, "CRC check failed: local crc: 0x%08X, server crc: 0x%08X (the level differs)",
                      _levelCRC, p.crc);
        endMatch(MATCH_DIFFERS, why);
        _sv.netID = 0;
        return false;
    }
    // Even when the rest is skipped, the reliable part is applied, so that commands, player
    // records and receipts get through during a restart.
    const bool skipRest = checkRestartSync(p);
    applyServerReliable(p);
    if (skipRest)
        return true;

    float dtS = p.sceneTime - _sv.lastServerTime;
    _sv.lastServerTime = p.sceneTime;
    if (!(dtS >= 0.0f && dtS <= 30.0f))
        dtS = 1.0f;

    applyActorRecords(p, restartWait);
    playServerReplication(p);
    // Set only after the replication has been played, since playServerReplication measures its gap
    // from the old value.
    _lastPktRemoteFrameID = _sv._remoteFrameID;
    _timeSinceLastPkt = 0.0f;
    if (restartWait && _clientIndex >= 0 && _clientIndex < theMPGame.numViewports)
        if (Actor* a = theMPGame.getPlayer(_clientIndex))
            theMPGame.sendv(reinterpret_cast<eObject*>(a), "resetCamera");
    // (A replayed demo acknowledges the recorded client's frames, which
    // may run ahead of the replaying one's.)
    if (int64_t(_frameID) - p.ack >= E_NET_FRAMES)
        return true;
    if (restartWait)
    {
        // Moves recorded before the restart belong to the old match and must not be replayed in
        // the new one.
        g_prediction._prediction.clear();
        return true;
    }
    if ((p.hdr & 0x800) && theMPGame.numViewports > 1)
        applyClientBlock(p, dt30);
    return true;
}

void eNetMgr::extrapolate(float dt30)
{
    if (!_clActorInfos)
        return;
    // The time to look ahead, in thirtieths of a second. With a latency of 1.5, 0.05 s since the
    // last packet and a step of 0.5 it is 1.5 + 1.5 + 0.5 = 3.5, so a velocity of 2 moves an actor
    // by 7.
    const float horizon = _latency30 + 30.0f * (_timeSinceLastPkt + dt30 / 30.0f);
    const int n = std::min(_numFrameActors, Actor::theActors.count);
    for (int i = 0; i < n; ++i)
    {
        Actor* a = Actor::theActors[i];
        if (a->throwerIndex == -2 || !a->isNotSimulated() || isLocalPlayers(a))
            continue;
        const eClActorInfo& R = _clActorInfos[i];
        // Computed from the received position each time, not from the last extrapolated one, so
        // errors do not add up.
        a->localSRP.position =
            ePoint3(R.pos[0] + R.vel[0] * horizon, R.pos[1] + R.vel[1] * horizon, R.pos[2] + R.vel[2] * horizon);
        a->dirtySphBound();
    }
}

void eNetMgr::postUpdateClientScene(float dt)
{
    // The flag is cleared on the same actors that extrapolate moves; the local player and the
    // actors not driven by records keep theirs.
    const int n = std::min(_numFrameActors, Actor::theActors.count);
    for (int i = 0; i < n; ++i)
    {
        Actor* a = Actor::theActors[i];
        if (a->throwerIndex != -2 && a->isNotSimulated() && !isLocalPlayers(a))
            a->flags &= ~0x10000u;
    }
    eApplication* app = eApplication::_Current;
    eScene* scene = app ? app->getScene() : nullptr;
    if (scene && _clientIndex >= 0 && _clientIndex < theMPGame.numViewports)
        if (eObserver* o = theMPGame.getObserver(_clientIndex))
            o->update(&scene->anim, dt * 30.0f, scene->anim.getOuterTime(), &scene->worldSRP, false);
    // Copies each player's local placement to its world placement as it is, which holds only while
    // no parent moves the player.
    for (int i = 0; i < theMPGame.numViewports; ++i)
        if (Actor* a = theMPGame.getPlayer(i))
            a->worldSRP = a->localSRP;
}
