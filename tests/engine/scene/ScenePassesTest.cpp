// The whole-subtree passes of a loaded tree: scene compilation's order and
// colours, collision switches, triangle counts, the texture-coordinate passes
// and the node utilities.
#include "engine/anim/Ctrl.h"
#include "engine/core/Cloner.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/Light.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/TexCoordNormalize.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds the order of calls made by the logging classes below; a test that reads it clears it
// first.
std::vector<std::string> g_log;

// Stands in for a real material and records whether the mesh had its vertex colours by the time of
// the upload. It holds the address of a mesh pointer, not the mesh, because the material must
// exist before the mesh that uses it.
class eLogMaterial : public eMaterial
{
public:
    explicit eLogMaterial(eTriMesh** m) : mesh(m) {}
    void upload() override
    {
        // The outer pointer is read only at upload time, so it may still be null when the material
        // is constructed.
        const bool coloured = *mesh && (*mesh)->getGeoSet()->getColorArray();
        g_log.push_back(coloured ? "upload after colours" : "upload");
    }
    eTriMesh** mesh;
};

// Replaces the building of a display list with a log entry, so the order of compilation can be
// read without a renderer.
class eLogMesh : public eTriMesh
{
public:
    eLogMesh(const char* n, eGroup* p, eMaterial* m) : eTriMesh(eString(n), p, m, eBox3(ePoint3(0.0f), ePoint3(1.0f))) {}
    void compileDList() override { g_log.push_back("dlist " + std::string(name.c_str())); }
};

// A controller that gives the same value at any time, which is the kind of scale that can be baked
// into coordinates.
class eConstScale : public eCtrl<float>
{
    E_TYPE(eConstScale)
public:
    eConstScale() = default;
    explicit eConstScale(float v) : value(v) {}
    float getValue(float) override { return value; }
    float value = 1.0f;
};
E_TYPE_IMPL(eConstScale, eCtrl<float>, 0x7E57A021, TYPE_CLASS, nullptr, nullptr, 0)

eGeoSet* plainSet(eTriMesh* m, int verts)
{
    eGeoSet* g = new eGeoSet();
    g->beginEdit(eGeoSet::HAS_POINTS);
    g->setVertexCount(verts);
    m->setGeoSet(g);
    return g;
}

// The mesh must already have a colour array with at least one entry, so this is for use after
// compileScene.
eRGBAColor colour0(eTriMesh* m)
{
    return m->getGeoSet()->getColorArray()->items[0];
}

} // namespace

TEST(CompileScene, ColoursThenUploadsThenDisplayLists)
{
    g_log.clear();
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eTriMesh* first = nullptr;
    eRef<eLogMaterial> logging = new eLogMaterial(&first);
    // The material was given the address of this variable, so assigning it here is what lets
    // upload() find the mesh.
    first = new eLogMesh("a", root, logging);
    plainSet(first, 3);
    eLogMesh* bare = new eLogMesh("b", root, nullptr);
    plainSet(bare, 2);
    eMaterial* lit = new eMaterial();
    eMaterialState* state = new eMaterialState();
    // The channels are chosen to show rounding down: 0.5 * 255 = 127.5 becomes 127 and 0.25 * 255
    // = 63.75 becomes 63. The alpha of 0 is not carried over, and the vertices come out opaque.
    state->diffuse = ePoint4(0.5f, 0.25f, 1.0f, 0.0f);
    lit->setMaterialState(state);
    eLogMesh* stated = new eLogMesh("c", root, lit);
    plainSet(stated, 1);
    eLogMesh* tinted = new eLogMesh("d", root, nullptr);
    // This mesh arrives with colours of its own, which compilation must leave alone; the alpha of
    // 4 is checked at the end.
    plainSet(tinted, 1)->beginEdit(eGeoSet::HAS_COLORS);
    tinted->getGeoSet()->getColorArray()->items[0] = eRGBAColor{1, 2, 3, 4};

    compileScene(root);
    // The upload is logged once and before the first display list, although further meshes follow
    // "a" in the tree. A pass that finished one mesh at a time would not prove this order for the
    // later ones.
    EXPECT_EQ(g_log, (std::vector<std::string>{"upload after colours", "dlist a", "dlist b", "dlist c", "dlist d"}));
    const eRGBAColor white = colour0(bare);
    // Four channels with a top value of 255 can reach this sum only if each of them is 255, so a
    // mesh without a material becomes opaque white.
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4 * 255);
    EXPECT_EQ(bare->getGeoSet()->getColorArray()->count, 2);
    const eRGBAColor c = colour0(stated);
    EXPECT_EQ(c.r, 127);
    EXPECT_EQ(c.g, 63);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(colour0(tinted).a, 4);
}

TEST(ScenePasses, CollisionSwitchesAndTriangleCounts)
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eGroup* child = new eGroup(eString("child"), root);
    // Both start from zero, so the 0xFF on the child can only come from the pass going down the
    // tree.
    root->noCollisionFlags = child->noCollisionFlags = 0;
    root->setALBox(nullptr);
    turnCollisionOff(root, true, false);
    EXPECT_EQ(child->noCollisionFlags, 0xFF);

    // Strips count vertices minus twice the strips.
    eTriMesh* strips = new eTriMesh(eString("s"), root, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eGeoSet* g = plainSet(strips, 10);
    eRef<eIndexArray> lengths(new eIndexArray(2));
    lengths->items[0] = 4, lengths->items[1] = 6;
    g->setStripLength(lengths);
    // The strips of 4 and 6 vertices give 2 + 4 = 6 triangles.
    EXPECT_EQ(computeNumTrisInSubScene(root), 6);
    // A null root must be accepted; reaching the end of the test is the check.
    unloadMaterials(nullptr);
}

namespace {

// A mesh with one coordinate set under a material with one 128 x 64 map.
struct Textured
{
    // This reference keeps the whole tree alive. The mesh and map pointers below are plain ones
    // and are good only while the tree still holds their objects.
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eTriMesh* mesh;
    eTexture* map;

    explicit Textured(const std::vector<ePoint2>& uv, eTexTransform* tt = nullptr)
    {
        map = new eTexture(new eBitmap(128, 64, eBitmap::RGBA8));
        map->setTexTransform(tt);
        mesh = new eTriMesh(eString("m"), root, new eMaterial(map), eBox3(ePoint3(0.0f), ePoint3(1.0f)));
        eGeoSet* g = new eGeoSet();
        g->setNumTexCoordArrays(1);
        // The number of coordinate arrays is set before this call, and the vertex count after it,
        // so that the loop below finds arrays of the right length to fill.
        g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS);
        g->setVertexCount(int(uv.size()));
        for (size_t i = 0; i < uv.size(); ++i)
        {
            g->getTexCoordArray(0)->items[i] = uv[i];
            // The x of each point is its original vertex number, so a test can tell after a split
            // which vertex was copied where.
            g->getPointArray()->items[i] = ePoint3(float(i), 0.0f, 0.0f);
        }
        eRef<eIndexArray> lengths(new eIndexArray(1));
        // One strip covers all the vertices, which gives the normalising pass a single range to
        // shift or split.
        lengths->items[0] = (unsigned short)uv.size();
        g->setStripLength(lengths);
        mesh->setGeoSet(g);
    }
    // Fetches the geo set anew on each call, so it reads whatever the mesh holds after a pass,
    // even if the set was replaced.
    ePoint2 uv(int i) const { return mesh->getGeoSet()->getTexCoordArray(0)->items[i]; }
};

} // namespace

TEST(TexCoords, UnscalingBakesConstantScalesAboutTheCentre)
{
    eRef<eTexTransform> tt = new eTexTransform();
    tt->uScale = new eConstScale(2.0f);
    Textured t({{0.0f, 0.0f}, {1.0f, 0.25f}, {0.75f, 1.0f}}, tt);
    // A second mesh of the same transform whose geo set is shared: met after
    // the first, it is rescaled the same way.
    Textured shared({{0.0f, 0.0f}, {1.0f, 0.25f}, {0.75f, 1.0f}});
    // The reference is taken before detach(), which may drop the last one that the old parent
    // held.
    eRef<eTriMesh> other(shared.mesh);
    other->detach();
    t.root->attachChild(other, -1);
    other->setMaterial(t.mesh->getMaterial());
    // A second reference to the geo set is what makes it count as shared.
    eRef<eGeoSet> keep(other->getGeoSet());

    unscaleTexCoords(t.root);
    // Scaling about 0.5 gives (1 - 0.5) * 2 + 0.5 = 1.5 for u = 1 and -0.5 for u = 0. There is no
    // v scale, so 0.25 stays.
    EXPECT_FLOAT_EQ(t.uv(1).x, 1.5f);
    EXPECT_FLOAT_EQ(t.uv(1).y, 0.25f);
    EXPECT_FLOAT_EQ(t.uv(0).x, -0.5f);
    // The controller is removed once it is baked in, otherwise the scale would be applied a second
    // time when drawing. The other mesh must still get the same scale, though the transform no
    // longer holds it.
    EXPECT_EQ(tt->uScale.get(), nullptr);
    EXPECT_FLOAT_EQ(other->getGeoSet()->getTexCoordArray(0)->items[1].x, 1.5f);
}

TEST(TexCoords, NormalisingShiftsRepeatingStripsAndSplitsWideOnes)
{
    Textured shift({{3.2f, 0.5f}, {3.9f, 0.5f}, {3.5f, 0.6f}});
    normalizeTexCoords(shift.root);
    // The whole number 3 is taken from every u of the strip, which picks the same texels on a
    // repeating map and keeps the differences between vertices.
    EXPECT_NEAR(shift.uv(0).x, 0.2f, 1e-5f);
    EXPECT_NEAR(shift.uv(1).x, 0.9f, 1e-5f);

    Textured clamped({{3.2f, 0.5f}, {3.9f, 0.5f}, {3.5f, 0.6f}});
    clamped.map->setWrapU(eTexture::CLAMP);
    normalizeTexCoords(clamped.root);
    // On a clamped map 3.2 and 0.2 are different places, so the coordinates must not be moved.
    EXPECT_FLOAT_EQ(clamped.uv(0).x, 3.2f);

    // 128 texels wide: a span of 14 is 1792 texels and fails; 13.99 passes.
    eTexCoordArray wide(2), narrow(2);
    wide.items[1] = ePoint2(14.0f, 0.0f);
    narrow.items[1] = ePoint2(13.99f, 0.0f);
    EXPECT_FALSE(NormalizeAction::normalize(wide, 0, 2, shift.map, nullptr, nullptr));
    // 13.99 * 128 = 1790.72 texels, just under the failing 1792.
    EXPECT_TRUE(NormalizeAction::normalize(narrow, 0, 2, shift.map, nullptr, nullptr));

    // A strip of 7 that spans too far becomes strips of 4 and 5.
    Textured strip({{0, 0}, {1, 0}, {2, 0}, {5, 0}, {9, 0}, {13, 0}, {15, 0}});
    normalizeTexCoords(strip.root);
    eGeoSet* g = strip.mesh->getGeoSet();
    // The strip spans 15 * 128 = 1920 texels, too wide to keep whole. Repeating two vertices at
    // the cut keeps the triangle count: 7 - 2 = 5 before, (4 - 2) + (5 - 2) = 5 after. The first
    // part has an even length, so the winding of the second part does not flip.
    ASSERT_EQ(g->getNumVerts(), 9);
    ASSERT_EQ(g->getStripLength()->count, 2);
    EXPECT_EQ(g->getStripLength()->items[0], 4);
    EXPECT_EQ(g->getStripLength()->items[1], 5);
    // Vertices 2 and 3 appear twice in a row in every array.
    const float expected[9] = {0, 1, 2, 3, 2, 3, 4, 5, 6};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(g->getPointArray()->items[i].x, expected[i]) << i;
    // The second strip was then shifted on its own (it starts at u = 2).
    EXPECT_FLOAT_EQ(strip.uv(4).x, 0.0f);
}

// An indexed strip split in two grows strip lengths of its own: another geo
// set sharing the lengths keeps its single strip of 7.
TEST(TexCoords, SplittingAnIndexedStripLeavesSharedLengthsAlone)
{
    Textured strip({{0, 0}, {1, 0}, {2, 0}, {5, 0}, {9, 0}, {13, 0}, {15, 0}});
    // Taken before the pass and read after it, so this test also relies on the geo set being
    // edited in place.
    eGeoSet* g = strip.mesh->getGeoSet();
    eRef<eIndexArray> idx(new eIndexArray(7));
    for (int i = 0; i < 7; ++i)
        idx->items[i] = (unsigned short)i;
    g->setIndexArray(idx);
    eRef<eGeoSet> other = new eGeoSet();
    // Both geo sets now point at one length array. The split must give the first a new array and
    // not write into the shared one.
    other->setStripLength(g->getStripLength());
    normalizeTexCoords(strip.root);
    ASSERT_EQ(g->getStripLength()->count, 2);
    EXPECT_EQ(g->getIndexArray()->count, 9);
    ASSERT_EQ(other->getStripLength()->count, 1);
    EXPECT_EQ(other->getStripLength()->items[0], 7);
    EXPECT_EQ(idx->count, 7); // the caller's indices were copied too
}

TEST(NodeUtil, TreeEditsAndSearches)
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eNode* a = new eGroup(eString("a"), root);
    eNode* b = new eGroup(eString("b"), root);
    eNode* c = new eTransform(eString("c"), root);
    eTransform* t = insertTransformBefore(b);
    ASSERT_EQ(root->numChildren(), 3);
    // The new transform takes over b's place among the children, so the order of the siblings does
    // not change.
    EXPECT_EQ(root->getIthChild(1), t);
    EXPECT_EQ(t->getIthChild(0), b);
    EXPECT_EQ(root->getIthChild(2), c);

    eRef<eGroup> to = new eGroup(eString("to"), nullptr);
    new eGroup(eString("x"), to);
    // The destination comes first. The children of root are appended in order after "x", which
    // makes x, a, t, c.
    reattachChildren(to, root);
    EXPECT_EQ(root->numChildren(), 0);
    ASSERT_EQ(to->numChildren(), 4);
    EXPECT_EQ(to->getIthChild(1), a);

    // A node is not external to itself or to any node above it. Here b sits under t and t under
    // "to", while a is only a sibling of t.
    EXPECT_FALSE(isNodeExternal(b, b));
    EXPECT_FALSE(isNodeExternal(b, to));
    EXPECT_TRUE(isNodeExternal(a, t));
    // Both t and c are transforms, and the first in child order wins. The start node itself does
    // not count, so the search from t finds nothing.
    EXPECT_EQ(findChildByType(to, &eTransform::_TypeInfo), t);
    EXPECT_EQ(findChildByType(t, &eTransform::_TypeInfo), nullptr);

    eRef<eDirectionalLight> light = new eDirectionalLight();
    light->direction = ePoint3(0.0f);
    // A zero direction has no length to divide by and must come back as zero, not as NaN.
    EXPECT_EQ(getNormalizedWorldLightDirection(light).x, 0.0f);
    light->direction = ePoint3(0.0f, 3.0f, 4.0f);
    // The length of (0, 3, 4) is 5, so z becomes 4 / 5.
    EXPECT_FLOAT_EQ(getNormalizedWorldLightDirection(light).z, 0.8f);
}
