// The per-agent locator: it follows its agent across shared edges, clamps
// where it may not go on, and passes positions through while not placed or
// when its remembered point has left its triangle.
#include "game/ai/NaviFixtures.h"

#include "game/ai/navi/NaviLocator.h"
#include "support/TestSupport.h"

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST_F(NaviWorldTest, LocatorWalksAcrossEdges)
{
    NaviCacheModel m = squareModel(2);
    load(m);
    eNaviLocator loc;
    EXPECT_EQ(loc.getMesh(), nullptr);
    EXPECT_EQ(loc.setPos(ePoint3(1, 2, 3), nullptr), ePoint3(1, 2, 3));
    EXPECT_EQ(loc._oldPos, ePoint3(1, 2, 3));

    loc.init(ePoint3(600, 200, 50));
    EXPECT_EQ(loc.getMesh(), mesh(0));
    EXPECT_EQ(loc._naviInfo._triId, 0);
    EXPECT_EQ(loc.setPos(ePoint3(700, 100, 9), nullptr), ePoint3(700, 100, 0));
    EXPECT_EQ(loc.setPos(ePoint3(100, 900, 3), nullptr), ePoint3(100, 900, 0));
    EXPECT_EQ(loc._naviInfo._triId, 1);
    EXPECT_TRUE(loc.insideTri(ePoint3(0, 0, 0), 1)); // a corner counts as inside
    expectNear(loc.centerTri(1), ePoint3(333.3333f, 666.6667f, 0));

    // Over a boundary edge: held on the mesh side, the edge's nearest point
    // moved 0.5 towards the triangle's centre.
    g_naviOnce.locatorClamp = true;
    CaptureStdout();
    const ePoint3 held = loc.setPos(ePoint3(-20, 500, 0), nullptr);
    const std::string text = GetCapturedStdout();
    EXPECT_EQ(text.rfind("ONCE: eNaviLocator::setPos() - moveToBoundary: _oldPos=(100, 900, 0), newPos=(-20, 500, 0), actor=", 0), 0u);
    expectNear(held, ePoint3(0, 500, 0) + (ePoint3(333.3333f, 666.6667f, 0) - ePoint3(0, 500, 0)).normalize() * 0.5f);
    EXPECT_EQ(loc._naviInfo._triId, 1);
    CaptureStdout();
    loc.setPos(ePoint3(-20, 500, 0), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(NaviWorldTest, LocatorAndSlimPassages)
{
    NaviCacheModel m = squareModel(2, 0, NAVI_SURFACE_SLIM);
    load(m);
    eNaviLocator wide;
    wide.setSlim(false);
    wide.init(ePoint3(700, 100, 0));
    CaptureStdout();
    const ePoint3 held = wide.setPos(ePoint3(100, 900, 0), nullptr);
    GetCapturedStdout();
    EXPECT_EQ(wide._naviInfo._triId, 0);
    // The closed neighbour's candidate: the shared edge's middle moved in.
    expectNear(held, ePoint3(500, 500, 0) + ePoint3(0.5f, -0.5f, 0).normalize() * 0.1f);

    eNaviLocator slim;
    slim.init(ePoint3(700, 100, 0));
    EXPECT_EQ(slim.setPos(ePoint3(100, 900, 0), nullptr), ePoint3(100, 900, 0));
    EXPECT_EQ(slim._naviInfo._triId, 1);
}

// A clamp that finds nothing keeps the mesh with triangle 0.
TEST_F(NaviWorldTest, LocatorKeepsItsMeshWhenTheClampFindsNothing)
{
    NaviCacheModel m = squareModel(2, NAVI_SURFACE_SLIM, NAVI_SURFACE_SLIM);
    load(m);
    eNaviLocator loc;
    loc.init(ePoint3(100, 900, 0));
    ASSERT_EQ(loc._naviInfo._triId, 1);
    loc.setSlim(false);
    CaptureStdout();
    EXPECT_EQ(loc.setPos(ePoint3(-50, 900, 0), nullptr), ePoint3(-50, 900, 0));
    GetCapturedStdout();
    EXPECT_EQ(loc.getMesh(), mesh(0));
    EXPECT_EQ(loc._naviInfo._triId, 0);
}

TEST_F(NaviWorldTest, LocatorWithAStalePointPassesThrough)
{
    NaviCacheModel m = squareModel(1);
    load(m);
    eNaviLocator loc;
    loc.init(ePoint3(700, 100, 0));
    loc._oldPos = ePoint3(100, 900, 0); // moved without the locator
    g_naviOnce.locatorStale = g_naviOnce.locatorTri = true;
    CaptureStdout();
    EXPECT_EQ(loc.setPos(ePoint3(50, 800, 4), nullptr), ePoint3(50, 800, 4));
    EXPECT_EQ(loc.setPos(ePoint3(50, 800, 4), nullptr), ePoint3(50, 800, 4));
    EXPECT_EQ(GetCapturedStdout(),
              "eNaviLocator::setPos() - !insideTri(_oldPos, _naviInfo._triId): _oldPos=(100, 900, 0), newPos=(50, 800, "
              "4), actor=\neNaviLocator::Triangle:  v0: (0, 0, 0), v1: (1000, 0, 0) v2: (1000, 1000, 0)\n");
    EXPECT_EQ(loc._oldPos, ePoint3(100, 900, 0));
    EXPECT_EQ(loc._naviInfo._triId, 0);
}
