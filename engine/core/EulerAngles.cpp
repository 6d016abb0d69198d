#include "engine/core/EulerAngles.h"

#include "engine/core/Matrix.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"

#include <cmath>

void eEulerAngles::fromMatrix(const eMatrix4& mat)
{
    const int i = int(order & 3u), j = int((order >> 2) & 3u), k = int((order >> 4) & 3u);
    const bool odd = (order & 0x40u) != 0;
    const bool repeated = (order & 0x100u) != 0;
    auto m = [&](int r, int c) { return mat.m[4 * r + c]; };
    if (repeated)
    {
        // The first axis comes back as the third: sy measures the two others.
        const float sy = std::sqrt(m(i, j) * m(i, j) + m(i, k) * m(i, k));
        if (sy > 0.000001f)
        {
            x = std::atan2(m(i, j), m(i, k));
            y = std::atan2(sy, m(i, i));
            z = std::atan2(m(j, i), -m(k, i));
        }
        else
        {
            x = std::atan2(-m(j, k), m(j, j));
            y = std::atan2(sy, m(i, i));
            z = 0.0f;
        }
    }
    else
    {
        // The second angle's sine is taken as 0 - m[i][k]: a zero element
        // gives +0, so that with odd parity the angles of the identity all
        // come out as -0.
        const float cy = std::sqrt(m(i, i) * m(i, i) + m(i, j) * m(i, j));
        if (cy > 0.000001f)
        {
            x = std::atan2(m(j, k), m(k, k));
            y = std::atan2(0.0f - m(i, k), cy);
            z = std::atan2(m(i, j), m(i, i));
        }
        else
        {
            x = std::atan2(-m(k, j), m(j, j));
            y = std::atan2(0.0f - m(i, k), cy);
            z = 0.0f;
        }
    }
    if (odd)
    {
        x = -x;
        y = -y;
        z = -z;
    }
    if (repeated)
    {
        const float t = x;
        x = z;
        z = t;
    }
}

ePoint3 computeEulerRPY(const eQuat& q)
{
    eEulerAngles e(0x61);
    e.fromMatrix(eMatrix4(q));
    return ePoint3(e.x, e.y, e.z);
}
