// Meshes reach the graphics layer through compiled tri-sets: the lists draw
// the same pixels as the same calls made immediately, in every vertex layout,
// and the mesh counts and culls through the draw context.
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/GeoSetDraw.h"
#include "engine/scene/TriMesh.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const int W = 64, H = 64;

// A fan of n triangles around the centre, each vertex its own colour.
eGeoSet* makeFan(int n)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(n + 1);
    g->pointArray->items[0] = ePoint3(32, 32, 0);
    g->colorArray->items[0] = eRGBAColor{255, 255, 255, 255};
    for (int i = 0; i < n; ++i)
    {
        float a = 6.2831853f * float(i) / float(n);
        g->pointArray->items[i + 1] = ePoint3(32 + 28 * std::cos(a), 32 + 28 * std::sin(a), 0);
        g->colorArray->items[i + 1] = eRGBAColor{(unsigned char)(40 * i), (unsigned char)(255 - 30 * i), 90, 255};
    }
    g->indexArray = new eIndexArray(3 * n);
    for (int i = 0; i < n; ++i)
    {
        g->indexArray->items[3 * i] = 0;
        g->indexArray->items[3 * i + 1] = (unsigned short)(i + 1);
        g->indexArray->items[3 * i + 2] = (unsigned short)((i + 1) % n + 1);
    }
    return g;
}

// The fan in packed layout 1: positions with 2 fraction bits, colours bytes.
void packLayout1(eGeoSet* g)
{
    std::vector<unsigned char> data(size_t(g->numVerts) * 18, 0);
    for (int i = 0; i < g->numVerts; ++i)
    {
        unsigned char* v = data.data() + 18 * i;
        const ePoint3& p = g->pointArray->items[i];
        short s[3] = {short(p.x * 4), short(p.y * 4), short(p.z * 4)};
        std::memcpy(v, s, 6);
        const eRGBAColor& c = g->colorArray->items[i];
        v[14] = c.r, v[15] = c.g, v[16] = c.b, v[17] = c.a;
    }
    g->setPackedVertexData(1, 18, 2, data.data(), nullptr);
}

// Immediate and compiled drawing of the same geo set.
void expectListDrawsLikeImmediate(eGeoSet* g)
{
    beginUnlitFrame(W, H);
    drawGeoSet(nullptr, g, 0);
    std::vector<unsigned char> immediate = grabRgb(W, H);
    int lit = 0;
    for (size_t i = 0; i < immediate.size(); ++i)
        lit += immediate[i] != 0;
    EXPECT_GT(lit, 1000);

    clearFrame(W, H);
    g->compileDList(nullptr, nullptr);
    ASSERT_NE(g->listID, 0);
    drawGeoSet(nullptr, g, 0);
    EXPECT_EQ(grabRgb(W, H), immediate);
}

} // namespace

TEST(MeshDraw, ListsDrawTheSamePixelsAsImmediateCalls)
{
    {
        SCOPED_TRACE("indexed list");
        eRef<eGeoSet> g = makeFan(12);
        expectListDrawsLikeImmediate(g);
    }
    {
        SCOPED_TRACE("strips");
        eRef<eGeoSet> g = makeFan(12);
        g->stripify(nullptr);
        ASSERT_TRUE(g->stripLength);
        expectListDrawsLikeImmediate(g);
    }
    {
        SCOPED_TRACE("packed layout 1, 16-bit indices");
        eRef<eGeoSet> g = makeFan(300);
        packLayout1(g);
        expectListDrawsLikeImmediate(g);
    }
    {
        SCOPED_TRACE("colour clip fix, no colours, a missing texture set");
        eRef<eGeoSet> g = makeFan(12);
        g->enableColorClipBugFix();
        g->numTexCoordArrays = 2;
        g->texCoordArray[0] = new eTexCoordArray(g->numVerts);
        expectListDrawsLikeImmediate(g);
    }
}

TEST(MeshDraw, VertexColoursReachThePixels)
{
    // One flat triangle of one colour.
    eRef<eGeoSet> g = makeFan(3);
    for (int i = 0; i < g->numVerts; ++i)
        g->colorArray->items[i] = eRGBAColor{200, 100, 50, 255};
    beginUnlitFrame(W, H);
    g->compileDList(nullptr, nullptr);
    drawGeoSet(nullptr, g, 0);
    gfxColor c = gfxPeekColor(34, 32);
    EXPECT_EQ(c.r, 200);
    EXPECT_EQ(c.g, 100);
    EXPECT_EQ(c.b, 50);
    gfxColor corner = gfxPeekColor(1, 1);
    EXPECT_EQ(corner.r, 0);
}

TEST(MeshDraw, IndexWidthFollowsTheVertexCount)
{
    for (int n : {254, 255})
    {
        eRef<eGeoSet> g = makeFan(n); // n + 1 vertices
        beginUnlitFrame(W, H);
        g->compileDList(nullptr, nullptr);
        const eNNativeTriSet* ts = reinterpret_cast<const eNNativeTriSet*>(g->listID);
        // Three indices a triangle, one attribute of position and one of
        // colour: one byte each up to 255 vertices, two beyond.
        int perIndex = n + 1 <= 255 ? 1 : 2;
        int body = 3 + 3 * n * 2 * perIndex;
        EXPECT_EQ(ts->instanceSize, (body + 31) / 32 * 32) << n;
    }
}

TEST(MeshDraw, MeshesCountAndCullThroughTheDrawContext)
{
    beginUnlitFrame(W, H);
    eDrawContext dc;
    const ePoint4 frustum[6] = {{1, 0, 0, 0}, {-1, 0, 0, 64}, {0, 1, 0, 0}, {0, -1, 0, 64}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    const ePoint4 guard[4] = {{1, 0, 0, 10}, {-1, 0, 0, 74}, {0, 1, 0, 10}, {0, -1, 0, 74}};
    dc.beginFrame(nullptr);
    dc.setViewPlanes(frustum, guard);

    eRef<eTriMesh> inside = new eTriMesh();
    inside->setGeoSet(makeFan(4));
    eRef<eTriMesh> away = new eTriMesh();
    away->setGeoSet(makeFan(4));
    eRef<eIndexArray> keep = away->getGeoSet()->indexArray;
    for (int i = 0; i < away->getGeoSet()->numVerts; ++i)
        away->getGeoSet()->pointArray->items[i].x += 500.0f;

    dc.cullState = CULL_CROSSING;
    inside->innerDraw(&dc);
    away->innerDraw(&dc);
    EXPECT_EQ(dc.stats[STAT_MESHES], 1);
    EXPECT_EQ(dc.stats[STAT_TRIANGLES], 4);
    EXPECT_EQ(dc.stats[STAT_INDICES], 12);
    EXPECT_EQ(dc.stats[STAT_VERTICES], 5);
    EXPECT_EQ(dc.cullState, CULL_CROSSING);

    // Inside a parent wholly in view: no test, the far mesh counts too.
    dc.cullState = CULL_INSIDE;
    away->innerDraw(&dc);
    EXPECT_EQ(dc.stats[STAT_MESHES], 2);
    dc.endFrame();
}

TEST(MeshDraw, SharedGeoSetCompilesOnce)
{
    beginUnlitFrame(W, H);
    eRef<eGeoSet> g = makeFan(6);
    eRef<eTriMesh> a = new eTriMesh(), b = new eTriMesh();
    a->setGeoSet(g);
    b->setGeoSet(g);
    int before = g_triSet.dlTotalCount;
    a->compileDList();
    eTriSetHandle id = g->listID;
    b->compileDList();
    EXPECT_EQ(g_triSet.dlTotalCount, before + 1);
    EXPECT_EQ(g->listID, id);
    a = nullptr; // a mesh frees nothing of a shared geo set
    EXPECT_EQ(g->listID, id);
}
