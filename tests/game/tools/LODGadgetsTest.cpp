// The detail and visibility gadgets: the detail level by the observer's
// distance with its hysteresis, limits left at -1, the static parts put to
// sleep as it begins, the children's mask from the actor's cell, and the
// axis-list entry request.
#include "engine/anim/CombineCtrl.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"
#include "game/tools/LODSetter.h"
#include "game/tools/PrecomputeTreeStaticLighting.h"
#include "game/tools/RecomputeVisMask.h"
#include "engine/script/support/CompileSupport.h"

#include <vector>

namespace
{
bool updatable(const eNode* n)
{
    return (n->flags & eNode::UPDATABLE) != 0;
}

struct Lod : ::testing::Test
{
    eScene* before = eScene::current();
    eApplication app;
    eRef<eScene> scene = new eScene();
    eRef<Actor> actor = new Actor();
    eRef<eLODSetter> lod = new eLODSetter();
    eGroup* level1 = new eGroup(eString("+LOD_1"), nullptr);
    eGroup* level3 = new eGroup(eString("+LOD_3"), nullptr);

    void SetUp() override
    {
        scene->setAsCurrent();
        app.createObserver();
        actor->worldSRP.position = ePoint3(0.0f, 0.0f, 0.0f);
        scene->attachChild(actor.get(), -1);
        actor->attachChild(level1, -1);
        actor->attachChild(level3, -1); // no "+LOD_2"
    }
    void TearDown() override
    {
        lod->end(actor.get(), nullptr);
        eScene::currentScene = before;
    }
    // The level after one scene update with the observer d away along x.
    int at(float d)
    {
        app.getObserver()->worldSRP.position = ePoint3(d, 0.0f, 0.0f);
        lod->postUpdate();
        return lod->currentLevel;
    }
};
} // namespace

TEST_F(Lod, LimitsWithTheBufferSwitchLevelsWithHysteresis)
{
    lod->lod1D = 10.0f;
    lod->lod2D = 20.0f;
    lod->lod3D = 30.0f;
    lod->bufferSize = 5.0f;
    lod->begin(actor.get(), nullptr);
    // Only the upper limit of the level shown is raised.
    const struct
    {
        float d;
        int level;
    } path[] = {{15.0f, 2}, {24.9f, 2}, {25.0f, 3}, {40.0f, 3}, {18.0f, 2}, {5.0f, 1}, {14.9f, 1}, {15.0f, 2}};
    for (const auto& step : path)
        EXPECT_EQ(at(step.d), step.level) << step.d;
    // Level 2 has no node: it is not there to enable, the others are off.
    EXPECT_FALSE(level1->isEnabled());
    EXPECT_FALSE(level3->isEnabled());
    EXPECT_EQ(at(28.0f), 3);
    EXPECT_TRUE(level3->isEnabled());
    EXPECT_FALSE(level1->isEnabled());

    // A restart applies a level again at the next update where a test
    // holds: beyond every limit none does.
    level3->setEnable(false);
    lod->restart();
    EXPECT_EQ(at(40.0f), -1);
    EXPECT_EQ(at(28.0f), 3);
    EXPECT_TRUE(level3->isEnabled());
}

TEST_F(Lod, LimitsLeftAtMinusOneKeepLevelOne)
{
    lod->begin(actor.get(), nullptr);
    // Distances from 0 up to 100000 in an uneven order.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(at(float((i * 7919) % 1000) * 100.0f), 1) << i;
    EXPECT_TRUE(level1->isEnabled());
    EXPECT_FALSE(level3->isEnabled());
}

// Nodes that neither animate nor hold something that does stop updating;
// transforms of other classes than the plain one and billboards count as
// animated.
TEST_F(Lod, BeginPutsTheStaticPartsToSleep)
{
    eTransform* still = new eTransform(eString("still"), level1);
    eGroup* leaf = new eGroup(eString("leaf"), still);
    eTransform* moving = new eTransform(eString("moving"), level1);
    moving->setSRPCtrl(new eSRPCombineCtrl());
    eBillboard* board = new eBillboard();
    level3->attachChild(board, -1);
    eGroup* shown = new eGroup(eString("shown"), level3);
    shown->setVisCtrl(new eFloatLeafCtrl());
    ePivot* pivot = new ePivot(eString("pivot"), nullptr);
    level3->attachChild(pivot, -1);
    for (eNode* n : std::vector<eNode*>{still, leaf, moving, board, shown, pivot, level1, level3})
        n->setUpdatable(true);
    lod->begin(actor.get(), nullptr);
    EXPECT_FALSE(updatable(still));
    EXPECT_FALSE(updatable(leaf));
    EXPECT_FALSE(updatable(board));
    EXPECT_TRUE(updatable(moving));
    EXPECT_TRUE(updatable(shown));
    EXPECT_TRUE(updatable(pivot));
    EXPECT_TRUE(updatable(level1)); // holds the moving transform
    EXPECT_TRUE(updatable(level3));
}

namespace
{
// A cell of the points with x in [lo, hi).
eVisSet cellOf(float lo, float hi)
{
    ePlaneSet s;
    s.planes.add(ePoint4(1.0f, 0.0f, 0.0f, -lo));
    s.planes.add(ePoint4(-1.0f, 0.0f, 0.0f, hi));
    eVisSet v;
    v.localizer.planeSets.add(s);
    return v;
}
} // namespace

TEST(VisMask, ChildrenSeeOnlyTheActorsCell)
{
    eScene* before = eScene::current();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    scene->visSets.add(cellOf(0.0f, 10.0f));
    scene->visSets.add(cellOf(10.0f, 20.0f));
    eRef<Actor> actor = new Actor();
    scene->attachChild(actor.get(), -1);
    eGroup* a = new eGroup(eString("a"), actor.get());
    eGroup* b = new eGroup(eString("b"), a);
    eGroup* c = new eGroup(eString("c"), actor.get());
    b->setVisMask(7);
    eRef<eRecomputeVisMask> g = new eRecomputeVisMask();
    actor->localSRP.position = ePoint3(15.0f, 0.0f, 0.0f);
    g->begin(actor.get(), nullptr);
    EXPECT_EQ(g->cell, 1);
    EXPECT_EQ(a->visMask, 2u);
    EXPECT_EQ(c->visMask, 2u);
    EXPECT_EQ(b->visMask, 7u); // direct children only
    // Still inside: nothing is set again.
    a->setVisMask(0);
    actor->localSRP.position = ePoint3(12.0f, 0.0f, 0.0f);
    g->update(nullptr);
    EXPECT_EQ(a->visMask, 0u);
    actor->localSRP.position = ePoint3(5.0f, 0.0f, 0.0f);
    g->update(nullptr);
    EXPECT_EQ(a->visMask, 1u);
    // Outside every cell: every bit.
    actor->localSRP.position = ePoint3(-5.0f, 0.0f, 0.0f);
    g->restart();
    EXPECT_EQ(g->cell, -1);
    EXPECT_EQ(a->visMask, 0xFFFFFFFFu);
    EXPECT_EQ(c->visMask, 0xFFFFFFFFu);
    eScene::currentScene = before;
}

TEST(ALBoxEntry, TheActorsBoxIsRequestedAsAnEntry)
{
    eScene* before = eScene::current();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eRef<Actor> actor = new Actor();
    scene->attachChild(actor.get(), -1);
    eRef<eALBoxEntryCreator> g = new eALBoxEntryCreator();
    g->begin(actor.get(), nullptr); // no box: nothing asked
    EXPECT_EQ(scene->collisionMgr.entryRequests.count, 0);
    eRef<eALBox> box = new eALBox(actor.get(), eBox3(ePoint3(-1.0f, -2.0f, -3.0f), ePoint3(4.0f, 5.0f, 6.0f)));
    actor->setALBox(box.get());
    g->begin(actor.get(), nullptr);
    ASSERT_EQ(scene->collisionMgr.entryRequests.count, 1);
    AxisListEntryRequest* r = scene->collisionMgr.entryRequests[0].get();
    EXPECT_EQ(r->requester, g.get());
    EXPECT_EQ(r->node, actor.get());
    EXPECT_EQ(r->bullets.count, 0);
    const eBox3 want = box->getBox();
    EXPECT_EQ(r->box.min.x, want.min.x);
    EXPECT_EQ(r->box.max.z, want.max.z);
    actor->setALBox(nullptr);
    scene->collisionMgr.entryRequests.empty();
    eScene::currentScene = before;
}

// A level script declares the gadgets by name and sets their properties.
TEST(LodScript, ScriptsDeclareTheGadgetsAndSetTheirLimits)
{
    eApplication app;
    ScriptActorWorld w;
    ASSERT_TRUE(w.compileActor("actor Windmill {\n"
                               "  gadget eLODSetter lod\n"
                               "  prop lod.lod1D = 1000.0\n"
                               "  prop lod.lod2D = 2500.0\n"
                               "  prop lod.lod3D = 5000.0\n"
                               "  prop lod.lod2Name = \"+middle\"\n"
                               "  gadget eRecomputeVisMask cells\n"
                               "  gadget ePrecomputeTreeStaticLighting bake\n"
                               "  prop bake.proxyPrefix = \"tree\"\n"
                               "  prop bake.blackColor.z = 0.5\n"
                               "  default state Idle {\n"
                               "  }\n"
                               "}\n"));
    w.begin();
    eLODSetter* lod = w.gadget<eLODSetter>();
    ASSERT_TRUE(lod);
    EXPECT_EQ(lod->lod1D, 1000.0f);
    EXPECT_EQ(lod->lod3D, 5000.0f);
    EXPECT_EQ(lod->bufferSize, 10.0f);
    EXPECT_EQ(lod->lod2Name, eString("+middle"));
    EXPECT_EQ(lod->lod3Name, eString("+LOD_3"));
    EXPECT_TRUE(w.gadget<eRecomputeVisMask>());
    ePrecomputeTreeStaticLighting* bake = w.gadget<ePrecomputeTreeStaticLighting>();
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->proxyPrefix, eString("tree"));
    EXPECT_EQ(bake->proxy2Prefix, eString("krzaczek"));
    EXPECT_EQ(bake->blackColor.y, 1.0f);
    EXPECT_EQ(bake->blackColor.z, 0.5f);
}
