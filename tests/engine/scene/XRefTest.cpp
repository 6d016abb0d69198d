// Shared sub-scenes: loaded once, recorded by their proxies, drawn once per
// recorded copy in both passes, their bone limit.
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/XRef.h"
#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <sstream>

namespace {

int g_draws = 0;

class eXRefLeaf : public eNode
{
    E_TYPE(eXRefLeaf)
public:
    eXRefLeaf() { flags |= D1 | D2 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext*) override { ++g_draws; }
};
E_TYPE_IMPL(eXRefLeaf, eNode, 0x7E57A011, TYPE_CLASS, nullptr, nullptr, 0)

struct XRef : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    std::string root;
    eRef<eScene> level;
    eScene* before = nullptr;

    void SetUp() override
    {
        before = eScene::current();
        root = makeTempDir("xrefdisc");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        g_draws = 0;
    }
    void TearDown() override
    {
        level = nullptr;
        eScene::currentScene = before;
        eFS::shutdown();
    }
    // A sub-scene file holding one leaf under an environment with a light.
    void putFence(const char* path)
    {
        eRef<eScene> s = new eScene();
        eEnvironment* env = new eEnvironment(eString("lit"));
        s->attachChild(env, -1);
        new eDirectionalLight(eString("sun"), env);
        env->attachChild(new eXRefLeaf(), -1);
        const std::vector<unsigned char> bytes = saveRoot(s, 177);
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, bytes.data(), bytes.size()));
        s = nullptr;
        level = new eScene();
    }
};

} // namespace

TEST_F(XRef, LoadedOnceAndDrawnOncePerCopyInBothPasses)
{
    putFence("props/fence.ar");
    eRef<eXRefProxy> a = eXRefManager::factoryXRefScene("props/fence.ar", 3);
    eRef<eXRefProxy> b = eXRefManager::factoryXRefScene("props\\FENCE.ar", 3);
    eRef<eXRefProxy> c = eXRefManager::factoryXRefScene("props/fence.ar", 3);
    ASSERT_TRUE(a->getTarget());
    EXPECT_EQ(a->getTarget(), b->getTarget());
    eXRefManager* m = theXRefManger;
    ASSERT_TRUE(m);
    EXPECT_EQ(m->numTargets(), 1);
    EXPECT_EQ(m->getParent()->getName(), "$XRefEnv");
    EXPECT_EQ(m->getParent()->getParent(), level.get());
    eXRefTarget* t = a->getTarget();
    EXPECT_EQ(t->users, 3);
    // The environment gave its leaf to the sub-scene's root; the light went.
    eScene* sub = t->getScene();
    ASSERT_EQ(sub->numChildren(), 1);
    EXPECT_TRUE(sub->getIthChild(0)->instanceOf(&eXRefLeaf::_TypeInfo));
    EXPECT_EQ(sub->getName(), "$root of props\\fence.ar");

    eXRefManager::compileMgr();
    EXPECT_EQ(t->matrices.length(), 6);

    eDrawContext dc;
    const unsigned int base = eNode::VISIBLE | eNode::ENABLED;
    dc.passMask = base | eNode::D1;
    for (eXRefProxy* p : {a.get(), b.get(), c.get()})
        p->innerDraw(&dc);
    EXPECT_EQ(t->matrixCount, 6);
    m->innerDraw(&dc);
    EXPECT_EQ(g_draws, 3);
    dc.passMask = base | eNode::D2;
    m->innerDraw(&dc);
    EXPECT_EQ(g_draws, 6);
    EXPECT_EQ(t->matrixCount, 0);

    // A frame without copies draws nothing and counts the miss.
    dc.passMask = base | eNode::D1;
    m->innerDraw(&dc);
    EXPECT_EQ(g_draws, 6);
    EXPECT_EQ(t->framesNotDrawn, 1);

    // A proxy drawn more often than it has room for: the extra copies go.
    for (int i = 0; i < 5; ++i)
        a->innerDraw(&dc);
    EXPECT_EQ(t->matrixCount, 6);

    // A proxy leaving keeps the others' buffer.
    c = nullptr;
    EXPECT_EQ(t->users, 2);
    EXPECT_EQ(t->matrices.length(), 6);

    std::ostringstream out;
    eRef<eXRefProxy> broken = new eXRefProxy();
    broken->setName("x");
    broken->dump(out, 0);
    EXPECT_EQ(out.str().rfind("& eXRefProxyx, target: <broken>\n", 0), 0u);
}

TEST_F(XRef, TooManyBonesForASharedSubScene)
{
    putFence("props/skin.ar");
    eRef<eXRefProxy> a = eXRefManager::factoryXRefScene("props/skin.ar", 3);
    eScene* sub = a->getTarget()->getScene();
    eTriMesh* mesh = new eTriMesh(eString("skin"), sub, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    ePhyTriMesh* skin = new ePhyTriMesh(mesh);
    mesh->setModifier(skin);
    for (int i = 0; i < 39; ++i)
        skin->addBone(new eTransform(eString("b"), sub), eMatrix4::identityMatrix);
    EXPECT_FATAL(eXRefManager::compileMgr(), "props\\skin.ar: too many matrices for xref scene.");
    skin->removeAllBones();
}

namespace {
// A node two units round the origin.
struct Ball : eNode
{
    void recomputeSphBound() override { sphBound = eSphere(ePoint3(0.0f), 2.0f); }
};
} // namespace

// A copy is as large as its sub-scene, also when the group holding it
// recomputes its bound (a copy found empty would be culled and never drawn).
TEST_F(XRef, ACopyIsAsLargeAsItsSubSceneWhoeverAsks)
{
    putFence("props/post.ar");
    eRef<eXRefProxy> a = eXRefManager::factoryXRefScene("props/post.ar", 3);
    eScene* sub = a->getTarget()->getScene();
    sub->attachChild(new Ball(), -1);
    sub->dirtySphBound();
    eGroup* holder = new eGroup(eString("holder"), level.get());
    holder->attachChild(a.get(), -1);
    a->updateStaticSphBound();
    EXPECT_FLOAT_EQ(a->getSphBound().radius, 2.0f);
    a->flags |= eNode::SPH_DIRTY;
    holder->recomputeSphBound();
    EXPECT_FLOAT_EQ(a->getSphBound().radius, 2.0f);
    EXPECT_FLOAT_EQ(holder->getSphBound().radius, 2.0f);
}

TEST_F(XRef, WrongNodesUnderTheReservedNamesStop)
{
    level = new eScene();
    new eGroup(eString("$XRefEnv"), level);
    EXPECT_FATAL(eXRefManager::getXRefManager(), "eXRefManager::getXRefManager(): $/$XRefEnv: invalid node type.");
}
