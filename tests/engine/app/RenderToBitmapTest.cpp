// Pictures drawn into off-screen bitmaps: the bitmaps made, the clear colour,
// a quad seen through a camera and read back, and the bitmaps given to
// materials without touching shared ones.
#include "engine/app/FrameGlue.h"
#include "engine/app/RenderToBitmap.h"
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstring>

namespace
{

// A flat quad across the view, width x height units, `ahead` units in front
// of an observer at the origin (which looks along +y); drawn in the opaque
// pass only.
struct Quad : eNode
{
    Quad(eGroup* parent, float ahead, float halfW, float halfH, gfxColor c)
        : ahead(ahead), halfW(halfW), halfH(halfH), colour(c)
    {
        flags = VISIBLE | ENABLED | D1;
        setSphBound(eSphere(ePoint3(0, ahead, 0), halfW + halfH));
        attachTo(parent, -1);
    }
    void innerDraw(eDrawContext* dc) override
    {
        if (!(dc->passMask & D1))
            return;
        ++draws;
        dc->applyModelviewTop();
        dc->setSimpleMaterial(eMaterial::TM_OPAQUE);
        glColor4ub(colour.r, colour.g, colour.b, 255);
        glBegin(GFX_QUADS);
        glVertex3f(-halfW, ahead, halfH);
        glVertex3f(halfW, ahead, halfH);
        glVertex3f(halfW, ahead, -halfH);
        glVertex3f(-halfW, ahead, -halfH);
        glEnd();
    }
    float ahead, halfW, halfH;
    gfxColor colour;
    int draws = 0;
};

struct RenderToBitmap : ::testing::Test
{
    eRef<eDrawContext> dc;
    eDrawContext* previous = nullptr;
    eRef<eScene> scene = new eScene;
    eRef<eObserver> camera = new eObserver(eString("cam"), ePoint3(0.0f), 0.0f, 0.0f);

    void SetUp() override
    {
        gfxInit();
        drawInit();
        previous = eDrawContext::_Current;
        dc = new eDrawContext();
        camera->setPersp(90.0f);
        camera->setRange(1.0f, 100.0f);
    }
    void TearDown() override
    {
        dc = nullptr;
        eDrawContext::_Current = previous;
        gleSetWindowSize(0, 0);
        theVisMask = 0xFFFFFFFFu;
    }
};

unsigned int rgbOf(gfxColor c)
{
    return unsigned(c.r) << 16 | unsigned(c.g) << 8 | c.b;
}

eColor4ub rgbOf(eBitmap* b, int x, int y)
{
    eColor4ub c = b->getPixel(x, y, false, false);
    c.a = 0;
    return c;
}

} // namespace

TEST_F(RenderToBitmap, CreatesUploadedBitmapsAndRefusesIndicesPastThem)
{
    eRef<eRenderToBitmapHelper> h = createRenderToBitmapHelper();
    eWIIRenderToBitmapHelper* w = static_cast<eWIIRenderToBitmapHelper*>(h.get());
    EXPECT_EQ(w->getBitmapCount(), 0);
    h->create(18, 128, 128);
    ASSERT_EQ(w->getBitmapCount(), 18);
    for (int i = 0; i < 18; ++i)
    {
        eBitmap* b = h->getIthBitmap(i);
        EXPECT_EQ(b->getWidth(), 128);
        EXPECT_EQ(b->getHeight(), 128);
        EXPECT_EQ(b->getFormat(), eBitmap::RGBX8);
        EXPECT_TRUE(b->isUploaded()) << i;
    }
    EXPECT_NE(h->getIthBitmap(0), h->getIthBitmap(17));
    EXPECT_FATAL(h->getIthBitmap(18), "eRenderToBitmapHelper: bitmap 18 requested, 18 created.");
    EXPECT_FATAL(h->getIthBitmap(-1), "eRenderToBitmapHelper: bitmap -1 requested, 18 created.");
    EXPECT_FATAL(h->present(18), "eRenderToBitmapHelper: bitmap 18 requested, 18 created.");

    // A second call appends bitmaps of its own size.
    h->create(2, 64, 32);
    ASSERT_EQ(w->getBitmapCount(), 20);
    EXPECT_EQ(h->getIthBitmap(17)->getWidth(), 128);
    EXPECT_EQ(h->getIthBitmap(19)->getWidth(), 64);
    EXPECT_EQ(h->getIthBitmap(19)->getHeight(), 32);

    // Pictures are drawn in the frame buffer, so they cannot be larger.
    EXPECT_FATAL(h->create(1, 1024, 64),
                 "eRenderToBitmapHelper: bitmaps of 1024x64 do not fit the frame buffer (640x528).");
    EXPECT_FATAL(h->create(1, 0, 64), "eRenderToBitmapHelper: bitmaps of 0x64 do not fit the frame buffer (640x528).");
    EXPECT_EQ(w->getBitmapCount(), 20);
}

TEST_F(RenderToBitmap, ClearTakesTheWindowAndPresentGivesItBack)
{
    eRef<eRenderToBitmapHelper> h = createRenderToBitmapHelper();
    h->create(1, 128, 64);
    theVisMask = 0x5;
    h->clear(1.0f, 0.0f, 0.0f, 0.5f);
    // The alpha is always 31: the a argument changes nothing.
    EXPECT_EQ(std::memcmp(g_frameGlue.prevBGColor, "\xff\x00\x00\x1f", 4), 0);
    EXPECT_EQ(gleWindowAspect(), 2.0f);
    const gfxColor c = gfxPeekColor(100, 40);
    EXPECT_EQ(rgbOf(c), 0xFF0000u);
    EXPECT_EQ(gfxPeekZ(100, 40), 0xFFFFFFu);

    h->render(dc, scene, camera);
    EXPECT_EQ(theVisMask, 0xFFFFFFFFu); // everything is drawn
    h->present(0);
    EXPECT_EQ(theVisMask, 0x5u);
    EXPECT_FLOAT_EQ(gleWindowAspect(), float(gleWindowWidth()) / float(gleWindowHeight()));
}

TEST_F(RenderToBitmap, AQuadSeenByACameraLandsInTheBitmap)
{
    eRef<eRenderToBitmapHelper> h = createRenderToBitmapHelper();
    h->create(2, 64, 64);
    // A red quad covering the middle half of a square view: 90 degrees at
    // distance 10 spans 20 units, the quad 10.
    Quad* quad = new Quad(scene, 10.0f, 5.0f, 5.0f, gfxColor{255, 0, 0, 255});
    h->clear(0.0f, 0.0f, 1.0f, 1.0f);
    h->render(dc, scene, camera);
    EXPECT_EQ(quad->draws, 1); // the opaque pass only
    h->present(1);
    // The frame buffer is empty again for the next picture.
    const gfxColor after = gfxPeekColor(32, 32);
    EXPECT_EQ(rgbOf(after), 0x0000FFu);

    eBitmap* b = h->getIthBitmap(1);
    b->unload(); // back to linear order
    const eColor4ub red{255, 0, 0, 0}, blue{0, 0, 255, 0};
    EXPECT_EQ(rgbOf(b, 32, 32), red);
    EXPECT_EQ(rgbOf(b, 17, 17), red);
    EXPECT_EQ(rgbOf(b, 46, 46), red);
    EXPECT_EQ(rgbOf(b, 14, 32), blue);
    EXPECT_EQ(rgbOf(b, 32, 49), blue);
    EXPECT_EQ(rgbOf(b, 0, 0), blue);
    int redCount = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            redCount += rgbOf(b, x, y) == red;
    EXPECT_EQ(redCount, 32 * 32);
    // The other bitmap was not touched.
    eBitmap* other = h->getIthBitmap(0);
    other->unload();
    EXPECT_NE(rgbOf(other, 32, 32), red);
}

TEST_F(RenderToBitmap, MaterialsShowABitmapWithoutChangingSharedOnes)
{
    eRef<eRenderToBitmapHelper> h = createRenderToBitmapHelper();
    h->create(2, 32, 32);
    eBitmap* picture = h->getIthBitmap(1);

    // Held by the caller alone: changed in place.
    eRef<eMaterial> own = new eMaterial(new eBitmap(4, 4, eBitmap::RGBA8));
    eTexture* ownTexture = own->getMap(0);
    eRef<eMaterial> r = h->putIthBitmapIntoMaterial(1, own);
    EXPECT_EQ(r.get(), own.get());
    EXPECT_EQ(own->getMap(0), ownTexture);
    EXPECT_EQ(own->getMapBitmap(0), picture);

    // Shared: a copy with a copied texture; the original keeps its picture.
    eRef<eMaterial> shared = new eMaterial(new eBitmap(4, 4, eBitmap::RGBA8));
    eRef<eMaterial> otherHolder = shared;
    eBitmap* before = shared->getMapBitmap(0);
    eRef<eMaterial> copy = h->putIthBitmapIntoMaterial(1, shared);
    EXPECT_NE(copy.get(), shared.get());
    EXPECT_NE(copy->getMap(0), shared->getMap(0));
    EXPECT_EQ(copy->getMapBitmap(0), picture);
    EXPECT_EQ(shared->getMapBitmap(0), before);

    // A texture shared between two materials held alone: the material is
    // changed, the texture copied.
    eRef<eTexture> common = new eTexture(new eBitmap(4, 4, eBitmap::RGBA8));
    eRef<eMaterial> a = new eMaterial(common.get());
    eRef<eMaterial> ra = h->putIthBitmapIntoMaterial(0, a);
    EXPECT_EQ(ra.get(), a.get());
    EXPECT_NE(a->getMap(0), common.get());
    EXPECT_EQ(a->getMapBitmap(0), h->getIthBitmap(0));
    EXPECT_NE(common->getBitmap(), h->getIthBitmap(0));

    // No texture yet: the bitmap gets one.
    eRef<eMaterial> bare = new eMaterial();
    EXPECT_EQ(h->putIthBitmapIntoMaterial(1, bare)->getMapBitmap(0), picture);
    EXPECT_FATAL(h->putIthBitmapIntoMaterial(2, own), "eRenderToBitmapHelper: bitmap 2 requested, 2 created.");
}
