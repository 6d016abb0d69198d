// Volume data of shadow meshes: welding duplicate corners and finding the
// triangles across each edge.
#include "engine/core/Ref.h"
#include "game/fx/VolumeData.h"
#include "engine/render/ShadowVolume.h"
#include "engine/scene/GeoSet.h"
#include "support/TestSupport.h"

#include <initializer_list>
#include <vector>

namespace
{

eGeoSet* makeGeoSet(const std::vector<ePoint3>& points, const std::vector<unsigned short>& indices)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        g->pointArray->items[i] = points[i];
    eIndexArray* idx = new eIndexArray(int(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        idx->items[i] = indices[i];
    g->indexArray = idx;
    return g;
}

std::vector<int> indicesOf(eGeoSet* g)
{
    return std::vector<int>(g->indexArray->items, g->indexArray->items + g->indexArray->count);
}

} // namespace

TEST(VolumeData, WeldingByPositionIsPerAxisAndNotTransitive)
{
    struct Case
    {
        std::vector<float> xs; // vertex x positions; triangle k uses vertices (k, 3, 4)
        int weldedVerts;
        std::vector<int> firstCorners;
    };
    // Vertices 3 and 4 are far away: each triangle's first corner is what
    // is being welded.
    const Case cases[] = {
        {{0.0f, 0.9f}, 3, {0, 0}},        // 0.9 apart welds
        {{0.0f, 1.0f}, 3, {0, 0}},        // the tolerance itself welds
        {{0.0f, 1.1f}, 4, {0, 1}},        // 1.1 apart does not
        {{0.0f, 0.8f, 1.6f}, 4, {0, 0, 1}}, // the third goes to the second, not on to the first
    };
    for (const Case& c : cases)
    {
        std::vector<ePoint3> pts;
        for (float x : c.xs)
            pts.push_back(ePoint3(x, 0.0f, 0.0f));
        const int far0 = int(pts.size());
        pts.push_back(ePoint3(0.0f, 50.0f, 0.0f));
        pts.push_back(ePoint3(0.0f, 0.0f, 50.0f));
        std::vector<unsigned short> idx;
        for (size_t k = 0; k < c.xs.size(); ++k)
            for (int v : {int(k), far0, far0 + 1})
                idx.push_back((unsigned short)v);
        eRef<eGeoSet> g = makeGeoSet(pts, idx);
        weldVertices(g.get(), nullptr, 1.0f, false);
        EXPECT_EQ(g->getNumVerts(), c.weldedVerts) << c.xs.back();
        const std::vector<int> got = indicesOf(g.get());
        for (size_t k = 0; k < c.firstCorners.size(); ++k)
            EXPECT_EQ(got[3 * k], c.firstCorners[k]) << c.xs.back() << " triangle " << k;
    }
}

TEST(VolumeData, AttributesAndSkinDecideWhenAsked)
{
    // Two corners at one place, differing in colour and texture coordinate.
    eRef<eGeoSet> g = makeGeoSet({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {0, 0, 10}}, {0, 1, 2, 3, 2, 4});
    g->colorArray = new eColorArray(5);
    for (int i = 0; i < 5; ++i)
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
    g->colorArray->items[3] = eRGBAColor{255, 0, 0, 255};
    EXPECT_TRUE(canWeldVerts(g->pointArray.get(), g.get(), 0, 3, 1.0f, false));
    EXPECT_FALSE(canWeldVerts(g->pointArray.get(), g.get(), 0, 3, 1.0f, true));

    // Skinned: equal places, a different bone in the third slot.
    g->assignArray = new eGeoArray<ePhyVertex>(5);
    for (int i = 0; i < 5; ++i)
        g->assignArray->items[i] = ePhyVertex{{1, 2, 3}, 3, {0.5f, 0.25f, 0.25f}};
    EXPECT_TRUE(canWeldVerts(g->pointArray.get(), g.get(), 0, 3, 1.0f, false));
    g->assignArray->items[3].bones[2] = 4;
    EXPECT_FALSE(canWeldVerts(g->pointArray.get(), g.get(), 0, 3, 1.0f, false));
    g->assignArray->items[3].bones[2] = 3;
    g->assignArray->items[3].weights[1] = 0.2f;
    EXPECT_FALSE(canWeldVerts(g->pointArray.get(), g.get(), 0, 3, 1.0f, false));
}

TEST(VolumeData, SplitCubeWeldsClosedWithEveryEdgeShared)
{
    // A cube of side 10, each face with its own four corners (24 vertices,
    // 12 triangles wound outwards).
    std::vector<ePoint3> pts;
    std::vector<unsigned short> idx;
    const int faces[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    for (const auto& f : faces)
    {
        const unsigned short b = (unsigned short)pts.size();
        for (const auto& c : f)
            pts.push_back(ePoint3(10.0f * float(c[0]), 10.0f * float(c[1]), 10.0f * float(c[2])));
        for (int k : {0, 1, 2, 0, 2, 3})
            idx.push_back((unsigned short)(b + k));
    }
    eRef<eGeoSet> g = makeGeoSet(pts, idx);
    eRef<eIndexArray> shared = g->indexArray;
    const std::vector<int> before = indicesOf(g.get());
    eSVTri* tris = buildVolumeData(g.get(), nullptr, "cube");
    EXPECT_EQ(g->getNumVerts(), 8);
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NE(tris[t].neighbour[k], t) << t << " edge " << k;
            // The neighbour walks the same edge the other way.
            const eSVTri& n = tris[tris[t].neighbour[k]];
            const int a = tris[t].v[k], b = tris[t].v[(k + 1) % 3];
            bool found = false;
            for (int j = 0; j < 3; ++j)
                found |= n.v[j] == b && n.v[(j + 1) % 3] == a;
            EXPECT_TRUE(found) << t << " edge " << k;
        }
    delete[] tris;
    // The index array another geo set may share was not rewritten.
    EXPECT_NE(g->indexArray.get(), shared.get());
    EXPECT_EQ(std::vector<int>(shared->items, shared->items + shared->count), before);
    EXPECT_NE(indicesOf(g.get()), before);
}

TEST(VolumeData, OpenEdgesPointBackAndUnusedVerticesGo)
{
    // A quad of two triangles; vertex 2 is used by nothing and vertex 5
    // repeats vertex 0.
    eRef<eGeoSet> g = makeGeoSet({{0, 0, 0}, {10, 0, 0}, {99, 99, 99}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                                 {0, 1, 3, 5, 3, 4});
    eSVTri* tris = buildVolumeData(g.get(), nullptr, "quad");
    ASSERT_EQ(g->getNumVerts(), 4);
    // Order kept: 0, 1, 3, 4 become 0, 1, 2, 3.
    EXPECT_EQ(g->pointArray->items[2].x, 10.0f);
    EXPECT_EQ(g->pointArray->items[2].y, 10.0f);
    EXPECT_EQ(indicesOf(g.get()), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    for (int t = 0; t < 2; ++t)
    {
        int real = 0, own = 0;
        for (int k = 0; k < 3; ++k)
            (tris[t].neighbour[k] == t ? own : real)++;
        EXPECT_EQ(real, 1);
        EXPECT_EQ(own, 2);
    }
    delete[] tris;
}

TEST(VolumeData, OppositeWindingDoesNotPairAndStripsBecomeALists)
{
    // Two triangles on one edge wound the same way round it: no neighbours.
    eRef<eGeoSet> g = makeGeoSet({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, -10, 0}}, {0, 1, 2, 0, 1, 3});
    eSVTri* tris = buildVolumeData(g.get(), nullptr, "fold");
    EXPECT_EQ(tris[0].neighbour[0], 0);
    EXPECT_EQ(tris[1].neighbour[0], 1);
    delete[] tris;

    // A strip of four vertices: two triangles, indexed afterwards.
    eRef<eGeoSet> s = new eGeoSet();
    s->flags = eGeoSet::HAS_POINTS;
    s->setVertexCount(4);
    const ePoint3 corners[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    for (int i = 0; i < 4; ++i)
        s->pointArray->items[i] = corners[i];
    s->stripLength = new eIndexArray(1);
    s->stripLength->items[0] = 4;
    s->indexArray = nullptr;
    tris = buildVolumeData(s.get(), nullptr, "strip");
    EXPECT_EQ(s->indexArray->count, 6);
    EXPECT_NE(tris[0].neighbour[1] + tris[0].neighbour[2] + tris[0].neighbour[0], 0);
    delete[] tris;
}

TEST(VolumeData, UnindexedMeshIsFatal)
{
    eRef<eGeoSet> g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(3);
    EXPECT_FATAL(delete[] buildVolumeData(g.get(), nullptr, "soup"), "Only indexed meshes are supported.");
}

// The records number vertices and triangles in 16 signed bits: one more of
// either is refused instead of wrapping.
TEST(VolumeData, AtMost32767VerticesAndTriangles)
{
    // 32767 vertices, one triangle over the last three: built.
    std::vector<ePoint3> many(32767);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = ePoint3(float(i) * 10.0f, 0.0f, 0.0f);
    eRef<eGeoSet> most = makeGeoSet(many, {32764, 32765, 32766});
    eSVTri* tris = buildVolumeData(most.get(), nullptr, "most");
    EXPECT_EQ(most->getNumVerts(), 3);
    EXPECT_EQ(tris[0].v[2], 2);
    delete[] tris;

    many.push_back(ePoint3(-10.0f, 0.0f, 0.0f));
    eRef<eGeoSet> tooManyVerts = makeGeoSet(many, {0, 1, 2});
    EXPECT_FATAL(delete[] buildVolumeData(tooManyVerts.get(), nullptr, "verts"),
                 "'verts': 32768 vertices, 1 triangles; a volume takes at most 32767 of each.");
    std::vector<unsigned short> tri32768(3 * 32768);
    for (size_t i = 0; i < tri32768.size(); ++i)
        tri32768[i] = (unsigned short)(i % 3);
    eRef<eGeoSet> tooManyTris = makeGeoSet({ePoint3(0.0f), ePoint3(10.0f, 0.0f, 0.0f), ePoint3(0.0f, 10.0f, 0.0f)},
                                           tri32768);
    EXPECT_FATAL(delete[] buildVolumeData(tooManyTris.get(), nullptr, "tris"),
                 "'tris': 3 vertices, 32768 triangles; a volume takes at most 32767 of each.");
}
