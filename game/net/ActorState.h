// eActorState: the network state of one actor, as the server describes it
// every frame: node switches, script state, thrower link, sub-node
// switches, scale, position, packed rotation, velocity, model visibility
// bits and up to four animation entries (the active cross-fade slots,
// oldest first). Frame records hold one per actor; a frame packet carries
// only the fields that changed against a frame the client acknowledged,
// and the client block carries the receiving player's own record whole
// (72 bytes, big-endian, padding written as zeros).
#pragma once

#include <cstdint>

class Actor;
class eQuat;
struct eWireReader;
struct eWireWriter;

enum
{
    E_ACTOR_STATE_SIZE = 72,
    E_MAX_NET_ANIMS = 4,
    // The largest delta record: index word, state word and every field.
    E_MAX_ACTOR_RECORD = 2 + 2 + 2 + 4 + 24 + 6 + 4 + 2 + 4 + 16 + 3
};

// Field flags of a delta record's index word (bits 0-8: the actor index).
enum eActorStateField : unsigned short
{
    AS_INDEX_MASK = 0x01FF,
    AS_VISIBILITY = 0x0200,
    AS_THROWER = 0x0400,
    AS_NODEREFS = 0x0800,
    AS_POSVEL = 0x1000,
    AS_ROTATION = 0x2000,
    AS_SCALE = 0x4000,
    AS_ANIM = 0x8000,
    AS_ALL = 0xFFFF
};

struct eActorState
{
    uint16_t stateWord = 0; // bit 0 enabled, 1 visible, 2 updatable, 3-11 state, 12 node flag 0x1000, 13-15 n
    int16_t throwerIndex = -1;
    uint32_t nodeRefMask = 0;
    float scale = 1.0f;
    float pos[3] = {0, 0, 0};
    int16_t rot[3] = {0, 0, 0};
    float vel[3] = {0, 0, 0};
    uint16_t visWord = 0;
    uint8_t tracks[E_MAX_NET_ANIMS] = {};
    float times[E_MAX_NET_ANIMS] = {};
    uint8_t blends[E_MAX_NET_ANIMS] = {};

    int numAnims() const { return stateWord >> 13; }
    unsigned int stateIndex() const { return (stateWord >> 3) & 0x1FF; }

    void writeWhole(eWireWriter& w) const;
    // False when the bytes ran out.
    bool readWhole(eWireReader& r);
};

void packRotation(short* out, const eQuat& q);
void unpackRotation(eQuat& q, const short* in);
unsigned char encodeBlend(float blendTime);
float decodeBlend(unsigned char b);

void buildActorState(eActorState* state, Actor* actor);
// The differences between two states (0x01 state word, 0x02 thrower, 0x04
// node references, 0x08 position or velocity, 0x10 rotation, 0x20 scale,
// 0x40 animation, 0x80 visibility); an animation that advanced by exactly
// `elapsed` frames counts as unchanged.
unsigned int compare(const eActorState& base, const eActorState& current, float elapsed);
unsigned short fieldsFromCompare(unsigned int bits);

// A delta record of actor `index` with the fields of `fields`.
void writeActorRecord(eWireWriter& w, int index, unsigned short fields, const eActorState& state);
// Reads one delta record into state (only the fields it carries change);
// false when the bytes ran out. A record whose state word counts more than
// four animation entries is read whole and reported through `malformed`.
bool readActorRecord(eWireReader& r, int& index, unsigned short& fields, eActorState& state, bool& malformed);

// Applies the fields of a record to the actor. Indices that do not fit the
// actor (a track, a script state, a thrower) are ignored.
void unpackActorState(Actor* actor, const eActorState* state, unsigned short fields, bool isLocalPlayer);
