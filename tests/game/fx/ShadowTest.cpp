// Shadow casters and the shadow manager: finding the shadow geometry, the
// texts for missing meshes, registration, the light a shadow falls from,
// distance culling, and the placement of the manager among the scene's
// children.
#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "game/fx/ShadowCaster.h"
#include "game/fx/ShadowManager.h"
#include "game/fx/ShadowVolumeNode.h"
#include "platform/disc/disc.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Light.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/models/ModelSet.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace
{

// A closed tetrahedron of size s, a valid shadow source.
eTriMesh* tetra(const char* name, eGroup* parent, float s = 10.0f, int extraVerts = 0)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(4 + extraVerts);
    const ePoint3 p[4] = {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {0, 0, s}};
    for (int i = 0; i < 4; ++i)
        g->pointArray->items[i] = p[i];
    for (int i = 0; i < extraVerts; ++i)
        g->pointArray->items[4 + i] = ePoint3(0.0f, 0.0f, float(i + 10));
    const unsigned short idx[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    g->indexArray = new eIndexArray(12);
    for (int i = 0; i < 12; ++i)
        g->indexArray->items[i] = idx[i];
    eTriMesh* m = new eTriMesh(eString(name), parent, nullptr, eBox3(ePoint3(0.0f), ePoint3(s)));
    m->setGeoSet(g);
    return m;
}

struct ShadowTest : ::testing::Test
{
    eRef<eScene> scene;
    eRef<Actor> actor;
    std::vector<eRef<eShadowCaster>> casters;

    void SetUp() override
    {
        scene = new eScene();
        actor = new Actor();
        actor->setName(eString("caster"));
        scene->attachChild(actor.get(), -1);
    }
    void TearDown() override
    {
        for (eRef<eShadowCaster>& c : casters)
            c->end(c->getActor(), nullptr);
        casters.clear();
        if (eShadowManager* m = eShadowManager::_Current)
        {
            m->casters.empty();
            if (eGroup* p = m->getParent())
                p->detachChild(m);
            else
                m->release();
        }
        eShadowManager::_Current = nullptr;
        eShadowManager::_NoSV = 0;
    }

    eShadowCaster* caster(const char* mesh, Actor* a = nullptr)
    {
        eShadowCaster* c = new eShadowCaster();
        casters.push_back(c);
        c->setName(eString("shadow"));
        c->mesh = mesh;
        c->root = ".";
        c->actor = a ? a : actor.get();
        return c;
    }
    int registered() const { return eShadowManager::_Current ? eShadowManager::_Current->casters.count : 0; }
};

} // namespace

TEST_F(ShadowTest, TheDiscCastsWhenThereIsNoMesh)
{
    struct Case
    {
        int numSimpleVerts;
        float simpleRadius;
        int corners; // 0: no disc, no registration
    };
    const Case cases[] = {{12, 32.0f, 12}, {1, 32.0f, 3}, {12, 0.0f, 0}, {5, -1.0f, 0}};
    for (const Case& k : cases)
    {
        SetUp();
        eShadowCaster* c = caster("");
        c->numSimpleVerts = k.numSimpleVerts;
        c->simpleRadius = k.simpleRadius;
        c->begin(actor.get(), nullptr);
        eNode* disc = actor->getChild(eString("$simpleShadow"));
        if (k.corners == 0)
        {
            EXPECT_EQ(disc, nullptr);
            EXPECT_EQ(c->volume, nullptr);
            EXPECT_EQ(registered(), 0);
        }
        else
        {
            ASSERT_NE(disc, nullptr);
            eGeoSet* g = static_cast<eTriMesh*>(disc)->getGeoSet();
            EXPECT_EQ(g->getNumVerts(), k.corners);
            EXPECT_EQ(g->computeNumTris(), k.corners - 2);
            // The corners lie on the circle at the disc's height.
            for (int i = 0; i < g->getNumVerts(); ++i)
            {
                const ePoint3& p = g->pointArray->items[i];
                EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), k.simpleRadius, 1e-3f);
                EXPECT_EQ(p.z, 32.0f);
            }
            EXPECT_FALSE(disc->isVisible());
            EXPECT_FALSE(disc->isCollide());
            EXPECT_EQ(registered(), 1);
        }
        TearDown();
    }
}

TEST_F(ShadowTest, ShadowMeshesAreFoundByNameAndHidden)
{
    // "+shadow" when no name starts with "shadow".
    eTriMesh* plus = tetra("+shadowBody", actor.get());
    eShadowCaster* c = caster("yes");
    c->begin(actor.get(), nullptr);
    ASSERT_NE(c->volume, nullptr);
    EXPECT_EQ(c->volume->mesh.get(), plus);
    EXPECT_FALSE(plus->isVisible());
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_EQ(plus->flags & eNode::ENABLED_ON_RESTART, 0u);
    EXPECT_EQ(actor->getChild(eString("$simpleShadow")), nullptr);
    EXPECT_EQ(registered(), 1);

    // "forceSimple": the mesh is disabled all the same, the disc casts.
    SetUp();
    eTriMesh* plain = tetra("Shadow", actor.get());
    c = caster("yes");
    c->forceSimple = true;
    c->begin(actor.get(), nullptr);
    EXPECT_FALSE(plain->isEnabled());
    ASSERT_NE(c->volume, nullptr);
    EXPECT_NE(c->volume->mesh.get(), plain);
}

TEST_F(ShadowTest, QualityChoosesBetweenLowAndHigh)
{
    const float saved = theGlobalSettings.getQuality();
    for (float q : {49.0f, 50.0f})
    {
        SetUp();
        eTriMesh* low = tetra("shadow_low", actor.get());
        eTriMesh* high = tetra("shadow_high", actor.get());
        theGlobalSettings.setQuality(q);
        eShadowCaster* c = caster("yes");
        c->begin(actor.get(), nullptr);
        ASSERT_NE(c->volume, nullptr);
        EXPECT_EQ(c->volume->mesh.get(), q < 50.0f ? low : high) << q;
        EXPECT_FALSE(low->isEnabled());
        EXPECT_FALSE(high->isEnabled());
        TearDown();
    }
    theGlobalSettings.setQuality(saved);
}

TEST_F(ShadowTest, MissingMeshTexts)
{
    const std::string text = "Shadow eTriMesh 'shadow'  or  '+shadow_low'/'+shadow_high' not found. Root: '.'.";
    eShadowCaster* c = caster("body");
    EXPECT_THAT(FATAL_TEXT(c->begin(actor.get(), nullptr)), HasSubstr(text));

    // "light:" reports in red and casts the disc; "silent:" says nothing.
    for (const char* prefix : {"LIGHT:body", "Silent:body"})
    {
        SetUp();
        c = caster(prefix);
        CaptureStdout();
        c->begin(actor.get(), nullptr);
        const std::string out = GetCapturedStdout();
        if (prefix[0] == 'L')
            EXPECT_THAT(out, HasSubstr("WARNING: " + text));
        else
            EXPECT_EQ(out, "");
        EXPECT_NE(actor->getChild(eString("$simpleShadow")), nullptr);
        TearDown();
    }
}

TEST_F(ShadowTest, ComplexMeshesWarnAgainstTheirLimit)
{
    // 4 triangles and 550 vertices (546 unused, welded away only later):
    // qwc = 2 + 4 + 1100 = 1106, over the low limit, under the high one.
    eTriMesh* m = tetra("big", actor.get(), 10.0f, 546);
    CaptureStdout();
    eShadowCaster::checkHighRequirements(m);
    EXPECT_EQ(GetCapturedStdout(), "");
    CaptureStdout();
    eShadowCaster::checkLowRequirements(m);
    const std::string out = GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("qwc = 1106, a maksymalnie może być 1000."));
    EXPECT_THAT(out, HasSubstr("(teraz 4),"));
    EXPECT_THAT(out, HasSubstr("(teraz 550)."));
    EXPECT_THAT(out, HasSubstr("mesh: '"));
}

TEST_F(ShadowTest, TheLightComesFromATargetedDirectionalLight)
{
    // An environment above the actor holds a sun aimed at a target 30
    // degrees below the horizon: it counts as 45 degrees down, 100000 units
    // from the origin.
    eRef<eEnvironment> env = new eEnvironment(eString("env"));
    scene->attachChild(env.get(), -1);
    env->attachChild(actor.get(), -1);
    eDirectionalLight* sun = new eDirectionalLight(eString("sun"), env.get());
    eTransform* target = new eTransform(eString("target"), scene.get());
    target->setPos(ePoint3(std::cos(0.5236f), 0.0f, -std::sin(0.5236f)));
    target->worldSRP = target->localSRP;
    sun->setTarget(target);
    env->addLight(sun);

    eShadowCaster* c = caster("");
    c->begin(actor.get(), nullptr);
    c->restart();
    EXPECT_NEAR(c->lightPos.x, -70710.7f, 1.0f);
    EXPECT_NEAR(c->lightPos.y, 0.0f, 1.0f);
    EXPECT_NEAR(c->lightPos.z, 70710.7f, 1.0f);

    // Steeper than 45 degrees: from the target, straight back along the light.
    SetUp();
    env = new eEnvironment(eString("env"));
    scene->attachChild(env.get(), -1);
    env->attachChild(actor.get(), -1);
    sun = new eDirectionalLight(eString("sun"), env.get());
    target = new eTransform(eString("target"), scene.get());
    target->setPos(ePoint3(5.0f, 0.0f, -5.0f));
    target->worldSRP = target->localSRP;
    sun->setTarget(target);
    env->addLight(sun);
    c = caster("");
    c->begin(actor.get(), nullptr);
    c->restart();
    EXPECT_NEAR(c->lightPos.x, 5.0f - 70710.7f, 1.0f);
    EXPECT_NEAR(c->lightPos.z, -5.0f + 70710.7f, 1.0f);

    // Without a target the light does not count.
    SetUp();
    eShadowCaster* d = caster("");
    d->begin(actor.get(), nullptr);
    d->restart();
    EXPECT_EQ(d->lightPos.y, 100000.0f);
    EXPECT_EQ(d->lightPos.z, 160000.0f);
}

TEST_F(ShadowTest, RegistrationKeepsOrderAndEndingUnregisters)
{
    eShadowCaster* a = caster("");
    eShadowCaster* b = caster("");
    eShadowCaster* c = caster("");
    for (eShadowCaster* x : {a, b, c})
        x->begin(actor.get(), nullptr);
    ASSERT_EQ(registered(), 3);
    EXPECT_EQ(eShadowManager::_Current->getName(), "$ShadowManager");
    b->end(actor.get(), nullptr);
    ASSERT_EQ(registered(), 2);
    EXPECT_EQ(eShadowManager::_Current->casters[0].get(), a);
    EXPECT_EQ(eShadowManager::_Current->casters[1].get(), c);
    eShadowManager::removeCaster(b); // not listed: nothing changes
    EXPECT_EQ(registered(), 2);
}

TEST_F(ShadowTest, ConfigurationPlacesTheManagerBetweenReceiversAndCasters)
{
    // Root children [A, C1, B, C2, D, E]; C1 and C2 hold casters; D and E
    // (or only D) draw in the opaque pass.
    for (bool eOpaque : {true, false})
    {
        SetUp();
        scene->detachChild(actor.get());
        std::vector<eNode*> nodes;
        eRef<Actor> actor2 = new Actor();
        for (const char* n : {"A", "C1", "B", "C2", "D", "E"})
        {
            eGroup* g = new eGroup(eString(n), scene.get());
            nodes.push_back(g);
        }
        static_cast<eGroup*>(nodes[1])->attachChild(actor.get(), -1);
        static_cast<eGroup*>(nodes[3])->attachChild(actor2.get(), -1);
        nodes[4]->flags |= DC_PASS_OPAQUE;
        if (eOpaque)
            nodes[5]->flags |= DC_PASS_OPAQUE;
        caster("")->begin(actor.get(), nullptr);
        caster("")->begin(actor2.get(), nullptr);
        eShadowManager::postBegin();
        std::string order;
        for (int i = 0; i < scene->numChildren(); ++i)
            order += scene->getIthChild(i)->getName().c_str() + std::string(" ");
        EXPECT_EQ(order, eOpaque ? "A B D E $ShadowManager C1 C2 " : "A B D $ShadowManager C1 C2 E ");
        ASSERT_NE(eShadowManager::_Current->beginMarker.get(), nullptr);
        EXPECT_EQ(eShadowManager::_Current->beginMarker->getName(), "bgnShadowPass");
        EXPECT_EQ(eShadowManager::_Current->endMarker->getName(), "endShadowPass");
        // Without a visibility-set ancestor, the top of the tree.
        EXPECT_EQ(casters.back()->visibilityNode, scene.get());
        TearDown();
    }
}

TEST_F(ShadowTest, GroundBesideACasterIsSplitOffInFrontOfTheManager)
{
    // world (a transform) holds the caster's group and the ground; the
    // caster's group also holds a fence drawn opaque.
    scene->detachChild(actor.get());
    eTransform* world = new eTransform(eString("world"), scene.get());
    eGroup* hero = new eGroup(eString("VS-hero"), world);
    hero->attachChild(actor.get(), -1);
    eNode* fence = new eNode(eString("fence"), hero);
    fence->flags |= DC_PASS_OPAQUE;
    eNode* ground = new eNode(eString("ground"), world);
    ground->flags |= DC_PASS_OPAQUE;
    eGroup* allOpaque = new eGroup(eString("rocks"), world);
    for (int i = 0; i < 2; ++i)
        (new eNode(eString("rock"), allOpaque))->flags |= DC_PASS_OPAQUE;
    eShadowCaster* c = caster("");
    c->begin(actor.get(), nullptr);
    eShadowManager::postBegin();

    ASSERT_EQ(scene->numChildren(), 3);
    eNode* twinWorld = scene->getIthChild(0);
    EXPECT_EQ(scene->getIthChild(1), eShadowManager::_Current);
    EXPECT_EQ(scene->getIthChild(2), world);
    ASSERT_TRUE(twinWorld->instanceOf(&eTransform::_TypeInfo));
    EXPECT_EQ(twinWorld->getName(), "world");
    // The ground and the untouched rocks moved in front; the fence went into
    // the hero group's twin, which did too.
    eGroup* tw = static_cast<eGroup*>(twinWorld);
    EXPECT_EQ(ground->getParent(), tw);
    EXPECT_EQ(allOpaque->getParent(), tw);
    EXPECT_EQ(allOpaque->numChildren(), 2);
    EXPECT_NE(fence->getParent(), hero);
    EXPECT_EQ(fence->getParent()->getParent(), tw);
    EXPECT_EQ(actor->getParent(), hero);
    EXPECT_EQ(c->visibilityNode, hero);
}

TEST_F(ShadowTest, ConfigurationErrors)
{
    // A caster outside the scene's tree.
    scene->detachChild(actor.get());
    eRef<eGroup> elsewhere = new eGroup(eString("elsewhere"), nullptr);
    elsewhere->attachChild(actor.get(), -1);
    caster("")->begin(actor.get(), nullptr);
    EXPECT_THAT(FATAL_TEXT(eShadowManager::postBegin()),
                HasSubstr("$ShadowManager: shadow caster <"));
    TearDown();

    // A group that cannot be twinned: a light environment's sibling kinds are
    // fine, a scene switch is not.
    SetUp();
    scene->detachChild(actor.get());
    eStaticSwitch* sw = new eStaticSwitch(eString("switch"), scene.get());
    sw->attachChild(actor.get(), -1);
    (new eNode(eString("floor"), sw))->flags |= DC_PASS_OPAQUE;
    caster("")->begin(actor.get(), nullptr);
    EXPECT_THAT(FATAL_TEXT(eShadowManager::postBegin()), HasSubstr("self shadowing problem. actor: "));
}

TEST_F(ShadowTest, MarkersMustAlternate)
{
    eDrawContext dc;
    eRef<eShadowCtrl> end = new eShadowCtrl(eString("endShadowPass"), false, nullptr);
    eShadowCtrl::_WasBegin = 0;
    EXPECT_FATAL(end->innerDraw(&dc), "no beginShadowPass.");
    eShadowCtrl::_WasBegin = 1;
    eRef<eShadowCtrl> begin = new eShadowCtrl(eString("bgnShadowPass"), true, nullptr);
    EXPECT_FATAL(begin->innerDraw(&dc), "no endShadowPass.");
    eShadowCtrl::_WasBegin = 0;
}

TEST_F(ShadowTest, FarCastersAndDisabledOnesDrawNothing)
{
    eShadowCaster* c = caster("");
    c->begin(actor.get(), nullptr);
    c->restart();
    eDrawContext dc;
    eRef<eObserver> observer = new eObserver();
    dc.observer = observer.get();
    // Every frustum plane passes everything.
    for (ePoint4& p : dc.frustumPlanes)
        p = ePoint4(0, 0, 0, 1);
    eSimpleShadow::_ShadowCount = 0;
    observer->worldSRP.position = ePoint3(1000001.0f, 0.0f, 100.0f);
    c->draw(&dc);
    EXPECT_EQ(eSimpleShadow::_ShadowCount, 0);
    observer->worldSRP.position = ePoint3(0.0f, 0.0f, 100.0f);
    c->enabled = false;
    c->draw(&dc);
    EXPECT_EQ(eSimpleShadow::_ShadowCount, 0);
    actor->setVisible(false);
    c->enabled = true;
    c->draw(&dc);
    EXPECT_EQ(eSimpleShadow::_ShadowCount, 0);
    actor->setVisible(true);

    // Near enough and inside the frustum it draws; with both culling spheres
    // wholly outside one plane it does not. The caster's sphere is 200 round
    // (0, 0, 100), the second lies 200 further from the light, and the view
    // is the world here.
    gfxInit();
    beginShadowPass(&dc, nullptr);
    c->draw(&dc);
    EXPECT_EQ(eSimpleShadow::_ShadowCount, 1);
    struct Plane
    {
        ePoint4 p;
        bool drawn;
    };
    const Plane planes[] = {
        {ePoint4(1, 0, 0, -201), false}, // x >= 201: both spheres outside
        {ePoint4(1, 0, 0, -199), true},  // the first sphere reaches x = 200
        {ePoint4(0, 0, 1, 10000), true},
    };
    for (const Plane& k : planes)
    {
        dc.frustumPlanes[0] = k.p;
        eSimpleShadow::_ShadowCount = 0;
        c->draw(&dc);
        EXPECT_EQ(eSimpleShadow::_ShadowCount, k.drawn ? 1 : 0) << k.p.x << " " << k.p.w;
    }
}

namespace
{
// What the script interface declares, in order.
struct Declared : eEnumMsg
{
    std::vector<std::string> lines;
    void enumMsg(const char* n, const eTypeInfo*) override { lines.push_back(std::string("msg ") + n); }
    void enumAutoBProp3(const char* n, int, bool def) override
    {
        lines.push_back(std::string("bool ") + n + (def ? " true" : " false"));
    }
    void enumAutoFProp3(const char* n, int, float def) override
    {
        lines.push_back(std::string("float ") + n + " " + std::to_string(int(def)));
    }
    void enumAutoIProp3(const char* n, int, int def) override
    {
        lines.push_back(std::string("int ") + n + " " + std::to_string(def));
    }
    void enumAutoSProp3(const char* n, int, const char* def) override
    {
        lines.push_back(std::string("string ") + n + " '" + def + "'");
    }
};
} // namespace

TEST_F(ShadowTest, ScriptsSeeTheMessagesAndProperties)
{
    Declared d;
    eShadowCaster::handler(nullptr, &d);
    EXPECT_EQ(d.lines, (std::vector<std::string>{
                           "msg enableShadowCaster", "msg disableShadowCaster", "bool hideMesh true", "string mesh ''",
                           "float sbOffsetX 0", "float sbOffsetY 0", "float sbOffsetZ 100", "float sbRadius 200",
                           "float secondSphereDist 200", "int numSimpleVerts 12", "float simpleRadius 32",
                           "float simpleOffset 32", "string root ''", "bool forceSimple false",
                           "float degradationDist 1000000"}));

    // The two messages switch the caster.
    eShadowCaster* c = caster("");
    eMsg off("disableShadowCaster");
    eMsg on("enableShadowCaster");
    EXPECT_EQ(c->vhandler(&on), 1);
    EXPECT_TRUE(c->enabled);
    EXPECT_EQ(c->vhandler(&off), 1);
    EXPECT_FALSE(c->enabled);
}

namespace
{
// A model archive on a disc of the test's own: a pivot with a hips bone, a
// visible mesh, and a closed skinned "Zun-shadow" tetrahedron split along a
// seam (five vertices, two of them at one corner) that follows the hips.
void writeShadowModel(const std::string& disc, const char* name)
{
    eRef<eScene> scene = new eScene();
    ePivot* root = new ePivot(eString("xref-pivot"), scene);
    eTransform* hips = new eTransform(eString("hips"), root);
    hips->localSRP.position = ePoint3(0.0f, 0.0f, 50.0f);
    // Geo sets are written through the writers' mesh record.
    auto geo = [](bool seam) {
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS;
        g->numTexCoordArrays = 0;
        g->setVertexCount(seam ? 5 : 4);
        const ePoint3 p[5] = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}, {0, 0, 20}};
        for (int i = 0; i < g->getNumVerts(); ++i)
        {
            g->pointArray->items[i] = p[i];
            g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
        }
        const unsigned short idx[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, (unsigned short)(seam ? 4 : 3)};
        g->indexArray = new eIndexArray(12);
        for (int i = 0; i < 12; ++i)
            g->indexArray->items[i] = idx[i];
        return g;
    };
    eTriMesh* body = new eRecordedMesh("body", hips, nullptr);
    body->setGeoSet(geo(false));
    eTriMesh* shadow = new eRecordedMesh("Zun-shadow", root, nullptr);
    eGeoSet* g = geo(true);
    shadow->setGeoSet(g);
    eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(5);
    for (int i = 0; i < 5; ++i)
        assign->items[i] = ePhyVertex{{0, 0, 0}, 1, {1.0f, 0.0f, 0.0f}};
    g->setAssignArray(assign);
    ePhyTriMesh* skin = new ePhyTriMesh(shadow);
    shadow->setModifier(skin);
    skin->addBone(hips, eMatrix4::identityMatrix);
    const std::vector<unsigned char> bytes = saveRoot(scene, eScene::AR_VERSION_CURRENT);
    const std::string dir = disc + "/media/" + name + "/_build/";
    ASSERT_TRUE(writeTestFile(dir + "_output_wii.ar", bytes.data(), bytes.size()));
    ASSERT_TRUE(writeTestFile(dir + "_output.ar", bytes.data(), bytes.size()));
}
} // namespace

// "model": every actor showing a model casts the volume of the model's own
// skinned shadow mesh, prepared once per model.
TEST_F(ShadowTest, ModelShadowMeshesCastForEveryActorOfTheModel)
{
    const std::string keptDisc = discGetRoot();
    const std::string disc = makeTempDir("shadowmodels");
    discSetRoot(disc.c_str());
    writeShadowModel(disc, "caster");
    eRef<Script> script = new Script();
    script->name = "rider";
    Property* p = new Property(short(Script::addString("models")));
    p->setStringValue(Script::addString("caster"));
    script->addProp(p);

    std::vector<eRef<Actor>> riders;
    std::vector<eShadowCaster*> shadows;
    for (int i = 0; i < 2; ++i)
    {
        eRef<Actor> a = theModelMgr.factory("caster", script);
        a->setScript(script);
        scene->attachChild(a.get(), -1);
        ASSERT_TRUE(a->modelCache);
        eShadowCaster* c = caster("model", a.get());
        c->simpleRadius = 0.0f; // no disc to fall back on
        c->begin(a.get(), nullptr);
        ASSERT_NE(c->volume, nullptr);
        EXPECT_EQ(c->volume->modelCache, a->modelCache);
        EXPECT_EQ(a->getChild(eString("$simpleShadow")), nullptr);
        riders.push_back(a);
        shadows.push_back(c);
    }
    EXPECT_EQ(registered(), 2);
    eModel* model = riders[0]->modelCache->model;
    ASSERT_NE(model->shadowVolumeData, nullptr);
    EXPECT_EQ(riders[1]->modelCache->model->shadowVolumeData, model->shadowVolumeData);
    // The seam was welded in the model's shared mesh.
    EXPECT_EQ(model->meshes[model->shadowMeshIndex].geoSet->getNumVerts(), 4);

    // Drawn, each volume extrudes the model's skinned mesh into a list.
    gfxInit();
    eDrawContext dc;
    eRef<eObserver> observer = new eObserver();
    dc.observer = observer.get();
    for (ePoint4& plane : dc.frustumPlanes)
        plane = ePoint4(0, 0, 0, 1);
    beginShadowPass(&dc, nullptr);
    for (eShadowCaster* c : shadows)
    {
        c->restart();
        g_shadowPass.displayList = nullptr;
        g_shadowPass.displayListSize = 0;
        c->draw(&dc);
        EXPECT_NE(g_shadowPass.displayList, nullptr);
        EXPECT_GT(g_shadowPass.displayListSize, 0);
    }
    eShadowCtrl::_WasBegin = 0;
    for (eShadowCaster* c : shadows)
        c->end(c->getActor(), nullptr);
    casters.clear();
    riders.clear();
    theModelMgr.purge();
    discSetRoot(keptDisc.c_str());
}
