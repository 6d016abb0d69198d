/*
 * Checks textures by their data, not by drawing them: flags and text form, archive records of an
 * old and a current version, transforms driven by float controllers, cloning, bilinear sampling
 * and checkerboard bitmaps. A small controller whose value can grow with time stands in for real
 * keys, so a result shows whether a time was passed on. The archive tests save to memory with one
 * eArchive and load with a fresh one. The cloning test sends the actor and then its texture
 * through a single eCloner, which is how the copied parts find each other.
 */
#include "engine/anim/FloatCtrlActorTimeWrapper.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/render/Texture.h"
#include "engine/scene/Pivot.h"
#include "support/TestSupport.h"

#include <cstring>
#include <vector>

namespace {
// A float controller of a fixed value.
class eTestFloatCtrl : public eCtrl<float>
{
    E_TYPE(eTestFloatCtrl)
public:
    // Only this overload uses the time. With value 7 and slope 100, time 100 gives 10007 here but
    // 7 from the eAnimate overload, so a test can tell which one was called.
    float getValue(float t) override { return value + t * slope; }
    float getValue(eAnimate*) override { return value; }
    eObject* clone(eCloner& cloner) override
    {
        eTestFloatCtrl* c = new eTestFloatCtrl();
        cloner.addInstance(this, c);
        c->value = value;
        return c;
    }
    float value = 0.0f, slope = 0.0f;
};
E_TYPE_IMPL(eTestFloatCtrl, eCtrl<float>, 0x7E5B0010, TYPE_CLASS, &eObject::handler, nullptr, 0)

typedef std::vector<unsigned char> Bytes;
} // namespace

TEST(Texture, FlagsTextAndOldRecords)
{
    eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGBA8);
    eRef<eTexture> t = new eTexture(b);
    EXPECT_EQ(t->flags, 4u);
    eString text = t->toString();
    EXPECT_TRUE(text.findSubString(" REPEAT /  REPEAT") > 0) << text.c_str();
    t->flags |= eTexture::CLAMP_U;
    EXPECT_TRUE(t->toString().findSubString(" CLAMP /  REPEAT") > 0);
    t->disableMipmap();
    EXPECT_TRUE(b->mipmapsDisabled);
    t->setFilterMode(eTexture::FILTER_NONE);
    // The comparison is exact, so it also proves that the filter bit set at construction is gone
    // while the clamp and mipmap bits set above survive.
    EXPECT_EQ(t->flags, unsigned(eTexture::CLAMP_U | eTexture::NO_MIPMAP));

    // Before version 88 the record held two repeat words: U 0 and V 1 give flags 5.
    eRef<eTexture> old = new eTexture(nullptr);
    old->flags = eTexture::FILTER | eTexture::CLAMP_U;
    old->extra = 2.5f;
    eArchive ar;
    // 87 is the last version that still has the old record layout.
    ar.saveBegin(87, false);
    eTexture* p = old;
    ar.serializeObject(p);
    ar.saveClose();
    Bytes bytes(ar.data(), ar.data() + ar.length());
    eArchive in;
    // The bounds 80 and 177 take in both versions this test writes, 87 and 177.
    eRef<eTexture> back = static_cast<eTexture*>(in.loadFromMemory(bytes.data(), bytes.size(), 80, 177, "t.ar"));
    EXPECT_EQ(back->flags, 5u);
    // The 2.5 set before saving does not come back: a record of version 87 has no place for it, so
    // the loaded texture has 0.
    EXPECT_EQ(back->extra, 0.0f);

    // A current record keeps the transform and the extra float.
    old->texTransform = new eTexTransform();
    old->bitmap = b;
    eArchive ar2;
    ar2.saveBegin(177, false);
    p = old;
    ar2.serializeObject(p);
    ar2.saveClose();
    bytes.assign(ar2.data(), ar2.data() + ar2.length());
    eArchive in2;
    back = static_cast<eTexture*>(in2.loadFromMemory(bytes.data(), bytes.size(), 80, 177, "t.ar"));
    EXPECT_EQ(back->extra, 2.5f);
    EXPECT_NE(back->texTransform, nullptr);
    EXPECT_EQ(back->bitmap->width, 4);
}

TEST(Texture, TransformsAndCloning)
{
    eRef<eTexTransform> tt = new eTexTransform();
    // Without controllers a transform changes nothing at any time: scales are 1 and offsets 0.
    EXPECT_EQ(tt->getUScale(3.0f), 1.0f);
    EXPECT_EQ(tt->getVScale(3.0f), 1.0f);
    EXPECT_EQ(tt->getUOffset(3.0f), 0.0f);
    EXPECT_EQ(tt->getVOffset(3.0f), 0.0f);
    eRef<eTestFloatCtrl> keys = new eTestFloatCtrl();
    keys->value = 0.5f;
    keys->slope = 1.0f;
    tt->uOffset = keys.get();
    // 0.5 + 2 x 1 = 2.5, so the time given to the transform reaches the controller unchanged.
    EXPECT_EQ(tt->getUOffset(2.0f), 2.5f);

    // Cloning an actor's texture: the wrapper follows the cloned actor, the
    // plain controller stays shared.
    eRef<ePivot> actor = new ePivot();
    eRef<eFloatCtrlActorTimeWrapper> w = new eFloatCtrlActorTimeWrapper();
    w->actor = actor;
    w->inner = keys.get();
    tt->vScale = w.get();
    eRef<eBitmap> b = new eBitmap(2, 2, eBitmap::RGBA8);
    eRef<eTexture> t = new eTexture(b);
    t->texTransform = tt;
    eCloner cloner;
    // The actor goes first and through the same cloner as the texture; the wrapper's copy can then
    // be pointed at actorCopy. With a separate cloner for each, nothing would link the two copies.
    eRef<ePivot> actorCopy = static_cast<ePivot*>(cloner.cloneObject(actor));
    eRef<eTexture> c = static_cast<eTexture*>(cloner.cloneObject(t));
    EXPECT_EQ(c->bitmap, b); // shared in a default cloning
    // The transform cannot be shared like the bitmap, since it holds a wrapper tied to one actor.
    // A shared one would leave the copy following the original actor.
    ASSERT_NE(c->texTransform, tt);
    EXPECT_EQ(c->texTransform->uOffset, keys);
    auto* wc = static_cast<eFloatCtrlActorTimeWrapper*>(c->texTransform->vScale.get());
    ASSERT_NE(wc, w.get());
    EXPECT_EQ(wc->actor, actorCopy.get());
    EXPECT_EQ(wc->inner, keys);
    // A transform may have empty controller slots, so cloning a null controller has to give null.
    EXPECT_EQ(cloneFloatCtrl(nullptr, cloner), nullptr);
}

TEST(Texture, ActorTimeWrapperFollowsThePlayer)
{
    eRef<eTestFloatCtrl> keys = new eTestFloatCtrl();
    keys->value = 7.0f;
    keys->slope = 100.0f; // would show if the time were used
    eRef<ePivot> actor = new ePivot();
    eRef<eFloatCtrlActorTimeWrapper> w = new eFloatCtrlActorTimeWrapper();
    w->inner = keys.get();
    w->actor = actor;
    // Both times give 7: the wrapper drops the time it is handed and asks the inner controller
    // through its actor. Had it passed 100 on, the second result would be 10007.
    EXPECT_EQ(w->getValue(0.0f), 7.0f);
    EXPECT_EQ(w->getValue(100.0f), 7.0f);

    // The record: the actor (uncounted) and the inner controller.
    eArchive ar;
    ar.saveBegin(177, false);
    eFloatCtrlActorTimeWrapper* p = w;
    ar.serializeObject(p);
    ar.saveClose();
    eArchive in;
    eRef<eFloatCtrlActorTimeWrapper> back =
        static_cast<eFloatCtrlActorTimeWrapper*>(in.loadFromMemory(ar.data(), ar.length(), 139, 177, "w.ar"));
    ASSERT_NE(back->inner, nullptr);
    // Nothing in the archive owns the actor: the load freed it and cleared
    // the uncounted link rather than leaking it.
    EXPECT_EQ(back->actor, nullptr);

    // A wrapper that wraps itself comes back without the ring.
    w->inner = w.get();
    eArchive ring;
    ring.saveBegin(177, false);
    p = w;
    ring.serializeObject(p);
    ring.saveClose();
    // Undoes the self-reference before the test ends, so that the wrapper does not keep itself
    // alive.
    w->inner = nullptr;
    eArchive in2;
    eRef<eFloatCtrlActorTimeWrapper> self =
        static_cast<eFloatCtrlActorTimeWrapper*>(in2.loadFromMemory(ring.data(), ring.length(), 139, 177, "r.ar"));
    EXPECT_EQ(self->inner, nullptr);
    EXPECT_EQ(self->actor, nullptr);
}

TEST(Texture, BilinearTexels)
{
    eRef<eBitmap> one = new eBitmap(2, 2, eBitmap::RGBA8);
    // With all texels equal, every mix of neighbours must return the same colour; weights that
    // lose a fraction would show as 198 or 98.
    one->clear(eColor4ub{9, 99, 199, 255});
    eRef<eTexture> t1 = new eTexture(one);
    EXPECT_EQ(t1->getTexelBilinear(0.5f, 0.5f), (eColor4ub{9, 99, 199, 255}));

    eRef<eBitmap> row = new eBitmap(4, 1, eBitmap::RGBA8);
    // The reds are 200, 0, 0, 100. The last texel's right neighbour is the 200 when wrapping,
    // which lifts the result above 100, whereas mixing with the texel to its left would lower it.
    // A single row keeps v out of the result.
    for (int x = 0; x < 4; ++x)
        row->setPixel(x, 0, eColor4ub{(unsigned char)(x == 0 ? 200 : x == 3 ? 100 : 0), 0, 0, 255});
    eRef<eTexture> t = new eTexture(row);
    // u = 0.99: between the last texel and its right neighbour.
    eColor4ub wrapped = t->getTexelBilinear(0.99f, 0.0f);
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eColor4ub clamped = t->getTexelBilinear(0.99f, 0.0f);
    EXPECT_GT(wrapped.r, 100);
    EXPECT_EQ(clamped.r, 100); // the last texel is its own neighbour
}

TEST(Texture, Checkerboard)
{
    // Packed colours hold red in the lowest byte and alpha in the highest: 0x80FF0000 is blue 0xFF
    // with alpha 0x80.
    const unsigned A = 0xFF0000FFu, B = 0x80FF0000u;
    for (eBitmap::BitmapFormat f : {eBitmap::RGBA8, eBitmap::PAL8_RGBA8})
    {
        // Cells are 4 x 4 pixels, so the 8 x 8 bitmap has four of them, and the pixels read below
        // are the first of each. The paletted format must give the same colours as the direct one.
        eCheckerboard c(8, 8, 4, 4, f, A, B);
        eColor4ub a = {0xFF, 0, 0, 0xFF}, b = {0, 0, 0xFF, 0x80};
        EXPECT_EQ(c.getPixel(0, 0, false, false), a);
        EXPECT_EQ(c.getPixel(4, 0, false, false), b);
        EXPECT_EQ(c.getPixel(0, 4, false, false), b);
        EXPECT_EQ(c.getPixel(4, 4, false, false), a);
        c.addRef(); // keep the stack object from being released
    }
}
