// eNetMgr: player slots, their records, colours and the join's server side.
#include "game/net/NetMgr.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/ModelSet.h"

#include <cstdio>
#include <cstring>

// Seats peers in player slots and keeps their records in step with what the network is told. On a
// server, connection fills the first free slot and disconnectionBecause empties it; on a client
// the same two only set or clear the server's netID and, on leaving, end the match. Changes to
// _hostInfo reach others in two steps: updateServerInfo hands the driver a fresh block, and
// dirtyToNotifyOtherClients marks the slot's bit for the connected clients. The remaining methods
// derive model, enabled state and colour from a slot's record and, where an avatar exists, message
// its actor.
int eNetMgr::connection(int netID, const char* name)
{
    if (!_isServer)
    {
        _sv.netID = netID;
        return 1;
    }
    const int count = getMaxClients() < MAX_PLAYERS ? getMaxClients() : MAX_PLAYERS;
    unsigned char block[E_JOIN_PKT_SIZE];
    // Slot 0 belongs to the server's own player when it plays, so the search for a peer's slot
    // then starts at 1.
    for (int slot = _serverPlays ? 1 : 0; slot < count; ++slot)
    {
        eClInfo& c = _clients[slot];
        if (c.netID != 0)
            continue;
        c.reset();
        c.netID = netID;
        _hostInfo.connected++;
        _hostInfo.slot = (unsigned char)slot;
        _hostInfo.playersMask |= (unsigned char)(1 << slot);
        ePlayerRecord& p = _hostInfo.players[slot];
        p.setNick(name);
        p.model = 0xFF;
        // Written only after slot, mask and record are set, so the joiner finds its own slot
        // number in the block it receives.
        _hostInfo.write(block);
        if (_netDrv)
            _netDrv->send(netID, -1, block, E_JOIN_PKT_SIZE);
        updateServerInfo();
        dirtyToNotifyOtherClients(1 << slot, slot);
        return 1;
    }
    _serverFullReport.note(reportClockUS(), false, "'Server is Full': rejecting connection.");
    // A slot of 0xFF in the reply tells the peer it got no place; the count and the mask stay as
    // they were.
    _hostInfo.slot = 0xFF;
    _hostInfo.write(block);
    if (_netDrv)
        _netDrv->send(netID, -1, block, E_JOIN_PKT_SIZE);
    return 0;
}

void eNetMgr::disconnection(int netID)
{
    disconnectionBecause(netID, NET_LEAVE_UNKNOWN);
}

// The client branch ends the match and touches no slot. The server branch frees the slot holding
// netID, and does nothing if no slot holds it.
void eNetMgr::disconnectionBecause(int netID, eNetLeave why)
{
    if (!_isServer)
    {
        _sv.netID = 0;
        if (why == NET_LEAVE_SILENCE)
            endMatch(MATCH_LOST, "the server stopped answering");
        else
            endMatch(MATCH_SERVER_QUIT, why == NET_LEAVE_BYE ? "the server left (it quit or stopped the match)"
                                                             : "the server left");
        return;
    }
    const int count = getMaxClients() < MAX_PLAYERS ? getMaxClients() : MAX_PLAYERS;
    for (int slot = _serverPlays ? 1 : 0; slot < count; ++slot)
    {
        eClInfo& c = _clients[slot];
        // Zero marks a free slot, so a netID of 0 must match nothing or it would "disconnect" an
        // empty one.
        if (c.netID != netID || netID == 0)
            continue;
        c.reset();
        if (_hostInfo.connected > 0)
            _hostInfo.connected--;
        _hostInfo.slot = (unsigned char)slot;
        _hostInfo.playersMask &= (unsigned char)~(1 << slot);
        // Must run before the avatar is set to 0xFF below: it looks the avatar up in this record,
        // and without one it would return before sending the disable message.
        updatePlayerEnable(slot, false);
        ePlayerRecord& p = _hostInfo.players[slot];
        // Taken before the record is wiped, because the report at the end still needs the name.
        const eString nick = p.nickAsText();
        std::memset(p.nick, 0, sizeof p.nick);
        p.model = 0xFF;
        p.avatar = 0xFF;
        updateServerInfo();
        dirtyToNotifyOtherClients(1 << slot, slot);
        reportPlayerLeft(slot, nick, why);
        return;
    }
}

// The server's player sees who left, and why, as a client sees its match
// end: a line in the log and a notice on the screen. Players count from 1
// there, as the players' own texts do.
void eNetMgr::reportPlayerLeft(int slot, const eString& nick, eNetLeave why)
{
    const char* const how = why == NET_LEAVE_BYE       ? "it quit or stopped its match"
                            : why == NET_LEAVE_SILENCE ? "it stopped answering"
                                                       : "its connection closed";
    informationf("net: player %i (slot %i%s%s) left the match: %s", slot + 1, slot, nick.isEmpty() ? "" : ", ",
                 escapePeerText(nick.c_str()).c_str(), how);
    if (!eApplication::_Current)
        return;
    // Twelve bytes hold the longest 32-bit int, eleven characters with its sign, plus the
    // terminator.
    char number[12];
    std::snprintf(number, sizeof number, "%i", slot + 1);
    theLang.setVariable("netPlayer", eStringW(number));
    eApplication::_Current->showNotice(why == NET_LEAVE_SILENCE ? "MP_PLAYER_LOST" : "MP_PLAYER_LEFT");
}

// Longer names are cut at E_MAX_NICK_CHARS, and a null name gives an empty nick.
void eNetMgr::setPlayerNickW(const char16_t* name)
{
    std::memset(_localPlayerData.nick, 0, sizeof _localPlayerData.nick);
    for (int i = 0; i < E_MAX_NICK_CHARS && name && name[i]; ++i)
        _localPlayerData.nick[i] = name[i];
    writePlayerDataAsText(2);
}

void eNetMgr::setPlayerModel(unsigned char model)
{
    _localPlayerData.model = model;
    writePlayerDataAsText(1);
}

// Bit 1 of what stands for the model and bit 2 for the nick, so 3 sends both. A connected client
// says them as text commands, model 3 becoming "/m 3". A playing server copies its whole local
// record into slot 0, whatever the bits.
void eNetMgr::writePlayerDataAsText(int what)
{
    if (!_netDrv)
        return;
    if (_sv.netID != 0)
    {
        char text[64];
        if (what & 1)
        {
            std::snprintf(text, sizeof text, "/m %i", _localPlayerData.model);
            clientSay(text);
        }
        if (what & 2)
        {
            std::snprintf(text, sizeof text, "/n %s", _localPlayerData.nickAsText().c_str());
            clientSay(text);
        }
    }
    if (_isServer && _serverPlays)
    {
        ePlayerRecord& p = _hostInfo.players[0];
        // The colour is kept across the copy, since the one in the host's record was chosen
        // against the other players and the local record's would overwrite it.
        const unsigned char color = p.color;
        p = _localPlayerData;
        p.color = color;
        if (p.isPlaying() && theMPGame.numViewports > 0 && p.avatar < theMPGame.numViewports)
            if (Actor* a = theMPGame.getPlayer(p.avatar))
            {
                eRef<eIntMsg> msg = new eIntMsg("setModel", p.model);
                theMPGame.send(reinterpret_cast<eObject*>(a), msg.get());
            }
        updateServerInfo();
        // Bit 0 is the server's own slot; -1 matches no slot, so every connected client is marked.
        dirtyToNotifyOtherClients(1, -1);
    }
}

// The driver is given a serialised block, so call this again after changing _hostInfo. It does
// nothing on a client or without a driver.
void eNetMgr::updateServerInfo()
{
    if (!_isServer || !_netDrv)
        return;
    unsigned char block[E_JOIN_PKT_SIZE];
    _hostInfo.write(block);
    _netDrv->setServerInfo(block, E_JOIN_PKT_SIZE);
}

// Only marks, sends nothing. Bits are or-ed in, so earlier marks survive: a change in slot 2
// passes 4 and adds it to the others' masks, leaving out the slot named by except.
void eNetMgr::dirtyToNotifyOtherClients(int bits, int except)
{
    const int count = getMaxClients() < MAX_PLAYERS ? getMaxClients() : MAX_PLAYERS;
    for (int slot = _serverPlays ? 1 : 0; slot < count; ++slot)
        if (slot != except && _clients[slot].netID != 0)
            _clients[slot].dirtyMask |= uint16_t(bits);
}

void eNetMgr::clearAvatarsAndUpdateServerInfo()
{
    bool changed = false;
    for (ePlayerRecord& p : _hostInfo.players)
        if (p.avatar != 0xFF)
        {
            p.avatar = 0xFF;
            changed = true;
        }
    if (changed && _netDrv)
        updateServerInfo();
}

void eNetMgr::updatePlayerModel(int slot)
{
    if (slot < 0 || slot >= MAX_PLAYERS)
        return;
    ePlayerRecord& p = _hostInfo.players[slot];
    if (!p.isPlaying() || slot >= theMPGame.numViewports || p.avatar >= theMPGame.numViewports)
        return;
    if (Actor* a = theMPGame.getPlayer(p.avatar))
    {
        // The model byte comes from a peer: one past the avatar's bank of
        // models is no model at all. (Without a bank the receiver wraps the
        // index into what the actor has.)
        const eModelSet* bank = theModelMgr.findModelSet(a);
        if (bank && bank->models.length() > 0 && p.model >= bank->models.length())
        {
            informationf("player %i: model %i outside the avatar's %i models", slot, int(p.model),
                         bank->models.length());
            // Besides dropping the bad index, 0xFF makes updatePlayerColor stop counting this
            // slot's colour as taken.
            p.model = 0xFF;
            return;
        }
        eRef<eIntMsg> msg = new eIntMsg("setModel", p.model);
        theMPGame.send(reinterpret_cast<eObject*>(a), msg.get());
    }
}

// playersMask follows each call with a valid slot, but _enabledPlayersMask changes only when there
// is an avatar to tell. A call made before the avatar exists therefore leaves the message still to
// be sent by a later one.
void eNetMgr::updatePlayerEnable(int slot, bool enable)
{
    if (slot < 0 || slot >= MAX_PLAYERS)
        return;
    informationf("%s: updatePlayerEnable( %i, %i)", _isServer ? "[server]" : "[client]", slot, enable ? 1 : 0);
    if (enable)
        _hostInfo.playersMask |= (unsigned char)(1 << slot);
    else
        _hostInfo.playersMask &= (unsigned char)~(1 << slot);
    const unsigned char avatar = _hostInfo.players[slot].avatar;
    if (slot >= theMPGame.numViewports || avatar == 0xFF || avatar >= theMPGame.numViewports)
        return;
    const unsigned char bit = (unsigned char)(1 << slot);
    // Messages go out only on a change of state, so repeating a call does not enable or disable
    // the actor twice.
    if (enable && !(_enabledPlayersMask & bit))
    {
        _enabledPlayersMask |= bit;
        sendToActor(avatar, enablePlayerMsg.get());
    }
    else if (!enable && (_enabledPlayersMask & bit))
    {
        _enabledPlayersMask &= (unsigned char)~bit;
        sendToActor(avatar, disablePlayerMsg.get());
    }
}

// Hashes the nick to a colour from 0 to 6, then steps on past colours in use. It only stores the
// result; publishing it is left to the caller.
void eNetMgr::updatePlayerColor(int slot)
{
    if (slot < 0 || slot >= MAX_PLAYERS)
        return;
    ePlayerRecord& p = _hostInfo.players[slot];
    int len = 0;
    // The length bound matters because a nick of full length need not end in a zero.
    while (len < E_MAX_NICK_CHARS && p.nick[len])
        ++len;
    uint32_t h = 0;
    // Runs from the last character to the first. For "AB", 66 comes first, then 66 * 31 + 65 =
    // 2111, which gives colour 4 below; an empty nick gives 0.
    for (int i = len - 1; i >= 0; --i)
        h = h * 31u + (h >> 16) + uint32_t(p.nick[i]);
    int color = int((h + h / 333333u) % 7u);
    // With every colour taken (eight players with models), the duplicate
    // stays after seven bumps.
    const int count = getMaxClients() < MAX_PLAYERS ? getMaxClients() : MAX_PLAYERS;
    for (int bumps = 0; bumps < 7; ++bumps)
    {
        bool taken = false;
        // Starts at 0 even if the server doesn't play, and skips records without a model. If 4 and
        // 5 are taken, a player hashed to 4 ends on 6.
        for (int s = 0; s < count; ++s)
            if (s != slot && _hostInfo.players[s].model != 0xFF && _hostInfo.players[s].color == color)
                taken = true;
        if (!taken)
            break;
        color = (color + 1) % 7;
    }
    p.color = (unsigned char)color;
}
