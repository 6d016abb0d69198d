// Shared character models: loading and flattening a model archive written by
// the project's writer, model sets made from a script's "models" text, the
// per-actor caches that draw them, and the links that follow their xforms.
#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/BlockIndexCtrl.h"
#include "engine/anim/MorpherMod.h"
#include "engine/core/Msg.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Quat.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/models/ModelProxy.h"
#include "engine/script/models/ModelSet.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/core/Factory.h"
#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A triangle geo set; with bones, every vertex follows bone 0 fully.
eGeoSet* triangle(bool skinned)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(3);
    for (int i = 0; i < 3; ++i)
    {
        g->pointArray->items[i] = ePoint3(float(i), float(i == 2), 0.0f);
        g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
    }
    if (skinned)
    {
        eGeoArray<ePhyVertex>* a = new eGeoArray<ePhyVertex>(3);
        for (int i = 0; i < 3; ++i)
            a->items[i] = ePhyVertex{{0, 0, 0}, 1, {1.0f, 0.0f, 0.0f}};
        g->setAssignArray(a);
    }
    return g;
}

eTriMesh* mesh(const char* name, eGroup* parent, bool skinned = false)
{
    eTriMesh* m = new eRecordedMesh(name, parent, nullptr);
    m->setGeoSet(triangle(skinned));
    return m;
}

eTransform* transform(const char* name, eGroup* parent, const ePoint3& at = ePoint3(0, 0, 0))
{
    eTransform* t = new eTransform(eString(name), parent);
    t->localSRP.position = at;
    return t;
}

// The model archive of the tests, as an exporter would write it:
//   xref-pivot (tracks "idle", "walk")
//     hips / spine / head / hat (rigid mesh)
//     prop / sword (rigid mesh)
//     dropme            (nothing below: dropped)
//     +keep / inner     (kept by its name; inner dropped)
//     body              (skinned on hips, spine, head)
// `edit` may change the tree before it is written.
std::string g_disc;

void writeModel(const char* name, const std::function<void(ePivot*)>& edit = nullptr)
{
    if (g_disc.empty())
        g_disc = makeTempDir("models");
    discSetRoot(g_disc.c_str());
    eRef<eScene> scene = new eScene();
    ePivot* root = new ePivot(eString("xref-pivot"), scene);
    root->anim.tracks.add(eRef<eTrack>(new eTrack(eString("idle"), 0, 30, ANIM_REPEAT)));
    root->anim.tracks.add(eRef<eTrack>(new eTrack(eString("walk"), 0, 20, ANIM_REPEAT)));
    eTransform* hips = transform("hips", root, ePoint3(0, 0, 1));
    eTransform* spine = transform("spine", hips, ePoint3(0, 0, 1));
    eTransform* head = transform("head", spine, ePoint3(0, 0, 1));
    mesh("hat", head);
    mesh("sword", transform("prop", root, ePoint3(1, 0, 0)));
    transform("dropme", root);
    transform("inner", transform("+keep", root));
    eTriMesh* body = mesh("body", root, true);
    ePhyTriMesh* skin = new ePhyTriMesh(body);
    body->setModifier(skin);
    for (eTransform* b : {hips, spine, head})
        skin->addBone(b, eMatrix4::identityMatrix);
    if (edit)
        edit(root);
    const std::vector<unsigned char> bytes = saveRoot(scene, eScene::AR_VERSION_CURRENT);
    // The disc's names are lower case.
    std::string folder = name;
    for (char& c : folder)
        c = char(std::tolower((unsigned char)c));
    const std::string dir = g_disc + "/media/" + folder + "/_build/";
    ASSERT_TRUE(writeTestFile(dir + "_output_wii.ar", bytes.data(), bytes.size()));
    ASSERT_TRUE(writeTestFile(dir + "_output.ar", bytes.data(), bytes.size()));
    // A skin whose bone is an ancestor of its own mesh closes a ring of
    // counted references: the skins go before the scene.
    struct DropSkins : eTraverseAction
    {
        int action(eNode* n) override
        {
            if (n->instanceOf(&eTriMesh::_TypeInfo))
                static_cast<eTriMesh*>(n)->setModifier(nullptr);
            return CONTINUE;
        }
    } drop;
    scene->traverse(drop);
}

eRef<eModel> loadModel(const char* name, Script* script = nullptr)
{
    eRef<eModel> m = new eModel();
    m->load(name, script);
    return m;
}

std::vector<std::string> names(const eArray<eString>& a)
{
    std::vector<std::string> out;
    for (int i = 0; i < a.length(); ++i)
        out.push_back(a[i].c_str());
    return out;
}

eRef<Script> scriptWithRefs(std::initializer_list<const char*> texts)
{
    eRef<Script> s = new Script();
    s->name = "hero";
    int i = 0;
    for (const char* t : texts)
        s->modelNodeRefs.add(ModelNodeRef{eString(("ref" + std::to_string(i++)).c_str()), eString(t)});
    return s;
}

eRef<Script> scriptWithModels(const char* text)
{
    eRef<Script> s = new Script();
    s->name = "rider";
    Property* p = new Property(short(Script::addString("models")));
    p->setStringValue(Script::addString(text));
    s->addProp(p);
    return s;
}

int indexOf(const eModel* m, const char* meshName)
{
    for (int i = 0; i < m->meshNames.length(); ++i)
        if (m->meshNames[i] == meshName)
            return i;
    return -1;
}

struct ModelSets : testing::Test
{
    RestoreDiscRoot restoreRoot;
    void TearDown() override { theModelMgr.purge(); }
};

} // namespace

// ---------------------------------------------------------------------------
// Loading

TEST(Model, LoadFlattensTheTreeIntoXformsAndMeshEntries)
{
    const RestoreDiscRoot restoreRoot;
    writeModel("m");
    eRef<eModel> m = loadModel("m");
    EXPECT_EQ(m->name, "m");
    // Transforms that carry nothing are dropped; "+keep" stays, its child
    // does not; parents come first and keep their links.
    EXPECT_EQ(names(m->xformNames), (std::vector<std::string>{"xref-pivot", "hips", "spine", "head", "prop", "+keep"}));
    std::vector<int> parents;
    for (int i = 0; i < m->numXforms(); ++i)
        parents.push_back(m->xforms[i].parent);
    EXPECT_EQ(parents, (std::vector<int>{0, 0, 1, 2, 0, 0}));
    EXPECT_EQ(names(m->meshNames), (std::vector<std::string>{"hat", "sword", "body"}));
    EXPECT_EQ(m->opaqueMeshCount, 3);
    EXPECT_EQ(m->translucentMeshCount, 0);
    // Loading gave every mesh its colour per vertex.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m->meshes[i].geoSet && m->meshes[i].geoSet->getColorArray()) << i;
    EXPECT_EQ(m->meshes[0].xformIndex, 3);
    EXPECT_EQ(m->meshes[1].xformIndex, 4);
    const eModelMesh& body = m->meshes[2];
    ASSERT_TRUE(body.skin);
    ASSERT_EQ(body.skin->xformBones.length(), 3);
    EXPECT_EQ(body.skin->xformBones[0].xformIndex, 1);
    EXPECT_EQ(body.skin->xformBones[2].xformIndex, 3);
    // Every xform has a controller: a transform without one gets a constant
    // of its local placement.
    EXPECT_EQ(m->xforms[4].ctrl->getValue(0.0f).position.x, 1.0f);
    EXPECT_EQ(m->getAnimByName("walk"), 1);
    EXPECT_EQ(m->getAnimByName("run"), -1);
    EXPECT_EQ(m->shadowMeshIndex, -1);
    // Without references every mesh keeps the default bit, and so do the
    // xforms they need; "+keep" carries none.
    EXPECT_EQ(m->meshes[0].visBits, eModel::VIS_DEFAULT);
    EXPECT_EQ(m->xforms[3].visBits, eModel::VIS_DEFAULT);
    EXPECT_EQ(m->xforms[5].visBits, 0);
    EXPECT_EQ(m->findXformChecked("head"), 3);
    EXPECT_FATAL(m->findXformChecked("tail"), "no 'tail' xform in model 'm'.");

    std::ostringstream os;
    m->dump(os);
    const std::string ruler = "// ----------------------------------------------------------------------------\n";
    EXPECT_EQ(os.str(), ruler + "\nmodel 'm': 6 xforms\n\nxref-pivot\n  hips\n    spine\n      head\n  prop\n  +keep\n"
                                "\nmodel 'm': 3 meshes\n\nhat\nsword\nbody\n" +
                            ruler);
}

TEST(Model, LoadLimitsAndRefusals)
{
    const RestoreDiscRoot restoreRoot;
    // 512 transforms are accepted, 513 are not.
    auto many = [](int extra) {
        return [extra](ePivot* root) {
            for (int i = 0; i < extra; ++i)
                transform("filler", root);
        };
    };
    writeModel("big", many(512 - 8)); // the fixture has 8 transforms
    EXPECT_EQ(loadModel("big")->numXforms(), 6);
    writeModel("big", many(513 - 8));
    EXPECT_FATAL(loadModel("big"), "big: Too many xforms. max: 512, got: 513.");
    // More than 256 retained xforms would wrap their byte indices.
    writeModel("big", [](ePivot* root) {
        for (int i = 0; i < 251; ++i)
            transform("+kept", root);
    });
    EXPECT_FATAL(loadModel("big"), "big: Too many xforms. max: 256, got: 257.");

    writeModel("morph", [](ePivot* root) { mesh("face", root)->setModifier(new eMorpherMod()); });
    EXPECT_FATAL(loadModel("morph"), "morph: unsupported modifier 'eMorpherMod'.");

    writeModel("bony", [](ePivot* root) {
        eTriMesh* m = mesh("tail", root, true);
        ePhyTriMesh* skin = new ePhyTriMesh(m);
        m->setModifier(skin);
        for (int i = 0; i < 129; ++i)
            skin->addBone(static_cast<eTransform*>(root), eMatrix4::identityMatrix);
    });
    EXPECT_FATAL(loadModel("bony"), "tail: too many matrices 129 [max 128]");
}

TEST(Model, ModelNodeReferencesAndVariantsSetVisibilityBits)
{
    const RestoreDiscRoot restoreRoot;
    writeModel("m", [](ePivot* root) {
        mesh("Zun-shadow01", root);
        mesh("coat_high / 0", root);
    });
    // Items are trimmed; a pattern may name an xform: its meshes get the bit.
    eRef<Script> s = scriptWithRefs({" sword ,  hat", "sword", "spine"});
    eRef<eModel> m = loadModel("m", s);
    const int sword = indexOf(m, "sword"), hat = indexOf(m, "hat"), body = indexOf(m, "body");
    EXPECT_EQ(m->meshes[sword].visBits, 0x0002 | 0x0004);
    EXPECT_EQ(m->meshes[hat].visBits, 0x0002 | 0x0008); // below spine
    EXPECT_EQ(m->meshes[body].visBits, eModel::VIS_DEFAULT);
    EXPECT_EQ(m->meshes[indexOf(m, "coat_high / 0")].visBits, eModel::VIS_HIGH);
    EXPECT_EQ(m->shadowMeshIndex, indexOf(m, "Zun-shadow01"));
    EXPECT_EQ(m->meshes[m->shadowMeshIndex].visBits, eModel::VIS_SHADOW);
    // The xforms carry the bits of the meshes that need them, up to the root.
    EXPECT_EQ(m->xforms[0].visBits, 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x4000 | 0x8000);
    EXPECT_EQ(m->xforms[m->findXformChecked("prop")].visBits, 0x0002 | 0x0004);
    EXPECT_EQ(m->xforms[m->findXformChecked("head")].visBits, 0x0001 | 0x0002 | 0x0008);

    testing::internal::CaptureStdout(); // the log
    EXPECT_FATAL(loadModel("m", scriptWithRefs({"sword, cape*"})), "Mesh 'cape*' not found in model 'm'.");
    const std::string log = testing::internal::GetCapturedStdout();
    // The loaded tree is dumped first, as the scene dumper writes a tree that
    // is not a scene: records only, no header.
    EXPECT_NE(log.find(" \"body\""), std::string::npos) << log;
    EXPECT_NE(log.find(", mod:ePhyTriMesh(3)"), std::string::npos) << log;
    EXPECT_EQ(log.find(".esd."), std::string::npos) << log;

    eRef<Script> many = scriptWithRefs({"hat", "hat", "hat", "hat", "hat", "hat", "hat", "hat", "hat", "hat", "hat",
                                        "hat", "hat"});
    EXPECT_FATAL(loadModel("m", many), "Too many modelNodeRefs, max: 12, got: 13.");
}

TEST(Model, OpacityControllersFromAlphas)
{
    const RestoreDiscRoot restoreRoot;
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eTransform* half = transform("half", root);
    half->setAlpha(0.5f);
    eGroup* faded = new eGroup(eString("faded"), root);
    faded->setAlpha(0.25f);
    eTransform* placed = transform("placed", root);
    placed->setAlpha(0.25f);
    eTriMesh* inGroup = mesh("a", faded);
    eTriMesh* inTransform = mesh("b", placed);

    eRef<eCtrl<float>> c = eModel::convertAlphaCtrl(half);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getValue(0.0f), 0.5f);
    c = eModel::convertAlphaCtrl(inGroup);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getValue(0.0f), 0.25f);
    EXPECT_FALSE(eModel::convertAlphaCtrl(inTransform));
    EXPECT_FALSE(eModel::convertAlphaCtrl(root));
}

// ---------------------------------------------------------------------------
// Sets

TEST_F(ModelSets, ActorsOfOneTextShareASetAndTakeItsModelsInTurn)
{
    writeModel("A");
    writeModel("B", [](ePivot* root) { transform("+extra", root); });
    eRef<Script> s = scriptWithModels("A B A");
    std::vector<std::string> drawn;
    std::vector<eRef<eNode>> actors;
    for (int i = 0; i < 3; ++i)
    {
        Actor* a = theModelMgr.factory("A B A", s);
        actors.push_back(eRef<eNode>(a));
        a->setScript(s);
        ASSERT_TRUE(a->modelCache);
        drawn.push_back(a->modelCache->model->name.c_str());
        // The proxy is the actor's last child; the actor moves by the root
        // xform's controller and has the model's tracks.
        ASSERT_TRUE(a->getIthChild(a->numChildren() - 1)->instanceOf(&eModelProxy::_TypeInfo));
        EXPECT_EQ(a->getSRPCtrl(), theModelMgr.sets[0]->models[0]->xforms[0].ctrl.get());
        EXPECT_EQ(a->getAnimate()->numTracks(), 2);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"A", "B", "A"}));
    ASSERT_EQ(theModelMgr.sets.length(), 1);
    eModelSet* set = theModelMgr.sets[0];
    EXPECT_EQ(set->models.length(), 2); // A listed twice is loaded once
    EXPECT_EQ(set->maxXformCount, 7);
    eModelCache* cache = static_cast<Actor*>(actors[0].get())->modelCache;
    EXPECT_EQ(cache->capacity, 7);
    EXPECT_EQ(theModelMgr.findModelSet(static_cast<Actor*>(actors[0].get())), set);
    cache->setModel(5);
    EXPECT_EQ(cache->model, set->models[1].get());
    // The actor's own "setModel": a number from code or boxed by a script.
    Actor* first = static_cast<Actor*>(actors[0].get());
    eIntMsg toA("setModel", 2);
    EXPECT_EQ(first->vhandler(&toA), 1);
    EXPECT_EQ(cache->model, set->models[0].get());
    eRef<eFloat> one(new eFloat(1.0f));
    eRefMsg toB("setModel", one);
    EXPECT_EQ(first->vhandler(&toB), 1);
    EXPECT_EQ(cache->model, set->models[1].get());
    // Without a model cache the message stays unhandled.
    eRef<Actor> plain(new Actor());
    EXPECT_EQ(plain->vhandler(&toA), -1);

    // A text differing only in white space is another set.
    eRef<eNode> other(theModelMgr.factory("A  B A", s));
    EXPECT_EQ(theModelMgr.sets.length(), 2);
    EXPECT_FATAL(theModelMgr.factory("  ", s), "rider: Invalid <misc.models = \"  \">.");
    EXPECT_FATAL(theModelMgr.factory("A-B", s), "rider: Invalid <misc.models = \"A-B\">.");

    // A material pass may replace the entries' materials.
    struct Replace : eMaterialProcessor
    {
        eRef<eMaterial> fresh = new eMaterial();
        eMaterial* processMaterial(eMaterial*) override { return fresh; }
    } replace;
    theModelMgr.processMaterials(&replace);
    EXPECT_EQ(set->models[1]->meshes[0].material.get(), replace.fresh.get());

    theModelMgr.purge();
    EXPECT_EQ(theModelMgr.sets.length(), 0);
    theModelMgr.purge();
}

TEST_F(ModelSets, ActorLoadOfAScriptWithModelsMakesAModelActor)
{
    writeModel("A");
    static eRef<Script> script;
    script = scriptWithModels("A");
    cacheScript("scripts/rider.def", script);
    eRef<eNode> n = Actor::load("scripts/rider.def");
    Actor* a = static_cast<Actor*>(n.get());
    ASSERT_TRUE(a->modelCache);
    EXPECT_EQ(a->modelCache->owner, a);
    EXPECT_EQ(a->script.get(), script.get());
    EXPECT_EQ(theModelMgr.findModelSet(a), theModelMgr.sets[0].get());
    // The model's sound emitter follows the actor every step.
    eTransform* emitter = new eTransform();
    a->modelCache->model->sndEmiter = emitter;
    a->worldSRP.position = ePoint3(10.0f, 2.0f, 0.0f);
    a->updatePivot(1.0f);
    EXPECT_EQ(emitter->worldSRP.position.x, 10.0f);
    EXPECT_EQ(emitter->worldSRP.position.y, 2.0f);
    a->modelCache->model->sndEmiter = nullptr;
    script = nullptr;
    theFactory.purge();
}

// ---------------------------------------------------------------------------
// Caches

namespace {

// A pre-modifier that records the opacity in force when the skin evaluates.
struct OpacitySpy : eModifier
{
    eDrawContext* dc = nullptr;
    std::vector<float> seen;
    void evalState(eGeoSet*) override { seen.push_back(dc->opacity); }
};

struct CountingOp : eXformOp
{
    int applied = 0;
    void apply(eMatrix4& m) override
    {
        ++applied;
        applyNext(m);
    }
};

struct CacheFixture : ModelSets
{
    eRef<eModel> model;
    eRef<eModelCache> cache = new eModelCache();
    eDrawContext dc;

    void SetUp() override { beginUnlitFrame(8, 8); }
    void make(const std::function<void(ePivot*)>& edit = nullptr)
    {
        writeModel("c", edit);
        model = loadModel("c");
        cache->link(model, nullptr, model->numXforms());
        cache->visibleBits = 1;
        dc.modelview.loadIdentity();
        dc.opacity = 1.0f;
    }
};

} // namespace

TEST_F(CacheFixture, RebuildsOncePerFrameKeyAndMultipliesOpacities)
{
    make([](ePivot* root) {
        eTransform* ghost = transform("ghost", root, ePoint3(0, 0, 2));
        eTriMesh* m = mesh("veil", ghost, true);
        ePhyTriMesh* skin = new ePhyTriMesh(m);
        m->setModifier(skin);
        skin->addBone(ghost, eMatrix4::identityMatrix);
        // Plain alphas are not archived: opacities come as controllers.
        eFloatLeafCtrl* half = new eFloatLeafCtrl();
        half->defaultValue = 0.5f;
        ghost->setVisCtrl(half);
        m->setVisCtrl(half);
        eTransform* wisp = transform("wisp", ghost);
        wisp->setVisCtrl(half);
        mesh("mist", wisp);
    });
    OpacitySpy* spy = new OpacitySpy();
    spy->dc = &dc;
    const int veil = indexOf(model, "veil");
    model->meshes[veil].skin->preModifier = spy;
    dc.passMask = eNode::D1;

    const int before = eModelCache::_RebuildCount;
    dc.frameNumber = 10;
    cache->innerDraw(&dc);
    cache->innerDraw(&dc);
    EXPECT_EQ(eModelCache::_RebuildCount - before, 1);
    eStaticSwitch::_childIndex = 1; // the other player's view
    cache->innerDraw(&dc);
    eStaticSwitch::_childIndex = -1;
    EXPECT_EQ(eModelCache::_RebuildCount - before, 2);
    // Opacities multiply down the xforms; a skinned mesh hangs on the root
    // xform, so only its own controller counts.
    EXPECT_EQ(cache->xformAlphas[model->findXformChecked("ghost")], 0.5f);
    EXPECT_EQ(cache->xformAlphas[model->findXformChecked("wisp")], 0.25f);
    ASSERT_EQ(spy->seen.size(), 3u);
    EXPECT_EQ(spy->seen[0], 0.5f);
    EXPECT_EQ(dc.opacity, 1.0f);

    // An opacity of exactly 0 skips the mesh.
    eRef<eFloatLeafCtrl> zero = new eFloatLeafCtrl();
    zero->defaultValue = 0.0f;
    model->meshes[veil].alphaCtrl = zero.get();
    dc.frameNumber = 11;
    cache->innerDraw(&dc);
    EXPECT_EQ(spy->seen.size(), 3u);
}

TEST_F(CacheFixture, AMorphBeforeTheSkinFollowsTheActorBeingDrawn)
{
    make([](ePivot* root) {
        eTransform* face = transform("face", root, ePoint3(0, 0, 1));
        eTriMesh* m = mesh("mask", face, true);
        ePhyTriMesh* skin = new ePhyTriMesh(m);
        m->setModifier(skin);
        skin->addBone(face, eMatrix4::identityMatrix);
    });
    eRef<eMorpherMod> morph = new eMorpherMod();
    morph->blockCtrl = new eMultiBlockIndexCtrl();
    model->meshes[indexOf(model, "mask")].skin->preModifier = morph.get();
    dc.passMask = eNode::D1;
    // Two actors draw the one shared model: each draw hands the morph its own.
    for (int k = 0; k < 2; ++k)
    {
        eRef<Actor> actor = new Actor();
        cache->link(model, actor.get(), model->numXforms());
        cache->visibleBits = 1;
        dc.frameNumber = 20 + k;
        cache->innerDraw(&dc);
        EXPECT_EQ(morph->blockCtrl->owner, actor.get()) << k;
        cache->link(model, nullptr, model->numXforms());
        morph->blockCtrl->owner = nullptr;
    }
}

TEST_F(CacheFixture, HiddenBranchesKeepTheirMatricesAndBillboardsFaceTheView)
{
    make([](ePivot* root) {
        eTransform* b = transform("billboard01", root, ePoint3(3, 4, 5));
        b->localSRP.scale = 2.0f;
        b->localSRP.rotation = eQuat(0.0f, 0.0f, 0.38268343f, 0.92387953f);
        mesh("leaf", b);
    });
    dc.frameNumber = 1;
    cache->rebuild(&dc);
    const eMatrix4& m = cache->xformMatrices[model->findXformChecked("billboard01")];
    const float face[12] = {2, 0, 0, 0, 0, 0, -2, 0, 0, 2, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(m.m[i], face[i], 1e-5f) << i;
    EXPECT_EQ(m.m[12], 3.0f);
    EXPECT_EQ(m.m[13], 4.0f);
    EXPECT_EQ(m.m[14], 5.0f);

    // The hat's branch shown only under a bit this cache does not show:
    // its matrices stay as they were.
    const int head = model->findXformChecked("head");
    for (int i = 1; i <= head; ++i)
        model->xforms[i].visBits = 0x0002;
    model->xforms[head].ctrl = nullptr;
    cache->xformMatrices[head].m[12] = 77.0f;
    cache->rebuild(&dc);
    EXPECT_EQ(cache->xformMatrices[head].m[12], 77.0f);
}

TEST_F(CacheFixture, OperationSlotsAndVirtualXforms)
{
    make([](ePivot* root) {
        for (int i = 0; i < 21; ++i)
            transform(("+x" + std::to_string(i)).c_str(), root);
    });
    CountingOp ops[6];
    for (int i = 0; i < 4; ++i)
        cache->attachXformOp(&ops[i], ("+x" + std::to_string(i)).c_str(), nullptr);
    cache->attachXformOp(&ops[4], "+x0", nullptr); // same slot: chained, newest first
    cache->attachXformOp(&ops[4], "+x0", nullptr); // already there: not chained again
    EXPECT_EQ(cache->xformOps[0], &ops[4]);
    EXPECT_EQ(ops[4].next, &ops[0]);
    EXPECT_EQ(ops[0].next, nullptr);
    EXPECT_FATAL(cache->attachXformOp(&ops[5], "+x4", nullptr), "Too many xform ops, max 4, xform '+x4'.");
    for (int i = 0; i < 21; ++i)
        model->xforms[model->findXformChecked(("+x" + std::to_string(i)).c_str())].visBits = 1;
    cache->rebuild(&dc);
    EXPECT_EQ(ops[4].applied, 1);
    EXPECT_EQ(ops[0].applied, 1);
    EXPECT_EQ(ops[1].applied, 1);

    const int first = cache->attachVirtualXform("+x0", nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(cache->attachVirtualXform("+x0", nullptr), first);
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(cache->attachVirtualXform(("+x" + std::to_string(i)).c_str(), nullptr), i);
    EXPECT_FATAL(cache->attachVirtualXform("+x20", nullptr), "c/+x20: Too many virtual xforms. (max 20)");
}

// Removing an operation unlinks it wherever it stands in its chain (head,
// middle or end), and the others keep running; removing one that is not
// hooked changes nothing.
TEST_F(CacheFixture, RemovedOperationsAreNeverAppliedAgain)
{
    make([](ePivot* root) {
        transform("+a", root);
        transform("+b", root);
    });
    for (const char* n : {"+a", "+b"})
        model->xforms[model->findXformChecked(n)].visBits = 1;
    for (int gone = 0; gone < 3; ++gone)
    {
        CountingOp ops[3], other;
        for (CountingOp& op : ops)
            cache->attachXformOp(&op, "+a", nullptr);
        cache->attachXformOp(&other, "+b", nullptr);
        cache->removeXformOp(&ops[gone], "+a", nullptr);
        cache->removeXformOp(&ops[gone], "+a", nullptr);
        EXPECT_EQ(ops[gone].next, nullptr);
        dc.frameNumber += 1;
        cache->rebuild(&dc);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ops[i].applied, i == gone ? 0 : 1) << gone << i;
        EXPECT_EQ(other.applied, 1);
        for (CountingOp* op : {&ops[0], &ops[1], &ops[2], &other})
            cache->removeXformOp(op, "", nullptr);
        for (eXformOp* head : cache->xformOps)
            EXPECT_EQ(head, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Proxies and links

namespace {

struct DrawCounter : eNode
{
    int drawn = 0;
    DrawCounter() { flags |= D1 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext*) override { ++drawn; }
};

} // namespace

TEST_F(ModelSets, ProxiesAndLinksFollowTheModel)
{
    writeModel("A");
    eRef<Script> s = scriptWithModels("A");
    eRef<Actor> actor(theModelMgr.factory("A", s));
    actor->setScript(s);
    eModelProxy* proxy = static_cast<eModelProxy*>(actor->getIthChild(actor->numChildren() - 1));
    EXPECT_EQ(proxy->getSphBound().centre.z, 50.0f);
    EXPECT_EQ(proxy->getSphBound().radius, 150.0f);
    proxy->restart(nullptr);
    EXPECT_EQ(proxy->cache->visibleBits, 1);
    EXPECT_EQ(proxy->cache->lastFrameKey, -1);

    testing::internal::CaptureStdout();
    proxy->setModel("Z");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("WARNING: model Z not found."), std::string::npos);
    EXPECT_EQ(proxy->cache->model->name, "A");

    // A cloned actor draws its own copy of the cache, through its own proxy.
    eCloner cloner;
    eRef<Actor> copy(static_cast<Actor*>(cloner.cloneObject(actor)));
    ASSERT_TRUE(copy->modelCache);
    EXPECT_NE(copy->modelCache, actor->modelCache);
    EXPECT_EQ(copy->modelCache->owner, copy.get());
    EXPECT_EQ(copy->modelCache->model, actor->modelCache->model);
    bool drawsIt = false;
    for (int i = 0; i < copy->numChildren(); ++i)
        if (copy->getIthChild(i)->instanceOf(&eModelProxy::_TypeInfo))
            drawsIt |= static_cast<eModelProxy*>(copy->getIthChild(i))->cache.get() == copy->modelCache;
    EXPECT_TRUE(drawsIt);

    // Two constructors with one source share a slot; the link follows the
    // xform's placement in the actor's frame.
    eModelLinkCtor ctor;
    ctor.source = "head";
    ctor.begin(actor, nullptr);
    ctor.begin(actor, nullptr);
    eModelLink* a = static_cast<eModelLink*>(actor->getIthChild(actor->numChildren() - 2));
    eModelLink* b = static_cast<eModelLink*>(actor->getIthChild(actor->numChildren() - 1));
    EXPECT_EQ(a->getName(), "modelLinkTarget");
    EXPECT_EQ(a->virtualSlot, b->virtualSlot);
    const eSRP world(eCtorIDENTITY);
    a->update(nullptr, 0.0f, 0.0f, &world, true);
    EXPECT_EQ(a->localSRP.position.z, 3.0f); // hips 1 + spine 1 + head 1

    // A lazy link draws only where the cache was rebuilt in this view.
    eModelLinkCtor lazy;
    lazy.source = "head";
    lazy.lazyUpdate = true;
    lazy.begin(actor, nullptr);
    eModelLink* l = static_cast<eModelLink*>(actor->getIthChild(actor->numChildren() - 1));
    EXPECT_EQ(l->localSRP.scale, 10.0f);
    DrawCounter* child = new DrawCounter();
    l->attachChild(child, -1);
    eDrawContext dc;
    dc.modelview.loadIdentity();
    dc.frameNumber = 3;
    dc.passMask = eNode::D1;
    l->innerDraw(&dc); // culled: the cache holds another frame's matrices
    EXPECT_EQ(child->drawn, 0);
    proxy->cache->rebuild(&dc);
    proxy->cache->lastFrameKey = eModelCache::frameKey(&dc);
    l->innerDraw(&dc);
    EXPECT_EQ(child->drawn, 1);


    eRef<Actor> bare = new Actor();
    EXPECT_NE(FATAL_TEXT(lazy.begin(bare, nullptr)).find("no eModelCache. use <prop misc.models> to create it."),
              std::string::npos);
}

// The demo disc's puppet: two actors of one "models" text share one loaded
// model, and their clocks pose its bones apart.
TEST_F(ModelSets, DemoPuppetIsOneModelPosedApartByTwoActors)
{
    discSetRoot((binaryDir() + "/disc").c_str());
    eRef<Actor> a(theModelMgr.factory("puppet", nullptr));
    eRef<Actor> b(theModelMgr.factory("puppet", nullptr));
    ASSERT_EQ(a->modelCache->model, b->modelCache->model);
    eModel* m = a->modelCache->model;
    ASSERT_EQ(m->meshes.length(), 1);
    ASSERT_TRUE(m->meshes[0].skin);
    EXPECT_EQ(m->meshes[0].skin->xformBones.length(), 3);
    a->anim.startFrame = 0.0f;
    b->anim.startFrame = 30.0f;
    a->anim.restart();
    b->anim.restart();
    eDrawContext dc;
    dc.modelview.loadIdentity();
    const int arm = m->findXformChecked("arm");
    a->modelCache->visibleBits = b->modelCache->visibleBits = 1;
    a->modelCache->rebuild(&dc);
    b->modelCache->rebuild(&dc);
    const eMatrix4& pa = a->modelCache->xformMatrices[arm];
    const eMatrix4& pb = b->modelCache->xformMatrices[arm];
    EXPECT_GT(std::fabs(pa.m[2] - pb.m[2]) + std::fabs(pa.m[14] - pb.m[14]), 0.1f);
}
