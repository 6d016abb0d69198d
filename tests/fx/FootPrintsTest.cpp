// Footprints: the pool of prints reused oldest first, one step per downward
// crossing of a foot, the terrain's surface choice, and a missing foot node.
#include "core/Factory.h"
#include "fx/FootPrints.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "script/actor/Actor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Runs the footprint effect on a one-horse scene and checks which print each step lands in, when a
// foot counts as stepping and which surface it gets. The fixture makes a fresh scene current and
// registers a small group as "footPrint.ar" before a test calls begin. The crossing test uses a
// subclass that records foot indices instead of laying prints; the terrain test needs no scene.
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
    // Step i lands in print i at x = i, so after 21 steps prints 0 to 20 are used and nextPrint
    // has wrapped to 0.
    for (int i = 0; i < 21; ++i)
        f->layPrint(ePoint3(float(i), 0.0f, 0.0f), ePoint3(0.0f, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(f->nextPrint, 0);
    f->layPrint(ePoint3(99.0f, 0.0f, 0.0f), ePoint3(0.0f, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(f->prints[0]->getLocalPos().x, 99.0f);
    // The step was laid at height 0 with its normal straight up; the print sits 4 above it.
    EXPECT_EQ(f->prints[0]->getLocalPos().z, 4.0f);
    EXPECT_EQ(f->prints[1]->getLocalPos().x, 1.0f);
    EXPECT_EQ(f->prints[0]->getParent(), scene->findNode(eString("$footPrintsGroup")));
    // restart takes the prints out of the scene group but keeps them in the array, so prints[0]
    // can still be read; end empties the array.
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
        // The actor is updated between moving the hoof and checking for a step, so the check runs
        // on a tree brought up to this height.
        actor->update(scene->getAnimate(), 0.0f, 0.0f, &scene->getSRP(), true);
        f->update(nullptr);
    }
    // The steps come from 6 to 4.9, 5.1 to 4.99 and 5 to 4. Exactly 5 counts as up, and the
    // opening 3 gives nothing.
    EXPECT_EQ(f->steps, (std::vector<int>{0, 0, 0}));
}

TEST(FootPrints, TerrainChoosesTheSurfaceByBrightnessDarknessAndSpeed)
{
    const unsigned char bright[3] = {200, 10, 10}, dull[3] = {20, 20, 20};
    // By sum darkSpot (220) outweighs light (120); only the first component, 10 against 100, ranks
    // them as named.
    const unsigned char darkSpot[3] = {10, 10, 200}, light[3] = {100, 10, 10};
    struct Case
    {
        const unsigned char *a, *b;
        float speed;
        bool water;
        // An SST_ value, or -1 when no surface is chosen.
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
    // The actor has only hoof_L. The expected message also quotes the name "horse" from SetUp, so
    // the two must change together.
    f->boneName[1] = "hoof_X";
    EXPECT_FATAL(f->begin(actor.get(), nullptr), "eFootPrints: actor horse: node \"hoof_X\" not found.");
}
