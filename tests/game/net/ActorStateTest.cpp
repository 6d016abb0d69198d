// Actor state records: packing, comparison, delta records and their
// application, as a table of cases and as randomised round trips.
#include "game/net/NetSupport.h"

#include "engine/core/Quat.h"
#include "game/net/Wire.h"

#include <cmath>
#include <random>

// Checks how an actor's state travels. buildActorState fills an eActorState from an actor, compare
// reports which groups differ from a base, and writeActorRecord sends the state word plus the
// flagged groups. readActorRecord lays these over a state the caller supplies, and
// unpackActorState applies the result to the actor. Rotations travel as three shorts without w, so
// packing and unpacking must agree on its sign. The last cases feed in indices and counts that no
// valid state has.
TEST(ActorState, PackedRotations)
{
    struct Case
    {
        eQuat q;
        short x, y, z;
    };
    // q and -q are the same rotation, so a quaternion with negative w is negated and the dropped w
    // is known to be non-negative. For (0.6, 0, 0, -0.8), x becomes -0.6, and -0.6 * 32767 =
    // -19660.2 is stored as -19660.
    const Case cases[] = {
        {eQuat(0, 0, 0, -1), 0, 0, 0},           // w = -1 packs to nothing
        {eQuat(1, 0, 0, 0), 32767, 0, 0},        // w = 0 keeps its signs
        {eQuat(0, -1, 0, 0), 0, -32767, 0},
        {eQuat(0.6f, 0, 0, -0.8f), -19660, 0, 0}, // negated with w < 0
        {eQuat(0, 0, 0.6f, 0.8f), 0, 0, 19660},
    };
    for (const Case& c : cases)
    {
        short out[3];
        packRotation(out, c.q);
        EXPECT_EQ(out[0], c.x);
        EXPECT_EQ(out[1], c.y);
        EXPECT_EQ(out[2], c.z);
    }
    eQuat q;
    const short none[3] = {0, 0, 0};
    unpackRotation(q, none);
    EXPECT_EQ(q.w, 1.0f);
    // Rounding past the unit sphere gives w = 0, never a NaN.
    const short over[3] = {32767, 32767, 32767};
    unpackRotation(q, over);
    EXPECT_EQ(q.w, 0.0f);
}

TEST(ActorState, RandomRoundTrips)
{
    // The fixed seed makes a failing iteration repeatable; an extra draw anywhere in the loop
    // shifts all later values.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 500; ++i)
    {
        float x = u(rng), y = u(rng), z = u(rng), w = u(rng);
        const float len = std::sqrt(x * x + y * y + z * z + w * w);
        eQuat q(x / len, y / len, z / len, w / len);
        short packed[3];
        packRotation(packed, q);
        eQuat back;
        unpackRotation(back, packed);
        const float sign = q.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x, sign * q.x, 1e-3f);
        // w is rebuilt as the root of 1 - x² - y² - z², which magnifies rounding near w = 0: an
        // error of 0.0001 under the root becomes 0.01 in w. Hence the looser tolerance.
        EXPECT_NEAR(back.w, sign * q.w, 2e-2f);

        eActorState s;
        // The top three bits count the animation entries. They could hold 7, but the arrays have
        // four slots, so the count stays within 0 to 4.
        s.stateWord = uint16_t(rng() & 0x1FFF) | uint16_t((rng() % 5) << 13);
        s.throwerIndex = int16_t(rng());
        s.nodeRefMask = rng();
        s.scale = u(rng);
        for (int k = 0; k < 3; ++k)
        {
            s.pos[k] = u(rng) * 1000;
            s.vel[k] = u(rng);
            s.rot[k] = packed[k];
        }
        s.visWord = uint16_t(rng());
        for (int k = 0; k < 4; ++k)
        {
            s.tracks[k] = uint8_t(rng());
            s.times[k] = u(rng) * 100;
            s.blends[k] = uint8_t(rng());
        }
        unsigned char whole[E_ACTOR_STATE_SIZE];
        eWireWriter ww(whole, sizeof whole);
        s.writeWhole(ww);
        ASSERT_EQ(ww.length(), int(E_ACTOR_STATE_SIZE));
        EXPECT_EQ(whole[30], 0); // padding is written as zeros
        EXPECT_EQ(whole[50], 0);
        eActorState t;
        eWireReader rr(whole, sizeof whole);
        ASSERT_TRUE(t.readWhole(rr));
        EXPECT_EQ(std::memcmp(&s.pos, &t.pos, sizeof s.pos), 0);
        EXPECT_EQ(compare(s, t, 0.0f), 0u);

        // Flags take the upper seven bits of the index word, leaving nine for the actor index,
        // enough for 0 to 449.
        const unsigned short fields = uint16_t(rng() & 0xFE00);
        unsigned char rec[E_MAX_ACTOR_RECORD];
        eWireWriter rw(rec, sizeof rec);
        writeActorRecord(rw, i % 450, fields, s);
        // Starting from s supplies the groups the record leaves out, so the comparison below must
        // find no difference whichever flags were drawn.
        eActorState d = s;
        int index;
        unsigned short got;
        bool bad;
        eWireReader dr(rec, rw.length());
        ASSERT_TRUE(readActorRecord(dr, index, got, d, bad));
        EXPECT_EQ(dr.remaining(), 0);
        EXPECT_EQ(index, i % 450);
        EXPECT_EQ(got, fields);
        EXPECT_FALSE(bad);
        EXPECT_EQ(compare(s, d, 0.0f), 0u);
    }
}

TEST(ActorState, ComparisonAndRecordSizes)
{
    eActorState base;
    base.stateWord = 0x3 | (2 << 13);
    base.times[0] = 10.0f;
    base.times[1] = 4.0f;
    eActorState cur = base;
    cur.times[0] += 3.0f;
    cur.times[1] += 3.0f;
    EXPECT_EQ(compare(base, cur, 3.0f), 0u);    // advanced by exactly the elapsed time
    EXPECT_EQ(compare(base, cur, 2.98f), 0x40u); // off by more than 0.01 frame
    cur = base;
    cur.stateWord ^= 0x8;
    const unsigned int bits = compare(base, cur, 0.0f);
    EXPECT_EQ(bits, 0x01u);
    unsigned char rec[E_MAX_ACTOR_RECORD];
    eWireWriter w(rec, sizeof rec);
    writeActorRecord(w, 3, fieldsFromCompare(bits), cur);
    // Two bytes of index word and two of state word. No flag is set, as rec[1] shows, because the
    // state word is part of the record even without one.
    EXPECT_EQ(w.length(), 4);
    EXPECT_EQ(rec[0], 3); // index word low byte first
    EXPECT_EQ(rec[1], 0);
}

TEST(ActorState, AnActorWithoutTracksSendsNoEntries)
{
    NetActors world(1);
    Actor* a = world.actors[0].get();
    eActorState s;
    buildActorState(&s, a);
    EXPECT_EQ(s.numAnims(), 0);
    eActorState base = s;
    base.stateWord |= 1 << 13; // the base had an entry
    const unsigned int bits = compare(base, s, 0.0f);
    EXPECT_TRUE(bits & 0x40);
    unsigned char rec[E_MAX_ACTOR_RECORD];
    eWireWriter w(rec, sizeof rec);
    writeActorRecord(w, 0, AS_ANIM, s);
    EXPECT_EQ(w.length(), 4); // the flag, no animation bytes
}

TEST(ActorState, HostileIndicesAreIgnored)
{
    NetActors world(1);
    Actor* a = world.actors[0].get();
    a->anim.tracks.add(new eTrack("walk", 0.0f, 10.0f, eAnimLoopType(0)));
    eActorState s;
    buildActorState(&s, a);
    // The state index sits in bits 3 to 11, so 300 fits the field and only a lookup can reject it.
    // The position must still be applied.
    s.stateWord = uint16_t((s.stateWord & ~(0x1FF << 3)) | (300 << 3) | (1 << 13)); // no state 300
    s.tracks[0] = 9;                                                                   // no track 9
    s.throwerIndex = 600;                                                              // past the table
    s.pos[0] = 5.0f;
    unpackActorState(a, &s, AS_ALL, false);
    EXPECT_EQ(a->localSRP.position.x, 5.0f);
    EXPECT_EQ(a->activeStates[0], world.script.get());

    // More than four entries: the record is read whole and the actor skipped.
    s.stateWord = uint16_t((s.stateWord & 0x1FFF) | (7 << 13));
    s.pos[0] = 8.0f;
    unsigned char rec[80];
    eWireWriter w(rec, sizeof rec);
    w.u16le(AS_POSVEL | AS_ANIM);
    w.u16(s.stateWord);
    for (int k = 0; k < 6; ++k)
        w.f32(k == 0 ? 8.0f : 0.0f);
    // The 41 bytes that seven entries take; all must be consumed, or a following record would be
    // read from the wrong place.
    w.zeros(7 + 28 + 6);
    eActorState d;
    int index;
    unsigned short fields;
    bool bad = false;
    eWireReader r(rec, w.length());
    ASSERT_TRUE(readActorRecord(r, index, fields, d, bad));
    EXPECT_TRUE(bad);
    EXPECT_EQ(r.remaining(), 0);
    // The bad flag is not passed on, so the skip has to follow from d and fields alone; x stays 5,
    // not the 8 that was sent.
    unpackActorState(a, &d, fields, false);
    EXPECT_EQ(a->localSRP.position.x, 5.0f);
}
