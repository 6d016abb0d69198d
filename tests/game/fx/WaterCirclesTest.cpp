// Rings on water: one ring pool's spawn interval, growth, fade and recycling,
// and the gadget's shared groups (built by the first gadget, lent one per
// splashing actor, torn down with the last gadget).
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/WaterCircles.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct WaterScene : ::testing::Test
{
    eScene* previous = nullptr;
    eRef<eScene> scene;

    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        eGroup* ring = new eGroup(eString("ring"), nullptr);
        ring->attachChild(new eTriMesh(), -1);
        theFactory.addExternal(eString("rainDrop.ar"), ring, &loadObjectProxy);
        theFactory.addExternal(eString("particle/fx/waterSplash.ar"), new ePointEmiter(), &loadArchive);
        theFactory.addExternal(eString("water_splash.ar"), new eTriMesh(), &loadFxObjectProxy);
    }
    void TearDown() override
    {
        theFactory.purge();
        if (previous)
            previous->setAsCurrent();
    }
    eRef<eWaterCircles> gadget(Actor* a)
    {
        eRef<eWaterCircles> w = new eWaterCircles();
        w->splashAtBoneOnly = true;
        w->begin(a, nullptr);
        return w;
    }
};

} // namespace

TEST_F(WaterScene, RingsSpawnAtIntervalsGrowFadeAndReturn)
{
    eRef<eGroup> group = new eGroup();
    eRef<eWaterCircle> pool = new eWaterCircle();
    pool->init(eString("rainDrop.ar"), 4, group.get());
    ASSERT_EQ(pool->rings.length(), 5);
    EXPECT_EQ(pool->freeRings.length(), 4);
    EXPECT_EQ(group->numChildren(), 5);
    pool->spawnInterval = 4.0f;
    pool->lastSpawnTime = -100.0f;
    // One ring every frame is asked for; one every 4 frames (strictly more
    // than the interval apart) comes.
    for (int f = 0; f <= 10; ++f)
        pool->update(float(f), 1.0f, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f), true);
    EXPECT_EQ(pool->activeRings.length(), 3); // frames 0, 5 and 10

    eRef<eWaterCircle> one = new eWaterCircle();
    one->init(eString("rainDrop.ar"), 1, group.get());
    one->update(10.0f, 0.0f, ePoint3(1.0f, 2.0f, 3.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f), true);
    ASSERT_EQ(one->activeRings.length(), 1);
    eTransform* r = one->rings[0].get();
    one->update(10.0f, 15.0f, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f), false);
    EXPECT_FLOAT_EQ(r->getLocalScl(), 0.5f + 2.5f * 0.5f);
    EXPECT_FLOAT_EQ(r->getIthChild(0)->alpha, 1.0f);
    one->update(10.0f, 15.0f, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f), false);
    EXPECT_EQ(one->activeRings.length(), 1); // at its lifetime: fully faded, still live
    EXPECT_FLOAT_EQ(r->getIthChild(0)->alpha, 0.0f);
    one->update(10.0f, 0.5f, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f), false);
    EXPECT_TRUE(one->activeRings.isEmpty());
    EXPECT_EQ(one->freeRings.length(), 1);
    EXPECT_FALSE(r->isEnabled());
}

TEST_F(WaterScene, SplashingActorsBorrowOneOfFiveGroups)
{
    std::vector<eRef<Actor>> actors;
    std::vector<eRef<eWaterCircles>> gadgets;
    for (int i = 0; i < 6; ++i)
    {
        actors.push_back(new Actor());
        gadgets.push_back(gadget(actors.back().get()));
    }
    ASSERT_TRUE(eWaterCircles::_Shared.circles[0]);
    EXPECT_EQ(eWaterCircles::_Shared.circles[0]->rings.length(), 33);
    EXPECT_EQ(eWaterCircles::_Shared.smallCircles[4]->rings.length(), 17);
    EXPECT_EQ(eWaterCircles::_Shared.bigCircles[2]->rings.length(), 11);
    // Built groups are lent only after the first restart frees them.
    eRefMsg none("splashAtBone", actors[0].get());
    gadgets[0]->vhandler(&none);
    EXPECT_EQ(gadgets[0]->groupIndex, -1);
    for (auto& g : gadgets)
        g->restart();
    for (int i = 0; i < 6; ++i)
    {
        eRefMsg m("splashAtBone", actors[size_t(i)].get());
        EXPECT_EQ(gadgets[size_t(i)]->vhandler(&m), 1);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(gadgets[size_t(i)]->groupIndex, 0);
    EXPECT_EQ(gadgets[5]->groupIndex, -1); // the sixth finds none and shows nothing
    eMsg plain(eString("splash"));
    EXPECT_EQ(gadgets[0]->vhandler(&plain), -1); // bone splashes only

    // Once its rings die out a group goes back for the sixth actor.
    const int lent = gadgets[0]->groupIndex;
    for (int f = 1; f < 200; ++f)
        gadgets[0]->step(float(f), 1.0f, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(gadgets[0]->groupIndex, -1);
    eRefMsg again("splashAtBone", actors[5].get());
    gadgets[5]->vhandler(&again);
    EXPECT_EQ(gadgets[5]->groupIndex, lent);

    // The shared groups outlive every gadget but the last.
    for (size_t i = 0; i + 1 < gadgets.size(); ++i)
        gadgets[i]->end(actors[i].get(), nullptr);
    EXPECT_TRUE(eWaterCircles::_Shared.circles[0]);
    gadgets[5]->step(300.0f, 1.0f, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f));
    gadgets[5]->end(actors[5].get(), nullptr);
    EXPECT_FALSE(eWaterCircles::_Shared.circles[0]);
    EXPECT_EQ(scene->findNode(eString("waterCirclesGroup")), nullptr);
}

TEST_F(WaterScene, StandingActorsTrailFewerRings)
{
    eRef<Actor> a = new Actor();
    eRef<eWaterCircles> w = gadget(a.get());
    w->restart();
    eRefMsg m("splashAtBone", a.get());
    w->vhandler(&m);
    eMsg on(eString("on"));
    w->vhandler(&on);
    eWaterCircle* trail = eWaterCircles::_Shared.circles[w->groupIndex].get();
    for (int f = 1; f <= 12; ++f)
        w->step(float(f), 1.0f, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(trail->activeRings.length(), 2); // at most every 4 frames
    for (int f = 13; f <= 18; ++f)
        w->step(float(f), 1.0f, ePoint3(10.0f * float(f), 0.0f, 0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f));
    // Moving, the interval is 1 frame: a ring whenever the clock has gone
    // strictly further, every second frame at one frame a step.
    EXPECT_EQ(trail->activeRings.length(), 5);
    w->end(a.get(), nullptr);
}
