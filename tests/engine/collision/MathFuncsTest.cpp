// Geometric helpers: the values and the edge cases callers rely on.
#include "engine/core/MathFuncs.h"
#include "engine/collision/PlaneSet.h"
#include "engine/core/Archive.h"
#include "engine/core/Box.h"
#include "engine/core/Matrix.h"
#include "engine/core/Plane.h"
#include "engine/core/Quat.h"
#include "support/TestSupport.h"

#include <cmath>

namespace {
const float kPi = 3.14159265358979f;

// Compares each component with an absolute tolerance, so a failure shows which axis is off.
void expectNear(const ePoint3& a, const ePoint3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(MathFuncs, ScalarsAndAngles)
{
    EXPECT_EQ(ease(0.3f, 0.0f, 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(ease(0.5f, 0.5f, 0.5f), 0.5f);
    // Parts that add up to 2 must give the same result as 0.5 and 0.5, which add up to 1.
    EXPECT_FLOAT_EQ(ease(0.2f, 1.0f, 1.0f), ease(0.2f, 0.5f, 0.5f));
    // An input exactly on the edge of the dead zone still gives zero.
    EXPECT_EQ(applyDeadZone(0.1f, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ(applyDeadZone(1.0f, 0.2f), 1.0f);
    // The range outside the zone is stretched back to full scale with the sign kept: (0.6 - 0.2) /
    // (1 - 0.2) = 0.5.
    EXPECT_FLOAT_EQ(applyDeadZone(-0.6f, 0.2f), -0.5f);
    // The result range is half open: pi itself wraps to -pi, so one direction never has two
    // values.
    EXPECT_FLOAT_EQ(normalizeAngle(kPi), -kPi);
    EXPECT_FLOAT_EQ(normalizeAngle(-kPi), -kPi);
    EXPECT_FLOAT_EQ(normalizeAngle(7.0f), 7.0f - 2.0f * kPi);
    // 0.75 is 1 - (1 - 0.5)^2. The next check needs a clamp, since the same formula at 1.5 would
    // give 0.75 again instead of 1.
    EXPECT_FLOAT_EQ(computePInterpFactor(0.5f, 2.0f), 0.75f);
    EXPECT_EQ(computePInterpFactor(1.5f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(computeFovYFromFovX(kPi / 2.0f, 1.0f), kPi / 2.0f);
}

TEST(MathFuncs, PointsAndAngles2D)
{
    EXPECT_FLOAT_EQ(length2D(ePoint3(3, 4, 100)), 5.0f);
    EXPECT_FLOAT_EQ(dist2D(ePoint3(1, 1, 0), ePoint3(4, 5, 9)), 5.0f);
    EXPECT_FLOAT_EQ(dist(ePoint3(0, 0, 0), ePoint3(2, 3, 6)), 7.0f);
    ePoint3 tiny(1e-9f, 0, 0), v(0, 3, 4);
    // A vector too short to normalise is refused and left as it was, so callers must look at the
    // return value.
    EXPECT_FALSE(ePoint3_unify(tiny));
    EXPECT_EQ(tiny.x, 1e-9f);
    EXPECT_TRUE(ePoint3_unify(v));
    expectNear(v, ePoint3(0, 0.6f, 0.8f));
    EXPECT_FLOAT_EQ(computePitch(ePoint3(1, 0, 1)), kPi / 4.0f);
    EXPECT_FLOAT_EQ(computeAngleX1Y0(ePoint3(0, 1, 0)), kPi / 2.0f);
    EXPECT_EQ(computeAngle2D(ePoint3(0, 0, 1), ePoint3(0, 0, -1)), 0.0f); // vertical vectors
    EXPECT_FLOAT_EQ(computeAngle2D(ePoint3(1, 0, 0), ePoint3(-2, 0, 0)), kPi);
    EXPECT_FLOAT_EQ(computeAngle2D(ePoint3(1, 0, 0), ePoint3(0, 5, 0)), kPi / 2.0f);
    ePoint3 h(0, 2, 7);
    // Heading +y is kept, but the old length and z are not: the result is a unit vector with z =
    // sin(30 degrees) = 0.5.
    setPitchToVec(h, kPi / 6.0f);
    expectNear(h, ePoint3(0, std::cos(kPi / 6.0f), 0.5f));
}

TEST(MathFuncs, RotationsTurnByMinusTheAngle)
{
    expectNear(rotateZ(ePoint3(1, 0, 0), kPi / 2.0f), ePoint3(0, -1, 0));
    ePoint3 r;
    rotateAxis(r, ePoint3(1, 0, 0), ePoint3(0, 0, 1), kPi / 2.0f);
    expectNear(r, ePoint3(0, -1, 0));
    // A quaternion holds the half angle, so a half turn gives z = sin(pi/2) = 1 and w = cos(pi/2)
    // = 0.
    const eQuat q = buildQuat(ePoint3(0, 0, 1), kPi);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    EXPECT_EQ(computeYaw(eQuat(0, 0, 0, 1)), 0.0f);
    const float d[2] = {1.0f, 0.0f};
    const eQuat yaw = buildYawQuatFromDir2D(d);
    EXPECT_NEAR(yaw.z, std::sin(kPi / 4.0f), 1e-6f);

    // The heading quaternion turns the object's -y axis onto the heading
    // and keeps its z axis up; it survives every branch of the matrix form.
    const ePoint3 headings[] = {ePoint3(1, 0, 0), ePoint3(0, -1, 0), ePoint3(-1, 0.2f, 0), ePoint3(0, 1, 0.5f),
                                ePoint3(0.3f, -0.2f, -0.9f)};
    for (const ePoint3& hd : headings)
    {
        const eQuat hq = buildFullQuatFromHeadingVec3D(hd);
        EXPECT_NEAR(hq.norm(), 1.0f, 1e-5f);
        // Some headings are not of unit length; only their direction counts, hence the normalised
        // expectation.
        expectNear(hq * ePoint3(0, -1, 0), hd.normalize(), 1e-5f);
        EXPECT_GE((hq * ePoint3(0, 0, 1)).z, 0.0f);
    }
}

TEST(MathFuncs, LinesSegmentsAndPlanes)
{
    ePoint3 out;
    findNearestPointOnLineSegement(out, ePoint3(1, 1, 1), ePoint3(1, 1, 1), ePoint3(5, 5, 5));
    expectNear(out, ePoint3(1, 1, 1));
    // The projection falls at x = 12, past the end, and is clamped to x = 10.
    findNearestPointOnLineSegement(out, ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(12, 3, 0));
    expectNear(out, ePoint3(10, 0, 0));

    // The lines are infinite: the answer x = 3 lies beyond the second point given for the first
    // line.
    EXPECT_TRUE(findClosestPointBetweenLinesOn1stLine(out, ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(3, -1, 5),
                                                      ePoint3(3, 1, 5)));
    expectNear(out, ePoint3(3, 0, 0));
    // A marker value, to show that parallel lines leave the output untouched.
    out = ePoint3(9, 9, 9);
    EXPECT_FALSE(findClosestPointBetweenLinesOn1stLine(out, ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0),
                                                       ePoint3(2, 1, 0)));
    expectNear(out, ePoint3(9, 9, 9));

    EXPECT_FALSE(line_sphere(ePoint3(-0.5f, 0, 0), ePoint3(0.5f, 0, 0), ePoint3(0.0f), 1.0f)); // wholly inside
    EXPECT_TRUE(line_sphere(ePoint3(0, 0, 0), ePoint3(3, 0, 0), ePoint3(0.0f), 1.0f));
    EXPECT_FALSE(line_sphere(ePoint3(0, 2, 0), ePoint3(3, 2, 0), ePoint3(0.0f), 1.0f));

    // Points on a plane satisfy n.p + d = 0, so a is z = 2, b is x = 3 and c is z = -5, parallel
    // to a.
    ePlane a(ePoint3(0, 0, 1), -2.0f), b(ePoint3(1, 0, 0), -3.0f), c(ePoint3(0, 0, 1), 5.0f);
    ePoint3 dir;
    ASSERT_TRUE(plane_plane(out, dir, a, b));
    EXPECT_NEAR(a.distance(out), 0.0f, 1e-6f);
    EXPECT_NEAR(b.distance(out), 0.0f, 1e-6f);
    // Only the axis is checked, as the direction may point either way along y.
    EXPECT_NEAR(std::fabs(dir.y), 1.0f, 1e-6f);
    EXPECT_FALSE(plane_plane(out, dir, a, c));

    ePlane pl;
    // The winding sets the normal: (1,0,0) x (0,1,0) = +z, and d = -2 puts the plane at z = 2.
    ASSERT_TRUE(ePlane_create(pl, ePoint3(0, 0, 2), ePoint3(1, 0, 2), ePoint3(0, 1, 2)));
    expectNear(pl.n, ePoint3(0, 0, 1));
    EXPECT_FLOAT_EQ(pl.d, -2.0f);
    // Collinear points span no plane. The output is still written: d goes from -2 to 0, so the
    // earlier plane is lost.
    EXPECT_FALSE(ePlane_create(pl, ePoint3(0, 0, 0), ePoint3(1, 1, 1), ePoint3(2, 2, 2)));
    EXPECT_EQ(pl.d, 0.0f);
}

TEST(PlaneSet, PointsAndSpheresAgainstAConvexRegion)
{
    // The unit slab 0 <= z <= 1: a point on a plane is inside, and a sphere
    // is out only when wholly on the negative side of some plane.
    ePlaneSet set;
    EXPECT_TRUE(set.isPtInside(ePoint3(1e6f, 0, 0))); // no planes: everything
    set.planes.add(ePoint4(0, 0, 1, 0));
    // The inside is where n.p + w >= 0; this plane reads 1 - z >= 0, the slab's top.
    set.planes.add(ePoint4(0, 0, -1, 1));
    EXPECT_TRUE(set.isPtInside(ePoint3(5, 5, 0)));
    EXPECT_TRUE(set.isPtInside(ePoint3(5, 5, 1)));
    EXPECT_FALSE(set.isPtInside(ePoint3(0, 0, -0.001f)));
    // The centre is 0.5 below the bottom plane, exactly one radius, and touching still counts. In
    // the next check the distance is 1 - 2 = -1, beyond the radius.
    EXPECT_TRUE(set.isSphInsideOrCrossing(eSphere(ePoint3(0, 0, -0.5f), 0.5f)));
    EXPECT_FALSE(set.isSphInsideOrCrossing(eSphere(ePoint3(0, 0, 2.0f), 0.5f)));

    // Through an archive and back.
    eArchive out;
    out.saveBegin(177, false);
    set.serialize(out);
    out.saveClose();
    eArchive in;
    in.loadFromMemory(out.data(), out.length(), "planes.ar");
    in.loadBegin(100, 177, false);
    ePlaneSet back;
    back.serialize(in);
    in.loadClose();
    // Stops the test here on a wrong count, before planes[1] is read.
    ASSERT_EQ(back.planes.count, 2);
    EXPECT_EQ(back.planes[1].w, 1.0f);
    EXPECT_EQ(back.planes[1].z, -1.0f);
}
