// Composite controllers: multi-track blending against a player, transforms
// combined from parts, Euler orders, sharing on clone, equality and hash.
#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/Cloner.h"
#include "support/TestSupport.h"

#include <cmath>
#include <sstream>

namespace
{
eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// v0 at frame 0 to v1 at frame 10, straight.
eFloatLeafCtrl* line(float v0, float v1)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    const float slope = v1 - v0;
    c->addKey(eFloatKey(0.0f, v0, slope, slope));
    c->addKey(eFloatKey(10.0f, v1, slope, slope));
    return c;
}

void addTracks(eAnimate& a, int n)
{
    for (int i = 0; i < n; ++i)
        a.tracks.add(eRef<eTrack>(new eTrack(eString("t"), 0.0f, 10.0f, ANIM_ONCE)));
}
} // namespace

TEST(MultiCtrl, BlendsTheActiveStatesByWeight)
{
    eAnimate a;
    addTracks(a, 3);
    eRef<eMultiFloatCtrl> m = new eMultiFloatCtrl();
    m->addTrack(constant(100.0f));
    m->addTrack(line(0.0f, 10.0f));
    m->addTrack(constant(8.0f));

    // One state: exactly its track's child at its inner time.
    a.play(1, 0.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(m->getValue(&a), 4.0f);
    EXPECT_EQ(m->getValue(4.0f), 100.0f); // the plain time form reads child 0 only

    // Two states, the newer at weight 0.25: 0.75 older + 0.25 newer.
    a.play(2, 8.0f, 2.0f, 0.0f);
    ASSERT_FLOAT_EQ(a.newest().weight, 0.25f);
    EXPECT_FLOAT_EQ(m->getValue(&a), 0.75f * 4.0f + 0.25f * 8.0f);

    // The change over the last step blends the same way.
    a.update(1.0f);
    const float w = a.newest().weight;
    EXPECT_FLOAT_EQ(m->getDelta(&a), (1.0f - w) * 1.0f + w * 0.0f);

    // A track without a child (a short child array in a file) takes child 0.
    a.play(7, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(m->getValue(&a), 100.0f);
}

TEST(MultiCtrl, TransformsBlendRotationsBySlerp)
{
    eAnimate a;
    addTracks(a, 2);
    const float h = std::sqrt(0.5f);
    eRef<eMultiSRPCtrl> m = new eMultiSRPCtrl();
    eSRPCombineCtrl* c0 = new eSRPCombineCtrl();
    eSRPCombineCtrl* c1 = new eSRPCombineCtrl();
    eRotationLeafCtrl* quarter = new eRotationLeafCtrl();
    quarter->defaultValue = eQuat(0.0f, 0.0f, h, h);
    c1->rotationCtrl = quarter;
    c1->scaleCtrl = constant(3.0f);
    m->addTrack(c0);
    m->addTrack(c1);
    a.play(0, 0.0f, 0.0f, 0.0f);
    a.play(1, 10.0f, 5.0f, 0.0f);
    const eSRP v = m->getValue(&a);
    EXPECT_FLOAT_EQ(v.scale, 2.0f);
    EXPECT_NEAR(v.rotation.z, std::sin(3.14159265f / 8.0f), 1e-3f);
    EXPECT_NEAR(v.rotation.w, std::cos(3.14159265f / 8.0f), 1e-3f);
}

TEST(MultiCtrl, AnimatedEqualsHashAndClone)
{
    eRef<eMultiFloatCtrl> m = new eMultiFloatCtrl();
    m->addTrack(constant(1.0f));
    m->addTrack(constant(1.0f));
    EXPECT_FALSE(m->isAnimated());
    m->addTrack(constant(2.0f)); // unanimated children with different values
    EXPECT_TRUE(m->isAnimated());

    eCloner cloner;
    eRef<eMultiFloatCtrl> copy = static_cast<eMultiFloatCtrl*>(m->clone(cloner));
    EXPECT_EQ(copy->children[1].get(), m->children[1].get()); // shared children
    static_cast<eFloatLeafCtrl*>(m->children[1].get())->defaultValue = 9.0f;
    EXPECT_EQ(copy->children[1]->getValue(0.0f), 9.0f);
    EXPECT_TRUE(copy->equals(m));
    EXPECT_EQ(copy->hashcode(), m->hashcode());

    eRef<eMultiFloatCtrl> other = new eMultiFloatCtrl();
    other->addTrack(constant(1.0f));
    other->addTrack(line(0.0f, 1.0f));
    other->addTrack(constant(2.0f));
    EXPECT_FALSE(other->equals(m));
    EXPECT_NE(other->hashcode(), m->hashcode());
    EXPECT_EQ(eRef<eMultiFloatCtrl>(new eMultiFloatCtrl())->hashcode(), (0u + 0x1DF8DCD4u) ^ 0x9010u);

    // A child repeated next to itself dumps as one line.
    eRef<eMultiFloatCtrl> twice = new eMultiFloatCtrl();
    eFloatLeafCtrl* k = constant(0.0f);
    twice->addTrack(k);
    twice->addTrack(k);
    std::ostringstream os;
    twice->dump(os, 0);
    EXPECT_NE(os.str().find("[eMultiCtrl<eFloatCtrl>] 2 keys\n  [eLeafCtrl<eFloatKey>]const value: 0\n  "
                            "[eLeafCtrl<eFloatKey>]"),
              std::string::npos)
        << os.str();
    EXPECT_NE(os.str().find(" <instance>\n"), std::string::npos);
}

TEST(CombineCtrl, PartsAndDefaults)
{
    eRef<eSRPCombineCtrl> c = new eSRPCombineCtrl();
    const eSRP none = c->getValue(3.0f);
    EXPECT_EQ(none, eSRP(eCtorIDENTITY));
    EXPECT_FALSE(c->isAnimated());

    eXYZPoint3Ctrl* p = new eXYZPoint3Ctrl();
    p->xCtrl = constant(1.0f);
    p->yCtrl = line(0.0f, 10.0f);
    p->zCtrl = constant(-2.0f);
    c->positionCtrl = p;
    const eSRP v = c->getValue(5.0f);
    EXPECT_FLOAT_EQ(v.position.y, 5.0f);
    EXPECT_EQ(v.position.z, -2.0f);
    EXPECT_EQ(v.scale, 1.0f);
    EXPECT_TRUE(c->isAnimated());

    eRef<eSRPCombineCtrl> d = new eSRPCombineCtrl();
    EXPECT_FALSE(d->equals(c));
    d->positionCtrl = p;
    EXPECT_TRUE(d->equals(c));
    EXPECT_EQ(d->hashcode(), c->hashcode());
    EXPECT_EQ(eRef<eSRPCombineCtrl>(new eSRPCombineCtrl())->hashcode(), 0x9020u);
}

TEST(CombineCtrl, EulerOrders)
{
    const float theta = 0.8f;
    struct Case
    {
        int order;
        float ax, ay, az;
        eQuat expected;
    };
    const float s = std::sin(theta / 2.0f), c = std::cos(theta / 2.0f);
    const Case cases[] = {
        {0x24, 0.0f, 0.0f, theta, eQuat(0.0f, 0.0f, s, -c)},
        {0x24, theta, 0.0f, 0.0f, eQuat(s, 0.0f, 0.0f, -c)},
        {0x24, 0.0f, theta, 0.0f, eQuat(0.0f, s, 0.0f, -c)},
        // Odd parity turns the middle axis the other way round twice over.
        {0x24 | 0x40, 0.0f, theta, 0.0f, eQuat(0.0f, s, 0.0f, -c)},
        // A rotating frame swaps the roles of the first and third angles.
        {0x24 | 0x80, theta, 0.0f, 0.0f, eQuat(0.0f, 0.0f, s, -c)},
        // A damaged order word naming axis 3 is evaluated without harm.
        {0x3F, theta, theta, theta, eQuat(NAN, NAN, NAN, NAN)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.order);
        eRef<eXYZEulerRotation> e = new eXYZEulerRotation();
        EXPECT_EQ(e->order, 0x24);
        e->order = k.order;
        e->xCtrl = constant(k.ax);
        e->yCtrl = constant(k.ay);
        e->zCtrl = constant(k.az);
        const eQuat q = e->getValue(0.0f);
        if (std::isnan(k.expected.x))
        {
            EXPECT_TRUE(std::isfinite(q.w));
            continue;
        }
        EXPECT_NEAR(q.x, k.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, k.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, k.expected.z, 1e-6f);
        EXPECT_NEAR(q.w, k.expected.w, 1e-6f);
    }
}
