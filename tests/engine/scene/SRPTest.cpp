/*
 * Builds scale-rotation-position transforms and checks the algebra that the rest of the engine
 * leans on. Points are the common measure: composition, inverse and both matrix forms are each
 * judged by where they send a point, within a small tolerance. Equality, the archive bytes and the
 * printed text are compared exactly instead, since one changed bit matters there. The helpers at
 * the top supply the shared test transforms and the tolerant comparisons.
 */
#include "engine/core/Archive.h"
#include "engine/scene/SRP.h"
#include "support/TestSupport.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace {

const float kTol = 1e-5f;

// Angles here are integers with 65536 to a full turn: 16384 is 90 degrees, 8192 is 45 and -5000 is
// a little over 27 degrees backwards.
eQuat turnZ(int units)
{
    return eQuat(eAxisAngle(ePoint3(0, 0, 1), units, true));
}

eSRP make(const eQuat& r, const ePoint3& p, float s)
{
    return eSRP(r, p, s);
}

void expectNear(const ePoint3& a, const ePoint3& b, float tol = kTol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The sign of w is dropped because q and -q are the same rotation, and a composed result may come
// out as either.
void expectNearIdentity(const eSRP& t)
{
    EXPECT_NEAR(t.scale, 1.0f, kTol);
    expectNear(t.position, ePoint3(0.0f));
    EXPECT_NEAR(std::fabs(t.rotation.w), 1.0f, kTol);
    expectNear(ePoint3(t.rotation.x, t.rotation.y, t.rotation.z), ePoint3(0.0f));
}

// A transform with every part in use.
eSRP general()
{
    eQuat r(eAxisAngle(ePoint3(1, 2, 3), 7000, false));
    return make(r, ePoint3(4, -5, 6), 1.5f);
}

} // namespace

TEST(SRP, CompositionAppliesLeftFirst)
{
    eSRP a = make(eQuat(0, 0, 0, 1), ePoint3(1, 0, 0), 1.0f);
    eSRP b = make(turnZ(16384), ePoint3(0.0f), 1.0f);
    ePoint3 origin(0.0f);
    // Under a + b the origin first moves to (1, 0, 0) and is then turned by b. Under b + a the
    // turn leaves the origin where it is, so only the move shows.
    expectNear((a + b) * origin, b * ePoint3(1, 0, 0));
    expectNear((b + a) * origin, ePoint3(1, 0, 0));

    eSRP t = general(), u = make(turnZ(-5000), ePoint3(-1, 2, 0.5f), 0.25f);
    ePoint3 p(0.3f, -7, 2);
    expectNear((t + u) * p, u * (t * p), 1e-4f);

    eSRP c;
    eSRP::concat(c, u, t); // t first, then u
    EXPECT_EQ(c, t + u);
    eSRP l;
    // As with concat, the output comes first and the operands are in the reverse of the operator's
    // order: localize(l, u, t) equals t - u.
    eSRP::localize(l, u, t);
    EXPECT_EQ(l, t - u);
}

TEST(SRP, InverseUndoesTheTransform)
{
    eSRP t = general();
    expectNearIdentity(t + t.inverse());
    expectNearIdentity(t - t);
    EXPECT_TRUE(eSRP_isIdentity(eSRP(eCtorIDENTITY)));

    ePoint3 p(2, 3, -4);
    // The tolerance is ten times wider than the default, since two transforms in a row add up
    // their rounding errors.
    expectNear(t.inverse() * (t * p), p, 1e-4f);
    // a - b is a + b.inverse().
    eSRP u = make(turnZ(9000), ePoint3(1, 1, 1), 2.0f);
    eSRP d = t - u, e = t + u.inverse();
    expectNear(d * p, e * p, 1e-4f);
}

TEST(SRP, MatricesAgreeWithThePointTransform)
{
    eSRP t = general();
    ePoint3 p(0.5f, -1.25f, 3);
    ePoint3 viaMatrix, back;
    t.toMatrix4().xform43(viaMatrix, p);
    expectNear(viaMatrix, t * p, 1e-4f);
    t.toInverseMatrix4().xform43(back, viaMatrix);
    expectNear(back, p, 1e-4f);
    // An affine matrix must hold exactly 1 and 0 in these two places, so no tolerance is given.
    EXPECT_EQ(t.toMatrix4()[15], 1.0f);
    EXPECT_EQ(t.toMatrix4()[3], 0.0f);
}

TEST(SRP, ZeroScaleHasNoInverseMatrix)
{
    eSRP t = make(turnZ(100), ePoint3(1, 2, 3), 0.0f);
    // Capturing has to start before the call, because the warning is printed while the inverse is
    // being made. The fallback result is the identity matrix, compared bit-exact below.
    testing::internal::CaptureStdout();
    eMatrix4 m = t.toInverseMatrix4();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "WARNING: eSRP::toInverseMatrix4(): zero scale: 0.000000000\n");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], eMatrix4::identityMatrix[i]);
}

TEST(SRP, SpheresAndBoxes)
{
    eSRP t = make(eQuat(0, 0, 0, 1), ePoint3(1, 2, 3), -3.0f);
    eSphere s;
    eSRP_xform(t, s, eSphere(ePoint3(1, 0, 0), 2.0f));
    // A negative scale mirrors the centre but must not give a negative radius: 2 * |-3| = 6, while
    // the centre's x is 1 * -3 + 1 = -2.
    EXPECT_EQ(s.radius, 6.0f);
    expectNear(s.centre, ePoint3(-2, 2, 3));

    // A 45-degree turn about z widens the unit box to half-extents (sqrt 2,
    // sqrt 2, 1), then scale 2 and the position.
    eSRP r = make(turnZ(8192), ePoint3(10, 0, 0), 2.0f);
    eBox3 b = r * eBox3(ePoint3(-1), ePoint3(1));
    const float h = 2.0f * std::sqrt(2.0f);
    expectNear(b.min, ePoint3(10 - h, -h, -2));
    expectNear(b.max, ePoint3(10 + h, h, 2));
}

TEST(SRP, IdentityTestAndEquality)
{
    struct Case
    {
        eSRP t;
        bool identity;
    };
    // The tolerance is not the same for each part: a position off by 0.0000005 still counts as
    // identity, while a scale one float step above 1 and a rotation component of 0.00001 do not.
    const Case cases[] = {
        {eSRP(eCtorIDENTITY), true},
        {make(eQuat(0, 0, 0, -1), ePoint3(0.0f), 1.0f), false}, // the same rotation, but not the identity
        {make(eQuat(0, 0, 0, 1), ePoint3(0.0f), 1.0000001f), false},
        {make(eQuat(0, 0, 0, 1), ePoint3(0.0000005f, 0, 0), 1.0f), true},
        {make(eQuat(0, 0.00001f, 0, 1), ePoint3(0.0f), 1.0f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eSRP_isIdentity(c.t), c.identity);

    eSRP a = general(), b = general();
    EXPECT_TRUE(a == b);
    b.rotation.w = -b.rotation.w;
    EXPECT_TRUE(a != b);
    b = a;
    // One float step is the smallest possible change, so this shows that equality has no
    // tolerance.
    b.scale = std::nextafter(a.scale, 2.0f);
    EXPECT_TRUE(a != b);
}

TEST(SRP, ArchivesScaleFirst)
{
    eSRP id(eCtorIDENTITY), t = general();
    eArchive ar;
    ar.saveBegin(177, false);
    ar << id << t;
    ar.saveClose();
    std::vector<unsigned char> b(ar.data(), ar.data() + ar.length());
    // A 12-byte header comes first, then 32 bytes for each transform: eight floats.
    ASSERT_EQ(b.size(), 12u + 64u);
    // 00 00 80 3F is 1.0f in little-endian order. The first is the scale, the second the
    // rotation's w.
    const unsigned char identity[32] = {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 12, b.begin() + 44), std::vector<unsigned char>(identity, identity + 32));

    eArchive in;
    in.loadFromMemory(b.data(), b.size());
    in.loadBegin(177, 177, false);
    eSRP a, c;
    in << a << c;
    in.loadClose();
    EXPECT_EQ(a, id);
    EXPECT_EQ(c, t);
}

TEST(SRP, TextForm)
{
    std::ostringstream os;
    os << make(turnZ(16384), ePoint3(1, 2, 3), 2.0f);
    std::ostringstream q, axis;
    eQuat r = turnZ(16384);
    eAxisAngle aa(r);
    q << r;
    axis << aa.axis;
    // The expected text borrows the stream operators of the quaternion and the axis, so only the
    // order, the brackets and the angle in degrees are fixed here.
    EXPECT_EQ(os.str(), "[ 2, " + q.str() + ", (" + axis.str() + ", 90), (1, 2, 3) ]");
}
