// World-space batching: the sort key, the fixed buffers' limits, the order in
// which batched meshes draw (sorted in the first pass, second-pass meshes at
// the start of the second), and tree order with the debug key 'R'.
#include "engine/core/KeyToggles.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GCTexture.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/WSGroup.h"
#include "engine/scene/egeo.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_drawn;

// Notes the mesh each time the drawing runs it, with the pass.
class eNoteModifier : public eModifier
{
public:
    explicit eNoteModifier(const char* n) : name(n) {}
    void evalState(eGeoSet*) override
    {
        const unsigned int pass = eDrawContext::_Current ? eDrawContext::_Current->passMask & (eNode::D1 | eNode::D2) : 0;
        g_drawn.push_back(name + (pass == eNode::D2 ? "/2" : "/1"));
    }
    std::string name;
};

eMaterial* material(unsigned int flags, unsigned int surface = 0)
{
    eMaterial* m = new eMaterial();
    m->flags = flags;
    m->physicProp.surface = surface;
    return m;
}

eMaterial* textured(int maps)
{
    eMaterial* m = new eMaterial();
    for (int i = 0; i < maps; ++i)
    {
        eRef<eBitmap> b = new eBitmap(8, 8, eBitmap::RGBA8);
        b->upload();
        m->addMap(new eTexture(b));
    }
    return m;
}

int key(eMaterial* m, int clip = 0)
{
    eRef<eMaterial> keep(m);
    egeo::Box mesh(eString("m"), nullptr, m, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    mesh.addRef();
    return eWSMeshInfo_key(&mesh, clip);
}

int serialKey(eMaterial* m, int map)
{
    return int(m->getMap(map)->getBitmap()->getNativeTexture()->serial & 0x1FFF);
}

TEST(WSBatching, SortKeyLayout)
{
    EXPECT_EQ(key(material(0)), 1 << 30);
    EXPECT_EQ(key(material(0, 0x10000000)), 0); // water sorts first
    EXPECT_EQ(key(material(0x8 | 0x4)), (1 << 30) | (1 << 2) | 2);
    EXPECT_EQ(key(material(0x2), 1), (1 << 30) | (1 << 3) | 1);

    eRef<eMaterial> one = textured(1);
    EXPECT_EQ(key(one), (1 << 30) | (serialKey(one, 0) << 4));
    eRef<eMaterial> two = textured(2);
    EXPECT_EQ(key(two), (1 << 30) | (serialKey(two, 0) << 17) | (serialKey(two, 1) << 4));
    EXPECT_NE(serialKey(two, 0), serialKey(two, 1));
    // A texture not uploaded has key 0.
    eRef<eMaterial> cold = new eMaterial(new eBitmap(8, 8, eBitmap::RGBA8));
    EXPECT_EQ(key(cold), 1 << 30);
}

TEST(WSBatching, FixedBuffersOverrun)
{
    eRef<eWSGroup> g = new eWSGroup();
    for (int i = 0; i < WS_MAX_GROUPS; ++i)
        eDrawContext_scheduleWS(g);
    EXPECT_FATAL(eDrawContext_scheduleWS(g), "WSGroup buffer overrun.");
    g_wsGroups.numGroups = 0;

    eRef<eMaterial> m = material(0);
    egeo::Box mesh(eString("m"), nullptr, m, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    mesh.addRef();
    ASSERT_TRUE(mesh.flags & eNode::D1);
    for (int i = 0; i < WS_MAX_MESHES; ++i)
        insertMesh(&mesh, 0);
    EXPECT_FATAL(insertMesh(&mesh, 0), "WS mesh buffer DP1 overrun.");
    mesh.flags &= ~unsigned(eNode::D1);
    for (int i = 0; i < WS_MAX_MESHES; ++i)
        insertMesh(&mesh, 0);
    EXPECT_FATAL(insertMesh(&mesh, 0), "WS mesh buffer DP2 overrun.");
    // Collision-only meshes are never gathered.
    g_wsGroups.numMeshes[0] = g_wsGroups.numMeshes[1] = 0;
    mesh.setCollisionOnly(true);
    insertMesh(&mesh, 0);
    EXPECT_EQ(g_wsGroups.numMeshes[1], 0);
}

struct BatchFixture : ::testing::Test
{
    eDrawContext dc;
    eRef<eScene> scene = new eScene();
    eRef<eObserver> camera = new eObserver(eString(), ePoint3(0, 0, 0), 0, 0); // looks along +y
    eWSGroup* group = nullptr;

    void SetUp() override
    {
        g_drawn.clear();
        esetKeyToggleCount('R', 0);
        // A plain group draws first in the tree, so that the batch's place
        // shows.
        group = new eWSGroup();
        group->attachTo(scene, -1);
    }
    void TearDown() override { esetKeyToggleCount('R', 0); }

    void mesh(const char* name, eMaterial* m, float y = 100.0f)
    {
        eRef<eMaterial> keep(m);
        egeo::Box* b = new egeo::Box(eString(name), group, m, eBox3(ePoint3(-1, y, -1), ePoint3(1, y + 2, 1)));
        b->setModifier(new eNoteModifier(name));
    }
    std::vector<std::string> frame()
    {
        g_drawn.clear();
        scene->draw(&dc, camera);
        return g_drawn;
    }
};

TEST_F(BatchFixture, SortedInTheFirstPassSecondPassMeshesAfter)
{
    mesh("opaque", material(0));
    mesh("glass", material(0x2));
    mesh("water", material(0, 0x10000000));
    mesh("tested", material(0x8));
    mesh("hidden", material(0));
    group->getChild(eString("hidden"))->setVisible(false);
    mesh("behind", material(0), -100.0f);
    mesh("other", material(0));
    eWSGroup::postBegin();
    // The control nodes: the second-pass one first, the first-pass one last.
    ASSERT_EQ(scene->numChildren(), 3);
    EXPECT_TRUE(scene->getIthChild(0)->instanceOf(&eWSGroupCtrl::_TypeInfo));
    EXPECT_TRUE(scene->getIthChild(2)->instanceOf(&eWSGroupCtrl::_TypeInfo));
    EXPECT_TRUE(scene->getIthChild(0)->flags & eNode::D2);
    EXPECT_TRUE(group->getIthChild(0)->instanceOf(&eTriMesh::_TypeInfo));
    EXPECT_TRUE(static_cast<eTriMesh*>(group->getIthChild(0))->getGeoSet()->getFlags() & eGeoSet::COLOR_CLIP_FIX);

    using V = std::vector<std::string>;
    EXPECT_EQ(frame(), (V{"water/1", "opaque/1", "other/1", "tested/1", "glass/2"}));
    EXPECT_EQ(g_wsGroups.numGroups, 0);
    EXPECT_EQ(g_wsGroups.numMeshes[0] + g_wsGroups.numMeshes[1], 0);

    // The debug key draws the meshes where they stand, in tree order. The
    // group keeps its first-pass bit only, so its second-pass mesh is not
    // reached then.
    etoggleKey('R');
    EXPECT_EQ(frame(), (V{"opaque/1", "water/1", "tested/1", "other/1"}));
    EXPECT_EQ(g_wsGroups.numGroups, 0);
}

TEST(WSBatching, NoGroupsNoControlNodes)
{
    eRef<eScene> scene = new eScene();
    new eGroup(eString("plain"), scene);
    const int before = eWSGroup::_InstanceCount;
    ASSERT_EQ(before, 0);
    eWSGroup::postBegin();
    EXPECT_EQ(scene->numChildren(), 1);
}

} // namespace
