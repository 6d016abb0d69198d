// Bézier paths: evaluation and its continuation past the ends, the archive
// order of the control points, moving along a path by a distance, the nearest
// parameter, the knot passed, and the controller that follows a path.
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A straight spline from a to b with its control points at the thirds.
eSpline3D* straight(const ePoint3& a, const ePoint3& b)
{
    eSpline3D* s = new eSpline3D();
    const ePoint3 third = (b - a) / 3.0f;
    s->addKnot(a, a - third, a + third, eString("start"));
    s->addKnot(b, b - third, b + third, eString("end"));
    s->calculateSplineLength();
    return s;
}

void expectNear(const ePoint3& p, const ePoint3& q, float eps = 1e-4f)
{
    EXPECT_NEAR(p.x, q.x, eps);
    EXPECT_NEAR(p.y, q.y, eps);
    EXPECT_NEAR(p.z, q.z, eps);
}

// The tangent is taken by the segment's own parameter: for a straight segment
// with its control points at the thirds it is the chord.
TEST(Spline, StraightSplineMidpointTangentAndContinuation)
{
    eRef<eSpline3D> s = straight(ePoint3(0.0f), ePoint3(30.0f, 0.0f, 0.0f));
    expectNear(s->getValue(0.5f), ePoint3(15.0f, 0.0f, 0.0f));
    for (float u : {0.0f, 0.25f, 0.6f, 1.0f})
        expectNear(s->derivative(u), ePoint3(30.0f, 0.0f, 0.0f));
    // Past the ends the path goes on along its end tangents.
    expectNear(s->getValue(1.2f), ePoint3(30.0f, 0.0f, 0.0f) + s->derivative(1.0f) * 0.2f);
    expectNear(s->getValue(-0.1f), ePoint3(-3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(s->length, 30.0f, 1e-3f);
    EXPECT_FALSE(s->isLooped());
}

TEST(Spline, FewKnots)
{
    eRef<eSpline3D> s = new eSpline3D();
    expectNear(s->getValue(0.5f), ePoint3(0.0f));
    s->addKnot(ePoint3(1.0f, 2.0f, 3.0f), ePoint3(0.0f), ePoint3(0.0f), eString("only"));
    expectNear(s->getValue(0.7f), ePoint3(1.0f, 2.0f, 3.0f));
    expectNear(s->derivative(0.7f), ePoint3(0.0f));
    eRef<eBezierSplineNode> node = new eBezierSplineNode();
    node->addSpline(s);
    ePoint3 out(7.0f);
    EXPECT_EQ(node->integrate(0.25f, 10.0f, out, 0.01f, false), 0.25f);
    EXPECT_EQ(node->getNaviPoint(0.0f, 0.5f), "only");
}

TEST(Spline, AddKnotTakesTheIncomingControlPointFirst)
{
    eRef<eSpline3D> s = new eSpline3D();
    s->addKnot(ePoint3(1.0f, 1.0f, 1.0f), ePoint3(2.0f, 2.0f, 2.0f), ePoint3(3.0f, 3.0f, 3.0f), eString("k"));
    EXPECT_EQ(s->knots[0].inCtrl.x, 2.0f);
    EXPECT_EQ(s->knots[0].outCtrl.x, 3.0f);
    s->length = 4.0f;
    std::vector<unsigned char> bytes = saveRoot(s, 177);
    // The knot is stored as pos, then the incoming, then the outgoing point.
    std::vector<float> expected = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    std::vector<unsigned char> run(expected.size() * 4);
    std::memcpy(run.data(), expected.data(), run.size());
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), run.begin(), run.end()), bytes.end());
    eRef<eSpline3D> back = loadRootAs<eSpline3D>(bytes, 139, 177);
    ASSERT_EQ(back->knots.count, 1);
    EXPECT_EQ(back->knots[0].inCtrl.y, 2.0f);
    EXPECT_EQ(back->knots[0].outCtrl.z, 3.0f);
    EXPECT_EQ(back->knots[0].name, "k");
    EXPECT_EQ(back->length, 4.0f);
}

struct SplineNodeFixture : ::testing::Test
{
    SplineNodeFixture()
    {
        // The path stands 100 up the y axis through its transform.
        place = new eTransform(eString("place"), scene);
        place->setPos(ePoint3(0.0f, 100.0f, 0.0f));
        place->update(nullptr, 0.0f, 0.0f, &scene->localSRP, true);
        node = new eBezierSplineNode();
        node->setName(eString("path"));
        node->attachTo(place, -1);
    }
    eRef<eScene> scene = new eScene();
    eTransform* place;
    eBezierSplineNode* node;
};

TEST_F(SplineNodeFixture, IntegrateAlongThePath)
{
    node->addSpline(straight(ePoint3(0.0f), ePoint3(50.0f, 0.0f, 0.0f)));
    ePoint3 out(0.0f);
    float t = node->integrate(0.1f, 20.0f, out, 0.001f, false);
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    expectNear(out, ePoint3(25.0f, 0.0f, 0.0f), 0.01f);
    t = node->integrate(0.5f, -10.0f, out, 0.001f, true);
    EXPECT_NEAR(t, 0.3f, 1e-4f);
    // Distance 0 bisects back towards t0.
    t = node->integrate(0.5f, 0.0f, out, 0.01f, false);
    EXPECT_NEAR(t, 0.5f, 1e-3f);
    expectNear(out, ePoint3(25.0f, 0.0f, 0.0f), 0.01f);

    // Past the end of a spline of length 50 the bracket runs out of range:
    // a warning, the last parameter tried, out left alone.
    out = ePoint3(-1.0f);
    testing::internal::CaptureStdout();
    t = node->integrate(0.5f, 500.0f, out, 0.01f, false);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(t, 1.5f, 1e-4f);
    EXPECT_EQ(text, "WARNING: eBezierSplineNode::integrate: DEADLOCK... lo/hi out of range. Broken...\n");
    expectNear(out, ePoint3(-1.0f));
}

TEST_F(SplineNodeFixture, LoopedPathsWrap)
{
    // A loop round a square of side 30: four straight sides.
    eSpline3D* s = new eSpline3D();
    const ePoint3 corners[5] = {ePoint3(0, 0, 0), ePoint3(30, 0, 0), ePoint3(30, 30, 0), ePoint3(0, 30, 0),
                                ePoint3(0, 0, 0)};
    for (int i = 0; i < 5; ++i)
    {
        const ePoint3 back = i > 0 ? corners[i] + (corners[i - 1] - corners[i]) / 3.0f : corners[i];
        const ePoint3 ahead = i < 4 ? corners[i] + (corners[i + 1] - corners[i]) / 3.0f : corners[i];
        s->addKnot(corners[i], back, ahead, eString(std::string(1, char('A' + i)).c_str()));
    }
    s->calculateSplineLength();
    node->addSpline(s);
    ASSERT_TRUE(s->isLooped());
    ePoint3 out;
    // Distances are straight lines from the start: from the middle of the
    // last side, 30 away is on the first side, past the corner (the
    // parameter wraps across 1).
    float t = node->integrate(0.875f, 30.0f, out, 0.001f, false);
    const float x = std::sqrt(30.0f * 30.0f - 15.0f * 15.0f);
    EXPECT_NEAR(t, x / 30.0f * 0.25f, 1e-4f);
    expectNear(out, ePoint3(x, 0.0f, 0.0f), 0.01f);

    EXPECT_EQ(node->getNaviPoint(0.1f, 0.2f), "");
    EXPECT_EQ(node->getNaviPoint(0.2f, 0.3f), "B");
    EXPECT_EQ(node->getNaviPoint(0.0f, 0.1f), "A");
    EXPECT_EQ(node->getNaviPoint(0.3f, 0.2f), "E");
}

TEST_F(SplineNodeFixture, WorldPointsAndNearestParameter)
{
    node->addSpline(straight(ePoint3(0.0f), ePoint3(40.0f, 0.0f, 0.0f)));
    expectNear(node->getWSPoint(0.25f), ePoint3(10.0f, 100.0f, 0.0f));
    expectNear(node->getWSDeriv(0.25f), ePoint3(40.0f, 0.0f, 0.0f));
    EXPECT_NEAR(node->findNearestPoint(ePoint3(30.0f, 105.0f, 0.0f), 0.01f, true), 0.75f, 0.01f);
    EXPECT_NEAR(node->findNearestPoint(ePoint3(8.0f, 100.0f, 0.0f), 0.01f, false), 0.2f, 0.02f);
}

TEST_F(SplineNodeFixture, BoundsFromTheKnots)
{
    testing::internal::CaptureStdout();
    eBox3 box(ePoint3(1.0f), ePoint3(2.0f));
    node->computeBoxBound(box);
    node->computeBoxBound(box);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: eBezierSplineNode: $/place/path has no splines.\n");
    EXPECT_EQ(box.min.x, 1.0f);
    node->recomputeSphBound();
    EXPECT_LT(node->getSphBound().radius, 0.0f);

    node->addSpline(straight(ePoint3(0.0f), ePoint3(30.0f, 40.0f, 0.0f)));
    node->recomputeSphBound();
    expectNear(node->getSphBound().centre, ePoint3(15.0f, 20.0f, 0.0f));
    EXPECT_NEAR(node->getSphBound().radius, 25.0f, 1e-4f);

    eRef<eBezierSplineNode> loose = new eBezierSplineNode();
    loose->addSpline(node->getSpline());
    eRef<eBezierSplineNode> back = loadRootAs<eBezierSplineNode>(saveRoot(loose, 177), 139, 177);
    ASSERT_TRUE(back->getSpline());
    EXPECT_EQ(back->getSpline()->knots.count, 2);
    EXPECT_TRUE(back->flags & eNode::D3);
}

TEST_F(SplineNodeFixture, PathControllerFollowsTheParameter)
{
    node->addSpline(straight(ePoint3(0.0f), ePoint3(30.0f, 0.0f, 0.0f)));
    eRef<ePathConstrainCtrl> ctrl = new ePathConstrainCtrl();
    eFloatLeafCtrl* percent = new eFloatLeafCtrl();
    percent->defaultValue = 0.5f;
    ctrl->path = node;
    ctrl->percentCtrl = percent;
    EXPECT_TRUE(ctrl->isAnimated());
    expectNear(ctrl->getValue(3.0f), ePoint3(15.0f, 0.0f, 0.0f));
    // A parameter that is not a number counts as 0, with one warning.
    percent->defaultValue = std::numeric_limits<float>::quiet_NaN();
    testing::internal::CaptureStdout();
    expectNear(ctrl->getValue(0.0f), ePoint3(0.0f));
    ctrl->getValue(0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("WARNING: ONCE: percentVal is NAN"), 0u);
}

} // namespace
