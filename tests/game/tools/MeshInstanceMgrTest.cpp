// Instanced meshes: one load per archive name, copies sharing the vertex
// arrays, the frame's refresh, the compile and the purge.
#include "engine/app/Application.h"
#include "engine/core/Factory.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"
#include "game/tools/MeshInstanceMgr.h"

namespace
{
// Counts the refreshes it is asked for.
class eCountingMod : public eModifier
{
public:
    // Writes nothing to the geo set, so the counter and the last pointer are the only trace a
    // refresh leaves.
    void evalState(eGeoSet* g) override
    {
        ++evals;
        last = g;
    }
    int evals = 0;
    eGeoSet* last = nullptr;
};

// Members are destroyed in reverse order, so restoreRoot, declared first, goes last, after the
// manager. The current scene is remembered at construction, ahead of any scene a test makes,
// because a new eScene becomes the current one.
struct Instances : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    std::string root;
    eScene* before = eScene::current();
    eMeshInstanceMgr mgr;

    void SetUp() override
    {
        root = makeTempDir("instdisc");
        discSetRoot(root.c_str());
        // Comes after the root is set, so that file-system state from an earlier root does not
        // serve this test.
        eFS::shutdown();
    }
    void TearDown() override
    {
        // Emptied here rather than left to the destructor, so the manager lets go of its scenes
        // before the factory is purged and the current scene is put back.
        mgr.purge();
        theFactory.purge();
        eScene::currentScene = before;
        eFS::shutdown();
    }

    // A small skinned flag: two bones under a pivot, a mesh of three
    // coloured vertices skinned to them, written by the archive writer.
    void putSkinned(const char* name)
    {
        eRef<eScene> s = new eScene();
        ePivot* rig = new ePivot();
        rig->setName("rig");
        rig->attachTo(s, -1);
        eTransform* b0 = new eTransform(eString("bone0"), rig);
        eTransform* b1 = new eTransform(eString("bone1"), b0);
        // The mesh hangs below the rig, not the root, so a test can see that loading moves it up.
        eTriMesh* mesh = new eRecordedMesh("cloth", rig, new eMaterial());
        eGeoSet* g = new eGeoSet();
        // The flags name the arrays the geo set has and come before the vertex count, since the
        // loop below writes through the arrays unchecked. Colours stay unfilled: the tests only
        // compare the colour array's address.
        g->flags |= eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
        g->setVertexCount(3);
        g->setIndexArray(new eIndexArray(3));
        for (int i = 0; i < 3; ++i)
        {
            (*g->getPointArray())[i] = ePoint3(float(i), 0.0f, 0.0f);
            (*g->getNormalArray())[i] = ePoint3(0.0f, 0.0f, 1.0f);
            (*g->getIndexArray())[i] = (unsigned short)i;
        }
        // Vertex 0 on the first bone, the others on the second.
        eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(3);
        for (int i = 0; i < 3; ++i)
        {
            // Each vertex follows a single bone with the whole weight of 1. Vertex 0 gets bone 0,
            // vertices 1 and 2 get bone 1, so lifting bone1 must leave vertex 0 where it is.
            const unsigned char b = i == 0 ? 0 : 1;
            assign->items[i] = ePhyVertex{{b, b, 0}, 1, {1.0f, 0.0f, 0.0f}};
        }
        g->setAssignArray(assign);
        mesh->setGeoSet(g);
        ePhyTriMesh* skin = new ePhyTriMesh(mesh);
        // The order of these two calls gives the bones the indices 0 and 1 used in the assign
        // array; swapping them would change which vertices move.
        skin->addBone(b0, eMatrix4::identityMatrix);
        skin->addBone(b1, eMatrix4::identityMatrix);
        mesh->setModifier(skin);
        const std::vector<unsigned char> bytes = saveRoot(s, eScene::AR_VERSION_CURRENT);
        ASSERT_TRUE(writeTestFile(root + "/media/build/actors/" + name + ".ar", bytes.data(), bytes.size()));
        // The written scene is dropped before the earlier current scene returns, so a test meets
        // only what the manager loads from the archive.
        s = nullptr;
        eScene::currentScene = before;
    }
};
} // namespace

TEST_F(Instances, OneLoadPerNameAndCopiesShareTheArrays)
{
    putSkinned("t");
    putSkinned("T");
    eRef<eGroup> a = new eGroup(), b = new eGroup();
    mgr.attach(a, "t");
    mgr.attach(b, "t");
    ASSERT_EQ(mgr.numRecords(), 1);
    eMeshInstanceInfo& r = mgr.record(0);
    ASSERT_EQ(r.meshes.count, 1);
    EXPECT_EQ(r.meshes[0]->getParent(), r.scene.get()); // moved to the scene's root
    ASSERT_EQ(a->numChildren(), 1);
    ASSERT_EQ(b->numChildren(), 1);
    eTriMesh* ca = static_cast<eTriMesh*>(a->getIthChild(0));
    eTriMesh* cb = static_cast<eTriMesh*>(b->getIthChild(0));
    eGeoSet* src = r.meshes[0]->getGeoSet();
    // Both copies use one geo set, yet it is not the source's own; only the arrays inside are
    // common to all three meshes, as the loop below checks.
    EXPECT_EQ(ca->getGeoSet(), cb->getGeoSet());
    EXPECT_NE(ca->getGeoSet(), src);
    for (eTriMesh* c : {ca, cb})
    {
        eGeoSet* g = c->getGeoSet();
        EXPECT_EQ(c->getName(), "cloth");
        EXPECT_EQ(g->getIndexArray(), src->getIndexArray());
        EXPECT_EQ(g->getPointArray(), src->getPointArray());
        EXPECT_EQ(g->getNormalArray(), src->getNormalArray());
        EXPECT_EQ(g->getColorArray(), src->getColorArray());
        EXPECT_EQ(g->getNumVerts(), 3);
        EXPECT_EQ(c->getMaterial(), r.meshes[0]->getMaterial());
        EXPECT_EQ(c->noCollisionFlags, 255);
        EXPECT_EQ(c->getALBox(), nullptr);
        // A copy carries no modifier: the skinning runs on the record's mesh and reaches the
        // copies through the shared arrays.
        EXPECT_EQ(c->getModifier(), nullptr);
    }

    // Letter case makes another record; a null group loads nothing.
    mgr.attach(a, "T");
    EXPECT_EQ(mgr.numRecords(), 2);
    mgr.attach(nullptr, "other");
    EXPECT_EQ(mgr.numRecords(), 2);
    EXPECT_EQ(a->numChildren(), 2);
}

TEST_F(Instances, FrozenScenesStayButModifiersStillRefresh)
{
    putSkinned("t");
    eRef<eGroup> a = new eGroup();
    mgr.attach(a, "t");
    mgr.compileMgr();
    eMeshInstanceInfo& r = mgr.record(0);
    eRef<eCountingMod> mod = new eCountingMod();
    // Takes the place of the skin loaded from the archive, so that each refresh by preFrame can be
    // counted.
    r.meshes[0]->setModifier(mod);

    eApplication app;
    // Becomes current on construction. preFrame advances the record's scene but must leave this
    // one current.
    eRef<eScene> level = new eScene();
    level->anim.update(2.0f); // the level's step
    const float t0 = r.scene->getTime();
    mgr.preFrame(nullptr);
    EXPECT_EQ(eScene::current(), level.get());
    const float t1 = r.scene->getTime();
    EXPECT_GT(t1, t0);
    EXPECT_EQ(mod->evals, 1);
    EXPECT_EQ(mod->last, r.meshes[0]->getGeoSet());

    // The mask stops the record's clock but not its modifiers: the time stays at t1 while the
    // count goes from 1 to 2.
    app.setFrozenMask(1);
    mgr.preFrame(nullptr);
    EXPECT_EQ(r.scene->getTime(), t1);
    EXPECT_EQ(mod->evals, 2);
}

TEST_F(Instances, PurgeEndsAndEmptiesAndANameAfterTheCompileIsReadyAtOnce)
{
    mgr.purge(); // nothing to do
    EXPECT_EQ(mgr.numRecords(), 0);
    putSkinned("t");
    putSkinned("late");
    eRef<eGroup> a = new eGroup();
    mgr.attach(a, "t");
    eRef<eScene> scene = mgr.record(0).scene;
    mgr.compileMgr();
    EXPECT_TRUE(mgr.record(0).compiled);
    mgr.attach(a, "late");
    // No second compileMgr call is needed: after the first one, attach leaves a new record
    // compiled, with a list id other than 0.
    EXPECT_TRUE(mgr.record(1).compiled);
    EXPECT_NE(mgr.record(1).geoSets[0]->getListID(), 0);
    mgr.purge();
    EXPECT_EQ(mgr.numRecords(), 0);
    // The copies keep their shared arrays and materials alive.
    ASSERT_EQ(a->numChildren(), 2);
    EXPECT_EQ(static_cast<eTriMesh*>(a->getIthChild(0))->getGeoSet()->getNumVerts(), 3);
}

// The skinner's output lands in the arrays every copy draws; the rest pose
// stays the skinning's input, so poses never accumulate.
TEST_F(Instances, CopiesDrawTheSkinnedPose)
{
    putSkinned("t");
    eRef<eGroup> a = new eGroup(), b = new eGroup();
    mgr.attach(a, "t");
    mgr.attach(b, "t");
    mgr.compileMgr();
    eMeshInstanceInfo& r = mgr.record(0);
    eTransform* bone1 = static_cast<eTransform*>(findNode(r.scene, eString("bone1")));
    // A static_cast of null stays null, so checking after the cast still catches a missing bone.
    ASSERT_NE(bone1, nullptr);
    eGeoSet* shared = static_cast<eTriMesh*>(b->getIthChild(0))->getGeoSet();
    // A skinner fed its own output would reach 3.5 at the second step and stay there at the third;
    // starting from the rest pose gives 2.5 and then 0.
    for (float lift : {1.0f, 2.5f, 0.0f})
    {
        bone1->setPos(ePoint3(0.0f, 0.0f, lift));
        mgr.preFrame(nullptr);
        const ePoint3* p = shared->getPointArray()->items;
        const float want[3][3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, lift}, {2.0f, 0.0f, lift}};
        for (int v = 0; v < 3; ++v)
        {
            EXPECT_EQ(p[v].x, want[v][0]) << lift << " " << v;
            EXPECT_EQ(p[v].y, want[v][1]) << lift << " " << v;
            EXPECT_EQ(p[v].z, want[v][2]) << lift << " " << v;
        }
        EXPECT_EQ(shared->getNormalArray()->items[2].z, 1.0f);
    }
    EXPECT_EQ(r.meshes[0]->getGeoSet()->getBindPosePointArray()->items[2].z, 0.0f);
}
