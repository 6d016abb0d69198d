// eNetMgr: the reliable channel's text commands. Commands are short 8-bit
// texts beginning with "/", queued per connection (several in one block,
// separated by byte 0x01) and sent in the reliable block of the packets
// until the peer confirms them.
#include "game/net/NetMgr.h"

#include "engine/core/Log.h"
#include "game/net/Wire.h"
#include "game/shell/LevelList.h"
#include "platform/net/udp.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// --------------------------------------------------------- the channel

void eBaseNetInfo::reset()
{
    netID = 0;
    sendTimer = 0.0f;
    _remoteFrameID = -1;
    lastFrameTaken = leapFrame = leftFrame = -1;
    _frameAck = -1;
    ackToggle = recvToggle = 0;
    dirtyMask = inFlightMask = 0;
    reliableFrame = -1;
    reliableSendCount = 0;
    inFlightText[0] = 0;
    inFlightTextLen = 0;
    queuedText[0] = 0;
    queuedTextLen = 0;
    for (float& t : sendTimes)
        t = 0.0f;
}

bool eBaseNetInfo::say(const char* text)
{
    const int L = int(std::strlen(text));
    const int need = (inFlightTextLen + (inFlightTextLen ? 1 : 0)) + queuedTextLen + (queuedTextLen ? 1 : 0) + L + 2;
    if (need > E_TEXT_BUFFER_SIZE)
    {
        overruns.note(udpClockUS(), false, "Text buffer overrun: %s", escapePeerText(text).c_str());
        return false;
    }
    if (queuedTextLen)
        queuedText[queuedTextLen++] = 1;
    std::memcpy(queuedText + queuedTextLen, text, size_t(L) + 1);
    queuedTextLen += L;
    return true;
}

void eBaseNetInfo::reliableTransmited()
{
    inFlightMask = 0;
    reliableSendCount = 0;
    inFlightText[0] = 0;
    inFlightTextLen = 0;
}

void eBaseNetInfo::reliableDropped()
{
    dirtyMask |= inFlightMask;
    inFlightMask = 0;
    if (inFlightTextLen)
    {
        // The lost text goes back in front of what was queued since; the
        // budget of say() keeps the whole within the buffer.
        char merged[E_TEXT_BUFFER_SIZE];
        int n = 0;
        std::memcpy(merged, inFlightText, size_t(inFlightTextLen));
        n = inFlightTextLen;
        if (queuedTextLen && n + 1 + queuedTextLen < E_TEXT_BUFFER_SIZE)
        {
            merged[n++] = 1;
            std::memcpy(merged + n, queuedText, size_t(queuedTextLen));
            n += queuedTextLen;
        }
        merged[n] = 0;
        std::memcpy(queuedText, merged, size_t(n) + 1);
        queuedTextLen = n;
    }
    inFlightText[0] = 0;
    inFlightTextLen = 0;
}

void eClInfo::reliableTransmited()
{
    if (inFlightMask & 0x400)
        std::memcpy(ackNetData, inFlightNetData, size_t(inFlightNetDataLen));
    eBaseNetInfo::reliableTransmited();
}

void eClInfo::reliableDropped()
{
    eBaseNetInfo::reliableDropped();
    // Net data is compared with the acknowledged copy at the next send.
    dirtyMask &= uint16_t(~0x400);
}

// ------------------------------------------------------------ who says

void eNetMgr::clientSay(const char* text)
{
    if (_isServer)
        dispachTextCommand(text, 0);
    else if (_sv.say(text))
        _sv.dirtyMask |= 0x4;
}

void eNetMgr::serverSay(const char* text)
{
    if (!_isServer)
    {
        clientSay(text);
        return;
    }
    // What the server says (a rename, a model or an avatar) is text for the
    // players, never a command: it is not run here, and a line that would
    // begin as a command does on a client (one that starts with a player's
    // name chosen as "/l ...") goes out behind a blank, which no command has.
    char line[E_TEXT_BUFFER_SIZE + 2];
    std::snprintf(line, sizeof line, "%s%s", text[0] == '/' ? " " : "", text);
    informationf("[server]/cl=-1: '%s'", escapePeerText(line).c_str());
    sayToClients(line);
    logs(line);
}

void eNetMgr::sayToPlayer(int slot, const char* text)
{
    char line[E_TEXT_BUFFER_SIZE + 16];
    std::snprintf(line, sizeof line, "/cmd:%i:%s", slot, text);
    if (slot == 0)
        logs(line);
    else if (slot > 0 && slot < MAX_PLAYERS && _clients[slot].netID != 0 && _clients[slot].say(line))
        _clients[slot].dirtyMask |= 0x200;
}

void eNetMgr::sayToClients(const char* text)
{
    const int count = getMaxClients() < MAX_PLAYERS ? getMaxClients() : MAX_PLAYERS;
    for (int slot = _serverPlays ? 1 : 0; slot < count; ++slot)
        if (_clients[slot].netID != 0 && _clients[slot].say(text))
            _clients[slot].dirtyMask |= 0x200;
}

void eNetMgr::logs(const char* text)
{
    if (_logListener)
        _logListener->log(text);
}

bool eNetMgr::mayControlMatch(int from) const
{
    return !_hostOnlyControl || from <= 0;
}

bool eNetMgr::unpackAndDispachTextCommands(eWireReader& r, int from)
{
    char text[E_TEXT_BUFFER_SIZE + 1];
    const int n = r.u8();
    if (!r.bytes(text, n))
        return false;
    text[n] = 0;
    char* piece = text;
    for (int i = 0; i <= n; ++i)
        if (i == n || text[i] == 1 || text[i] == 0)
        {
            const bool last = i == n || text[i] == 0;
            text[i] = 0;
            dispachPeerText(piece, from);
            if (last)
                break;
            piece = text + i + 1;
        }
    return true;
}

void eNetMgr::dispachPeerText(const char* text, int from)
{
    // A command with a control byte in it is no command of any game: what
    // it would become on the machines it is passed on to is not known.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x20 || *p == 0x7F)
        {
            char who[32];
            if (from >= 0)
                std::snprintf(who, sizeof who, "player %i", from);
            else
                std::snprintf(who, sizeof who, "the server");
            _controlByteReport.note(reportClockUS(), true, "net: %s sent a text with a control byte: '%s': refused",
                                    who, escapePeerText(text).c_str());
            return;
        }
    dispachTextCommand(text, from);
}

// ------------------------------------------------------------ commands

namespace
{
// The argument after a command name of `len` characters, blanks skipped.
const char* argumentOf(const char* text, int len)
{
    const char* a = text + len;
    while (*a == ' ' || *a == '\t')
        ++a;
    return a;
}

bool isNameChar(char c)
{
    return std::isalnum((unsigned char)c) || c == '_';
}

// A peer's decimal number: out-of-range values saturate (atoi's overflow
// is undefined).
int peerNumber(const char* text)
{
    const long v = std::strtol(text, nullptr, 10);
    return v > 0x7FFFFFFFL ? 0x7FFFFFFF : v < -0x7FFFFFFFL ? -0x7FFFFFFF : int(v);
}

// The level a game string names: its leading run of letters, digits and
// "_", at most 23 characters kept.
void gameStringLevel(const char* game, char (&name)[24])
{
    int len = 0;
    while (isNameChar(game[len]))
        ++len;
    std::memset(name, 0, sizeof name);
    std::memcpy(name, game, size_t(len < 23 ? len : 23));
}
} // namespace

bool eNetMgr::isDiscLevel(const char* game) const
{
    char name[24];
    gameStringLevel(game, name);
    return name[0] && theGame.find(eString(name)) >= 0;
}

namespace
{
// A listed level goes by its folder's name, whichever of its names (or
// letter cases) the peer used.
void useFolderName(char (&name)[24])
{
    const eLevelDesc* d = name[0] ? theGame.getLevel(theGame.find(eString(name))) : nullptr;
    if (d && d->_name.length() > 0 && d->_name.length() <= 23)
    {
        std::memset(name, 0, sizeof name);
        std::memcpy(name, d->_name.c_str(), size_t(d->_name.length()));
    }
}
} // namespace

// A peer's level becomes the path every machine loads: one that is not a
// level of this disc's list is refused, and the one who asked is told.
void eNetMgr::refuseLevel(const char* game, int from)
{
    char name[24];
    gameStringLevel(game, name);
    char who[32];
    if (_isServer)
        std::snprintf(who, sizeof who, "player %i", from);
    else
        std::snprintf(who, sizeof who, "the server");
    _levelReport.note(reportClockUS(), true, "net: %s asked for level '%s', which is not a level of this disc: refused",
                      who, escapePeerText(name).c_str());
    char line[160];
    std::snprintf(line, sizeof line, "/l refused: '%s' is not a level of this disc", name);
    if (_isServer && from >= 0)
        sayToPlayer(from, line);
    // A client cannot follow the server to a level it does not have.
    if (!_isServer)
    {
        std::snprintf(line, sizeof line, "the server asked for level '%s', which this disc does not have",
                      escapePeerText(name).c_str());
        endMatch(MATCH_NO_LEVEL, line);
    }
}

void eNetMgr::dispachTextCommand(const char* text, int from)
{
    informationf("%s/cl=%i: '%s'", _isServer ? "[server]" : "[client]", from,
                 escapePeerText(text).c_str());
    const bool slotOk = from >= 0 && from < MAX_PLAYERS;
    if (!_isServer)
    {
        if (strcasecmp(text, "/r") == 0)
            setupPendingRestart();
        else if (strncasecmp(text, "/l", 2) == 0)
        {
            if (_pendingGame.levelName[0])
                return;
            const char* arg = argumentOf(text, 2);
            if (*arg && !isDiscLevel(arg))
                refuseLevel(arg, -1);
            else if (*arg)
            {
                informationf("parsing /l command (cl)");
                parsePendingGame(arg);
            }
            else
                logs(text);
        }
        else if (strcasecmp(text, "/startMatch") == 0)
        {
            _startMatchPending = true;
            logs(text);
        }
        else
            logs(text);
        return;
    }

    if (strcasecmp(text, "/r") == 0 && mayControlMatch(from))
    {
        requestRestart();
        return;
    }
    if (strcasecmp(text, "/startMatch") == 0 && mayControlMatch(from))
    {
        setupPendingRestart();
        sayToClients(text);
        _startMatchPending = true;
        return;
    }
    char line[E_TEXT_BUFFER_SIZE + 64];
    if (strncasecmp(text, "/setAvatar", 10) == 0 && slotOk && *argumentOf(text, 10))
    {
        const int v = peerNumber(argumentOf(text, 10));
        bool free = v >= 0 && v < E_NET_AVATARS;
        const int count = getMaxClients() < MAX_PLAYERS ? getMaxClients() : MAX_PLAYERS;
        for (int s = 0; free && s < count; ++s)
            if (s != from && _hostInfo.players[s].isPlaying() && _hostInfo.players[s].avatar == (unsigned char)v)
                free = false;
        if (!free)
        {
            sayToPlayer(from, "/setAvatarFailed");
            return;
        }
        ePlayerRecord& p = _hostInfo.players[from];
        std::snprintf(line, sizeof line, "%s uses avatar %i", p.nickAsText().c_str(), v);
        p.avatar = (unsigned char)v;
        updateServerInfo();
        dirtyToNotifyOtherClients(1 << from, -1);
        updatePlayerEnable(from, p.isPlaying());
        serverSay(line);
        sayToPlayer(from, "/setAvatarPassed");
        return;
    }
    if (strncasecmp(text, "/n", 2) == 0 && slotOk && *argumentOf(text, 2))
    {
        ePlayerRecord& p = _hostInfo.players[from];
        const eString old = p.nickAsText();
        p.setNick(argumentOf(text, 2));
        std::snprintf(line, sizeof line, "%s renamed to %s", old.c_str(), p.nickAsText().c_str());
        updateServerInfo();
        dirtyToNotifyOtherClients(1 << from, -1);
        serverSay(line);
        return;
    }
    if (strncasecmp(text, "/m", 2) == 0 && slotOk && *argumentOf(text, 2))
    {
        const int v = peerNumber(argumentOf(text, 2)) & 0xFF;
        ePlayerRecord& p = _hostInfo.players[from];
        std::snprintf(line, sizeof line, "%s uses model %i", p.nickAsText().c_str(), v);
        p.model = (unsigned char)v;
        updatePlayerModel(from);
        updateServerInfo();
        dirtyToNotifyOtherClients(1 << from, -1);
        serverSay(line);
        return;
    }
    if (strncasecmp(text, "/l", 2) == 0 && mayControlMatch(from) && *argumentOf(text, 2))
    {
        if (_pendingGame.levelName[0])
            return;
        if (!isDiscLevel(argumentOf(text, 2)))
        {
            refuseLevel(argumentOf(text, 2), from);
            return;
        }
        parsePendingGame(argumentOf(text, 2));
        sayToClients(text);
        return;
    }
    if (strncasecmp(text, "/l", 2) == 0 && _pendingGame.levelName[0] && *argumentOf(text, 2))
        return; // another game is pending: dropped whoever sent it
    const char* out = text;
    if (from >= 0)
    {
        std::snprintf(line, sizeof line, "/cmd:%i:%s", from, text);
        out = line;
    }
    sayToClients(out);
    logs(out);
}

void eNetMgr::parsePendingGame(const char* game)
{
    const char* p = game;
    int len = 0;
    while (isNameChar(p[len]))
        ++len;
    eGameRecord g = _hostInfo.game;
    gameStringLevel(p, g.levelName);
    useFolderName(g.levelName);
    p += len;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p && *p != '?')
        informationf("WARNING: junk at the end of game string: '%s'\n", escapePeerText(p).c_str());
    else if (*p == '?')
    {
        ++p;
        while (*p)
        {
            const char* key = p;
            int klen = 0;
            while (isNameChar(p[klen]))
                ++klen;
            p += klen;
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p != '=')
            {
                informationf("WARNING: junk at the end of game string: '%s'\n", escapePeerText(p).c_str());
                break;
            }
            ++p;
            while (*p == ' ' || *p == '\t')
                ++p;
            const int value = peerNumber(p);
            while (*p && *p != '&')
                ++p;
            uint16_t* field = nullptr;
            if (klen == 2 && std::strncmp(key, "tl", 2) == 0)
                field = &g.tl;
            else if (klen == 2 && std::strncmp(key, "fl", 2) == 0)
                field = &g.fl;
            else if (klen == 2 && std::strncmp(key, "gt", 2) == 0)
                field = &g.gt;
            else if (klen == 2 && std::strncmp(key, "wt", 2) == 0)
                field = &g.wt;
            if (!field)
            {
                informationf("WARNING: junk at the end of game string: '%s'\n", escapePeerText(p).c_str());
                break;
            }
            *field = uint16_t(value);
            if (*p == '&')
                ++p;
        }
    }
    _pendingGame = g;
    informationf("parsePendingGame: ln = '%s', tl = %i, fl = %i, gt = %i, wt = %i\n", g.levelName, g.tl, g.fl, g.gt,
                 g.wt);
    _pendingGameTimer = -1.0f;
    _hostInfo.game = g;
    updateServerInfo();
}
