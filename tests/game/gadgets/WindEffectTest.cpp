// Meshes swaying in the wind: the per-vertex weights painted in the alpha,
// the constant push without waves, the phase axis along the longer side,
// nothing before the first restart, and a geo set changed under the
// modifier.
#include "GadgetWorld.h"

#include "game/gadgets/attach/WindEffect.h"
#include "engine/scene/TriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Vertex
{
    ePoint3 p;
    unsigned char alpha;
};

// A triangle-list mesh under parent with normals along +x.
eTriMesh* meshOf(eGroup* parent, const std::vector<Vertex>& vs, const char* name = "banner")
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->setVertexCount(int(vs.size()));
    for (size_t i = 0; i < vs.size(); ++i)
    {
        g->pointArray->items[i] = vs[i].p;
        g->normalArray->items[i] = ePoint3(1.0f, 0.0f, 0.0f);
        g->colorArray->items[i] = eRGBAColor{10, 20, 30, vs[i].alpha};
    }
    eTriMesh* m = new eTriMesh(eString(name), parent, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    m->setGeoSet(g);
    return m;
}

// A banner 100 wide in y, 50 high, with the weights 0, 0.2 and 1.
const std::vector<Vertex> kBanner = {{ePoint3(0, 0, 0), 0},     {ePoint3(0, 100, 0), 51}, {ePoint3(0, 0, 50), 255},
                                     {ePoint3(0, 100, 50), 255}, {ePoint3(0, 50, 25), 0},  {ePoint3(0, 50, 50), 51}};

void expectAt(const ePoint3& p, const ePoint3& q, const char* what, int i)
{
    EXPECT_NEAR(p.x, q.x, 1e-3f) << what << " " << i;
    EXPECT_NEAR(p.y, q.y, 1e-3f) << what << " " << i;
    EXPECT_NEAR(p.z, q.z, 1e-3f) << what << " " << i;
}

struct WindWorld : GadgetWorld
{
    eTriMesh* banner = nullptr;
    explicit WindWorld(const std::string& props) : GadgetWorld("  gadget eWindEffect wind\n" + props, false)
    {
        scene->setAsCurrent();
        banner = meshOf(actor, kBanner);
        begin();
    }
    eGeoSet* geo() const { return banner->getGeoSet(); }
    ePoint3 at(int i) const { return geo()->pointArray->items[i]; }
};
} // namespace

// With "minimalDisturbance" 1 both wave factors are 1: each vertex is pushed
// back along its normal by the horizontal power and down by the vertical
// one, times its weight, the same at every time. Alpha 0 stays put.
TEST(WindEffect, WeightsAndConstantPush)
{
    WindWorld w("  prop wind.minimalDisturbance = 1.0\n");
    eWindEffect* g = w.gadget<eWindEffect>();
    ASSERT_EQ(g->_modifiers.length(), 1);
    EXPECT_EQ(w.banner->getModifier(), g->_modifiers[0].get());
    for (int t = 0; t < 3; ++t)
    {
        w.frames(7);
        g->_modifiers[0]->evalState(w.geo());
        for (size_t i = 0; i < kBanner.size(); ++i)
        {
            const float wgt = float(kBanner[i].alpha) / 255.0f;
            const ePoint3 rest = kBanner[i].p;
            expectAt(w.at(int(i)), ePoint3(rest.x - 200.0f * wgt, rest.y, rest.z - 15.0f * wgt), "push", int(i));
            // The weights came out of the alpha, which now reads opaque.
            EXPECT_EQ(w.geo()->colorArray->items[i].a, 255);
            EXPECT_EQ(w.geo()->colorArray->items[i].g, 20);
        }
    }
}

// With waves, a weightless vertex still never moves, a full-weight one
// moves by at most the full amplitude and changes with time; the wave time
// is twice the scene clock.
TEST(WindEffect, WavesMoveOnlyWeightedVertices)
{
    WindWorld w("");
    eWindEffectModifier* m = w.gadget<eWindEffect>()->_modifiers[0].get();
    std::vector<float> xs;
    for (int t = 0; t < 5; ++t)
    {
        w.frames(10);
        m->evalState(w.geo());
        EXPECT_FLOAT_EQ(m->_time, 2.0f * w.scene->anim.getOuterTime());
        expectAt(w.at(0), kBanner[0].p, "alpha 0", t);
        expectAt(w.at(4), kBanner[4].p, "alpha 0", t);
        const ePoint3 p = w.at(2);
        EXPECT_LE(std::fabs(p.x), 200.0f + 1e-3f);
        EXPECT_LE(std::fabs(p.z - 50.0f), 15.0f + 1e-3f);
        xs.push_back(p.x);
    }
    EXPECT_NE(xs.front(), xs.back());
}

// The phases grow along the longer horizontal side: a mesh wider in y
// spreads them along y, one wider in x along x; the other axis barely
// matters.
TEST(WindEffect, PhasesAlongTheLongerSide)
{
    for (bool wideInY : {true, false})
    {
        std::vector<Vertex> vs;
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 2; ++k)
            {
                const float along = 100.0f * float(i), across = 10.0f * float(k);
                vs.push_back({wideInY ? ePoint3(across, along, 0.0f) : ePoint3(along, across, 0.0f), 255});
            }
        GadgetWorld w("", false);
        eTriMesh* mesh = meshOf(w.actor, vs);
        eRef<eWindEffectModifier> m = new eWindEffectModifier();
        m->setUp(mesh);
        ASSERT_EQ(m->_phases.length(), 10);
        float lastAlong = -1.0f;
        for (int i = 0; i < 5; ++i)
        {
            const float p0 = m->_phases[2 * i], p1 = m->_phases[2 * i + 1];
            EXPECT_GE(p0, 0.0f);
            EXPECT_LT(p0, 16.0f * 3.14159265f);
            if (i > 0)
            {
                EXPECT_GT(std::fabs(p0 - lastAlong), 20.0f * std::fabs(p1 - p0)) << wideInY << " " << i;
            }
            lastAlong = p0;
        }
    }
}

// Before the first restart the copied powers are 0: nothing moves. A geo set
// swapped in later is left alone, and one that grew is processed only as far
// as the tables go.
TEST(WindEffect, NothingBeforeRestartAndForeignGeoSets)
{
    GadgetWorld w("", false);
    eTriMesh* mesh = meshOf(w.actor, kBanner);
    eRef<eWindEffectModifier> m = new eWindEffectModifier();
    m->setUp(mesh);
    eGeoSet* g = mesh->getGeoSet();
    m->evalState(g);
    for (size_t i = 0; i < kBanner.size(); ++i)
        expectAt(g->pointArray->items[i], kBanner[i].p, "before restart", int(i));

    m->_horizontalPower = 200.0f;
    m->_minimalDisturbance = 1.0f;
    eTriMesh* other = meshOf(w.actor, kBanner, "other");
    m->evalState(other->getGeoSet());
    for (size_t i = 0; i < kBanner.size(); ++i)
        expectAt(other->getGeoSet()->pointArray->items[i], kBanner[i].p, "foreign", int(i));

    const int n = int(kBanner.size());
    g->setVertexCount(n + 3);
    for (int i = n; i < n + 3; ++i)
    {
        g->pointArray->items[i] = ePoint3(1.0f, 2.0f, 3.0f);
        g->normalArray->items[i] = ePoint3(1.0f, 0.0f, 0.0f);
    }
    m->evalState(g);
    expectAt(g->pointArray->items[2], ePoint3(-200.0f, 0.0f, 50.0f), "in the table", 2);
    for (int i = n; i < n + 3; ++i)
        expectAt(g->pointArray->items[i], ePoint3(1.0f, 2.0f, 3.0f), "past the table", i);
}

// An actor with no mesh stops; a mesh with packed vertex data is skipped
// with a warning.
TEST(WindEffect, SetUpReports)
{
    {
        GadgetWorld w("  gadget eWindEffect wind\n", false);
        w.scene->setAsCurrent();
        EXPECT_NE(FATAL_TEXT(w.begin()).find("eWindEffect in actor tester couldn't find any trimesh !"),
                  std::string::npos);
    }
    GadgetWorld w("  gadget eWindEffect wind\n", false);
    w.scene->setAsCurrent();
    meshOf(w.actor, kBanner);
    eTriMesh* packed = meshOf(w.actor, kBanner, "packed");
    const unsigned char bytes[18 * 6] = {};
    packed->getGeoSet()->setPackedVertexData(1, 18, 8, bytes, nullptr);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    w.begin();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("WARNING: eWindEffect tri mesh found packed, but has unsupported vertex format"),
              std::string::npos)
        << out;
    EXPECT_EQ(w.gadget<eWindEffect>()->_modifiers.length(), 1);
    EXPECT_EQ(packed->getModifier(), nullptr);
}
