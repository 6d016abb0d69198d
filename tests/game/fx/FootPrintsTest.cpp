// Footprints: the pool of prints reused oldest first, one step per downward
// crossing of a foot, the terrain's surface choice, and a missing foot node.
#include "engine/collision/ALBox.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/fx/FootPrints.h"
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/TevRegisters.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct StepCounter : eFootPrints
{
    std::vector<int> steps;
    void addNewFoot(int foot) override { steps.push_back(foot); }
};

struct FootScene : ::testing::Test
{
    eScene* previous = nullptr;
    eRef<eScene> scene;
    eRef<Actor> actor = new Actor();
    eTransform* hoof = new eTransform();

    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        eGroup* file = new eGroup(eString("print"), nullptr);
        file->attachChild(new eTriMesh(), -1);
        theFactory.addExternal(eString("footPrint.ar"), file, &loadObjectProxy);
        actor->setName(eString("horse"));
        hoof->setName(eString("hoof_L"));
        actor->attachChild(hoof, -1);
        scene->attachChild(actor.get(), -1);
    }
    void TearDown() override
    {
        theFactory.purge();
        if (previous)
            previous->setAsCurrent();
    }
};

} // namespace

TEST_F(FootScene, TheTwentySecondStepReusesTheFirstPrint)
{
    eRef<eFootPrints> f = new eFootPrints();
    f->begin(actor.get(), nullptr);
    ASSERT_EQ(f->prints.length(), 21);
    EXPECT_TRUE(scene->findNode(eString("$footPrintsGroup")));
    for (int i = 0; i < 21; ++i)
        f->layPrint(ePoint3(float(i), 0.0f, 0.0f), ePoint3(0.0f, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(f->nextPrint, 0);
    f->layPrint(ePoint3(99.0f, 0.0f, 0.0f), ePoint3(0.0f, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(f->prints[0]->getLocalPos().x, 99.0f);
    EXPECT_EQ(f->prints[0]->getLocalPos().z, 4.0f);
    EXPECT_EQ(f->prints[1]->getLocalPos().x, 1.0f);
    EXPECT_EQ(f->prints[0]->getParent(), scene->findNode(eString("$footPrintsGroup")));
    f->restart();
    EXPECT_EQ(f->prints[0]->getParent(), nullptr);
    f->end(actor.get(), nullptr);
    EXPECT_TRUE(f->prints.isEmpty());
}

TEST_F(FootScene, AHoveringFootStepsOncePerDownwardCrossing)
{
    eRef<StepCounter> f = new StepCounter();
    f->boneName[0] = "hoof_L";
    f->begin(actor.get(), nullptr);
    f->restart();
    // Heights in the actor's frame: the first drop below 5 after the
    // restart needs the foot to have been above 5 first.
    for (float h : {3.0f, 6.0f, 4.9f, 4.0f, 5.1f, 4.99f, 5.0f, 5.0f, 4.0f})
    {
        hoof->setPos(ePoint3(0.0f, 0.0f, h));
        actor->update(scene->getAnimate(), 0.0f, 0.0f, &scene->getSRP(), true);
        f->update(nullptr);
    }
    EXPECT_EQ(f->steps, (std::vector<int>{0, 0, 0}));
}

TEST_F(FootScene, EachFootMessageStepsItsOwnFoot)
{
    eRef<StepCounter> f = new StepCounter();
    for (const char* name : {"addFoot1", "addFoot2", "addFoot2"})
    {
        eMsg m{eString(name)};
        EXPECT_EQ(f->vhandler(&m), 1) << name;
    }
    EXPECT_EQ(f->steps, (std::vector<int>{0, 1, 1}));
}

TEST(FootPrints, TerrainChoosesTheSurfaceByBrightnessDarknessAndSpeed)
{
    const unsigned char bright[3] = {200, 10, 10}, dull[3] = {20, 20, 20};
    const unsigned char darkSpot[3] = {10, 10, 200}, light[3] = {100, 10, 10};
    struct Case
    {
        const unsigned char *a, *b;
        float speed;
        bool water;
        int expected;
    };
    const Case cases[] = {
        {dull, darkSpot, 10.0f, false, -1},                       // dark and slow: none
        {dull, darkSpot, 20.0f, false, eFootPrints::SST_GRASS},   // dark and fast: grass
        {bright, light, 30.0f, false, eFootPrints::SST_SNOW},     // bright and fast: snow
        {bright, light, 20.0f, false, eFootPrints::SST_SAND},     // bright but slow: sand
        {bright, darkSpot, 20.0f, false, eFootPrints::SST_GRASS}, // slow snow on a dark spot
        {dull, light, 5.0f, false, eFootPrints::SST_SAND},
        {dull, darkSpot, 5.0f, true, eFootPrints::SST_METAL}, // in water: the metal slot
    };
    for (const Case& c : cases)
        EXPECT_EQ(eFootPrints::terrainSurface(c.a, c.b, c.speed, c.water), c.expected)
            << c.speed << " " << c.water;
}

TEST_F(FootScene, AMissingFootNodeStops)
{
    eRef<eFootPrints> f = new eFootPrints();
    f->boneName[1] = "hoof_X";
    EXPECT_FATAL(f->begin(actor.get(), nullptr), "eFootPrints: actor horse: node \"hoof_X\" not found.");
}

// A stepping pair of feet walking a curve over a floor among the colliders:
// each downward crossing traces the floor and lays the next print of the
// pool there, turned with the walker, so the frame shows a trail of prints,
// left and right by turns, following the curve; the oldest are taken up
// again once the walk outgrows the pool.
//
// The reference (data/footprints_frame.png, 192 x 144, looking down on a
// grey-green floor): a curving double row of small dark prints from the
// lower left towards the upper right, each row's prints turned along the
// curve; the first prints of the walk are gone, reused further on.
TEST_F(FootScene, AWalkerLaysATrailOfPrintsOnTheFloor)
{
    if (!theShaderFactory)
        installShaderFactory();
    // The print: a dark sole, longer than it is wide, along the walker's y.
    eGroup* printFile = new eGroup(eString("print"), nullptr);
    eGeoSet* sole = new eGeoSet();
    sole->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS;
    sole->setVertexCount(4);
    const ePoint3 corners[4] = {ePoint3(-3.0f, -5.0f, 0.0f), ePoint3(3.0f, -5.0f, 0.0f), ePoint3(3.0f, 5.0f, 0.0f),
                                ePoint3(-3.0f, 5.0f, 0.0f)};
    for (int i = 0; i < 4; ++i)
    {
        sole->pointArray->items[i] = corners[i];
        sole->colorArray->items[i] = eRGBAColor{50, 35, 25, 255};
    }
    eIndexArray* soleIdx = new eIndexArray(6);
    const unsigned short quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        soleIdx->items[i] = quad[i];
    sole->indexArray = soleIdx;
    eTriMesh* soleMesh = new eTriMesh(eString("sole"), printFile, new eMaterial(), eBox3(ePoint3(-3.0f), ePoint3(3.0f)));
    soleMesh->setGeoSet(sole);
    theFactory.purge();
    theFactory.addExternal(eString("footPrint.ar"), printFile, &loadObjectProxy);

    // The floor, textured as ground is (the probe reads the point under a
    // foot from a textured surface), in the broad phase.
    const float s = 300.0f;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->numTexCoordArrays = 1;
    g->setVertexCount(6);
    const ePoint3 floorCorners[6] = {ePoint3(-s, -s, 0.0f), ePoint3(s, -s, 0.0f), ePoint3(s, s, 0.0f),
                                     ePoint3(-s, -s, 0.0f), ePoint3(s, s, 0.0f),  ePoint3(-s, s, 0.0f)};
    for (int i = 0; i < 6; ++i)
    {
        g->pointArray->items[i] = floorCorners[i];
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
        g->texCoordArray[0]->items[i] = ePoint2(floorCorners[i].x / s, floorCorners[i].y / s);
    }
    g->buildAB();
    const eBox3 bounds(ePoint3(-s - 0.5f, -s - 0.5f, -0.5f), ePoint3(s + 0.5f, s + 0.5f, 0.5f));
    eBitmap* grass = new eBitmap(4, 4, eBitmap::RGBA8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            grass->setPixel(x, y, (x + y) & 1 ? eColor4ub{120, 140, 110, 255} : eColor4ub{110, 130, 100, 255});
    eTriMesh* floor = new eTriMesh(eString("floor"), scene.get(), new eMaterial(grass), bounds);
    floor->setGeoSet(g);
    floor->setNoCollisionFlags(eNode::COLLIDE_ALL);
    floor->getALBox()->set(bounds);

    // The walker: two feet beside its path, lifted by turns.
    eTransform* left = hoof;
    eTransform* right = new eTransform(eString("hoof_R"), actor.get());
    new eALBox(actor.get(), eBox3(ePoint3(-400.0f), ePoint3(400.0f)));
    eRef<eFootPrints> f = new eFootPrints();
    f->boneName[0] = "hoof_L";
    f->boneName[1] = "hoof_R";
    f->numPrints = 12;
    f->begin(actor.get(), nullptr);
    f->restart();
    int laid = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        // Along a quarter circle, 2 units a frame, a step every 12 frames.
        const float a = float(frame) * 2.0f / 160.0f;
        actor->setPos(ePoint3(-100.0f + 160.0f * std::sin(a), -60.0f + 160.0f * (1.0f - std::cos(a)), 0.0f));
        // Facing along the path: the walker's forward is its y.
        const float phi = a - 1.5707963f;
        actor->setRot(eQuat(0.0f, 0.0f, std::sin(phi * 0.5f), std::cos(phi * 0.5f)));
        const float phase = float(frame) * 6.2831853f / 24.0f;
        left->setPos(ePoint3(-7.0f, 0.0f, 5.0f + 6.0f * std::sin(phase)));
        right->setPos(ePoint3(7.0f, 0.0f, 5.0f - 6.0f * std::sin(phase)));
        actor->update(scene->getAnimate(), 0.0f, 0.0f, &scene->getSRP(), true);
        const int before = f->nextPrint;
        f->update(nullptr);
        laid += f->nextPrint != before;
    }
    EXPECT_GT(laid, f->prints.length()); // the pool went round
    eGroup* group = static_cast<eGroup*>(scene->findNode(eString("$footPrintsGroup")));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->numChildren(), f->prints.length());

    const int W = 192, H = 144;
    eRef<eObserver> camera = new eObserver(eString("cam"), ePoint3(0.0f), 0.0f, 0.0f);
    camera->localSRP.position = ePoint3(0.0f, -200.0f, 260.0f);
    camera->setDir(ePoint3(0.0f, 200.0f, -260.0f).normalize());
    camera->setPersp(50.0f);
    camera->setRange(1.0f, 2000.0f);
    gfxInit();
    drawInit();
    setOrthoFrame(W, H);
    gfxSetZMode(true, GFX_LEQUAL, true);
    clearFrame(W, H, gfxColor{20, 24, 48, 255});
    g_drawState.currentDepthFn = GFX_LEQUAL;
    g_drawState.currentDepthWrite = 1;
    ets_setOpacity(1.0f, nullptr);
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(camera.get());
    for (unsigned int pass : {unsigned(DC_PASS_OPAQUE), unsigned(DC_PASS_TRANSPARENT)})
    {
        dc->passMask = pass;
        floor->outerDraw(dc);
        group->outerDraw(dc);
    }
    dc->endFrame();
    dc = nullptr;
    eDrawContext::_Current = previous;
    EXPECT_EQ(compareRgb(grabRgb(W, H), W, H, sourceDir() + "/tests/game/fx/data/footprints_frame.png",
                         binaryDir() + "/fx_actual/footprints_frame.png"),
              "");
    f->end(actor.get(), nullptr);
}
