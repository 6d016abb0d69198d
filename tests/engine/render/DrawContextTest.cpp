#include "engine/anim/Ctrl.h"
#include "engine/core/Box.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"

namespace
{
// A camera at the origin looking down -z: the frustum is the box
// -10 <= x, y <= 10, -100 <= z <= -1, the guard planes stand at x, y = +-5.
struct CullFixture : ::testing::Test
{
    void SetUp() override
    {
        const ePoint4 frustum[6] = {
            {1, 0, 0, 10},   // left:   x >= -10
            {-1, 0, 0, 10},  // right:  x <= 10
            {0, -1, 0, 10},  // top:    y <= 10
            {0, 1, 0, 10},   // bottom: y >= -10
            {0, 0, -1, -1},  // near:   z <= -1
            {0, 0, 1, 100},  // far:    z >= -100
        };
        const ePoint4 guard[4] = {{1, 0, 0, 5}, {-1, 0, 0, 5}, {0, -1, 0, 5}, {0, 1, 0, 5}};
        dc.beginFrame(nullptr);
        dc.setViewPlanes(frustum, guard);
    }
    void TearDown() override { dc.endFrame(); }

    eDrawContext dc;
};
} // namespace

TEST_F(CullFixture, Spheres)
{
    struct Case
    {
        ePoint3 centre;
        float radius;
        int want;
    } cases[] = {
        {{0, 0, -50}, 1, CULL_INSIDE},
        {{0, 0, -50}, -1, CULL_OUTSIDE},
        {{0, 0, -50}, -0.0f, CULL_OUTSIDE}, // the sign bit decides
        {{0, 0, 50}, 1, CULL_OUTSIDE},
        {{7, 0, -50}, 1, CULL_INSIDE},    // inside all six even across a guard plane
        {{9.5f, 0, -50}, 1, CULL_CROSSING}, // crosses the right plane and a guard plane
        {{3, 0, -50}, 8, CULL_CROSSING},
        {{0, 0, -0.5f}, 1, CULL_GUARDED}, // spheres test only the guard planes beyond the frustum
    };
    for (const Case& c : cases)
        EXPECT_EQ(dc.vfSphereCull(eSphere(c.centre, c.radius)), c.want)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;

    // Crossing a frustum plane inside the guard planes: a guard plane wider
    // than the frustum.
    const ePoint4 frustum[6] = {{1, 0, 0, 2}, {-1, 0, 0, 10}, {0, -1, 0, 10},
                                {0, 1, 0, 10}, {0, 0, -1, -1}, {0, 0, 1, 100}};
    const ePoint4 guard[4] = {{1, 0, 0, 50}, {-1, 0, 0, 50}, {0, -1, 0, 50}, {0, 1, 0, 50}};
    dc.setViewPlanes(frustum, guard);
    EXPECT_EQ(dc.vfSphereCull(eSphere(ePoint3(-2, 0, -50), 1)), CULL_GUARDED);
}

TEST_F(CullFixture, SpheresUnderTheModelview)
{
    // The radius is scaled by the stack's scale, the centre by its matrix.
    dc.modelview.push();
    dc.modelview.translate(ePoint3(0, 0, -50));
    dc.modelview.scale(4.0f);
    EXPECT_EQ(dc.vfSphereCull(eSphere(ePoint3(0, 0, 0), 2)), CULL_INSIDE);
    EXPECT_EQ(dc.vfSphereCull(eSphere(ePoint3(0, 0, 0), 3)), CULL_CROSSING);
    EXPECT_EQ(dc.vfSphereCull(eSphere(ePoint3(5, 0, 0), 1)), CULL_OUTSIDE);
    dc.modelview.pop();
}

TEST_F(CullFixture, Boxes)
{
    auto box = [](float x0, float y0, float z0, float x1, float y1, float z1) {
        return eBox3(ePoint3(x0, y0, z0), ePoint3(x1, y1, z1));
    };
    EXPECT_EQ(dc.vfBoxCull(box(-1, -1, -51, 1, 1, -49)), CULL_INSIDE);
    EXPECT_EQ(dc.vfBoxCull(box(1, -1, -51, -1, 1, -49)), CULL_OUTSIDE); // min.x > max.x
    EXPECT_EQ(dc.vfBoxCull(box(20, -1, -51, 30, 1, -49)), CULL_OUTSIDE);
    EXPECT_EQ(dc.vfBoxCull(box(-1, -1, -200, 1, 1, -50)), CULL_CROSSING); // the far plane
    // Only a side plane crossed: the classification in force is returned.
    EXPECT_EQ(dc.cullState, CULL_CROSSING);
    EXPECT_EQ(dc.vfBoxCull(box(-15, -1, -51, -5, 1, -49)), CULL_CROSSING);
    dc.cullState = CULL_GUARDED;
    EXPECT_EQ(dc.vfBoxCull(box(-15, -1, -51, -5, 1, -49)), CULL_GUARDED);
}

TEST(DrawContext, FrameBracketAndStatistics)
{
    eDrawContext dc;
    EXPECT_EQ(eDrawContext::_Current, &dc);
    EXPECT_EQ(dc.opacity, 0.0f);
    // Before the first frame the opacity is 0, so a push yields 0.
    EXPECT_EQ(dc.pushOpacity(0.5f), 0.0f);
    EXPECT_EQ(dc.opacity, 0.0f);
    dc.popOpacity(0.0f);

    dc.stats[3] = 42;
    dc.frameCounters[1] = 7;
    dc.selectStatBlock(2);
    dc.beginFrame(nullptr);
    EXPECT_EQ(dc.frameNumber, 1);
    EXPECT_EQ(dc.cullState, CULL_CROSSING);
    EXPECT_EQ(dc.passMask, unsigned(DC_PASS_OPAQUE | DC_PASS_TRANSPARENT));
    EXPECT_EQ(dc.opacity, 1.0f);
    EXPECT_EQ(dc.getStatBlockIndex(), int(eDrawContext::DEFAULT_STAT_BLOCK));
    EXPECT_EQ(dc.statBlocks[7][3], 0);
    EXPECT_EQ(dc.frameCounters[1], 0);
    dc.endFrame();
    EXPECT_EQ(dc.observer, nullptr);

    EXPECT_EQ(dc.pushOpacity(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(dc.opacity, 0.5f);
    EXPECT_TRUE(dc.nodeTransparent);
    dc.popOpacity(1.0f);
    EXPECT_EQ(dc.opacity, 1.0f);
    EXPECT_FALSE(dc.nodeTransparent);

    // The same material and pass twice: the second bind only counts.
    dc.setMaterial(nullptr, 0);
    const int binds = dc.stats[7];
    const int calls = dc.stats[6];
    dc.setMaterial(nullptr, 0);
    EXPECT_EQ(dc.stats[7], binds);
    EXPECT_EQ(dc.stats[6], calls + 1);
}

TEST(DrawContext, BatchesOfAnEnvironment)
{
    eDrawContext dc;
    int drawn = 0;
    eDrawContext::_Hooks.drawInstances = [](eDrawContext*, eGeoSet*, const eMatrix4*, int k) {
        EXPECT_LE(k, int(eMultiMatrix::INSTANCES_PER_CALL));
    };
    auto* geo = reinterpret_cast<eGeoSet*>(0x1000);
    auto* envA = reinterpret_cast<eEnvironment*>(0x2000);
    auto* envB = reinterpret_cast<eEnvironment*>(0x3000);
    eMatrix4 id(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    for (int i = 0; i < 45; ++i)
        dc.queueBatch(geo, nullptr, envA)->add(id);
    dc.queueBatch(geo, nullptr, envB)->add(id);
    (void)drawn;

    // The batches of A sit in front of one of B: they are drawn, and the
    // queue keeps its length because B's batch is at its end.
    dc.flushMultiMatrix(envA);
    EXPECT_EQ(dc.batches.length(), 46);
    EXPECT_EQ(dc.batches[0]->geoset, nullptr);
    EXPECT_NE(dc.batches[45]->geoset, nullptr);
    EXPECT_EQ(dc.getStatBlockIndex(), int(eDrawContext::DEFAULT_STAT_BLOCK));

    dc.flushMultiMatrix(nullptr);
    EXPECT_EQ(dc.batches.length(), 0);
    eDrawContext::_Hooks.drawInstances = nullptr;
}

// A texture transform channel that holds one value.
class eConstChannel : public eCtrl<float>
{
    E_TYPE(eConstChannel)
public:
    eConstChannel() = default;
    explicit eConstChannel(float v) : value(v) {}
    float getValue(float) override { return value; }
    float value = 0.0f;
};
E_TYPE_IMPL(eConstChannel, eCtrl<float>, 0x7E57A0C1, TYPE_CLASS, nullptr, nullptr, 0)

TEST(DrawContext, TextureTransformOffsets)
{
    eDrawContext dc;
    eRef<eTexTransform> tt = new eTexTransform();
    tt->uOffset = new eConstChannel(2.25f);
    tt->vOffset = new eConstChannel(-0.75f);
    dc.setTexTransform(tt.get(), 1);
    const float(*m)[4] = getLastTexTransform(1);
    // (s, t) -> (s - 0.25, t + 0.25): only the fractions of the offsets count.
    EXPECT_FLOAT_EQ(m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m[0][3], -0.25f);
    EXPECT_FLOAT_EQ(m[1][3], 0.25f);
    EXPECT_EQ(dc.texTransforms[1], tt.get());
    // A scale works about the texture's centre.
    eRef<eTexTransform> tt2 = new eTexTransform();
    tt2->uScale = new eConstChannel(2.0f);
    tt2->vScale = new eConstChannel(2.0f);
    dc.setTexTransform(tt2.get(), 1);
    EXPECT_FLOAT_EQ(m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m[0][3], 0.5f); // 2 (s + 0.5) - 0.5
    EXPECT_FLOAT_EQ(m[1][3], 0.5f);
    // None loads the identity.
    dc.setTexTransform(nullptr, 1);
    EXPECT_EQ(dc.texTransforms[1], nullptr);
}
