// Instanced transforms: batches, the height fade and the sway, the instance
// list's editing, archive and copies.
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Matrix.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/TriMesh.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The batches go to the graphics layer's position matrices 0, 3, 6, ...: a
// draw is seen in what it left there.
constexpr int kSlots = eMultiTransform::INSTANCES_PER_BATCH;
constexpr float kMark = 99.0f;

// Slots 10 to 12 share their memory with the texture matrices that the
// grass's texture generation loads: a draw always writes them.
bool texGenSlot(int j)
{
    return j >= 10 && j <= 12;
}

uint32_t slotId(int j)
{
    return uint32_t(GFX_PNMTX0 + 3 * j);
}

// The modelview that batch slot j holds, back in the engine's column order.
eMatrix4 slot(int j)
{
    gfxMtx34 rows;
    gfxGetPosMtx(slotId(j), rows);
    eMatrix4 m = eMatrix4::identityMatrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[4 * c + r] = rows[r][c];
    return m;
}

// Every batch slot holds a marker, so the slots a draw leaves alone show.
void markSlots()
{
    gfxMtx34 mark;
    for (auto& row : mark)
        for (float& v : row)
            v = kMark;
    for (int j = 0; j < kSlots; ++j)
        gfxLoadPosMtx(mark, slotId(j));
}

int slotsWritten()
{
    int n = 0;
    for (int j = 0; j < kSlots; ++j)
        n += !texGenSlot(j) && slot(j).m[0] != kMark;
    return n;
}

eMatrix4 placed(float x, float y, float z)
{
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// A grass group with one one-triangle mesh; the eye at the origin looking
// down -z (identity view), every instance inside the frustum.
struct Grass : ::testing::Test
{
    eDrawContext dc;
    eRef<eMultiTransform> grass = new eMultiTransform();

    void SetUp() override
    {
        markSlots();
        eTriMesh* mesh = new eRecordedMesh("tuft", grass, nullptr);
        eGeoSet* g = new eGeoSet();
        g->beginEdit(eGeoSet::HAS_POINTS);
        g->setVertexCount(3);
        mesh->setGeoSet(g);
        dc.modelview.loadIdentity();
        dc.cullState = CULL_INSIDE;
    }
    void TearDown() override { _IsWiiOrSim = nullptr; }
    // Instance i at depth depths[i].
    void place(const std::vector<float>& depths)
    {
        grass->setMatrixCount(int(depths.size()));
        for (size_t i = 0; i < depths.size(); ++i)
            grass->setMatrix(int(i), placed(0.0f, 0.0f, -depths[i]));
    }
};

} // namespace

TEST_F(Grass, VisibleInstancesGoInBatchesOfTwenty)
{
    // Instance i two units right of instance i - 1.
    grass->setMatrixCount(45);
    for (int i = 0; i < 45; ++i)
        grass->setMatrix(i, placed(2.0f * float(i), 0.0f, -10.0f));
    grass->innerDraw(&dc);
    // Batches 0-19, 20-39 and 40-44: the last one overwrote slots 0 to 4 only.
    for (int j = 0; j < kSlots; ++j)
    {
        if (!texGenSlot(j))
        {
            EXPECT_EQ(slot(j).m[12], 2.0f * float(j < 5 ? 40 + j : 20 + j)) << j;
        }
    }
    EXPECT_EQ(dc.statBlocks[eMultiTransform::GRASS_STAT_BLOCK][1], 45);

    // Two children, or no instances: nothing at all.
    markSlots();
    new eGroup(eString("second"), grass);
    grass->innerDraw(&dc);
    EXPECT_EQ(slotsWritten(), 0);
}

TEST_F(Grass, HeightShrinksOverTheFarBandAndSwayOffKeepsTheRows)
{
    _IsWiiOrSim = [] { return true; };
    grass->setDegradationDist(100.0f, 50.0f); // near 70 on the Wii, band end 120
    grass->setElasticity(0.0f);
    // Translations are kept in steps of two units: depth 95 is reached
    // through a view one unit further back.
    place({94.0f});
    dc.modelview.translate(ePoint3(0.0f, 0.0f, -1.0f));
    grass->innerDraw(&dc);
    EXPECT_EQ(slotsWritten(), 1);
    EXPECT_FLOAT_EQ(slot(0).m[10], 0.5f);

    // 120 is the band's end: only 70 and 110 are drawn.
    markSlots();
    dc.modelview.loadIdentity();
    place({70.0f, 110.0f, 120.0f, 130.0f});
    eMatrix4 leaning = placed(0.0f, 0.0f, -70.0f);
    leaning.m[8] = 0.25f, leaning.m[9] = -0.5f;
    grass->setMatrix(0, leaning);
    grass->innerDraw(&dc);
    EXPECT_EQ(slotsWritten(), 2);
    EXPECT_FLOAT_EQ(slot(0).m[10], 1.0f);
    EXPECT_NEAR(slot(1).m[10], 0.08f, 1e-6f);
    EXPECT_FLOAT_EQ(slot(0).m[8], 0.25f);
    EXPECT_FLOAT_EQ(slot(0).m[9], -0.5f);

    // With elasticity the wind writes those two elements.
    grass->setElasticity(1.0f);
    dc.texAnimTime = 17.0f;
    grass->innerDraw(&dc);
    EXPECT_NE(slot(0).m[8], 0.25f);
    EXPECT_NE(slot(0).m[9], -0.5f);
}

TEST_F(Grass, InstancesOutsideTheFrustumAreSkipped)
{
    dc.cullState = CULL_CROSSING;
    // Only the left plane matters here: x >= 0 is inside.
    for (ePoint4& p : dc.frustumPlanes)
        p = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    dc.frustumPlanes[2] = ePoint4(1.0f, 0.0f, 0.0f, 0.0f);
    grass->setMatrixCount(2);
    grass->setMatrix(0, placed(5.0f, 0.0f, -10.0f));
    grass->setMatrix(1, placed(-500.0f, 0.0f, -10.0f));
    grass->innerDraw(&dc);
    EXPECT_EQ(slotsWritten(), 1);
    EXPECT_GT(slot(0).m[12], 0.0f);
}

TEST_F(Grass, MatrixCountKeepsRecordsAndArchiveAndCopiesKeepThem)
{
    place({2.0f, 4.0f, 6.0f});
    grass->setMatrixCount(5);
    EXPECT_EQ(grass->getInstance(2).pos[2], -3);
    EXPECT_EQ(grass->getInstance(4).rot[0], 64);
    EXPECT_EQ(grass->getInstance(4).pos[2], 0);
    grass->setMatrixCount(2);
    EXPECT_EQ(grass->getMatrixCount(), 2);
    EXPECT_EQ(grass->getInstance(1).pos[2], -2);

    grass->setDegradationDist(30.0f, 20.0f);
    const std::vector<unsigned char> bytes = saveRoot(grass, 177);
    eRef<eMultiTransform> back = loadRootAs<eMultiTransform>(bytes, 139, 177);
    ASSERT_EQ(back->getMatrixCount(), 2);
    EXPECT_EQ(back->getInstance(1).pos[2], -2);
    EXPECT_EQ(back->nearDistance, 30.0f);
    EXPECT_EQ(back->numChildren(), 1);

    // An old archive keeps full matrices; they come back packed.
    eRef<eMultiTransform> old = loadRootAs<eMultiTransform>(saveRoot(grass, 176), 139, 177);
    ASSERT_EQ(old->getMatrixCount(), 2);
    EXPECT_EQ(old->getInstance(1).pos[2], -2);

    eCloner cloner;
    eRef<eMultiTransform> copy(static_cast<eMultiTransform*>(grass->clone(cloner)));
    EXPECT_EQ(copy->getMatrixCount(), 2);
    EXPECT_EQ(copy->farDistance, 20.0f);
    EXPECT_EQ(copy->grassMaterial.get(), nullptr);
}

TEST_F(Grass, ArchivedInstanceCountsAreChecked)
{
    place({1.0f, 2.0f});
    std::vector<unsigned char> bytes = saveRoot(grass, 177);
    // Claim far more records than the archive holds: refused, not allocated.
    const unsigned char two[4] = {2, 0, 0, 0};
    size_t at = 0;
    for (size_t i = 0; i + 36 <= bytes.size(); ++i)
        if (std::equal(two, two + 4, bytes.begin() + long(i)) && bytes[i + 4] == 0x40 && bytes[i + 18] == 0xFF)
            at = i;
    ASSERT_NE(at, 0u);
    bytes[at + 3] = 0x7F;
    EXPECT_FATAL(loadRoot(bytes, 139, 177, "grass.ar"), "archive grass.ar failed to read.");
}

// The application offers unknown options boxed in an object message: the
// multi-transform takes "-nomx" and nothing else.
TEST(MultiTransform, TakesTheNoMatricesOption)
{
    for (const char* option : {"-nomx", "-other"})
    {
        eRef<eString2> value = new eString2(eString(option));
        eRefMsg msg("parseOption", value.get());
        EXPECT_EQ(eMultiTransform::handler(nullptr, &msg), std::string(option) == "-nomx" ? 1 : -1) << option;
    }
}

namespace {
// The instance bound as the general matrix code finds it: each stored
// instance back to a full matrix, its largest row length and its transform
// of the mesh's sphere.
struct BoundByMatrices
{
    eSphere bound;
    float cullRadius;
};

float boundRowLength(const eMatrix4& m, int row)
{
    const float* r = &m.m[4 * row];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
}

BoundByMatrices boundByMatrices(const eMultiTransform& t, const eSphere& mesh)
{
    float maxScale = 0.0f;
    eBox3 box(ePoint3(1.0f), ePoint3(-1.0f));
    std::vector<eSphere> spheres;
    for (int i = 0; i < t.getMatrixCount(); ++i)
    {
        const eMatrix4 m = t.getInstance(i).toMatrix4();
        const float s = std::max(boundRowLength(m, 0), std::max(boundRowLength(m, 1), boundRowLength(m, 2)));
        maxScale = std::max(maxScale, s);
        ePoint3 c;
        m.xform43(c, mesh.centre);
        const eSphere sph(c, mesh.radius * s);
        box.extendBy(sph);
        spheres.push_back(sph);
    }
    const ePoint3 mid = box.isEmpty() ? ePoint3(0.0f)
                                      : ePoint3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                                                (box.min.z + box.max.z) * 0.5f);
    eSphere bound(mid, -1.0f);
    for (const eSphere& s : spheres)
        bound.extendBy(s);
    const ePoint3& c = mesh.centre;
    return {bound, maxScale * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) + mesh.radius};
}

bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// The bound over thousands of instances reads the stored counts directly:
// it is the same floats the full matrices give, for scaled, mirrored,
// sheared and saturated instances far and near.
TEST_F(Grass, InstanceBoundEqualsTheOneOfFullMatrices)
{
    eTriMesh* mesh = static_cast<eTriMesh*>(grass->getIthChild(0));
    eGeoSet* g = mesh->getGeoSet();
    const ePoint3 corners[3] = {{1.5f, -2.0f, 0.25f}, {-3.0f, 0.5f, 7.0f}, {0.125f, 4.0f, -1.0f}};
    for (int k = 0; k < 3; ++k)
        g->getPointArray()->items[k] = corners[k];
    mesh->dirtySphBound();
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int n = 3000;
    grass->setMatrixCount(n);
    for (int i = 0; i < n; ++i)
    {
        eMatrix4 m = eMatrix4::identityMatrix;
        for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            m.m[k] = (float(int(next() % 20001)) - 10000.0f) / (i % 7 == 0 ? 2000.0f : 6000.0f);
        for (int k : {12, 13, 14})
            m.m[k] = (float(int(next() % 200001)) - 100000.0f) * (i % 5 == 0 ? 1.0f : 0.01f);
        grass->setMatrix(i, m);
    }
    grass->recomputeSphBound();
    const eSphere meshBound = mesh->getSphBound();
    ASSERT_GE(meshBound.radius, 0.0f);
    ASSERT_TRUE(sameFloat(grass->instanceSphere.radius, meshBound.radius));
    const BoundByMatrices want = boundByMatrices(*grass, meshBound);
    const eSphere got = grass->getSphBound();
    EXPECT_TRUE(sameFloat(got.centre.x, want.bound.centre.x)) << got.centre.x << " " << want.bound.centre.x;
    EXPECT_TRUE(sameFloat(got.centre.y, want.bound.centre.y)) << got.centre.y << " " << want.bound.centre.y;
    EXPECT_TRUE(sameFloat(got.centre.z, want.bound.centre.z)) << got.centre.z << " " << want.bound.centre.z;
    EXPECT_TRUE(sameFloat(got.radius, want.bound.radius)) << got.radius << " " << want.bound.radius;
    EXPECT_TRUE(sameFloat(grass->instanceCullRadius, want.cullRadius));
}

// A bound offered for the instances stored now serves the next bound once;
// a changed instance, another instance count or a changed child bound is
// worked out afresh, and so is every later bound.
TEST_F(Grass, AnOfferedBoundServesOnlyTheInstancesAndChildrenItCameFrom)
{
    eTriMesh* mesh = static_cast<eTriMesh*>(grass->getIthChild(0));
    eGeoSet* g = mesh->getGeoSet();
    const ePoint3 corners[3] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    for (int k = 0; k < 3; ++k)
        g->getPointArray()->items[k] = corners[k];
    mesh->dirtySphBound();
    place({2.0f, 40.0f, 9.0f});
    grass->recomputeSphBound();
    const eMultiTransform::KeptBound fresh = grass->currentBound();
    // A marker bound no instance list gives.
    eMultiTransform::KeptBound marker = fresh;
    marker.bound = eSphere(ePoint3(7.0f, 7.0f, 7.0f), 777.0f);
    marker.cullRadius = 555.0f;
    auto offeredThenBound = [&](const std::function<void()>& change) {
        grass->offerKeptBound(marker);
        change();
        grass->recomputeSphBound();
        return grass->currentBound();
    };
    auto same = [](const eMultiTransform::KeptBound& a, const eMultiTransform::KeptBound& b) {
        return std::memcmp(&a.bound, &b.bound, sizeof a.bound) == 0 && a.cullRadius == b.cullRadius &&
               std::memcmp(&a.children, &b.children, sizeof a.children) == 0;
    };

    // Nothing changed: the offer is taken, once.
    EXPECT_TRUE(same(offeredThenBound([] {}), marker));
    grass->recomputeSphBound();
    EXPECT_TRUE(same(grass->currentBound(), fresh));

    // An instance moved and moved back by the stored record alone.
    const eMiniMatrix first = grass->getInstance(0);
    eMiniMatrix moved = first;
    moved.pos[0] += 1;
    const eMultiTransform::KeptBound afterMove = offeredThenBound([&] { grass->setInstance(0, moved); });
    EXPECT_FALSE(same(afterMove, marker));
    grass->recomputeSphBound();
    EXPECT_TRUE(same(afterMove, grass->currentBound()));
    grass->setInstance(0, first);

    // Another count, and a child whose bound changed.
    EXPECT_FALSE(same(offeredThenBound([&] { grass->setMatrixCount(2); }), marker));
    place({2.0f, 40.0f, 9.0f});
    grass->recomputeSphBound();
    EXPECT_TRUE(same(grass->currentBound(), fresh));
    const eMultiTransform::KeptBound widened = offeredThenBound([&] {
        g->getPointArray()->items[0] = ePoint3(5.0f, 0.0f, 0.0f);
        mesh->dirtyBoxBound();
        mesh->dirtySphBound();
    });
    EXPECT_FALSE(same(widened, marker));
    EXPECT_FALSE(same(widened, fresh));
    grass->recomputeSphBound();
    EXPECT_TRUE(same(grass->currentBound(), widened));
}
