// The sky: groups drawn under another far distance or without depth, and the
// sky manager that moves sky actors under shared depthless groups at the
// front of the scene, orders their layers and follows the camera.
#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "engine/core/Box.h"
#include "game/fx/AlternativeProjection.h"
#include "game/fx/SkyManager.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/FrameSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records the far distance it was drawn under.
struct Probe : eNode
{
    Probe() { flags |= D1 | D2; }
    int drawn = 0;
    float far = 0.0f;
    void innerDraw(eDrawContext* dc) override
    {
        ++drawn;
        far = dc->observer->farDist;
    }
};

std::vector<std::string> names(eGroup* g)
{
    std::vector<std::string> out;
    for (int i = 0; i < g->numChildren(); ++i)
        out.emplace_back(g->getIthChild(i)->getName().c_str());
    return out;
}

struct SkyScene : ::testing::Test
{
    eScene* previous = nullptr;
    eRef<eScene> scene;

    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        scene->attachChild(new eGroup(eString("level"), nullptr), -1);
    }
    void TearDown() override
    {
        if (previous)
            previous->setAsCurrent();
    }
    eRef<Actor> sky(const char* name, float far)
    {
        eRef<Actor> a = new Actor();
        a->setName(eString(name));
        scene->attachChild(a.get(), -1);
        eRef<eSkyManager> m = new eSkyManager();
        m->altDepthFar = far;
        m->inheritObserverPos = false;
        m->begin(a.get(), nullptr);
        managers.push_back(m);
        return a;
    }
    std::vector<eRef<eSkyManager>> managers;
};

} // namespace

TEST(AlternativeProjection, ChildrenDrawUnderTheirOwnFarDistance)
{
    gfxInit();
    setOrthoFrame(64, 48);
    eRef<eDrawContext> dc = new eDrawContext();
    eDrawContext* saved = eDrawContext::_Current;
    eRef<eObserver> camera = new eObserver(eString("cam"), ePoint3(0.0f), 0.0f, 0.0f);
    camera->setRange(10.0f, 100000.0f);
    dc->beginFrame(camera.get());
    const ePoint3 far = camera->dir * 150000.0f;

    eRef<eAlternativeProjection> alt = new eAlternativeProjection();
    alt->setAltDepthFar(200000.0f);
    Probe* inside = new Probe();
    inside->setSphBound(eSphere(far, 10.0f));
    alt->attachChild(inside, -1);
    eRef<eGroup> root = new eGroup();
    root->attachChild(alt.get(), -1);
    alt->flags |= eNode::NO_VFC | eNode::D1 | eNode::D2;
    Probe* outside = new Probe();
    outside->setSphBound(eSphere(far, 10.0f));
    root->attachChild(outside, -1);
    Probe* after = new Probe();
    after->flags |= eNode::NO_VFC;
    root->attachChild(after, -1);
    root->innerDraw(dc.get());

    EXPECT_EQ(inside->drawn, 1);
    EXPECT_EQ(inside->far, 200000.0f);
    EXPECT_EQ(outside->drawn, 0); // clipped by the camera's own far plane
    EXPECT_EQ(after->drawn, 1);
    EXPECT_EQ(after->far, 100000.0f);
    EXPECT_EQ(camera->farDist, 100000.0f);
    EXPECT_EQ(camera->nearDist, 10.0f);

    // A field of view changes a perspective camera's projection, never an
    // orthographic one.
    alt->fieldOfView = 30.0f;
    const float fov = camera->fovY;
    camera->setOrtho(-1.0f, 1.0f, -1.0f, 1.0f);
    root->innerDraw(dc.get());
    EXPECT_TRUE(camera->isOrtho());
    camera->setPersp(fov);

    // Depthless: the children draw with the depth compare ALWAYS and no depth
    // write; both come back afterwards.
    eRef<eDepthless> flat = new eDepthless();
    flat->flags |= eNode::NO_VFC;
    gleGetSetDepthFunc(GFX_LEQUAL);
    flat->innerDraw(dc.get());
    EXPECT_EQ(gleGetSetDepthFunc(GFX_LEQUAL), unsigned(GFX_LEQUAL));
    EXPECT_TRUE(dc->depthWrite);
    dc->endFrame();
    eDrawContext::_Current = saved;
}

TEST_F(SkyScene, SkiesShareDepthlessGroupsByFarDistanceAtTheFront)
{
    eRef<Actor> a = sky("sky_a", 500000.0f);
    eRef<Actor> b = sky("sky_b", 500000.0f);
    eRef<Actor> c = sky("sky_c", 300000.0f);
    ASSERT_GE(scene->numChildren(), 3);
    eNode* first = scene->getIthChild(0);
    eNode* second = scene->getIthChild(1);
    ASSERT_TRUE(first->instanceOf(&eDepthless::_TypeInfo));
    ASSERT_TRUE(second->instanceOf(&eDepthless::_TypeInfo));
    EXPECT_EQ(static_cast<eDepthless*>(first)->getAltDepthFar(), 300000.0f);
    EXPECT_EQ(a->getParent(), second);
    EXPECT_EQ(b->getParent(), second);
    EXPECT_EQ(c->getParent(), first);
    EXPECT_EQ(scene->getIthChild(2)->getName(), eString("level"));
    // Renamed by layer and parent (the scene), kept in descending order.
    EXPECT_EQ(static_cast<eGroup*>(second)->getIthChild(0), b.get());
}

TEST_F(SkyScene, LayersSortByDescendingNameAndTheSunIsRenamed)
{
    eRef<Actor> a = new Actor();
    a->setName(eString("sky"));
    scene->attachChild(a.get(), -1);
    for (const char* n : {"cloud_a", "cloud_c", "cloud_b"})
        a->attachChild(new eGroup(eString(n), nullptr), -1);
    eGroup* layer = new eGroup(eString("#layer"), nullptr);
    layer->attachChild(new eGroup(eString("stars"), nullptr), -1);
    layer->attachChild(new eGroup(eString("zodiac"), nullptr), -1);
    a->attachChild(layer, -1);
    eGroup* sun = new eGroup(eString("sun / sun"), nullptr);
    a->attachChild(sun, -1);
    eRef<eTriMesh> mesh = new eTriMesh();
    mesh->setDrawPassMask(eNode::D2);
    a->attachChild(mesh.get(), -1);
    mesh->setName(eString("a_dome"));
    // Two blended layers: a haze, and a far lake whose material is water.
    eRef<eMaterial> blend = new eMaterial();
    blend->setTranspMode(eMaterial::TM_BLEND);
    eRef<eMaterial> water = new eMaterial();
    water->setTranspMode(eMaterial::TM_BLEND);
    water->physicProp.surface = 0x10000003;
    eTriMesh* haze = new eTriMesh();
    haze->setName(eString("b_haze"));
    haze->setMaterial(blend.get());
    a->attachChild(haze, -1);
    eTriMesh* lake = new eTriMesh();
    lake->setName(eString("b_lake"));
    lake->setMaterial(water.get());
    a->attachChild(lake, -1);
    ASSERT_TRUE(lake->flags & eNode::D2);

    eRef<eSkyManager> m = new eSkyManager();
    m->altDepthFar = 500000.0f;
    m->inheritObserverPos = false;
    m->begin(a.get(), nullptr);
    EXPECT_EQ(sun->getName(), eString("niebo_warstwa01 / sun"));
    EXPECT_EQ(layer->getName(), eString("stars"));
    EXPECT_EQ(names(layer), (std::vector<std::string>{"zodiac", "stars"}));
    EXPECT_EQ(names(a.get()), (std::vector<std::string>{"stars", "niebo_warstwa01 / sun", "cloud_c", "cloud_b",
                                                         "cloud_a", "b_lake", "b_haze", "a_dome"}));
    // A transparent sky mesh draws in the first pass, with bounds that never cull.
    EXPECT_TRUE(mesh->flags & eNode::D1);
    EXPECT_FALSE(mesh->flags & eNode::D2);
    EXPECT_TRUE(mesh->flags & eNode::MANUAL_DRAW_PASS);
    EXPECT_EQ(mesh->sphBound.radius, 1000000000.0f);
    EXPECT_TRUE(haze->flags & eNode::D1);
    EXPECT_FALSE(haze->flags & eNode::D2);
    // Water keeps the pass of its transparency, chosen by its material again.
    EXPECT_TRUE(lake->flags & eNode::D2);
    EXPECT_FALSE(lake->flags & eNode::D1);
    EXPECT_FALSE(lake->flags & eNode::MANUAL_DRAW_PASS);
    EXPECT_EQ(lake->getMaterial(), water.get());
}

TEST_F(SkyScene, WithoutAFarDistanceTheSkyOnlyMovesToTheFront)
{
    eRef<Actor> a = sky("sky", -1.0f);
    EXPECT_EQ(scene->getIthChild(0), a.get());
    EXPECT_EQ(a->getName(), eString("sky"));
}

TEST_F(SkyScene, TheSkyFollowsTheCameraAfterEveryUpdate)
{
    eApplication app;
    eRef<eObserver> view = new eObserver(eString("view"), ePoint3(0.0f), 0.0f, 0.0f);
    view->worldSRP.position = ePoint3(100.0f, 200.0f, 300.0f);
    view->setDir(ePoint3(0.6f, 0.0f, 0.8f));
    app.observer = view.get();

    eRef<Actor> a = new Actor();
    scene->attachChild(a.get(), -1);
    a->setPos(ePoint3(0.0f, 0.0f, 50.0f));
    a->update(scene->getAnimate(), 0.0f, 0.0f, &scene->getSRP(), true);
    // The sky's actor has begun: following the camera keeps its begun mark,
    // which its end needs to leave the list of live actors.
    a->flags |= Actor::BEGUN;
    eRef<eSkyManager> m = new eSkyManager();
    m->allowZMovement = false;
    m->offset = 100.0f;
    m->begin(a.get(), nullptr);
    EXPECT_TRUE(a->flags & Actor::BEGUN);
    ASSERT_TRUE(m->registered);
    EXPECT_EQ(app.postUpdateCallbacks.length(), 1);
    m->postUpdate();
    // 100 units along the camera's heading, at the sky's own height.
    EXPECT_NEAR(a->getPos().x, 200.0f, 1e-3f);
    EXPECT_NEAR(a->getPos().y, 200.0f, 1e-3f);
    EXPECT_NEAR(a->getPos().z, 50.0f, 1e-3f);

    m->allowZMovement = true;
    m->offset = 0.0f;
    m->postUpdate();
    EXPECT_NEAR(a->getPos().z, 300.0f, 1e-3f);
    m->end(a.get(), nullptr);
    EXPECT_EQ(app.postUpdateCallbacks.length(), 0);
    app.observer = nullptr;
}
