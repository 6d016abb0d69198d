// Keyframe controllers: the search, the segments, every out-of-range type,
// the compact rotation components, equality and hash, and the archive form.
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <sstream>

namespace
{
// Two keys (0, 0) and (10, 10) whose tangents of 10 make a straight segment.
eRef<eFloatLeafCtrl> ramp(int before, int after)
{
    eRef<eFloatLeafCtrl> c = new eFloatLeafCtrl();
    c->ortBefore = before;
    c->ortAfter = after;
    c->addKey(eFloatKey(0.0f, 0.0f, 10.0f, 10.0f));
    c->addKey(eFloatKey(10.0f, 10.0f, 10.0f, 10.0f));
    return c;
}
} // namespace

TEST(LeafCtrl, OutOfRangeTypes)
{
    struct Case
    {
        int before, after;
        float t, expected;
    };
    const Case cases[] = {
        {ORT_HOLD, ORT_HOLD, -5.0f, 0.0f},
        {ORT_HOLD, ORT_HOLD, 5.0f, 5.0f},
        {ORT_HOLD, ORT_HOLD, 10.0f, 10.0f},
        {ORT_HOLD, ORT_HOLD, 25.0f, 10.0f},
        {ORT_CYCLE, ORT_CYCLE, 10.0f, 0.0f}, // the time wraps to the start
        {ORT_LOOP, ORT_LOOP, 13.0f, 3.0f},
        {ORT_CYCLE, ORT_CYCLE, -3.0f, 7.0f},
        {ORT_PING_PONG, ORT_PING_PONG, 10.0f, 10.0f},
        {ORT_PING_PONG, ORT_PING_PONG, 30.0f, 10.0f}, // tLast + 2d
        {ORT_PING_PONG, ORT_PING_PONG, 15.0f, 5.0f},  // tFirst + 1.5d runs back to 0.5d
        {ORT_PING_PONG, ORT_PING_PONG, 12.0f, 8.0f},
        {ORT_RELATIVE_REPEAT, ORT_RELATIVE_REPEAT, 15.0f, 15.0f},
        {ORT_RELATIVE_REPEAT, ORT_RELATIVE_REPEAT, -5.0f, -5.0f},
        {ORT_RELATIVE_REPEAT, ORT_RELATIVE_REPEAT, 20.0f, 20.0f},
        // Types this engine does not know hold the end keys rather than
        // reading a segment past the last key.
        {9, 9, 25.0f, 10.0f},
        {-1, -1, -5.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "types " << c.before << "/" << c.after << " t=" << c.t);
        EXPECT_NEAR(ramp(c.before, c.after)->getValue(c.t), c.expected, 1e-4f);
    }
}

TEST(LeafCtrl, LinearExtensionUsesTheEndTangentsPerFrame)
{
    eRef<eFloatLeafCtrl> c = new eFloatLeafCtrl();
    c->ortBefore = c->ortAfter = ORT_LINEAR;
    c->addKey(eFloatKey(10.0f, 1.0f, 2.0f, 0.0f));
    c->addKey(eFloatKey(20.0f, 5.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(c->getValue(7.0f), 1.0f + 2.0f * 3.0f); // grows as t moves earlier
    EXPECT_FLOAT_EQ(c->getValue(24.0f), 5.0f - 4.0f);

    eRef<ePoint3LeafCtrl> p = new ePoint3LeafCtrl();
    p->ortAfter = ORT_LINEAR;
    p->addKey(ePoint3Key(0.0f, ePoint3(0.0f), ePoint3(0.0f), ePoint3(0.0f)));
    p->addKey(ePoint3Key(1.0f, ePoint3(1.0f, 2.0f, 3.0f), ePoint3(0.0f), ePoint3(1.0f, 0.0f, -1.0f)));
    const ePoint3 v = p->getValue(3.0f);
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, 1.0f);
}

TEST(LeafCtrl, KeysAndSegments)
{
    // No keys: the default value, zero even for rotations.
    eRef<eRotationLeafCtrl> r = new eRotationLeafCtrl();
    const eQuat q0 = r->getValue(3.0f);
    EXPECT_EQ(q0.x, 0.0f);
    EXPECT_EQ(q0.w, 0.0f);
    EXPECT_FALSE(r->isAnimated());

    // One key answers its value at every time, whatever the types.
    eRef<eFloatLeafCtrl> one = new eFloatLeafCtrl();
    one->ortBefore = one->ortAfter = ORT_LINEAR;
    one->addKey(eFloatKey(4.0f, 7.0f, 100.0f, 100.0f));
    EXPECT_EQ(one->getValue(-50.0f), 7.0f);
    EXPECT_EQ(one->getValue(50.0f), 7.0f);
    EXPECT_TRUE(one->isAnimated());

    // Hermite weights on a curved segment, and a search that lands on a key.
    eRef<eFloatLeafCtrl> c = new eFloatLeafCtrl();
    c->addKey(eFloatKey(0.0f, 0.0f, 0.0f, 0.0f));
    c->addKey(eFloatKey(2.0f, 4.0f, 0.0f, 0.0f));
    c->addKey(eFloatKey(4.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(c->getValue(0.5f), 4.0f * (-2.0f * 0.015625f + 3.0f * 0.0625f));
    EXPECT_EQ(c->getValue(2.0f), 4.0f);
    EXPECT_EQ(eLeafCtrl_find(2.0f, c->keys), 1);
    EXPECT_EQ(eLeafCtrl_find(3.0f, c->keys), 1);
    EXPECT_EQ(eLeafCtrl_find(-1.0f, c->keys), 0);

    // Two keys at one time: the segment of no length holds its start.
    eRef<eFloatLeafCtrl> twin = new eFloatLeafCtrl();
    twin->addKey(eFloatKey(0.0f, 1.0f, 0.0f, 0.0f));
    twin->addKey(eFloatKey(5.0f, 2.0f, 0.0f, 0.0f));
    twin->addKey(eFloatKey(5.0f, 3.0f, 0.0f, 0.0f));
    twin->addKey(eFloatKey(9.0f, 4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(twin->getValue(5.0f)));

    // A range of no length with a wrapping type holds instead of wrapping.
    eRef<eFloatLeafCtrl> flat = new eFloatLeafCtrl();
    flat->ortBefore = flat->ortAfter = ORT_CYCLE;
    flat->addKey(eFloatKey(3.0f, 1.0f, 0.0f, 0.0f));
    flat->addKey(eFloatKey(3.0f, 2.0f, 0.0f, 0.0f));
    EXPECT_EQ(flat->getValue(1.0f), 1.0f);
    EXPECT_EQ(flat->getValue(8.0f), 2.0f);
}

TEST(LeafCtrl, RotationComponentsAndSegments)
{
    EXPECT_EQ(eQuat16::encode(0.5f), 16384);
    EXPECT_EQ(eQuat16::encode(1.0f), 32767);
    EXPECT_EQ(eQuat16::encode(-1.0f), -32768);
    EXPECT_EQ(eQuat16::encode(-0.99999f), -32767); // toward zero
    EXPECT_EQ(eQuat16::encode(2.5f), 32767);
    EXPECT_EQ(eQuat16::encode(NAN), -32768);

    // Identical keys and control points give that key's value, normalised.
    const eQuat q(0.0f, 0.0f, 0.6f, 0.8f);
    eRef<eRotationLeafCtrl> r = new eRotationLeafCtrl();
    r->addKey(eRotationKey(0.0f, q, q, q));
    r->addKey(eRotationKey(10.0f, q, q, q));
    const eQuat v = r->getValue(4.0f);
    EXPECT_NEAR(v.z, 0.6f, 1e-4f);
    EXPECT_NEAR(v.w, 0.8f, 1e-4f);
    EXPECT_NEAR(v.norm(), 1.0f, 1e-5f);

    // Relative repeat turns by the first-to-last rotation per repetition:
    // a quarter turn a cycle gives a half turn one cycle on.
    const float h = std::sqrt(0.5f);
    eRef<eRotationLeafCtrl> spin = new eRotationLeafCtrl();
    spin->ortAfter = ORT_RELATIVE_REPEAT;
    const eQuat id(0.0f, 0.0f, 0.0f, 1.0f), quarter(0.0f, 0.0f, h, h);
    spin->addKey(eRotationKey(0.0f, id, id, id));
    spin->addKey(eRotationKey(10.0f, quarter, quarter, quarter));
    const eQuat half = spin->getValue(20.0f);
    EXPECT_NEAR(std::fabs(half.z), 1.0f, 1e-3f);
    EXPECT_NEAR(half.w, 0.0f, 1e-3f);
}

TEST(LeafCtrl, EqualityAndHash)
{
    eRef<eFloatLeafCtrl> a = ramp(ORT_CYCLE, ORT_HOLD), b = ramp(ORT_CYCLE, ORT_HOLD);
    EXPECT_TRUE(a->equals(b));
    EXPECT_EQ(a->hashcode(), b->hashcode());
    EXPECT_EQ(a->hashcode(), (1u + 0xA001u) | 32u | (2u * 65536u + 49382844u));
    b->keys[1].value += 0.0005f; // within the tolerance
    EXPECT_TRUE(a->equals(b));
    b->keys[1].time += 0.0001f; // key times compare exactly
    EXPECT_FALSE(a->equals(b));
    EXPECT_FALSE(a->equals(ramp(ORT_HOLD, ORT_HOLD)));
    EXPECT_FALSE(a->equals(nullptr));
    eRef<ePoint3LeafCtrl> p = new ePoint3LeafCtrl();
    EXPECT_FALSE(a->equals(p));
}

TEST(LeafCtrl, ArchiveRecordsAndShortFiles)
{
    eRef<eRotationLeafCtrl> r = new eRotationLeafCtrl();
    r->ortBefore = ORT_PING_PONG;
    r->ortAfter = ORT_LINEAR;
    r->addKey(eRotationKey(0.0f, eQuat(0.5f, 0.0f, 0.0f, 0.5f), eQuat(0.1f, 0.2f, 0.3f, 0.4f),
                           eQuat(-1.0f, 1.0f, 0.0f, 0.25f)));
    r->addKey(eRotationKey(3.0f, eQuat(0.0f, 0.0f, 1.0f, 0.0f), eQuat(0.0f, 0.0f, 0.0f, 0.0f), eQuat(0.0f, 0.0f, 0.0f, 0.0f)));
    r->defaultValue = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    const std::vector<unsigned char> bytes = saveRoot(r, 177);
    // Header 12 bytes, tag and class id, the two types and the count, two
    // keys of 13 floats and the default value.
    EXPECT_EQ(bytes.size(), 12u + 8u + 12u + 2u * 52u + 16u);
    eRef<eRotationLeafCtrl> back = loadRootAs<eRotationLeafCtrl>(bytes, 0, 177, "r.ar");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->equals(r));
    EXPECT_EQ(back->hashcode(), r->hashcode());
    EXPECT_EQ(back->keys[0].outTangent.x, -32768);
    EXPECT_EQ(back->keys[0].outTangent.y, 32767);

    // A key count that does not match the bytes left is refused, as is every
    // cut of the record.
    std::vector<unsigned char> lying = bytes;
    lying[12 + 8 + 8] = 200;
    EXPECT_FATAL(loadRoot(lying, 0, 177, "r.ar"), "archive r.ar failed to read.");
    for (size_t cut = 13; cut < bytes.size(); cut += 7)
    {
        std::vector<unsigned char> shortFile(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_FATAL(loadRoot(shortFile, 0, 177, "r.ar"), "archive r.ar failed to read.") << cut;
    }
}

TEST(LeafCtrl, CloneIsDeepAndDumpNamesTheClass)
{
    eRef<eFloatLeafCtrl> a = ramp(ORT_HOLD, ORT_CYCLE);
    eCloner cloner;
    eRef<eFloatLeafCtrl> b = static_cast<eFloatLeafCtrl*>(a->clone(cloner));
    b->keys[0].value = 5.0f;
    EXPECT_EQ(a->keys[0].value, 0.0f);
    EXPECT_EQ(b->ortAfter, ORT_CYCLE);

    std::ostringstream os;
    eRef<eFloatLeafCtrl> k = new eFloatLeafCtrl();
    k->defaultValue = 2.5f;
    k->dump(os, 2);
    EXPECT_EQ(os.str(), "  [eLeafCtrl<eFloatKey>]const value: 2.5\n");
}

TEST(LeafCtrl, KeysOutOfOrderAndTimesOfNoNumberStayInsideTheKeys)
{
    // Files give keys in any order; the search and the segment choice must
    // never leave the key array, whatever the type and the time.
    for (int type : {0, 1, 2, 3, 4, 5, 9, -4})
    {
        eRef<eFloatLeafCtrl> f = new eFloatLeafCtrl();
        eRef<eRotationLeafCtrl> r = new eRotationLeafCtrl();
        f->ortBefore = f->ortAfter = r->ortBefore = r->ortAfter = type;
        for (float t : {0.0f, 10.0f, 5.0f, 2.0f, 12.0f})
        {
            f->addKey(eFloatKey(t, t, 1.0f, 1.0f));
            r->addKey(eRotationKey(t, eQuat(0.0f, 0.0f, 0.6f, 0.8f), eQuat(0.0f, 0.6f, 0.0f, 0.8f),
                                   eQuat(0.6f, 0.0f, 0.0f, 0.8f)));
        }
        for (float t : {NAN, INFINITY, -INFINITY, -1e30f, 1e30f, 3.0f, 7.0f, 11.0f, 12.0f})
        {
            const float v = f->getValue(t);
            const eQuat q = r->getValue(t);
            if (std::isfinite(t) && std::fabs(t) < 1e6f)
            {
                EXPECT_TRUE(std::isfinite(v)) << type << " " << t;
                EXPECT_TRUE(std::isfinite(q.w)) << type << " " << t;
            }
        }
    }
}
