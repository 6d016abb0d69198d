// Sampled point and rotation controllers, and block-index controllers.
#include "engine/anim/BlockIndexCtrl.h"
#include "engine/anim/SimpleCtrl.h"
#include "engine/core/Archive.h"
#include "engine/scene/Pivot.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>

// Feeds hand-built samples and blocks to the controllers and compares the results with values
// worked out by hand. Sampled controllers turn a time into a place among evenly spaced samples and
// blend the two neighbours; block controllers turn it into a pair of block indices and a blend.
// Sampled points also go through an archive, to be read back or refused. The multi-block
// controller is given no time but follows its owner's animation, so it needs an owner first.
TEST(SimpleCtrl, PointSamples)
{
    eRef<eSimplePoint3Ctrl> c = new eSimplePoint3Ctrl();
    EXPECT_EQ(c->getValue(5.0f).x, 0.0f); // no samples yet: nothing to read past
    c->range = eInterval(10.0f, 14.0f);
    c->step = 2;
    for (float x : {0.0f, 2.0f, 4.0f})
        c->samples.add(ePoint3(x, 0.0f, 0.0f));
    // The place among the samples is (t - range.min) / step: t = 11 gives 0.5, halfway from 0 to
    // 2, so x = 1; t = 13 gives 1.5 and x = 3. Times outside the range hold the end samples, and
    // NAN takes the first.
    const struct
    {
        float t, x;
    } cases[] = {{10.0f, 0.0f}, {11.0f, 1.0f}, {13.0f, 3.0f}, {14.0f, 4.0f}, {100.0f, 4.0f}, {5.0f, 0.0f}, {NAN, 0.0f}};
    for (const auto& k : cases)
        EXPECT_FLOAT_EQ(c->getValue(k.t).x, k.x) << k.t;
    EXPECT_TRUE(c->isAnimated());

    eRef<eSimplePoint3Ctrl> still = new eSimplePoint3Ctrl();
    still->samples.add(ePoint3(1.0f));
    still->samples.add(ePoint3(1.05f, 1.0f, 1.0f));
    EXPECT_FALSE(still->isAnimated());
}

TEST(SimpleCtrl, RotationSamples)
{
    eRef<eSimpleRotationCtrl> c = new eSimpleRotationCtrl();
    c->samples.add(eQuat16::encode(eQuat(0.0f, 0.0f, 0.6f, 0.8f)));
    c->samples.add(eQuat16::encode(eQuat(0.0f, 0.0f, -0.6f, -0.8f))); // the same turn, negated
    // The low-quality blend goes the short way: the negated sample's weight
    // is negated, and the value stays the turn both samples stand for.
    const eQuat mid = c->getValue(0.5f);
    // With plain weights of a half the samples would cancel, 0.5 x 0.6 - 0.5 x 0.6 = 0, and leave
    // no rotation.
    EXPECT_NEAR(mid.z, 0.6f, 1e-3f);
    EXPECT_NEAR(mid.w, 0.8f, 1e-3f);

    // Less than 0.1 degree about one axis is not animated; more is.
    eRef<eSimpleRotationCtrl> r = new eSimpleRotationCtrl();
    // 0.05 degree in radians, half the limit. A quaternion holds the sine and cosine of half its
    // angle, hence tiny / 2 below.
    const float tiny = 0.05f * 3.14159265f / 180.0f;
    r->samples.add(eQuat16::encode(eQuat(0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f))));
    r->samples.add(eQuat16::encode(eQuat(0.0f, 0.0f, std::sin(0.5f + tiny / 2), std::cos(0.5f + tiny / 2))));
    EXPECT_FALSE(r->isAnimated());
    r->samples.add(eQuat16::encode(eQuat(0.0f, 0.0f, std::sin(0.6f), std::cos(0.6f))));
    EXPECT_TRUE(r->isAnimated());
}

TEST(SimpleCtrl, RecordsWithoutSamplesOrStepAreRefused)
{
    eRef<eSimplePoint3Ctrl> c = new eSimplePoint3Ctrl();
    c->range = eInterval(1.0f, 9.0f);
    c->step = 4;
    c->samples.add(ePoint3(1.0f, 2.0f, 3.0f));
    c->samples.add(ePoint3(4.0f, 5.0f, 6.0f));
    const std::vector<unsigned char> bytes = saveRoot(c, 177);
    eRef<eSimplePoint3Ctrl> back = loadRootAs<eSimplePoint3Ctrl>(bytes, 139, 177, "s.ar");
    // Read back field by field; the controllers compare by identity.
    EXPECT_EQ(back->range.min, 1.0f);
    EXPECT_EQ(back->range.max, 9.0f);
    EXPECT_EQ(back->step, 4);
    ASSERT_EQ(back->samples.count, 2);
    EXPECT_EQ(back->samples[1].x, 4.0f);
    EXPECT_EQ(back->samples[1].z, 6.0f);
    EXPECT_FALSE(back->equals(c));
    EXPECT_TRUE(back->equals(back));
    // Two controllers that are not equal can share a hash, so a matching hash does not prove
    // equality.
    EXPECT_EQ(back->hashcode(), c->hashcode());
    // The samples lie at 1 and 5, so t = 3 is halfway: (2 + 5) / 2 = 3.5.
    EXPECT_FLOAT_EQ(back->getValue(3.0f).y, 3.5f);

    c->step = 0; // would divide by zero
    EXPECT_FATAL(loadRoot(saveRoot(c, 177), 139, 177, "s.ar"), "archive s.ar failed to read.");
    // Put back so that the empty sample list alone causes the next refusal.
    c->step = 4;
    c->samples.empty();
    EXPECT_FATAL(loadRoot(saveRoot(c, 177), 139, 177, "s.ar"), "archive s.ar failed to read.");
}

TEST(BlockIndexCtrl, PairsAndBlends)
{
    eRef<eBlockIndexCtrl> c = new eBlockIndexCtrl();
    int from = -9, to = -9;
    float blend = -9.0f;
    EXPECT_FALSE(c->update(from, to, blend, 5.0f));
    EXPECT_EQ(from, -9); // untouched
    c->addBlock(3, 0.0f, 10.0f);
    c->addBlock(7, 20.0f, 30.0f);
    // Inside a block both indices name it. In a gap the blend is the share passed: (15 - 10) / (20
    // - 10) = 0.5. The last block holds after its end, but before the first the pair is 0, 0 and
    // not 3, 3.
    const struct
    {
        float t;
        int from, to;
        float blend;
    } cases[] = {{5.0f, 3, 3, 0.0f}, {15.0f, 3, 7, 0.5f}, {25.0f, 7, 7, 0.0f}, {100.0f, 7, 7, 0.0f}, {-1.0f, 0, 0, 0.0f}};
    for (const auto& k : cases)
    {
        ASSERT_TRUE(c->update(from, to, blend, k.t)) << k.t;
        EXPECT_EQ(from, k.from) << k.t;
        EXPECT_EQ(to, k.to) << k.t;
        EXPECT_FLOAT_EQ(blend, k.blend) << k.t;
    }
    EXPECT_FALSE(c->update(from, to, blend, NAN));

    eRef<eBlockIndexCtrl> single = new eBlockIndexCtrl();
    single->addBlock(4, 2.0f, 3.0f);
    ASSERT_TRUE(single->update(from, to, blend, 2.0f));
    EXPECT_EQ(from, 4);
    ASSERT_TRUE(single->update(from, to, blend, 1.0f));
    EXPECT_EQ(to, 0);
}

TEST(BlockIndexCtrl, FollowsTheOwnersPlayingTrack)
{
    eRef<ePivot> owner = new ePivot(eString("face"), nullptr);
    eAnimate& a = *owner->getAnimate();
    for (int i = 0; i < 3; ++i)
        a.tracks.add(eRef<eTrack>(new eTrack(eString("t"), 0.0f, 30.0f, ANIM_ONCE)));
    eRef<eMultiBlockIndexCtrl> m = new eMultiBlockIndexCtrl();
    eBlockIndexCtrl* talk = new eBlockIndexCtrl();
    talk->addBlock(1, 0.0f, 10.0f);
    talk->addBlock(2, 20.0f, 30.0f);
    m->trackCtrls.add(eRef<eBlockIndexCtrl>(talk));
    // The table is indexed by track number: this empty entry stands for track 1, and track 2 has
    // no entry.
    m->trackCtrls.add(eRef<eBlockIndexCtrl>());

    int from = -1, to = -1;
    float blend = -1.0f;
    EXPECT_FALSE(m->update(from, to, blend)); // no owner
    m->owner = owner;
    // The third argument puts the track at 15, in the gap between talk's two blocks.
    a.play(0, 0.0f, 15.0f, 0.0f);
    ASSERT_TRUE(m->update(from, to, blend));
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    EXPECT_FLOAT_EQ(blend, 0.5f);
    a.play(1, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(m->update(from, to, blend)); // the track has no controller
    a.play(2, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(m->update(from, to, blend)); // nor one past the table
}
