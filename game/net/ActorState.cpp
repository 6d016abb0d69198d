/*
 * Snapshots an actor into plain fields, finds what differs between two snapshots and carries the
 * difference over the wire into another actor. For sending, buildActorState fills a snapshot,
 * compare sets it against an earlier one, fieldsFromCompare turns the result into header flags and
 * writeActorRecord writes the flagged fields. For receiving, readActorRecord overlays those fields
 * on a snapshot and unpackActorState applies them under the same flags. writeWhole and readWhole
 * move a full snapshot with no flags. The state word holds the animation count that sizes a
 * record's animation part, so it has to come before that part.
 */
#include "game/net/ActorState.h"

#include "engine/core/Quat.h"
#include "game/net/Wire.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/CreateGadgetsAction.h"
#include "engine/script/models/ModelCache.h"

#include <algorithm>
#include <cmath>

namespace
{
// Float to 16 bits without the undefined conversion of NaN or out-of-range
// values; in range it truncates toward zero.
short packComponent(float v)
{
    const float s = 32767.0f * v;
    // Written as a negated comparison so that NaN, which fails every ordering test, lands here too
    // and becomes 0.
    if (!(s > -32768.0f))
        return s != s ? 0 : -32768;
    if (s >= 32767.0f)
        return 32767;
    return short(s);
}
} // namespace

// Stores x, y and z; w is left for unpackRotation to rebuild as a non-negative root. A quaternion
// and its negation are the same rotation, so a negative w is handled by flipping the other three:
// (0, 0, 0.6, -0.8) is stored as z = -19660 and comes back as about (0, 0, -0.6, 0.8).
void packRotation(short* out, const eQuat& q)
{
    short x = packComponent(q.x), y = packComponent(q.y), z = packComponent(q.z);
    if (q.w < 0.0f)
    {
        x = short(-x);
        y = short(-y);
        z = short(-z);
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void unpackRotation(eQuat& q, const short* in)
{
    const float k = 1.0f / 32767.0f;
    const float x = float(in[0]) * k, y = float(in[1]) * k, z = float(in[2]) * k;
    // A malformed or rounded triple must not give a NaN.
    q = eQuat(x, y, z, std::sqrt(std::max(0.0f, 1.0f - x * x - y * y - z * z)));
}

// Code 0 means no blend time (negative or NaN input); other codes are half units plus one, rounded
// down. So 0.75 becomes 2 and decodes to 0.5, and 127 or more becomes 255, which decodes to 127.
unsigned char encodeBlend(float v)
{
    if (!(v >= 0.0f))
        return 0;
    if (2.0f * v >= 254.0f)
        return 255;
    return (unsigned char)(int(2.0f * v) + 1);
}

float decodeBlend(unsigned char b)
{
    return b == 0 ? -1.0f : float(b - 1) * 0.5f;
}

void eActorState::writeWhole(eWireWriter& w) const
{
    w.u16(stateWord);
    w.s16(throwerIndex);
    w.u32(nodeRefMask);
    w.f32(scale);
    for (float f : pos)
        w.f32(f);
    for (short s : rot)
        w.s16(s);
    // Two filler bytes bring the three 16-bit rotation values up to 8 bytes, keeping the floats
    // that follow on a four-byte boundary. readWhole skips the same bytes, so the two layouts must
    // change together.
    w.zeros(2);
    for (float f : vel)
        w.f32(f);
    w.u16(visWord);
    w.bytes(tracks, 4);
    w.zeros(2);
    for (float f : times)
        w.f32(f);
    w.bytes(blends, 4);
}

bool eActorState::readWhole(eWireReader& r)
{
    stateWord = r.u16();
    throwerIndex = r.s16();
    nodeRefMask = r.u32();
    scale = r.f32();
    for (float& f : pos)
        f = r.f32();
    for (int16_t& s : rot)
        s = r.s16();
    r.skip(2);
    for (float& f : vel)
        f = r.f32();
    visWord = r.u16();
    r.bytes(tracks, 4);
    r.skip(2);
    for (float& f : times)
        f = r.f32();
    r.bytes(blends, 4);
    // The fields have already been overwritten when this is tested, so on false the snapshot is
    // not usable.
    return r.ok;
}

void buildActorState(eActorState* s, Actor* actor)
{
    const eSRP& srp = actor->localSRP;
    s->pos[0] = srp.position.x;
    s->pos[1] = srp.position.y;
    s->pos[2] = srp.position.z;
    packRotation(s->rot, srp.rotation);
    s->scale = srp.scale;
    for (int i = 0; i < 3; ++i)
        s->vel[i] = actor->velocity[i];
    s->throwerIndex = actor->throwerIndex;

    const eAnimate& anim = actor->anim;
    const int n = anim.numTracks() == 0 ? 0 : std::clamp(anim.activeCount, 0, int(E_MAX_NET_ANIMS));
    unsigned int word = 0;
    if (actor->flags & eNode::ENABLED)
        word |= 1;
    if (actor->flags & eNode::VISIBLE)
        word |= 2;
    if (actor->flags & eNode::UPDATABLE)
        word |= 4;
    // The state index takes bits 3 to 11, below the 0x1000 flag and the animation count in bits 13
    // to 15. An enabled, visible, updatable actor in state 5 with two animations gives 0x402F.
    word |= (getActorStateIndex(actor) & 0x1FF) << 3;
    if (actor->flags & 0x1000)
        word |= 0x1000;
    word |= unsigned(n) << 13;
    s->stateWord = uint16_t(word);
    for (int j = 0; j < E_MAX_NET_ANIMS; ++j)
    {
        if (j < n)
        {
            // Walks the ring from the oldest active entry to the newest: with newestIndex 0 and n
            // 3 the offsets are -2, -1, 0. The added multiple of the ring size changes no result
            // but keeps the dividend from going negative.
            const eAnimState& a = anim.states[(anim.newestIndex + 1 - n + j + 4 * E_MAX_NET_ANIMS) % E_MAX_NET_ANIMS];
            s->tracks[j] = (unsigned char)a.trackIndex;
            s->times[j] = a.time;
            s->blends[j] = encodeBlend(a.blendTime);
        }
        else
        {
            s->tracks[j] = 0;
            s->times[j] = 0.0f;
            s->blends[j] = 0;
        }
    }
    uint32_t mask = 0;
    // Node i maps to bit i - 1, so nodes 1 and 3 enabled give 5. Node 0 and nodes past 32 are not
    // carried.
    for (int i = 1; i < actor->nodes.count && i <= 32; ++i)
        if (actor->nodes[i] && actor->nodes[i]->isEnabled())
            mask |= 1u << (i - 1);
    s->nodeRefMask = mask;
    s->visWord = actor->modelCache ? actor->modelCache->visibleBits : 0;
}

// b is the earlier snapshot, c the later one and elapsed the time between them.
unsigned int compare(const eActorState& b, const eActorState& c, float elapsed)
{
    unsigned int bits = 0;
    if (b.stateWord != c.stateWord)
        bits |= 0x01;
    if (b.throwerIndex != c.throwerIndex)
        bits |= 0x02;
    if (b.nodeRefMask != c.nodeRefMask)
        bits |= 0x04;
    for (int i = 0; i < 3; ++i)
        if (b.pos[i] != c.pos[i] || b.vel[i] != c.vel[i])
            bits |= 0x08;
    if (b.rot[0] != c.rot[0] || b.rot[1] != c.rot[1] || b.rot[2] != c.rot[2])
        bits |= 0x10;
    if (b.scale != c.scale)
        bits |= 0x20;
    if (b.visWord != c.visWord)
        bits |= 0x80;
    const int n = c.numAnims();
    if (b.numAnims() != n)
        bits |= 0x40;
    else
        for (int j = 0; j < n && j < E_MAX_NET_ANIMS; ++j)
            if (b.tracks[j] != c.tracks[j] || b.blends[j] != c.blends[j] ||
                std::fabs(c.times[j] - (b.times[j] + elapsed)) >= 0.01f)
            {
                bits |= 0x40;
                break;
            }
    return bits;
}

// Bit 0x01 gets no flag because the state word is in every record.
unsigned short fieldsFromCompare(unsigned int bits)
{
    unsigned short f = 0;
    if (bits & 0x02)
        f |= AS_THROWER;
    if (bits & 0x04)
        f |= AS_NODEREFS;
    if (bits & 0x08)
        f |= AS_POSVEL;
    if (bits & 0x10)
        f |= AS_ROTATION;
    if (bits & 0x20)
        f |= AS_SCALE;
    if (bits & 0x40)
        f |= AS_ANIM;
    if (bits & 0x80)
        f |= AS_VISIBILITY;
    return f;
}

void writeActorRecord(eWireWriter& w, int index, unsigned short fields, const eActorState& s)
{
    // Index and flags share one word, so each is masked to keep stray bits out of the other.
    fields = (unsigned short)(fields & ~AS_INDEX_MASK);
    w.u16le(uint16_t((index & AS_INDEX_MASK) | fields));
    w.u16(s.stateWord);
    if (fields & AS_THROWER)
        w.s16(s.throwerIndex);
    if (fields & AS_NODEREFS)
        w.u32(s.nodeRefMask);
    if (fields & AS_POSVEL)
    {
        for (float f : s.pos)
            w.f32(f);
        for (float f : s.vel)
            w.f32(f);
    }
    if (fields & AS_ROTATION)
        for (short r : s.rot)
            w.s16(r);
    if (fields & AS_SCALE)
        w.f32(s.scale);
    if (fields & AS_VISIBILITY)
        w.u16(s.visWord);
    const int n = std::min(s.numAnims(), int(E_MAX_NET_ANIMS));
    if ((fields & AS_ANIM) && n > 0)
    {
        w.bytes(s.tracks, n);
        for (int j = 0; j < n; ++j)
            w.f32(s.times[j]);
        // Starts at 1: entry 0 has no blend on the wire, and the reader skips it likewise.
        for (int j = 1; j < n; ++j)
            w.u8(s.blends[j]);
    }
}

// Fields without a flag keep what s already held, so s should come in with the values the record
// builds on.
bool readActorRecord(eWireReader& r, int& index, unsigned short& fields, eActorState& s, bool& malformed)
{
    const uint16_t word = r.u16le();
    index = word & AS_INDEX_MASK;
    fields = uint16_t(word & ~AS_INDEX_MASK);
    s.stateWord = r.u16();
    if (fields & AS_THROWER)
        s.throwerIndex = r.s16();
    if (fields & AS_NODEREFS)
        s.nodeRefMask = r.u32();
    if (fields & AS_POSVEL)
    {
        for (float& f : s.pos)
            f = r.f32();
        for (float& f : s.vel)
            f = r.f32();
    }
    if (fields & AS_ROTATION)
        for (int16_t& v : s.rot)
            v = r.s16();
    if (fields & AS_SCALE)
        s.scale = r.f32();
    if (fields & AS_VISIBILITY)
        s.visWord = r.u16();
    const int n = s.numAnims();
    malformed = n > E_MAX_NET_ANIMS;
    if ((fields & AS_ANIM) && n > 0)
    {
        // Seven entries cover the largest count that three bits can hold. All n are read even when
        // fewer fit in s, so that the reader ends up at the end of the record.
        unsigned char tracks[7] = {}, blends[7] = {};
        float times[7] = {};
        r.bytes(tracks, n);
        for (int j = 0; j < n; ++j)
            times[j] = r.f32();
        for (int j = 1; j < n; ++j)
            blends[j] = r.u8();
        for (int j = 0; j < n && j < E_MAX_NET_ANIMS; ++j)
        {
            s.tracks[j] = tracks[j];
            s.times[j] = times[j];
            if (j > 0) // entry 0 carries no blend: it always starts unblended
                s.blends[j] = blends[j];
        }
    }
    return r.ok;
}

void unpackActorState(Actor* actor, const eActorState* s, unsigned short fields, bool isLocalPlayer)
{
    // Tested before anything is touched, so a snapshot with too many animations leaves the actor
    // unchanged.
    if (s->numAnims() > E_MAX_NET_ANIMS)
        return;
    eSRP& srp = actor->localSRP;
    if (fields & AS_POSVEL)
    {
        srp.position = ePoint3(s->pos[0], s->pos[1], s->pos[2]);
        actor->dirtySphBound();
        for (int i = 0; i < 3; ++i)
            actor->velocity[i] = s->vel[i];
    }
    if (fields & AS_ROTATION)
    {
        unpackRotation(srp.rotation, s->rot);
        actor->dirtySphBound();
    }
    if (fields & AS_SCALE)
    {
        srp.scale = s->scale;
        actor->dirtySphBound();
    }
    const int n = s->numAnims();
    if ((fields & AS_ANIM) && n > 0)
    {
        eAnimate& anim = actor->anim;
        for (int j = 0; j < n; ++j)
        {
            if (s->tracks[j] >= anim.numTracks())
                continue;
            // Plays run from oldest to newest, the first with zero blend time, so the newest
            // animation is started last.
            anim.play(s->tracks[j], j == 0 ? 0.0f : decodeBlend(s->blends[j]), s->times[j], 0.0f);
        }
    }
    actor->setUpdatable((s->stateWord & 4) != 0);
    actor->setVisible((s->stateWord & 2) != 0);
    actor->setEnable((s->stateWord & 1) != 0);
    // The local player's actor keeps its own state, and an index with no matching state is
    // ignored.
    if (!isLocalPlayer && getStateByIndex(actor, s->stateIndex()))
        shiftActorToState(actor, s->stateIndex());
    if ((fields & AS_THROWER) && s->throwerIndex != actor->throwerIndex)
    {
        const int now = s->throwerIndex, old = actor->throwerIndex;
        auto thrower = [](int i) -> eActorThrower* {
            return i >= 0 && i < eActorThrowerMgr::MAX_THROWERS ? theActorThrowerMgr.throwers[i] : nullptr;
        };
        // An index of 0 or more hands the actor to that thrower; -2 detaches it from the old one.
        // Other negative values do nothing.
        if (now >= 0)
        {
            if (eActorThrower* t = thrower(now))
                t->throwActor(actor);
        }
        else if (now == -2 && old >= 0)
        {
            if (eActorThrower* t = thrower(old))
                t->detachActor(actor);
        }
    }
    // Set after the state change and the throw, so the received bit stands whatever those did to
    // the flags.
    actor->flags = (s->stateWord & 0x1000) ? (actor->flags | 0x1000u) : (actor->flags & ~0x1000u);
    actor->dirtySphBound();
    if (fields & AS_NODEREFS)
        for (int i = 1; i < actor->nodes.count && i <= 32; ++i)
            if (actor->nodes[i])
                actor->nodes[i]->setEnable((s->nodeRefMask >> (i - 1)) & 1);
    if ((fields & AS_VISIBILITY) && actor->modelCache)
        actor->modelCache->visibleBits = s->visWord;
}
