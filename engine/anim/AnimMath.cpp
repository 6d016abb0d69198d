/*
 * Converts rotations between quaternions, three axis rows, and an axis with an integer angle. The
 * functions keep no state, and the divisions by a length or root are guarded against zero.
 */
#include "engine/anim/AnimMath.h"

#include "engine/core/MathUtil.h"

#include <cmath>

namespace eAnimMath
{
eQuat normalized(const eQuat& q)
{
    const float n = q.norm();
    if (n == 0.0f)
        return q;
    const float l = std::sqrt(n);
    return eQuat(q.x / l, q.y / l, q.z / l, q.w / l);
}

eQuat buildQuat(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return eQuat(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

void eQuat_eCoords(eQuat& q, const ePoint3* r)
{
    // m[row][column] = r[row][column].
    const float trace = r[0].x + r[1].y + r[2].z;
    // Here s is at least 1, so the division is well conditioned. The identity has trace 3, giving
    // s = 2, w = 1 and x = y = z = 0.
    if (trace >= 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        const float h = 0.5f / s;
        q.x = (r[2].y - r[1].z) * h;
        q.y = (r[0].z - r[2].x) * h;
        q.z = (r[1].x - r[0].y) * h;
        return;
    }
    // With a negative trace the largest diagonal entry is solved first, which keeps the root away
    // from zero. j and k follow i in cyclic order: i = 1 gives j = 2 and k = 0.
    int i = 0;
    if (r[1].y > r[0].x)
        i = 1;
    if (r[2].z > r[i][i])
        i = 2;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float s = std::sqrt(r[i][i] - r[j][j] - r[k][k] + 1.0f);
    float v[3];
    v[i] = 0.5f * s;
    const float h = s != 0.0f ? 0.5f / s : 0.0f;
    q.w = (r[k][j] - r[j][k]) * h;
    v[j] = (r[j][i] + r[i][j]) * h;
    v[k] = (r[k][i] + r[i][k]) * h;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
}

float normalizeAngle(float a)
{
    if (a < -E_PI)
        return a + E_2PI;
    if (a >= E_PI)
        return a - E_2PI;
    return a;
}

void toAxisAngle(const eQuat& q, ePoint3& axis, int& angle)
{
    const ePoint3 v(q.x, q.y, q.z);
    const float l = v.length();
    if (l > 0.000001f)
    {
        axis = v / l;
        float w = q.w;
        if (w > 1.0f)
            w = 1.0f;
        else if (w < -1.0f)
            w = -1.0f;
        // Truncation comes before the doubling, so the resulting angle is even.
        angle = 2 * eFloatToInt(std::acos(w) * 10430.378f);
    }
    else
    {
        axis = ePoint3(0.0f, 0.0f, 1.0f);
        angle = 0;
    }
}

eQuat fromAxisAngle(const ePoint3& axis, int angle)
{
    const ePoint3 a = axis.normalize();
    // An angle of 16384, a quarter turn, becomes 8192 and then about 0.785 radians. The mask also
    // wraps negative angles into range.
    const float half = float((angle >> 1) & 0x7FFF) * 0.0000958738f;
    const float s = std::sin(half);
    return normalized(eQuat(a.x * s, a.y * s, a.z * s, std::cos(half)));
}
} // namespace eAnimMath
