// Instanced transforms: batches, the height fade and the sway, the instance
// list's editing, archive and copies.
#include "core/Archive.h"
#include "core/Cloner.h"
#include "core/Matrix.h"
#include "core/Msg.h"
#include "core/String2.h"
#include "platform/gfx/gfx.h"
#include "render/DrawContext.h"
#include "scene/GeoSet.h"
#include "scene/MultiTransform.h"
#include "scene/RecordedMesh.h"
#include "scene/TriMesh.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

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
