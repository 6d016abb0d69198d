#include "engine/core/Box.h"
#include "engine/core/EulerAngles.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Matrix.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/core/SinTable.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

const float kEps = 1e-5f;
const float kRoot2 = 1.41421356f;
const float kHalfRoot2 = 0.70710678f;

void expectNear(const ePoint3& a, const ePoint3& b, float eps = kEps)
{
    EXPECT_TRUE(a.equals(b, eps)) << a << " vs " << b;
}

void expectNear(const eQuat& a, const eQuat& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

void expectNear(const eMatrix4& a, const eMatrix4& b, float eps = kEps)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

template <class T>
std::string text(const T& v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

eQuat rot(float ax, float ay, float az, int angle)
{
    return eQuat(eAxisAngle(ePoint3(ax, ay, az), angle, false));
}

} // namespace

TEST(Math, FloatToIntSaturatesLikeTheConsole)
{
    struct Case
    {
        float in;
        int out;
    } cases[] = {
        {0.0f, 0},           {1.9f, 1},          {-1.9f, -1},
        {2147483520.0f, 2147483520}, {3e9f, INT_MAX},    {-3e9f, INT_MIN},
        {1e30f, INT_MAX},    {-1e30f, INT_MIN},  {std::numeric_limits<float>::infinity(), INT_MAX},
        {std::numeric_limits<float>::quiet_NaN(), INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eFloatToInt(c.in), c.out) << c.in;
    EXPECT_EQ(eFloatToInt(-2147483649.0), INT_MIN);
    EXPECT_EQ(eFloatToInt(2147483647.5), INT_MAX);
}

// A stored float made a count: truncated, held in the range asked for, NaN
// counted as 0 (the end of the range nearer 0 when 0 is outside it).
TEST(Math, StoredFloatToIntHoldsItsRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in;
        int lo, hi, out;
    } cases[] = {
        {2.9f, 0, 5, 2},        {-0.5f, 0, 5, 0},         {7.5f, 0, 5, 5},      {nan, 0, 5, 0},
        {nan, 3, 9, 3},         {nan, -9, -3, -3},        {inf, 0, 255, 255},   {-inf, 0, 255, 0},
        {nan, INT_MIN, INT_MAX, 0}, {3e9f, INT_MIN, INT_MAX, INT_MAX}, {-1e30f, INT_MIN, INT_MAX, INT_MIN},
        {-2.9f, INT_MIN, INT_MAX, -2}, {1e30f, -2000000000, 2000000000, 2000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eStoredFloatToInt(c.in, c.lo, c.hi), c.out) << c.in << " in " << c.lo << ".." << c.hi;
    EXPECT_EQ(eStoredFloatToInt(nan), 0);
    EXPECT_EQ(eStoredFloatToInt(-7.99f), -7);
}

TEST(Math, PointBasics)
{
    expectNear(ePoint3(3, 0, 4).normalize(), ePoint3(0.6f, 0, 0.8f));
    ePoint3 zero(0.0f);
    EXPECT_EQ(zero.normalize().x, 0.0f);
    EXPECT_EQ(zero.normalize().z, 0.0f);
    ePoint3 p(0, 2, 0);
    p.unify();
    expectNear(p, ePoint3(0, 1, 0));
    EXPECT_FLOAT_EQ(ePoint3(1, 2, 3) % ePoint3(4, 5, 6), 32.0f);
    expectNear(ePoint3(2, 4, 8) / 2.0f, ePoint3(1, 2, 4));
    EXPECT_FLOAT_EQ(ePoint3(1, 2, 2).length(), 3.0f);
    EXPECT_TRUE(ePoint3(1, 1, 1).equals(ePoint3(1.5f, 0.5f, 1), 0.5f));
    EXPECT_FALSE(ePoint3(1, 1, 1).equals(ePoint3(1.6f, 1, 1), 0.5f));
    EXPECT_FLOAT_EQ(ePoint4(1, 2, 3, 4).norm(), 30.0f);
    EXPECT_EQ(text(ePoint3(1, -2, 0.5f)), "(1, -2, 0.5)");
    EXPECT_EQ(text(ePoint2(1, 2) * ePoint2(3, 4)), "(3, 8)");
    EXPECT_EQ(text(eQuat::identityQuat), "(0, 0, 0, 1)");
}

TEST(Math, AxisAngleToQuaternion)
{
    const ePoint3 z(0, 0, 1);
    struct Case
    {
        int angle;
        eQuat expected;
    } cases[] = {
        {16384, eQuat(0, 0, kHalfRoot2, kHalfRoot2)}, // a quarter turn
        {65536, eQuat(0, 0, 0, 1)},                   // a full turn is the identity
        {98304, eQuat(0, 0, 1, -4.371139e-08f)},             // taken modulo one turn
        {0, eQuat::identityQuat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        eQuat q(eAxisAngle(z, c.angle, true));
        expectNear(q, c.expected);
    }
    // 98304 and 32768 give the very same bits.
    eQuat a(eAxisAngle(z, 98304, true)), b(eAxisAngle(z, 32768, true));
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.z, b.z);

    // The axis is normalised unless the caller says it is; zero stays zero.
    expectNear(eAxisAngle(ePoint3(0, 0, 5), 0, false).axis, z);
    EXPECT_EQ(eAxisAngle(ePoint3(0, 0, 5), 0, true).axis.z, 5.0f);
    EXPECT_EQ(eAxisAngle(ePoint3(0.0f), 0, false).axis.x, 0.0f);
    EXPECT_EQ(eAxisAngle::identity.axis.x, 1.0f);
    EXPECT_EQ(eAxisAngle::identity.angle, 0);
}

TEST(Math, QuaternionToAxisAngle)
{
    eAxisAngle aa(eQuat(0, 0, kHalfRoot2, kHalfRoot2));
    expectNear(aa.axis, ePoint3(0, 0, 1));
    EXPECT_NEAR(aa.angle, 16384, 2);
    EXPECT_EQ(aa.angle % 2, 0); // always an even number of units

    eAxisAngle none(eQuat::identityQuat);
    expectNear(none.axis, ePoint3(0, 0, 1));
    EXPECT_EQ(none.angle, 0);

    // A w just above 1 has no arc cosine: the angle comes out 0, not garbage,
    // and no domain error is left behind for a later fatal report.
    errno = 0;
    eAxisAngle over(eQuat(0.001f, 0, 0, 1.0000001f));
    EXPECT_EQ(over.angle, 0);
    EXPECT_EQ(errno, 0);
}

TEST(Math, ProductsAgreeBetweenQuaternionsAndMatrices)
{
    eQuat a = rot(1, 2, 3, 5000), b = rot(-2, 0.5f, 1, 12000);
    // The matrix of a (x) b is eMatrix4(b) * eMatrix4(a).
    expectNear(eMatrix4(a * b), eMatrix4(b) * eMatrix4(a));
    // Turning by a (x) b is turning by a, then by b.
    ePoint3 p(1, -4, 2.5f);
    expectNear((a * b) * p, b * (a * p), 1e-4f);
    // xform is the matrix's point transform, bit for bit.
    ePoint3 viaMatrix, viaQuat;
    eMatrix4(a).xform43(viaMatrix, p);
    a.xform(viaQuat, p);
    EXPECT_EQ(viaMatrix.x, viaQuat.x);
    EXPECT_EQ(viaMatrix.y, viaQuat.y);
    EXPECT_EQ(viaMatrix.z, viaQuat.z);
    // Division is the product with the conjugate; a / a is the identity.
    expectNear(a / a, eQuat::identityQuat);
    expectNear(a * a.inverse(), eQuat::identityQuat);
    // The inverse divides by the squared length; division by a float scales.
    expectNear(eQuat(0, 0, 0, 2).inverse(), eQuat(0, 0, 0, 0.5f));
    expectNear(eQuat(2, 4, 6, 8) / 2.0f, eQuat(1, 2, 3, 4));

    // A quarter turn about z, in this engine's sense: x goes to -y.
    expectNear(rot(0, 0, 1, 16384) * ePoint3(1, 0, 0), ePoint3(0, -1, 0));

    // Matrix product: b applied first, then this.
    eMatrix4 t = eMatrix4::identityMatrix;
    t[12] = 10;
    eMatrix4 r(rot(0, 0, 1, 16384));
    ePoint3 q;
    (t * r).xform43(q, ePoint3(1, 0, 0));
    expectNear(q, ePoint3(10, -1, 0));
    eMatrix4 m;
    m.multiply(r, t);
    m.xform43(q, ePoint3(1, 0, 0));
    expectNear(q, ePoint3(0, -11, 0));
}

// The matrix of a quarter turn about each axis, row by row (row vectors:
// a point is turned by p * M).
TEST(Math, MatrixOfAQuaternion)
{
    struct Row
    {
        eQuat q;
        float m[9];
    };
    const float h = kHalfRoot2;
    const Row rows[] = {
        {eQuat(0, 0, 0, 1), {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {eQuat(h, 0, 0, h), {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {eQuat(0, h, 0, h), {0, 0, 1, 0, 1, 0, -1, 0, 0}},
        {eQuat(0, 0, h, h), {0, -1, 0, 1, 0, 0, 0, 0, 1}},
        {eQuat(0.5f, 0.5f, 0.5f, 0.5f), {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    };
    for (const Row& r : rows)
    {
        const eMatrix4 m(r.q);
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(m[4 * i + j], r.m[3 * i + j], kEps) << r.q << " row " << i << " column " << j;
            EXPECT_EQ(m[4 * i + 3], 0.0f);
            EXPECT_EQ(m[12 + i], 0.0f);
        }
        EXPECT_EQ(m[15], 1.0f);
    }
}

// Roll, pitch and yaw of a rotation: the angles about y, x and z of its
// matrix (order word 0x61), each negated, so that Qy(-roll) (x) Qx(-pitch)
// (x) Qz(-yaw) gives them back; at a pitch of +-90 degrees yaw reads 0 and
// the roll carries roll +- yaw.
TEST(Math, EulerAnglesOfRotations)
{
    auto about = [](int axis, float a) {
        ePoint3 v(0.0f);
        (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = std::sin(a / 2.0f);
        return eQuat(v.x, v.y, v.z, std::cos(a / 2.0f));
    };
    auto made = [&](float roll, float pitch, float yaw) {
        return about(1, -roll) * about(0, -pitch) * about(2, -yaw);
    };
    const float quarter = 1.57079633f;
    struct Row
    {
        const char* what;
        eQuat q;
        ePoint3 angles;
    };
    const Row rows[] = {
        {"identity", eQuat::identityQuat, ePoint3(0.0f)},
        {"0.3 about z", about(2, 0.3f), ePoint3(0.0f, 0.0f, -0.3f)},
        {"0.3 about y", about(1, 0.3f), ePoint3(-0.3f, 0.0f, 0.0f)},
        {"0.3 about x", about(0, 0.3f), ePoint3(0.0f, -0.3f, 0.0f)},
        {"all three", made(0.3f, 0.2f, -0.5f), ePoint3(0.3f, 0.2f, -0.5f)},
        {"large angles", made(-1.0f, 0.7f, 2.5f), ePoint3(-1.0f, 0.7f, 2.5f)},
        {"steep pitch", made(0.1f, -1.2f, -3.0f), ePoint3(0.1f, -1.2f, -3.0f)},
        {"pitch +90", made(0.3f, quarter, 0.4f), ePoint3(0.7f, quarter, 0.0f)},
        {"pitch +90, yaw only", made(0.0f, quarter, 0.4f), ePoint3(0.4f, quarter, 0.0f)},
        {"pitch -90", made(0.3f, -quarter, 0.4f), ePoint3(-0.1f, -quarter, 0.0f)},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        const ePoint3 a = computeEulerRPY(r.q);
        expectNear(a, r.angles, 1e-4f);
        eEulerAngles e(0x61);
        e.fromMatrix(eMatrix4(r.q));
        EXPECT_EQ(e.x, a.x);
        EXPECT_EQ(e.y, a.y);
        EXPECT_EQ(e.z, a.z);
    }
    // The identity's angles are all -0 (the parity negates +0).
    const ePoint3 zero = computeEulerRPY(eQuat::identityQuat);
    EXPECT_TRUE(std::signbit(zero.x) && std::signbit(zero.y) && std::signbit(zero.z));
}

TEST(Math, Slerp)
{
    eQuat a = rot(0, 0, 1, 4000), b = rot(1, 1, 0, 20000);
    eQuat r;
    struct Case
    {
        float t;
        eQuat expected;
    } ends[] = {{0.0f, a}, {1.0f, b}};
    for (const Case& c : ends)
    {
        r.slerp(a, b, c.t);
        expectNear(r, c.expected);
    }
    // With a . b < 0 the other end is -b (the shorter way).
    eQuat nb(-b.x, -b.y, -b.z, -b.w);
    r.slerp(a, nb, 1.0f);
    expectNear(r, b);
    // Opposite quaternions: a for every t.
    eQuat na(-a.x, -a.y, -a.z, -a.w);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        r.slerp(a, na, t);
        expectNear(r, a);
    }
    // The ends are normalised, and nearly equal quaternions blend linearly.
    r.slerp(eQuat(0, 0, 0, 2), eQuat(0, 0, 0, 2), 0.5f);
    expectNear(r, eQuat::identityQuat);
    eQuat c(0, 0, 0.001f, 1), d(0, 0, 0.002f, 1);
    r.slerp(c, d, 0.5f);
    float len = std::sqrt(0.0015f * 0.0015f + 1.0f);
    expectNear(r, eQuat(0, 0, 0.0015f / len, 1.0f / len));
    // Halfway between the identity and a quarter turn is an eighth turn.
    r.slerp(eQuat::identityQuat, rot(0, 0, 1, 16384), 0.5f);
    expectNear(r, rot(0, 0, 1, 8192));
}

TEST(Math, MatrixInverseAndBoxTransform)
{
    eMatrix4 m(rot(1, -1, 2, 9000));
    m[12] = 3;
    m[13] = -7;
    m[14] = 0.5f;
    expectNear(m.getInverse() * m, eMatrix4::identityMatrix);
    expectNear(m * m.getInverse(), eMatrix4::identityMatrix);

    // The unit box turned 45 degrees about z.
    eBox3 box(ePoint3(-1.0f), ePoint3(1.0f)), out;
    eMatrix4(rot(0, 0, 1, 8192)).xform43(out, box);
    expectNear(out.max, ePoint3(kRoot2, kRoot2, 1));
    expectNear(out.min, ePoint3(-kRoot2, -kRoot2, -1));
    // Translation and scale; out may be the input.
    eMatrix4 s = eMatrix4::identityMatrix;
    s[0] = 2;
    s[12] = 5;
    eBox3 b(ePoint3(0.0f), ePoint3(1, 2, 3));
    s.xform43(b, b);
    expectNear(b.min, ePoint3(5, 0, 0));
    expectNear(b.max, ePoint3(7, 2, 3));

    eMatrix3 m3(2, 0, 0, 0, 3, 0, 1, 1, 4);
    EXPECT_FLOAT_EQ(m3.det(), 24.0f);
    EXPECT_FLOAT_EQ((m3 * 0.5f)(1, 1), 1.5f);
    EXPECT_FLOAT_EQ(eMatrix3::identityMatrix.det(), 1.0f);
    EXPECT_EQ(eMatrix2::identityMatrix.m[3], 1.0f);
}

TEST(Math, InvertMatrix6)
{
    eMatrix6 out, m;
    auto fill = [&](auto f) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                m(i, j) = f(i, j);
    };
    fill([](int i, int j) { return i == j ? 1.0f : 0.0f; });
    EXPECT_EQ(invertMatrix6(out, m), 1.0f);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(out.m[i], m.m[i]);

    fill([](int i, int j) { return i == j ? float(i + 2) : 0.0f; });
    EXPECT_FLOAT_EQ(invertMatrix6(out, m), 5040.0f);
    EXPECT_FLOAT_EQ(out(5, 5), 1.0f / 7.0f);

    // Swapping two rows of the identity flips the sign of the determinant.
    fill([](int i, int j) {
        int r = i == 0 ? 1 : i == 1 ? 0 : i;
        return r == j ? 1.0f : 0.0f;
    });
    EXPECT_EQ(invertMatrix6(out, m), -1.0f);

    // A full matrix: the inverse times the matrix is the identity.
    fill([](int i, int j) { return float((i * 7 + j * 3) % 11) - 4.0f + (i == j ? 9.0f : 0.0f); });
    float det = invertMatrix6(out, m);
    EXPECT_NE(det, 0.0f);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            float s = 0;
            for (int k = 0; k < 6; ++k)
                s += out(i, k) * m(k, j);
            EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-4f);
        }
}

TEST(Math, Boxes)
{
    eBox2 b2(ePoint2(1, 1), ePoint2(0, 0)); // empty
    b2.extendBy(ePoint2(3, 4));
    EXPECT_EQ(b2.min.x, 3.0f);
    EXPECT_EQ(b2.max.y, 4.0f);
    b2.extendBy(ePoint2(-1, 5));
    EXPECT_EQ(b2.min.x, -1.0f);
    EXPECT_EQ(b2.max.y, 5.0f);
    b2.extendBy(ePoint2(0, 4.5f)); // inside
    EXPECT_EQ(b2.min.x, -1.0f);
    EXPECT_EQ(b2.max.x, 3.0f);

    // eBox2 intersection: touching boxes overlap with zero width.
    eBox2 r;
    EXPECT_EQ(r.isect(eBox2(ePoint2(0, 0), ePoint2(1, 1)), eBox2(ePoint2(1, 0), ePoint2(2, 1))), 1);
    EXPECT_EQ(r.min.x, 1.0f);
    EXPECT_EQ(r.max.x, 1.0f);
    // A miss on y leaves the x overlap written.
    r = eBox2(ePoint2(9, 9), ePoint2(9, 9));
    EXPECT_EQ(r.isect(eBox2(ePoint2(0, 0), ePoint2(2, 1)), eBox2(ePoint2(1, 5), ePoint2(3, 6))), 0);
    EXPECT_EQ(r.min.x, 1.0f);
    EXPECT_EQ(r.max.x, 2.0f);
    EXPECT_EQ(r.min.y, 9.0f);

    // eBox3 intersection is strict.
    eBox3 a(ePoint3(0.0f), ePoint3(1.0f));
    struct Case
    {
        eBox3 other;
        bool hit;
    } cases[] = {
        {eBox3(ePoint3(1, 0, 0), ePoint3(2, 1, 1)), false},       // shares a face
        {eBox3(ePoint3(0.5f), ePoint3(2.0f)), true},               // overlaps
        {eBox3(ePoint3(0, 0, 1.5f), ePoint3(1, 1, 2)), false},     // apart on z
        {eBox3(ePoint3(0.25f), ePoint3(0.75f)), true},             // inside
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(a.isect(c.other), c.hit) << c.other;
        EXPECT_EQ(c.other.isect(a.min, a.max), c.hit) << c.other;
    }

    eBox3 e(ePoint3(1.0f), ePoint3(0.0f)); // empty
    e.extendBy(eSphere(ePoint3(5.0f), -1));
    EXPECT_TRUE(e.isEmpty());
    e.extendBy(eSphere(ePoint3(5.0f), 0));
    EXPECT_EQ(text(e), "(5, 5, 5)(5, 5, 5)");
    e.extendBy(eBox3(ePoint3(1.0f), ePoint3(0.0f))); // an empty box adds nothing
    EXPECT_EQ(e.min.x, 5.0f);
    e.extendBy(eBox3(ePoint3(0, 6, 5), ePoint3(1, 7, 5)));
    EXPECT_EQ(text(e), "(0, 5, 5)(5, 7, 5)");
    eBox3 u(ePoint3(1.0f), ePoint3(0.0f));
    u.extendBy(a);
    EXPECT_EQ(text(u), text(a));

    eBox3 c(ePoint3(1, 2, 3), ePoint3(4, 5, 6));
    EXPECT_EQ(text(c.corner(5)), "(4, 2, 6)");
    EXPECT_EQ(text(c.corner(0)), "(1, 2, 3)");
    EXPECT_EQ(text(c.corner(7)), "(4, 5, 6)");
    EXPECT_EQ(text(c.corner(8)), "(0, 0, 0)");
    EXPECT_EQ(text(c.corner(-1)), "(0, 0, 0)");
}

TEST(Math, Spheres)
{
    eSphere s1(ePoint3(0.0f), 1), s2(ePoint3(0.0f), 2);
    eSphere a = s1;
    a.extendBy(s2);
    EXPECT_EQ(a.radius, 2.0f);
    eSphere b = s2;
    b.extendBy(s1);
    EXPECT_EQ(b.radius, 2.0f);
    // The centre stays; the radius reaches the far side of the other sphere.
    eSphere c(ePoint3(0.0f), 1);
    c.extendBy(eSphere(ePoint3(3, 4, 0), 1));
    EXPECT_FLOAT_EQ(c.radius, 6.0f);
    EXPECT_EQ(c.centre.x, 0.0f);
    // Empty spheres.
    c.extendBy(eSphere(ePoint3(100.0f), -1));
    EXPECT_FLOAT_EQ(c.radius, 6.0f);
    eSphere e(ePoint3(9.0f), -1);
    e.extendBy(s1);
    EXPECT_EQ(e.radius, 1.0f);
    EXPECT_EQ(e.centre.x, 0.0f);
    EXPECT_EQ(text(eInterval(0.5f, 2)), "(0.5, 2)");
}

TEST(Math, RandomSequenceAndSineTable)
{
    uint32_t saved = eRnd::randomSeed;
    eRnd::randomSeed = 18;
    float u = eRnd::ranf();
    EXPECT_EQ(eRnd::randomSeed, 6383245u);
    EXPECT_NEAR(u, 0.0014862f, 1e-7f);
    EXPECT_EQ(eRnd::uniformf(5, 5), 5.0f);

    // The largest seeds give exactly 1.0; an index drawn from them stays in
    // range.
    eRnd::randomSeed = uint32_t((0xFFFFFFF0u - 2531011u) * 0xB9B33155u); // 214013's inverse mod 2^32
    EXPECT_EQ(eRnd::ranf(), 1.0f);
    eRnd::randomSeed = uint32_t((0xFFFFFFF0u - 2531011u) * 0xB9B33155u);
    EXPECT_EQ(eRnd::index(10), 9);
    EXPECT_EQ(eRnd::index(0), 0);
    eRnd::randomSeed = saved;

    initSinCosTable();
    EXPECT_EQ(g_sinTable.values[0], 0.0f);
    EXPECT_FLOAT_EQ(g_sinTable.values[1024], 1.0f);            // a quarter turn
    EXPECT_NEAR(g_sinTable.values[2048], 0.0f, 1e-6f);         // a half turn
    EXPECT_FLOAT_EQ(g_sinTable.values[5120], 1.0f);            // one and a quarter turns
    EXPECT_FLOAT_EQ(g_sinTable.values[512], kHalfRoot2);
}
