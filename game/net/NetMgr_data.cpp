// eNetMgr: public net data (a few gadget buffers the server keeps equal on
// every client) and the level checksum that keeps machines with different
// level data apart.
#include "game/net/NetMgr.h"

#include "engine/app/Crc.h"
#include "engine/core/Gadget.h"
#include "engine/core/Log.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/net/Wire.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <cstring>

namespace
{
// Fixed values every machine uses: an empty object slot, and the flag of a
// buffer applied through a mutator (above any buffer size).
const unsigned int kEmptySlotMarker = 0xE0E0E0E0u;
const unsigned int kMutatorFlag = 0x00010000u;
} // namespace

// The entry's place in the table is the index that putNetData writes to the wire and unpackNetData
// looks up. Every machine must therefore attach the same buffers in the same order.
// computeLevelCRC hashes the count, the sizes and the mutator flags.
void eNetMgr::attachPublicNetData(eNetDataMutator* mutator, void* buffer, int size)
{
    // Attaching a buffer again changes nothing: the first entry keeps its size, mutator and index.
    for (int i = 0; i < _netDataCount; ++i)
        if (_netData[i].buffer == buffer)
            return;
    if (_netDataCount >= E_MAX_NET_DATA_BUFS)
        errorf("Too many publicNetData buffers attached. E_MAX_NET_DATA_BUFS=%i.", int(E_MAX_NET_DATA_BUFS));
    // A negative size counts as 0. With 100 bytes attached, 40 more make 140, which is over the
    // limit of 128.
    const int total = _netDataSize + (size > 0 ? size : 0);
    if (total > E_MAX_NET_DATA_SIZE)
        errorf("Too many publicNetData bytes attached (%i B). E_MAX_NET_DATA_SIZE=%i.", total,
               int(E_MAX_NET_DATA_SIZE));
    _netDataSize = total;
    _netData[_netDataCount++] = eNetDataEntry{buffer, size > 0 ? size : 0, mutator};
}

// Packs the buffers in table order without gaps; out must have room for _netDataSize bytes.
// putNetData steps through two such snapshots with the same offsets.
void eNetMgr::collectNetData(unsigned char* out) const
{
    for (int i = 0; i < _netDataCount; ++i)
    {
        std::memcpy(out, _netData[i].buffer, size_t(_netData[i].size));
        out += _netData[i].size;
    }
}

// Writes a count, then the index and whole content of each entry that differs between the two
// snapshots. With entries of 4, 8 and 4 bytes of which only the second changed, the block is 1, 1
// and eight bytes, 10 in all.
unsigned char* eNetMgr::putNetData(unsigned char* out, const unsigned char* end, const unsigned char* old,
                                   const unsigned char* current, const char* tag) const
{
    // The worst case is checked once up front: the count byte, one index per entry and every
    // buffer's bytes.
    if (out + _netDataCount + _netDataSize + 1 > end)
        errorf("%s: netData: buffer overrun.", tag);
    unsigned char* countAt = out++;
    int m = 0, offset = 0;
    for (int i = 0; i < _netDataCount; ++i)
    {
        const int size = _netData[i].size;
        if (std::memcmp(old + offset, current + offset, size_t(size)) != 0)
        {
            *out++ = (unsigned char)i;
            std::memcpy(out, current + offset, size_t(size));
            out += size;
            ++m;
        }
        // The offset moves on for unchanged entries too, as both snapshots hold all of them.
        offset += size;
    }
    *countAt = (unsigned char)m;
    return out;
}

bool eNetMgr::unpackNetData(eWireReader& r)
{
    // The whole block is checked against this machine's table first: an
    // entry it does not hold, or bytes past the block, change nothing.
    eWireReader check = r;
    // The check runs on a copy, so r still stands at the block's start for the second pass.
    const int m = check.u8();
    for (int i = 0; i < m && check.ok; ++i)
    {
        const int index = check.u8();
        if (check.ok && index >= _netDataCount)
            return false;
        // After a failed read the index may be out of range; entry 0 then stands in to keep the
        // table access valid, and the loop ends on check.ok.
        check.skip(_netData[index < _netDataCount ? index : 0].size);
    }
    if (!check.ok)
        return false;
    r.u8();
    for (int i = 0; i < m; ++i)
    {
        const eNetDataEntry& e = _netData[r.u8()];
        // With a mutator, the old buffer and the new bytes are handed over and nothing is copied
        // here.
        if (e.mutator)
            e.mutator->updateNetData(e.buffer, r.p, e.size);
        else
            std::memcpy(e.buffer, r.p, size_t(e.size));
        r.skip(e.size);
    }
    return true;
}

// Hashes the level in list order, each list's length before its items, so both the order and the
// grouping of actors, gadgets, tracks and objects count. Null entries are hashed too, which keeps
// later items in their positions.
unsigned int eNetMgr::computeLevelCRC() const
{
    unsigned int crc;
    crcStart(&crc);
    crcNext(&crc, unsigned(Actor::theActors.count));
    for (int a = 0; a < Actor::theActors.count; ++a)
    {
        Actor* actor = Actor::theActors[a];
        crcNext(&crc, unsigned(actor->gadgets.count));
        for (int g = 0; g < actor->gadgets.count; ++g)
        {
            Gadget* gadget = actor->gadgets[g].get();
            crcNext(&crc, gadget ? gadget->getType()->getUID() : 0u);
        }
        const int m = actor->nodes.count;
        if (m > 33)
            errorf("'%s': Too many noderefs (%i, max 32 + 1).", actor->name.c_str(), m);
        crcNext(&crc, unsigned(m));
        for (int i = 0; i < m; ++i)
            crcNext(&crc, actor->nodes[i] ? actor->nodes[i]->getType()->getUID() : 0u);
        const eAnimate& anim = actor->anim;
        crcNext(&crc, unsigned(anim.numTracks()));
        for (int t = 0; t < anim.numTracks(); ++t)
        {
            const eTrack* track = anim.tracks[t].get();
            if (!track)
            {
                crcNext(&crc, 0u);
                continue;
            }
            const float len = track->interval.max - track->interval.min;
            // Converting a NaN or an oversized float to int is undefined, so such a length counts
            // as 0. A length of 2.7 with loop type 1 gives 0x00020001.
            const int whole = len == len && len > -2.0e9f && len < 2.0e9f ? int(len) : 0;
            crcNext(&crc, (unsigned(whole) << 16) | unsigned(track->loopType));
        }
        crcNext(&crc, unsigned(Script::_stringPool.count));
        for (int s = 0; s < Script::_stringPool.count; ++s)
            crcNext(&crc, Script::_stringPool[s]);
        // Only the presence of the model cache is hashed, since a pointer's value differs from
        // machine to machine.
        crcNext(&crc, actor->modelCache ? 1u : 0u);
    }
    crcNext(&crc, unsigned(theObjects.count));
    for (int i = 0; i < theObjects.count; ++i)
        crcNext(&crc, theObjects[i] ? theObjects[i]->getType()->getUID() : kEmptySlotMarker);
    crcNext(&crc, unsigned(_netDataCount));
    for (int i = 0; i < _netDataCount; ++i)
        crcNext(&crc, unsigned(_netData[i].size) ^ (_netData[i].mutator ? kMutatorFlag : 0u));
    crcFinish(&crc);
    return crc;
}

// The multiplayer power-up managers keep their frags and item counts equal on
// every machine and read and write their players' weapon bytes here.
void installNetPowerUps()
{
    ePowerUpManagerMP::_NetHooks.attachPublicNetData = [](eNetDataMutator* mutator, void* buffer, int size) {
        theNetMgr.attachPublicNetData(mutator, buffer, size);
    };
    ePowerUpManagerMP::_NetHooks.getWeapon = [](int player) -> unsigned char {
        return player >= 0 && player < eNetMgr::MAX_PLAYERS ? theNetMgr._clients[player].weapon : 0;
    };
    ePowerUpManagerMP::_NetHooks.setWeapon = [](int player, unsigned char weapon) {
        if (player >= 0 && player < eNetMgr::MAX_PLAYERS && weapon < E_MAX_WEAPONS)
            theNetMgr._clients[player].weapon = weapon;
    };
    // The range is tested before the cast to a byte; otherwise 256 would wrap to avatar 0.
    ePowerUpManagerMP::_NetHooks.convertAvatarToPlayer = [](int avatar) {
        return avatar >= 0 && avatar < 256 ? theNetMgr.convertAvatarToPlayer((unsigned char)avatar) : -1;
    };
    ePowerUpManagerMP::_NetHooks.getClientIndex = [] { return theNetMgr.getClientIndex(); };
    ePowerUpManagerMP::_NetHooks.getLocalPlayerActor = [] { return theNetMgr.getLocalPlayerActor(); };
    // Mode byte 1 of the server information.
    ePowerUpManagerMP::_NetHooks.isWarmup = [] { return theNetMgr._hostInfo.mode == 1; };
}
