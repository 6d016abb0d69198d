// One DXT1 block by libsquish's range fit, worked out here with the very
// float steps the library takes (the same operations on the same values in
// the same order, so every rounding is the same and so are the bytes), but
// without its per-block objects: the distances of the points to the five
// colours the two schemes try are found four points at a time, and each
// scheme then only picks the nearest of its own. A block of one colour (or
// none) goes to the library, whose single-colour fit works from tables.
#include "render/Dxt1.h"

#include <squish.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const int kSquishFlags = squish::kDxt1 | squish::kColourRangeFit;
// The perceptual colour weights every conversion passes.
const float kMetric[3] = {0.2126f, 0.7152f, 0.0722f};

// The distinct colours of a block, as the library's colour set holds them:
// enabled texels with alpha 128 or more, in the order first met, each
// weighted by the square root of how often it occurs; remap[i] is texel i's
// colour, or -1 for a texel left out (then transparent says whether one was
// left out for its alpha).
struct Points
{
    int count = 0;
    bool transparent = false;
    alignas(16) float x[16], y[16], z[16];
    float weight[16];
    uint32_t key[16];
    int remap[16];
};

void gather(const unsigned char* rgba, int mask, Points& p)
{
    for (int i = 0; i < 16; ++i)
    {
        p.remap[i] = -1;
        if ((mask & (1 << i)) == 0)
            continue;
        const unsigned char* c = rgba + 4 * i;
        if (c[3] < 128)
        {
            p.transparent = true;
            continue;
        }
        // An earlier texel of the same colour is one that was kept: the
        // colour it was given is the one that holds this key.
        const uint32_t key = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
        int k = 0;
        while (k < p.count && p.key[k] != key)
            ++k;
        if (k < p.count)
        {
            p.weight[k] += 1.0f;
            p.remap[i] = k;
            continue;
        }
        p.key[k] = key;
        p.x[k] = float(c[0]) / 255.0f;
        p.y[k] = float(c[1]) / 255.0f;
        p.z[k] = float(c[2]) / 255.0f;
        p.weight[k] = 1.0f;
        p.remap[i] = k;
        ++p.count;
    }
    for (int k = 0; k < p.count; ++k)
        p.weight[k] = std::sqrt(p.weight[k]);
    // The distances go four points at a time: the rest of the last four
    // is set, and never read.
    for (int k = p.count; k < ((p.count + 3) & ~3); ++k)
        p.x[k] = p.y[k] = p.z[k] = 0.0f;
}

struct Vec
{
    float x, y, z;
};

// The weighted covariance's main axis, by eight steps of power iteration
// from (1, 1, 1), each scaled by its largest component.
Vec principalAxis(const Points& p)
{
    const int n = p.count;
    float total = 0.0f, cx = 0.0f, cy = 0.0f, cz = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float w = p.weight[i];
        total += w;
        cx += w * p.x[i];
        cy += w * p.y[i];
        cz += w * p.z[i];
    }
    if (total > FLT_EPSILON)
    {
        const float t = 1.0f / total;
        cx *= t;
        cy *= t;
        cz *= t;
    }
    float m[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < n; ++i)
    {
        const float ax = p.x[i] - cx, ay = p.y[i] - cy, az = p.z[i] - cz;
        const float w = p.weight[i];
        const float bx = w * ax, by = w * ay, bz = w * az;
        m[0] += ax * bx;
        m[1] += ax * by;
        m[2] += ax * bz;
        m[3] += ay * by;
        m[4] += ay * bz;
        m[5] += az * bz;
    }
    float vx = 1.0f, vy = 1.0f, vz = 1.0f;
    for (int k = 0; k < 8; ++k)
    {
        const float wx = (m[0] * vx + m[1] * vy) + m[2] * vz;
        const float wy = (m[1] * vx + m[3] * vy) + m[4] * vz;
        const float wz = (m[2] * vx + m[4] * vy) + m[5] * vz;
        // The larger of each pair, the first one when they do not compare
        // (a flat axis gives 0 / 0 and the steps go on with NaNs).
        const float yz = wy < wz ? wz : wy;
        const float a = wx < yz ? yz : wx;
        const float r = 1.0f / a;
        vx = wx * r;
        vy = wy * r;
        vz = wz * r;
    }
    return {vx, vy, vz};
}

// An end point clamped to [0, 1] and rounded to its 5- or 6-bit grid.
float onGrid(float v, float steps, float stepRcp)
{
    v = 0.0f < v ? v : 0.0f;
    v = v < 1.0f ? v : 1.0f;
    return std::floor(steps * v + 0.5f) * stepRcp;
}

int toBits(float v, float steps, int limit)
{
    int i = int(steps * v + 0.5f);
    return i < 0 ? 0 : i > limit ? limit : i;
}

int to565(const Vec& c)
{
    return toBits(c.x, 31.0f, 31) << 11 | toBits(c.y, 63.0f, 63) << 5 | toBits(c.z, 31.0f, 31);
}

void writeBlock(int a, int b, const unsigned char* indices, unsigned char* out)
{
    out[0] = (unsigned char)(a & 0xFF);
    out[1] = (unsigned char)(a >> 8);
    out[2] = (unsigned char)(b & 0xFF);
    out[3] = (unsigned char)(b >> 8);
    for (int r = 0; r < 4; ++r)
    {
        const unsigned char* q = indices + 4 * r;
        out[4 + r] = (unsigned char)(q[0] | q[1] << 2 | q[2] << 4 | q[3] << 6);
    }
}

// A scheme's indices for all 16 texels (3 for a texel left out), then the
// block: the three-colour scheme keeps the smaller end point first, the
// four-colour one the larger.
void writeScheme(const Points& p, const unsigned char* closest, const Vec& start, const Vec& end, bool four,
                 unsigned char* out)
{
    unsigned char indices[16];
    for (int i = 0; i < 16; ++i)
        indices[i] = p.remap[i] < 0 ? 3 : closest[p.remap[i]];
    int a = to565(start), b = to565(end);
    if (!four)
    {
        if (a > b)
        {
            const int t = a;
            a = b;
            b = t;
            for (unsigned char& q : indices)
                q = q == 0 ? 1 : q == 1 ? 0 : q;
        }
    }
    else if (a < b)
    {
        const int t = a;
        a = b;
        b = t;
        for (unsigned char& q : indices)
            q = (q ^ 1) & 3;
    }
    else if (a == b)
        std::memset(indices, 0, sizeof indices);
    writeBlock(a, b, indices, out);
}

enum
{
    START,
    END,
    HALF, // the three-colour scheme's middle colour
    NEAR_START, // the four-colour scheme's two middle colours
    NEAR_END,
    CODES
};

// The nearest of k colours (their rows of dist) for each of n points, the
// first of equal distances, into closest; answers the distances summed in
// point order.
float nearest(const float (*dist)[16], const int* codes, int k, int n, unsigned char* closest)
{
    alignas(16) float d[16];
    alignas(16) int32_t at[16];
#if defined(__SSE2__)
    for (int i = 0; i < n; i += 4)
    {
        __m128 bestD = _mm_set1_ps(FLT_MAX);
        __m128i bestAt = _mm_setzero_si128();
        for (int j = 0; j < k; ++j)
        {
            const __m128 dj = _mm_loadu_ps(dist[codes[j]] + i);
            const __m128 closer = _mm_cmplt_ps(dj, bestD);
            bestD = _mm_or_ps(_mm_and_ps(closer, dj), _mm_andnot_ps(closer, bestD));
            const __m128i take = _mm_castps_si128(closer);
            bestAt = _mm_or_si128(_mm_and_si128(take, _mm_set1_epi32(j)), _mm_andnot_si128(take, bestAt));
        }
        _mm_store_ps(d + i, bestD);
        _mm_store_si128(reinterpret_cast<__m128i*>(at + i), bestAt);
    }
#else
    for (int i = 0; i < n; ++i)
    {
        d[i] = FLT_MAX;
        at[i] = 0;
        for (int j = 0; j < k; ++j)
            if (dist[codes[j]][i] < d[i])
            {
                d[i] = dist[codes[j]][i];
                at[i] = j;
            }
    }
#endif
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        closest[i] = (unsigned char)at[i];
        sum += d[i];
    }
    return sum;
}

} // namespace

void packDxt1Block(const unsigned char* rgba, int mask, unsigned char* out)
{
    Points p;
    gather(rgba, mask, p);
    if (p.count < 2)
    {
        float metric[3] = {kMetric[0], kMetric[1], kMetric[2]};
        squish::CompressMasked(rgba, mask, out, kSquishFlags, metric);
        return;
    }
    const int n = p.count;
    const Vec axis = principalAxis(p);
    // The end points: the colours lowest and highest along the axis.
    Vec start{p.x[0], p.y[0], p.z[0]}, end = start;
    const float first = (p.x[0] * axis.x + p.y[0] * axis.y) + p.z[0] * axis.z;
    float lo = first, hi = first;
    for (int i = 1; i < n; ++i)
    {
        const float v = (p.x[i] * axis.x + p.y[i] * axis.y) + p.z[i] * axis.z;
        if (v < lo)
        {
            start = {p.x[i], p.y[i], p.z[i]};
            lo = v;
        }
        else if (v > hi)
        {
            end = {p.x[i], p.y[i], p.z[i]};
            hi = v;
        }
    }
    start = {onGrid(start.x, 31.0f, 1.0f / 31.0f), onGrid(start.y, 63.0f, 1.0f / 63.0f),
             onGrid(start.z, 31.0f, 1.0f / 31.0f)};
    end = {onGrid(end.x, 31.0f, 1.0f / 31.0f), onGrid(end.y, 63.0f, 1.0f / 63.0f), onGrid(end.z, 31.0f, 1.0f / 31.0f)};

    Vec code[CODES];
    code[START] = start;
    code[END] = end;
    code[HALF] = {0.5f * start.x + 0.5f * end.x, 0.5f * start.y + 0.5f * end.y, 0.5f * start.z + 0.5f * end.z};
    const float twoThirds = 2.0f / 3.0f, oneThird = 1.0f / 3.0f;
    code[NEAR_START] = {twoThirds * start.x + oneThird * end.x, twoThirds * start.y + oneThird * end.y,
                        twoThirds * start.z + oneThird * end.z};
    code[NEAR_END] = {oneThird * start.x + twoThirds * end.x, oneThird * start.y + twoThirds * end.y,
                      oneThird * start.z + twoThirds * end.z};

    // Each point's weighted squared distance to each colour.
    alignas(16) float dist[CODES][16];
#if defined(__SSE2__)
    for (int i = 0; i < n; i += 4)
    {
        const __m128 px = _mm_loadu_ps(p.x + i), py = _mm_loadu_ps(p.y + i), pz = _mm_loadu_ps(p.z + i);
        for (int j = 0; j < CODES; ++j)
        {
            const __m128 dx = _mm_mul_ps(_mm_sub_ps(px, _mm_set1_ps(code[j].x)), _mm_set1_ps(kMetric[0]));
            const __m128 dy = _mm_mul_ps(_mm_sub_ps(py, _mm_set1_ps(code[j].y)), _mm_set1_ps(kMetric[1]));
            const __m128 dz = _mm_mul_ps(_mm_sub_ps(pz, _mm_set1_ps(code[j].z)), _mm_set1_ps(kMetric[2]));
            _mm_storeu_ps(dist[j] + i,
                         _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
        }
    }
#else
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < CODES; ++j)
        {
            const float dx = (p.x[i] - code[j].x) * kMetric[0];
            const float dy = (p.y[i] - code[j].y) * kMetric[1];
            const float dz = (p.z[i] - code[j].z) * kMetric[2];
            dist[j][i] = (dx * dx + dy * dy) + dz * dz;
        }
#endif

    // Each scheme takes every point to its nearest colour (the first of
    // equals) and is kept when its summed distance is below the best so far:
    // the four-colour one, tried after the three-colour one, only when no
    // texel was left out for its alpha.
    unsigned char three[16], four[16];
    const int threeCodes[3] = {START, END, HALF}, fourCodes[4] = {START, END, NEAR_START, NEAR_END};
    const float error3 = nearest(dist, threeCodes, 3, n, three);
    float best = FLT_MAX;
    const unsigned char* closest = nullptr;
    bool fourColours = false;
    if (error3 < best)
    {
        best = error3;
        closest = three;
    }
    if (!p.transparent && nearest(dist, fourCodes, 4, n, four) < best)
    {
        closest = four;
        fourColours = true;
    }
    if (closest)
        writeScheme(p, closest, start, end, fourColours, out);
}
