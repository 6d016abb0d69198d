// The particle geometry, checked on the vertices the graphics layer receives:
// quad corners spanned on the camera's axes (or the overlay's), texture
// coordinates, colour bytes, a local emitter's frame, splitting of very large
// geometries into several primitives; and the capacity rules of the arrays.
#include "engine/core/Cloner.h"
#include "engine/core/Matrix.h"
#include "game/fx/ParticleGeometry.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxStats.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/Observer.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"
#include "engine/ui/Ortho2D.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{

struct Vertex
{
    float x, y, z;
    uint8_t rgba[4];
    float s, t;
};

struct Primitive
{
    uint32_t prim, count;
    std::vector<Vertex> vertices;
};

std::vector<Primitive> g_sent;

float beFloat(const uint8_t* p)
{
    const uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Position (three floats), colour (four bytes), texture coordinate (two
// floats): 24 bytes a vertex, as the geometry declares them.
void record(uint32_t prim, uint32_t, uint32_t count, const uint8_t* bytes, uint32_t size)
{
    Primitive p{prim, count, {}};
    if (size != count * 24)
    {
        ADD_FAILURE() << "vertex size " << size << " for " << count;
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* v = bytes + 24 * i;
        Vertex out{beFloat(v), beFloat(v + 4), beFloat(v + 8), {v[12], v[13], v[14], v[15]}, beFloat(v + 16),
                   beFloat(v + 20)};
        p.vertices.push_back(out);
    }
    g_sent.push_back(p);
}

struct ParticleGeometryTest : ::testing::Test
{
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc;
    eRef<eObserver> camera = new eObserver();
    eRef<eParticleGeometry> geo = new eParticleGeometry();
    gfxStreamTrace saved = nullptr;

    void SetUp() override
    {
        gfxInit();
        drawInit();
        setOrthoFrame(32, 32);
        previous = eDrawContext::_Current;
        dc = new eDrawContext();
        dc->beginFrame(nullptr);
        camera->localSRP.rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
        dc->observer = camera.get();
        geo->setMaterial(new eMaterial());
        g_sent.clear();
        saved = gfxSetStreamTrace(&record);
    }
    void TearDown() override
    {
        gfxSetStreamTrace(saved);
        dc->endFrame();
        dc = nullptr;
        eDrawContext::_Current = previous;
        eParticleGeometry::_currentWorldMatrix = nullptr;
    }

    void put(int i, const ePoint3& p, float half, float angle, const ePoint4& colour)
    {
        geo->positions[i] = ePoint4(p.x, p.y, p.z, half);
        geo->rotations[i] = ePoint4(0.0f, 0.0f, std::sin(angle), std::cos(angle));
        geo->colors[i] = colour;
    }
};

void expectCorners(const Primitive& p, int quad, const float corners[4][3], float eps = 1e-6f)
{
    const float st[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k)
    {
        const Vertex& v = p.vertices[size_t(4 * quad + k)];
        EXPECT_NEAR(v.x, corners[k][0], eps) << "quad " << quad << " corner " << k;
        EXPECT_NEAR(v.y, corners[k][1], eps) << "quad " << quad << " corner " << k;
        EXPECT_NEAR(v.z, corners[k][2], eps) << "quad " << quad << " corner " << k;
        EXPECT_EQ(v.s, st[k][0]);
        EXPECT_EQ(v.t, st[k][1]);
    }
}

} // namespace

TEST_F(ParticleGeometryTest, QuadsOnTheCameraAxes)
{
    geo->setTotalCount(4);
    geo->liveCount = 3;
    put(0, ePoint3(0.0f), 1.0f, 0.0f, ePoint4(1.5f, -0.2f, 0.5f, 1.0f));
    put(1, ePoint3(5.0f, 0.0f, 2.0f), 2.0f, 1.5707964f, ePoint4(0.0f, 1.0f, 0.25f, 0.0f));
    put(2, ePoint3(0.0f), 1.0f, 0.0f, ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
    put(3, ePoint3(9.0f), 9.0f, 0.0f, ePoint4(1.0f, 1.0f, 1.0f, 1.0f)); // not live
    geo->innerDraw(dc);

    ASSERT_EQ(g_sent.size(), 1u);
    const Primitive& p = g_sent[0];
    EXPECT_EQ(p.prim, uint32_t(GFX_QUADS));
    ASSERT_EQ(p.count, 12u);
    const float upright[4][3] = {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    expectCorners(p, 0, upright);
    // A quarter turn: A and B become R0 and R1.
    const float turned[4][3] = {{3, -2, 2}, {7, -2, 2}, {7, 2, 2}, {3, 2, 2}};
    expectCorners(p, 1, turned, 1e-5f);
    // Colour bytes clamped to [0, 1] first: 1.5 is 255, -0.2 is 0.
    const uint8_t first[4] = {255, 0, 127, 255}, second[4] = {0, 255, 63, 0};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(p.vertices[size_t(k)].rgba[c], first[c]);
            EXPECT_EQ(p.vertices[size_t(4 + k)].rgba[c], second[c]);
        }
    EXPECT_EQ(dc->currentMaterial, geo->getMaterial());
}

// A real camera: the quad spans its right and up vectors, so it faces it.
TEST_F(ParticleGeometryTest, QuadsFaceAnObserver)
{
    eRef<eObserver> eye = new eObserver(eString("eye"), ePoint3(3.0f, -13.0f, 7.0f), 0.0f, 0.0f);
    eye->setDir(ePoint3(0.0f, 0.0f, 0.8f) - ePoint3(3.0f, -13.0f, 7.0f));
    dc->observer = eye.get();
    geo->setTotalCount(1);
    geo->liveCount = 1;
    put(0, ePoint3(1.0f, 2.0f, 3.0f), 1.0f, 0.0f, ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
    geo->innerDraw(dc);
    ASSERT_EQ(g_sent.size(), 1u);
    const ePoint3 p(1.0f, 2.0f, 3.0f), r = eye->right, u = eye->up;
    // Corners p + r - u ... as A = -up and B = right.
    const ePoint3 c[4] = {p - r + u, p - r - u, p + r - u, p + r + u};
    float corners[4][3];
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            corners[k][a] = c[k][a];
    expectCorners(g_sent[0], 0, corners, 1e-5f);
}

// Inside an overlay the axes are x right and y down, whatever the camera;
// a local emitter's frame moves the particles and scales their size.
TEST_F(ParticleGeometryTest, OverlayAxesAndTheEmittersFrame)
{
    camera->localSRP.rotation = eQuat(0.3f, 0.1f, 0.5f, 0.8f);
    geo->setTotalCount(1);
    geo->liveCount = 1;
    put(0, ePoint3(10.0f, 20.0f, 0.0f), 4.0f, 0.0f, ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
    const bool wasIn = g_ortho2D.isInOrthoNode;
    g_ortho2D.isInOrthoNode = true;
    g_ortho2D.currentOrthoTM = eMatrix4::identityMatrix;
    geo->innerDraw(dc);
    g_ortho2D.isInOrthoNode = wasIn;
    ASSERT_EQ(g_sent.size(), 1u);
    const float overlay[4][3] = {{6, 16, 0}, {6, 24, 0}, {14, 24, 0}, {14, 16, 0}};
    expectCorners(g_sent[0], 0, overlay);

    // Turned a quarter about z, scaled by 2, moved by (100, 0, 1): the
    // centre lands at (100 - 40, 20, 1) and the half size is 8.
    const eMatrix4 frame(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 100, 0, 1, 1);
    eParticleGeometry::_currentWorldMatrix = &frame;
    camera->localSRP.rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    g_sent.clear();
    geo->innerDraw(dc);
    ASSERT_EQ(g_sent.size(), 1u);
    const float moved[4][3] = {{52, 28, 1}, {52, 12, 1}, {68, 12, 1}, {68, 28, 1}};
    expectCorners(g_sent[0], 0, moved, 1e-4f);
}

TEST_F(ParticleGeometryTest, NothingLiveSendsNothing)
{
    geo->setTotalCount(8);
    gfxStats before, after;
    gfxGetStats(&before);
    geo->innerDraw(dc);
    gfxGetStats(&after);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(after.primitives, before.primitives);
    EXPECT_EQ(dc->currentMaterial, nullptr);
    // A live count past the capacity draws only what the arrays hold.
    geo->liveCount = 12;
    geo->innerDraw(dc);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].count, 32u);
}

// The graphics layer counts vertices in 16 bits: 20,000 quads go out as
// 16,383 and 3,617 of them.
TEST_F(ParticleGeometryTest, LargeGeometriesSplitIntoWholeQuads)
{
    geo->setTotalCount(20000);
    geo->liveCount = 20000;
    geo->positions[19999] = ePoint4(1.0f, 2.0f, 3.0f, 0.0f);
    geo->innerDraw(dc);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].count, 4u * 16383u);
    EXPECT_EQ(g_sent[1].count, 4u * 3617u);
    EXPECT_EQ(g_sent[1].vertices.back().x, 1.0f);
    EXPECT_EQ(g_sent[1].vertices.back().z, 3.0f);
}

TEST(ParticleGeometry, CapacityLiveCountAndCopies)
{
    eRef<eParticleGeometry> geo = new eParticleGeometry();
    geo->setTotalCount(20);
    geo->liveCount = 15;
    for (int i = 0; i < 20; ++i)
    {
        geo->colors[i] = ePoint4(float(i), 1, 1, 1);
        geo->rotations[i] = ePoint4(1, 1, 1, float(i));
        geo->positions[i] = ePoint4(1, float(i), 1, 1);
    }
    geo->setTotalCount(10);
    EXPECT_EQ(geo->liveCount, 10);
    EXPECT_EQ(geo->getTotalCount(), 10);
    EXPECT_EQ(geo->computeSize(), 16 * 30);
    for (int i = 0; i < 10; ++i)
    {
        const ePoint4 c = geo->colors[i], r = geo->rotations[i], p = geo->positions[i];
        EXPECT_TRUE(c.x == 0 && c.y == 0 && c.z == 1 && c.w == 1) << i;
        EXPECT_TRUE(r.x == 0 && r.y == 0 && r.z == 0 && r.w == 1) << i;
        EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 0 && p.w == 0) << i;
    }
    // The same capacity again still resets.
    geo->positions[3] = ePoint4(7, 7, 7, 7);
    geo->setTotalCount(10);
    EXPECT_EQ(geo->positions[3].x, 0.0f);

    // Removing moves nothing: the caller has already filled the hole.
    geo->liveCount = 5;
    geo->positions[4] = ePoint4(4, 4, 4, 4);
    geo->removeIthParticle(3);
    EXPECT_EQ(geo->liveCount, 4);
    EXPECT_EQ(geo->positions[4].x, 4.0f);
    EXPECT_EQ(geo->positions[3].x, 0.0f);

    geo->compileDList();
    EXPECT_EQ(geo->dlistCompiled, 1);
    eCloner cloner;
    eRef<eParticleGeometry> copy = static_cast<eParticleGeometry*>(cloner.cloneObject(geo.get()));
    EXPECT_EQ(copy->getTotalCount(), 0);
    EXPECT_EQ(copy->liveCount, 0);
    EXPECT_EQ(copy->dlistCompiled, 0);

    geo->setTotalCount(0);
    EXPECT_EQ(geo->liveCount, 0);
    EXPECT_EQ(geo->colors.items, nullptr);

    std::ostringstream text;
    geo->setTotalCount(3);
    geo->dump(text, 2);
    const std::string lines = text.str();
    EXPECT_EQ(lines.rfind("  [eParticleGeometry]: totalCount: 3\n  mem usage: [144] ptr(0x", 0), 0u) << lines;
}
