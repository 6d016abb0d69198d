// Bone reordering and bone splitting of skinned meshes.
#include "engine/scene/BoneReorder.h"
#include "engine/scene/BoneSplitter.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"

#include <array>
#include <set>
#include <vector>

namespace {

// Bone numbers and the count are narrowed to a byte, so keep them within 0 to 255. Numbers past
// count are still stored: bones(1, 4, 3) uses one bone yet holds 3 in its second slot.
ePhyVertex bones(int count, int b0, int b1 = 0, int b2 = 0)
{
    ePhyVertex v{{(unsigned char)b0, (unsigned char)b1, (unsigned char)b2}, (unsigned char)count, {1, 0, 0}};
    return v;
}

// A geo set of the given assignments: vertex i at (i, 2i, 3i), coordinate
// (i, -i), indexed triangles.
eRef<eGeoSet> skinnedSet(const std::vector<ePhyVertex>& assign, const std::vector<int>& indices)
{
    eRef<eGeoSet> g(new eGeoSet());
    const int n = int(assign.size());
    g->setNumTexCoordArrays(1);
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS);
    g->setVertexCount(n);
    g->setAssignArray(new eGeoArray<ePhyVertex>(n));
    g->setBindPosePointArray(new e3fXArray(n));
    g->setBindPoseNormalArray(new e3fXArray(n));
    for (int i = 0; i < n; ++i)
    {
        // The point, the coordinate and the bind pose of vertex i all have x = i, so a vertex can
        // be told by its x wherever a reorder or a split moves it.
        g->getPointArray()->items[i] = ePoint3(float(i), 2.0f * i, 3.0f * i);
        g->getTexCoordArray(0)->items[i] = ePoint2(float(i), -float(i));
        g->getBindPosePointArray()->items[i] = ePoint3(float(i), 0.0f, 0.0f);
        g->getAssignArray()->items[i] = assign[size_t(i)];
    }
    eRef<eIndexArray> idx(new eIndexArray(int(indices.size())));
    // Indices are not checked against the vertex count, which lets a test build a set whose index
    // 9 lies past its two vertices.
    for (size_t k = 0; k < indices.size(); ++k)
        idx->items[k] = (unsigned short)indices[k];
    g->setIndexArray(idx);
    g->updateBonesCount();
    return g;
}

// Each triangle as its three corner positions.
std::vector<std::array<float, 9>> corners(eGeoSet* g)
{
    std::vector<std::array<float, 9>> out;
    const eIndexArray* idx = g->getIndexArray();
    // An incomplete triangle at the end of the list is left out.
    for (int t = 0; t + 2 < idx->count; t += 3)
    {
        std::array<float, 9> c{};
        for (int k = 0; k < 3; ++k)
        {
            // Positions are recorded instead of indices, so two lists compare equal after the
            // vertices are renumbered, as long as the triangles and their corners keep their
            // order. The indices must lie within the point array.
            const ePoint3& p = g->getPointArray()->items[idx->items[t + k]];
            c[3 * k] = p.x, c[3 * k + 1] = p.y, c[3 * k + 2] = p.z;
        }
        out.push_back(c);
    }
    return out;
}

} // namespace

TEST(BoneReorder, SortsByCountThenHighBonesAndKeepsTheTriangles)
{
    eRef<eGeoSet> g = skinnedSet({bones(2, 5, 1), bones(1, 7), bones(2, 3, 1), bones(1, 2)}, {0, 1, 2, 1, 2, 3});
    const auto before = corners(g);
    reorderBones(g);

    // In old vertex numbers the sorted order is 3, 1, 2, 0: the one-bone vertices with bones 2 and
    // 7, then the two-bone ones starting with 3 and 5. The index list 0 1 2, 1 2 3 therefore has
    // to become 3 1 2, 1 2 0.
    const int expected[4][3] = {{1, 2, 0}, {1, 7, 0}, {2, 3, 1}, {2, 5, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const ePhyVertex& v = g->getAssignArray()->items[i];
        EXPECT_EQ(v.numBones, expected[i][0]) << i;
        EXPECT_EQ(v.bones[0], expected[i][1]) << i;
        EXPECT_EQ(v.bones[1], expected[i][2]) << i;
    }
    EXPECT_EQ(corners(g), before);
    // Every per-vertex array moved with its vertex.
    for (int i = 0; i < 4; ++i)
    {
        const float x = g->getPointArray()->items[i].x;
        EXPECT_EQ(g->getTexCoordArray(0)->items[i].x, x);
        EXPECT_EQ(g->getBindPosePointArray()->items[i].x, x);
    }
    // Two vertices use one bone and two use two, before the sort as after it.
    EXPECT_EQ(g->bonesCount[0], 2);
    EXPECT_EQ(g->bonesCount[1], 2);
}

TEST(BoneReorder, SortedKeysStayAndDamagedSetsAreLeftAlone)
{
    // The last vertex has the lowest first bone, 0, but also the higher count, and the count is
    // compared first, so this order is already sorted.
    eRef<eGeoSet> sorted = skinnedSet({bones(1, 1), bones(1, 2), bones(2, 0, 1)}, {0, 1, 2});
    reorderBones(sorted);
    EXPECT_EQ(sorted->getPointArray()->items[1].x, 1.0f);
    EXPECT_EQ(sorted->getPointArray()->items[2].x, 2.0f);

    // An index past the vertices: nothing moves, nothing is read past the end.
    eRef<eGeoSet> damaged = skinnedSet({bones(2, 5, 1), bones(1, 7)}, {0, 1, 9});
    reorderBones(damaged);
    // A sort would have brought the one-bone vertex to the front, and this would read 1.
    EXPECT_EQ(damaged->getAssignArray()->items[0].numBones, 2);

    // Weights play no part in equality.
    ePhyVertex a = bones(2, 4, 3), b = bones(2, 4, 3);
    b.weights[0] = 0.25f;
    EXPECT_TRUE(bonesEquals(a, b));
    // The stored bone numbers are the same, 4 and 3; the count alone makes the two differ.
    EXPECT_FALSE(bonesEquals(a, bones(1, 4, 3)));
}

namespace {

// A skin of nBones bones whose triangle t uses bone t alone (vertices 3t to
// 3t + 2), placed between two siblings under parent.
struct SplitScene
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eGroup* parent = new eGroup(eString("parent"), root);
    // The mesh and the skin are plain pointers into the tree under root. A split removes both, so
    // a test that reads them afterwards needs a reference of its own.
    eTriMesh* mesh;
    ePhyTriMesh* skin;
    std::vector<eTransform*> boneNodes;

    SplitScene(int nBones, const char* name = "body")
    {
        new eGroup(eString("before"), parent);
        mesh = new eTriMesh(eString(name), parent, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        mesh->setALBox(nullptr); // skins carry no collision box
        new eGroup(eString("after"), parent);
        std::vector<ePhyVertex> assign;
        std::vector<int> idx;
        for (int t = 0; t < nBones; ++t)
            for (int k = 0; k < 3; ++k)
            {
                // No vertex is shared between triangles, so a triangle can go to either piece
                // without its vertices being needed in the other.
                assign.push_back(bones(1, t));
                idx.push_back(3 * t + k);
            }
        mesh->setGeoSet(skinnedSet(assign, idx));
        skin = new ePhyTriMesh(mesh);
        mesh->setModifier(skin);
        for (int b = 0; b < nBones; ++b)
        {
            // The bones all have the same name; they are told apart by their address or by the
            // number in their offset.
            eTransform* bone = new eTransform(eString("bone"), root);
            boneNodes.push_back(bone);
            eMatrix4 offset = eMatrix4::identityMatrix;
            offset.m[12] = float(b);
            skin->addBone(bone, offset);
        }
    }
};

} // namespace

TEST(BoneSplitter, SixtyOneBonesSplitInPlaceWithAscendingPalettes)
{
    // One bone more than the 60 a piece may have, the smallest skin that must be split.
    SplitScene s(61);
    eRef<ePhyTriMesh> oldSkin(s.skin); // the split mesh goes, and its skin with it
    runDirectxBoneSplitter(s.root);

    // The two pieces stand where the mesh stood, between its siblings. The test ends here on
    // another count, since the lines below fetch children 0 to 3.
    ASSERT_EQ(s.parent->numChildren(), 4);
    EXPECT_EQ(s.parent->getIthChild(0)->getName(), "before");
    EXPECT_EQ(s.parent->getIthChild(1)->getName(), "body/0");
    EXPECT_EQ(s.parent->getIthChild(2)->getName(), "body/1");
    EXPECT_EQ(s.parent->getIthChild(3)->getName(), "after");

    std::multiset<float> seen;
    for (int k = 1; k <= 2; ++k)
    {
        eTriMesh* piece = static_cast<eTriMesh*>(s.parent->getIthChild(k));
        ePhyTriMesh* skin = static_cast<ePhyTriMesh*>(piece->getModifier());
        // The cast above checks nothing, so the type is confirmed before any member of the skin is
        // read.
        ASSERT_TRUE(skin && skin->instanceOf(&ePhyTriMesh::_TypeInfo));
        EXPECT_LE(skin->getNumBones(), 60);
        // Ascending old bone numbers (their offsets carry the number).
        for (int b = 1; b < skin->getNumBones(); ++b)
            EXPECT_LT(skin->bones[b - 1].offset.m[12], skin->bones[b].offset.m[12]);
        // Each vertex's bone is, through the new palette, the bone it had:
        // old vertex 3t + k (x = 3t + k) used bone t.
        eGeoSet* g = piece->getGeoSet();
        // corners() below reads three indices for each triangle, so strips have to be turned back
        // into a plain list first.
        g->destripify();
        for (int v = 0; v < g->getNumVerts(); ++v)
        {
            const float x = g->getPointArray()->items[v].x;
            // Integer division drops the corner number: x = 7 is corner 1 of triangle 2, so bone
            // 2.
            const int oldBone = int(x) / 3;
            const int newIndex = g->getAssignArray()->items[v].bones[0];
            // Ends the test before the next line could index past the palette.
            ASSERT_LT(newIndex, skin->getNumBones());
            EXPECT_EQ(skin->bones[newIndex].bone.get(), s.boneNodes[size_t(oldBone)]);
            EXPECT_EQ(g->getBindPosePointArray()->items[v].x, x);
        }
        for (const auto& c : corners(g))
            seen.insert(c[0]);
    }
    // Every triangle drawn exactly once.
    EXPECT_EQ(seen.size(), 61u);
    // The first corner's x lies between 3t and 3t + 2, so it differs for each triangle. The
    // multiset's size shows how many were drawn and the set's how many of them are distinct: both
    // are 61 only if none is missing and none doubled.
    EXPECT_EQ(std::set<float>(seen.begin(), seen.end()).size(), 61u);
    // The reference taken before the split is what keeps the old skin readable here; the split has
    // left it without bones.
    EXPECT_EQ(oldSkin->getNumBones(), 0);
}

TEST(BoneSplitter, SixtyBonesAndShadowMeshesStayWhole)
{
    SplitScene sixty(60);
    runDirectxBoneSplitter(sixty.root);
    // The same object is still in place, not a copy of it.
    EXPECT_EQ(sixty.parent->getIthChild(1), sixty.mesh);
    EXPECT_EQ(sixty.skin->getNumBones(), 60);

    // Far over the limit, yet kept as one mesh. It comes out hidden and no longer marked as
    // collision only.
    SplitScene shadow(100, "shadow_body");
    shadow.mesh->setCollisionOnly(true);
    runDirectxBoneSplitter(shadow.root);
    EXPECT_EQ(shadow.parent->getIthChild(1), shadow.mesh);
    EXPECT_FALSE(shadow.mesh->isVisible());
    EXPECT_FALSE(shadow.mesh->isCollisionOnly());
}

TEST(BoneSplitter, GroupsAbsorbSubsetsAndMergeWithinTheLimit)
{
    // Makes a group of the bones first to first + count - 1, so group(25, 30) covers 25 to 54.
    auto group = [](int first, int count) {
        AssignBitmap g;
        for (int b = first; b < first + count; ++b)
            g.add(b);
        return g;
    };
    // The groups are filled in by hand and the combining steps work on them alone, so no geo set
    // is needed.
    CountBonesToEachTri c(nullptr);
    // Bones 1 to 3 and bones 1 to 2: the second group lies wholly within the first and disappears
    // into it.
    c.groups = {group(1, 3), group(1, 2)};
    c.combineButDoNotMerge();
    ASSERT_EQ(c.groups.size(), 1u);
    EXPECT_EQ(c.groups[0].numBones, 3);

    // 40 and 30 bones sharing 15: 55 fit; sharing 5: 65 do not.
    CountBonesToEachTri fits(nullptr);
    fits.groups = {group(0, 40), group(25, 30)};
    // 40 + 30 - 15 = 55 bones, and the merged group stays in groups.
    fits.mergeToLargestOne(60);
    ASSERT_EQ(fits.groups.size(), 1u);
    EXPECT_EQ(fits.groups[0].numBones, 55);
    CountBonesToEachTri apart(nullptr);
    apart.groups = {group(0, 40), group(35, 30)};
    apart.mergeToLargestOne(60);
    // Groups that cannot be joined within the limit move from groups to finished, the one of 40
    // bones first.
    ASSERT_EQ(apart.finished.size(), 2u);
    EXPECT_TRUE(apart.groups.empty());
    EXPECT_EQ(apart.finished[0].numBones, 40);
}

TEST(BoneSplitter, RefusesWhatItCannotSplit)
{
    SplitScene linear(61);
    linear.mesh->getGeoSet()->setIndexArray(nullptr);
    EXPECT_FATAL(runDirectxBoneSplitter(linear.root),
                 "BoneSplitter: linear geosets are not supported.\n(mesh: root/parent/body.)");

    // A vertex naming a bone the skin does not have.
    SplitScene wild(61);
    // The skin's bones are numbered 0 to 60; 200 still fits the byte it is stored in.
    wild.mesh->getGeoSet()->getAssignArray()->items[0].bones[0] = 200;
    EXPECT_FATAL(runDirectxBoneSplitter(wild.root),
                 "BoneSplitter: vertex 0 uses bone 200 of 61.\n(mesh: root/parent/body.)");
}
