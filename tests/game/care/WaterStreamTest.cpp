// The hose's drops: washing, the measures, the wash zones, the drop limit
// and the quality setting, on a washing actor whose box holds the horse's
// collision mesh.
#include "CareFixture.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/MeshFixture.h"
#include "game/care/WaterStreamEffect.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageLoad.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"

namespace
{

// A gadget whose sends are recorded.
struct RecordingStream : eWaterStreamEffect
{
    std::vector<std::string> sent;
    int send(eObject* target, eMsg* msg) override
    {
        sent.push_back(msg->name.c_str());
        return eWaterStreamEffect::send(target, msg);
    }
};

struct Hose
{
    eRef<eScene> scene = new eScene();
    eScene* kept = eScene::current();
    eRef<Actor> washer = new Actor();
    eRef<eWaterStreamEffectGeometry> g = new eWaterStreamEffectGeometry();
    eRef<eBitmap> layer = rgba(64, 64, 0, 0, 0, 255);
    float keptQuality = theGlobalSettings.getQuality();

    Hose()
    {
        scene->setAsCurrent();
        scene->getAnimate()->setDelta(1.0f);
        washer->setName(eString("+washingAlbox"));
        scene->attachChild(washer.get(), -1);
        // The horse's flank: the plane z = 0 with (u, v) = (x, y) / 100.
        const ePoint3 c[3] = {ePoint3(0, 0, 0), ePoint3(200, 0, 0), ePoint3(0, 200, 0)};
        eGeoSet* set = triangles({c[0], c[1], c[2]});
        set->setNumTexCoordArrays(1);
        set->texCoordArray[0] = new eTexCoordArray(3);
        for (int i = 0; i < 3; ++i)
            set->texCoordArray[0]->items[i] = ePoint2(c[i].x / 100, c[i].y / 100);
        eRef<eMaterial> m = new eMaterial(new eTexture(new eBitmap(4, 4, eBitmap::RGBA8)));
        boxedMeshOf(scene, set, m)->setName(eString("+kolizja / 13 - Default"));
        eALBox* box = new eALBox(washer.get(), eBox3(ePoint3(800.0f), ePoint3(1000.0f)));
        box->kind = eALBox::KIND_INTERACTIVE;
        box->setPos(ePoint3(100, 100, 0));
        washer->setALBox(box);
        g->setTotalCount(50);
        g->owner = washer.get();
        g->washingActor = washer;
        g->layerBitmap = layer;
    }
    ~Hose()
    {
        theGlobalSettings.setQuality(keptQuality);
        eScene::currentScene = kept;
    }
    // A drop falling onto the flank at (x, y).
    void dropAt(float x, float y)
    {
        eWaterStreamEffectGeometry::Drop d{ePoint3(x, y, 20), ePoint3(0, 0, -1), 45.0f, 8.0f, 0.0f, 0};
        if (g->drops.count > g->liveCount)
            g->drops[g->liveCount] = d;
        else
            g->drops.add(d);
        ++g->liveCount;
    }
};

} // namespace

TEST(WaterStream, WashingLowersAlphaAndClearsWhatFallsBelowThirty)
{
    struct Case
    {
        unsigned char alpha;
        int dx;
        int want;
    };
    const Case cases[] = {
        {200, 0, 189}, // D = 10 + 1 at the centre
        {40, 0, 0},    // 29 is below 30: cleared
        {40, 5, 34},   // half way out: D = 6
        {40, 9, 38},   // D = trunc(10 x 0.1 + 1) = 2
        {40, 10, 40},  // the walk stops below cx + radius
    };
    for (const Case& k : cases)
    {
        eRef<eBitmap> b = rgba(64, 64, 1, 2, 3, k.alpha);
        eWaterStreamEffectGeometry::modifyTexture(ePoint2(0.25f, 0.5f), b, 10, 10, 0);
        EXPECT_EQ(alphaAt(b, 16 + k.dx, 32), k.want) << int(k.alpha) << " at +" << k.dx;
        if (k.dx == 10)
        {
            // The other rim lies inside the walk: D = 1.
            EXPECT_EQ(alphaAt(b, 6, 32), 39);
        }
    }
    // The answer: the alphas found, squared, / 256, as an integer.
    eRef<eBitmap> b = rgba(64, 64, 0, 0, 0, 16);
    EXPECT_EQ(eWaterStreamEffectGeometry::modifyTexture(ePoint2(0.0f, 0.0f), b, 10, 1, 0), 1);
    EXPECT_EQ(eWaterStreamEffectGeometry::modifyTexture(ePoint2(0.5f, 0.5f), b, 10, 0, 0), 0);
    EXPECT_EQ(eWaterStreamEffectGeometry::modifyTexture(ePoint2(0.5f, 0.5f), nullptr, 10, 10, 0), 0);
}

TEST(WaterStream, SideMeasuresAreCachedForOneUpdate)
{
    eRef<RecordingStream> s = new RecordingStream();
    s->geometry = new eWaterStreamEffectGeometry();
    // Without a layer bitmap: nothing to measure.
    EXPECT_EQ(s->getLeftSideAlphaPercent(), 0.0f);
    EXPECT_EQ(s->getRigthSideAlphaPercent(), 0.0f);
    eRef<eBitmap> b = rgba(64, 64, 0, 0, 0, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            b->getImage()[4 * (y * 64 + x) + 3] = 255;
    s->setModifiedBitmap(b);
    EXPECT_FLOAT_EQ(s->getLeftSideAlphaPercent(), 961.0f);
    EXPECT_FLOAT_EQ(s->getRigthSideAlphaPercent(), 0.0f);
    b->clear(0, 0, 0, 255);
    EXPECT_FLOAT_EQ(s->getRigthSideAlphaPercent(), 0.0f); // the cached value
    s->update(nullptr);
    EXPECT_FLOAT_EQ(s->getRigthSideAlphaPercent(), 961.0f);
}

TEST(WaterStream, DropsWashWhereTheyLandAndReportZones)
{
    Hose h;
    h.g->addCollisionEvent(ePoint3(0.5f, 0.5f, 0.1f));
    h.g->addCollisionEvent(ePoint3(0.2f, 0.2f, 0.1f));
    h.dropAt(55.5f, 50.5f); // uv (0.555, 0.505): pixel (35, 32), in the first zone
    h.dropAt(90, 10); // within no zone
    h.g->liveParticle(1.0f);
    EXPECT_EQ(h.g->liveCount, 0); // both hit and went
    EXPECT_TRUE(h.g->collisionThisStep);
    EXPECT_EQ(h.g->collisionEventIndex, 0);
    EXPECT_EQ(alphaAt(h.layer, 35, 32), 255 - 11);
    EXPECT_EQ(alphaAt(h.layer, 57, 6), 255 - 11);
    EXPECT_EQ(alphaAt(h.layer, 10, 60), 255);
    // The hit point lies 90 % of the way to the flank.
    EXPECT_NEAR(h.g->lastCollisionPoint.z, 20.0f - 20.0f * 0.9f, 1e-3f);

    // The gadget tells its actor once per update while a zone was hit.
    eRef<RecordingStream> s = new RecordingStream();
    s->geometry = h.g;
    s->Gadget::begin(h.washer.get(), nullptr); // the actor only: no pools
    s->update(nullptr);
    EXPECT_EQ(s->sent, std::vector<std::string>{"wasCollisionEvent"});
    EXPECT_EQ(s->getCollisionEvent(), 0);
    EXPECT_TRUE(s->wasAnyCollision());

    // A drop falling past the flank washes nothing and lives on.
    h.dropAt(300, 300);
    h.g->liveParticle(1.0f);
    EXPECT_EQ(h.g->liveCount, 1);
    EXPECT_EQ(h.g->collisionEventIndex, -1);
    EXPECT_FALSE(h.g->collisionThisStep);

    // Without a layer bitmap a landing drop washes nothing.
    h.g->layerBitmap = nullptr;
    h.g->drops.empty();
    h.g->liveCount = 0;
    h.dropAt(55, 50);
    h.g->liveParticle(1.0f);
    EXPECT_TRUE(h.g->collisionThisStep);
    EXPECT_EQ(h.g->collisionEventIndex, 0);
}

TEST(WaterStream, AtMostFortyNineDropsLive)
{
    Hose h;
    h.g->startEmit();
    for (int i = 0; i < 60; ++i)
        h.g->addParticle(0.0f);
    EXPECT_EQ(h.g->liveCount, 49);
    h.g->restart();
    EXPECT_EQ(h.g->liveCount, 0);
    EXPECT_FALSE(h.g->emitting);
}

TEST(WaterStream, QualityRaisesEmissionAndSplashes)
{
    for (float q : {0.0f, 100.0f})
    {
        Hose h;
        theGlobalSettings.setQuality(q);
        h.g->startEmit();
        // The first step counts as one frame: 3 drops, twice that at 100.
        h.g->updateParticles(nullptr);
        EXPECT_EQ(h.g->liveCount, q == 0.0f ? 3 : 6) << q;
        // The texture clock allows a splash when it passes 4.5 (0) or 1.5
        // (100) calls.
        std::vector<int> splashes;
        for (int call = 1; call <= 10; ++call)
        {
            h.g->liveParticle(0.0f);
            if (h.g->splashAllowed)
                splashes.push_back(call);
        }
        // The step above made the first call.
        const std::vector<int> want = q == 0.0f ? std::vector<int>{4, 9} : std::vector<int>{1, 3, 5, 7, 9};
        EXPECT_EQ(splashes, want) << q;
    }
}

namespace
{

// The hose's media in the resource cache: three particle pools and the drop
// picture (a ring archive is optional).
void addHoseMedia()
{
    for (const char* name : {"particle//characters//waterTest.ar", "particle//characters//waterOnHorse.ar",
                             "particle//characters//dirtOnHorse.ar"})
        if (!theFactory.find(eString(name), &loadArchive))
            theFactory.addExternal(eString(name), new ePointEmiter(), &loadArchive);
    if (!theFactory.find(eString("particle\\textures\\szlauf_woda_01.tga"), &theFactory_loadBitmap))
        theFactory.addExternal(eString("particle\\textures\\szlauf_woda_01.tga"), new eBitmap(4, 4, eBitmap::RGBA8),
                               &theFactory_loadBitmap);
}

} // namespace

TEST(WaterStream, BeginNeedsTheWashingActorAndTheCollisionMesh)
{
    addHoseMedia();
    {
        eRef<eScene> scene = new eScene();
        eScene* kept = eScene::current();
        scene->setAsCurrent();
        eRef<Actor> hoser = new Actor();
        scene->attachChild(hoser.get(), -1);
        eRef<eWaterStreamEffect> s = new eWaterStreamEffect();
        const std::string text = FATAL_TEXT(s->begin(hoser.get(), nullptr));
        EXPECT_NE(text.find("Actor +washingAlbox used for collision not found !"), std::string::npos) << text;
        eRef<Actor> washer = new Actor();
        washer->setName(eString("+washingAlbox"));
        scene->attachChild(washer.get(), -1);
        eRef<eWaterStreamEffect> t = new eWaterStreamEffect();
        const std::string text2 = FATAL_TEXT(t->begin(hoser.get(), nullptr));
        EXPECT_NE(text2.find("There should be +kolizja / 13 - Default collsion mesh in horse !"), std::string::npos)
            << text2;
        eScene::currentScene = kept;
    }
    // All there: the nozzle under "+sikawka", the geometry under it, the
    // drop material by the blend switch; restart hides the rings; a step
    // per drawn frame.
    for (bool blend : {true, false})
    {
        Hose h;
        eRef<Actor> hoser = new Actor();
        hoser->setName(eString("groom"));
        h.scene->attachChild(hoser.get(), -1);
        eRef<eTransform> hand = new eTransform();
        hand->setName(eString("+sikawka"));
        h.scene->attachChild(hand.get(), -1);
        eRef<eWaterStreamEffect> s = new eWaterStreamEffect();
        s->enableBlend = blend;
        ASSERT_EQ(FATAL_TEXT(s->begin(hoser.get(), nullptr)), "<no fatal error>");
        ASSERT_TRUE(s->geometry && s->nozzle);
        EXPECT_EQ(s->nozzle->getParent(), hand.get());
        EXPECT_EQ(s->geometry->getParent(), s->nozzle.get());
        EXPECT_EQ(s->geometry->getName(), "waterGeometry1");
        EXPECT_EQ(s->geometry->getTotalCount(), 50);
        const unsigned flags = s->geometry->material->flags;
        EXPECT_EQ((flags >> 1) & 7u, blend ? 2u : 4u);
        s->restart();
        ASSERT_TRUE(s->geometry->ringGroup);
        EXPECT_EQ(s->geometry->ringGroup->getName(), "streamWaterCirclesGroup");
        EXPECT_FALSE(s->geometry->ringGroup->isEnabled());
        s->enableDirt();
        EXPECT_TRUE(s->geometry->ringGroup->isEnabled());
        eMsg start(eString("startFlame"));
        s->vhandler(&start);
        EXPECT_TRUE(s->geometry->emitting);
        // Drawn twice at one scene time: stepped once.
        theGlobalSettings.setQuality(0.0f);
        eDrawContext dc;
        dc.beginFrame(nullptr);
        h.scene->getAnimate()->setOuterTime(10.0f);
        s->geometry->innerDraw(&dc);
        const int live = s->geometry->liveCount;
        EXPECT_EQ(live, 3);
        s->geometry->innerDraw(&dc);
        EXPECT_EQ(s->geometry->liveCount, live);
        dc.endFrame();
        s->end(hoser.get(), nullptr);
        EXPECT_EQ(s->geometry, nullptr);
        EXPECT_EQ(hand->numChildren(), 0);
    }
    // The pools' emitters are scene nodes: they go before the program ends.
    theFactory.purge();
}
