// Baked tree lighting: which proxies are lit, the additive colour of a
// single billboard, the gradient with its gain for several, the light
// centre and its radius, the omni light's nearest distance, flat meshes,
// and the private copies of shared materials and geo sets.
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"
#include "game/tools/PrecomputeTreeStaticLighting.h"

namespace
{
// A mesh of two vertices, at the foot (z 0) and at the top (z `top`), of
// the colour (grey, grey, grey, alpha).
eTriMesh* twoVertexMesh(eGroup* parent, eMaterial* material, float top, unsigned char grey, unsigned char alpha)
{
    eTriMesh* m = new eTriMesh(eString("leaves"), parent, material, eBox3(ePoint3(0.0f), ePoint3(1.0f, 1.0f, top)));
    eGeoSet* g = new eGeoSet();
    g->flags |= eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS;
    g->setVertexCount(2);
    g->getPointArray()->items[0] = ePoint3(0.0f, 0.0f, 0.0f);
    g->getPointArray()->items[1] = ePoint3(0.0f, 0.0f, top);
    for (int i = 0; i < 2; ++i)
        g->getColorArray()->items[i] = eRGBAColor{grey, grey, grey, alpha};
    m->setGeoSet(g);
    return m;
}

eTransform* placed(eTransform* t, eGroup* parent, const char* name, const ePoint3& at)
{
    t->setName(eString(name));
    t->localSRP.position = at;
    t->worldSRP.position = parent->instanceOf(&eTransform::_TypeInfo)
                               ? static_cast<eTransform*>(parent)->worldSRP.position + at
                               : at;
    parent->attachChild(t, -1);
    return t;
}

struct TreeLight : ::testing::Test
{
    eScene* before = eScene::current();
    eRef<eScene> scene = new eScene();
    eEnvironment* env = new eEnvironment(eString("env"));
    eRef<ePrecomputeTreeStaticLighting> bake = new ePrecomputeTreeStaticLighting();

    void SetUp() override
    {
        scene->setAsCurrent();
        scene->globalAmbient = ePoint4(0.1f, 0.1f, 0.1f, 0.0f);
        scene->attachChild(env, -1);
    }
    void TearDown() override { eScene::currentScene = before; }

    // Sun from straight above: ambient 0.1, diffuse 0.2.
    void sun()
    {
        eDirectionalLight* d = new eDirectionalLight(eString("sun"), env);
        d->ambient = ePoint4(0.1f, 0.1f, 0.1f, 1.0f);
        d->diffuse = ePoint4(0.2f, 0.2f, 0.2f, 1.0f);
        d->direction = ePoint3(0.0f, 0.0f, -1.0f);
        env->addLight(d);
    }
    eProxy* tree(eGroup* parent, const char* target)
    {
        eProxy* p = new eProxy();
        p->setTargetName(eString(target));
        placed(p, parent, target, ePoint3(100.0f, 0.0f, 0.0f));
        return p;
    }
    // A billboard 5 above its parent holding one mesh.
    eTriMesh* billboard(eTransform* parent, eMaterial* material, float top = 10.0f, unsigned char grey = 0,
                        unsigned char alpha = 100)
    {
        eTransform* b = placed(new eBillboard(), parent, "board", ePoint3(0.0f, 0.0f, 5.0f));
        return twoVertexMesh(b, material, top, grey, alpha);
    }
    static eRGBAColor colour(eTriMesh* m, int v) { return m->getGeoSet()->getColorArray()->items[v]; }
};

void expectColour(const eRGBAColor& c, int r, int g, int b, int a)
{
    EXPECT_NEAR(c.r, r, 1);
    EXPECT_NEAR(c.g, g, 1);
    EXPECT_NEAR(c.b, b, 1);
    EXPECT_NEAR(c.a, a, 1);
}
} // namespace

// One billboard adds ambient (scene 0.1 + sun 0.1) and diffuse (0.2, the
// sun straight along the direction from the proxy) to each colour.
TEST_F(TreeLight, ASingleBillboardAddsAmbientAndDiffuse)
{
    sun();
    eTriMesh* m = billboard(tree(env, "Drzewo_01"), new eMaterial());
    eTriMesh* bush = billboard(tree(env, "krzaczek_01"), new eMaterial(), 10.0f, 51, 7);
    eTriMesh* other = billboard(tree(env, "dom_01"), new eMaterial(), 10.0f, 51, 7);
    eTriMesh* outside = billboard(tree(scene.get(), "drzewo_02"), new eMaterial(), 10.0f, 51, 7);
    bake->begin(nullptr, nullptr);
    expectColour(colour(m, 0), 102, 102, 102, 100);
    expectColour(colour(m, 1), 102, 102, 102, 100); // no gradient
    expectColour(colour(bush, 0), 153, 153, 153, 7);
    // Another prefix, or no environment above: untouched.
    expectColour(colour(other, 0), 51, 51, 51, 7);
    expectColour(colour(outside, 1), 51, 51, 51, 7);
}

// Two billboards: from blackColor (0, 1, 0) at the foot to the lit colour
// at the top, doubled; alpha doubled.
TEST_F(TreeLight, SeveralBillboardsGetTheGradientAndTheGain)
{
    sun();
    eProxy* p = tree(env, "drzewo_01");
    eTriMesh* plain = billboard(p, new eMaterial());
    eBitmap* lm = new eBitmap(2, 2, eBitmap::RGBA8);
    lm->setName("maps\\leaves_LM.tga");
    eTriMesh* luminous = billboard(p, new eMaterial(lm));
    eTriMesh* flat = billboard(p, new eMaterial(), 0.0f);
    bake->begin(nullptr, nullptr);
    // A = 0.2, D = 0.2, t = 0.3: lit = 0.34; the colour is
    // gain x (c + 0.7 x top + 0.06), top = black + h x (lit - black).
    expectColour(colour(plain, 1), 152, 152, 152, 200);  // top: 2 x 0.298
    expectColour(colour(plain, 0), 30, 255, 30, 200);    // foot: 2 x (0.06, 0.76, 0.06)
    expectColour(colour(luminous, 1), 75, 75, 75, 100);  // a "_LM" map: gain 1
    expectColour(colour(flat, 0), 152, 152, 152, 200);   // no height: lit as the top
}

// A centre transform with a radius shades by the offset along the light
// over the radius; an omni light nearer than 1 counts as at 1.
TEST_F(TreeLight, LightCentreRadiusAndNearOmni)
{
    sun();
    eProxy* p = tree(env, "drzewo_01");
    eTransform* centre = placed(new eTransform(), p, "xform of +normal_center radius=10", ePoint3(0.0f));
    eTriMesh* m = billboard(centre, new eMaterial());
    bake->begin(nullptr, nullptr);
    // f = (5 / 10 + 1) / 2 = 0.75: 0.2 + 0.15.
    expectColour(colour(m, 0), 89, 89, 89, 100);

    eEnvironment* lamp = new eEnvironment(eString("lamp"));
    scene->attachChild(lamp, -1);
    eOmniLight* o = new eOmniLight(eString("omni"), lamp);
    o->ambient = ePoint4(0.4f, 0.4f, 0.4f, 1.0f);
    o->diffuse = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    o->attenuation[0] = o->attenuation[1] = 1.0f;
    o->position = ePoint3(100.5f, 0.0f, 5.0f); // 0.5 from the billboard
    lamp->addLight(o);
    eTriMesh* near = billboard(tree(lamp, "drzewo_03"), new eMaterial());
    bake->begin(nullptr, nullptr);
    // 1 / (1 + 1 x 1) = 0.5 of the ambient 0.4, over the scene's 0.1.
    expectColour(colour(near, 0), 76, 76, 76, 100);
}

// Meshes of one proxy sharing a material share one lit copy, its state
// private and unlit by the hardware; a geo set shared with a mesh elsewhere
// is copied first, so that mesh keeps its colours.
TEST_F(TreeLight, SharedMaterialsAndGeoSetsAreCopied)
{
    sun();
    eMaterial* leaves = new eMaterial();
    leaves->setMaterialState(new eMaterialState());
    leaves->getMaterialState()->setA3DEnabled(true);
    eRef<eMaterial> keep(leaves);
    eProxy* p = tree(env, "drzewo_01");
    eTriMesh* a = billboard(p, leaves);
    eTriMesh* b = billboard(p, leaves);
    eTriMesh* elsewhere = twoVertexMesh(scene.get(), leaves, 10.0f, 0, 100);
    elsewhere->setGeoSet(a->getGeoSet());
    bake->begin(nullptr, nullptr);
    EXPECT_NE(a->getMaterial(), leaves);
    EXPECT_EQ(a->getMaterial(), b->getMaterial());
    EXPECT_NE(a->getMaterial()->getMaterialState(), leaves->getMaterialState());
    EXPECT_FALSE(a->getMaterial()->getMaterialState()->isA3DEnabled());
    EXPECT_TRUE(leaves->getMaterialState()->isA3DEnabled());
    EXPECT_NE(a->getGeoSet(), elsewhere->getGeoSet());
    expectColour(colour(elsewhere, 1), 0, 0, 0, 100);
    expectColour(colour(a, 1), 152, 152, 152, 200);
}
