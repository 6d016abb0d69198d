// Rasterisation's entry points: primitives clipped in clip space, culled and
// placed on the screen, triangles and rectangles handed to the fills
// (gfxFill.cpp), lines and points shaded pixel by pixel, and the frame
// buffer's pixels read and written in its format. The pixel pipeline is
// laid out over gfxPlan.cpp (the plan a primitive is drawn with),
// gfxCombine.h (the pipeline a pair of pixels at a time), gfxWriters.h
// (blending and the formats), gfxSpans.h and gfxSpans.cpp (spans of four
// and eight), gfxSeparable.cpp (rows and columns), gfxFill.cpp (the
// triangle fill) and gfxBatches.cpp (small triangles kept for the shading
// threads).
#include "platform/gfx/gfxCombine.h"
#include "platform/gfx/gfxTriangle.h"

#include <algorithm>

namespace gfxi {


// 2^-x for x >= 0 without the C library: integer part by exponent, fraction by
// a polynomial (error below 1e-6), evaluated in a fixed order.
float pow2neg(float x)
{
    if (!(x > 0.0f))
        return 1.0f;
    if (x > 126.0f)
        return 0.0f;
    int n = int(x);
    float f = x - float(n); // 2^-f = e^(-f ln 2)
    float y = -f * 0.69314718f;
    float p = 1.0f + y * (1.0f + y * (0.5f + y * (0.16666667f + y * (0.041666668f + y * 0.008333334f))));
    uint32_t bits = uint32_t(127 - n) << 23;
    float scale;
    memcpy(&scale, &bits, 4);
    return p * scale;
}

// A pixel at any position (lines and points): scissored here, then the whole
// pipeline.
void shadeLoosePixel(int x, int y, const Varyings& v, int16_t* r)
{
    if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight)
        return;
    int sx = x + g.scOffX, sy = y + g.scOffY;
    if (sx < g.scLeft || sx >= g.scRight || sy < g.scTop || sy >= g.scBottom)
        return;
    uint32_t z = pixelDepth(v.a[kAttrZ]);
    uint32_t& zbuf = g.depth[size_t(y) * kEfbWidth + x];
    ++g_work.stats.rasterised;
    if (plan().trackAlpha)
    {
        Bounds& b = g_work.alphaBounds;
        if (b.left >= b.right)
            b = {x, y, x + 1, y + 1};
        else
            b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
    }
    if (plan().zCompare && !compareByMask(plan().zMask, z, zbuf))
        return;
    ++g_work.stats.shaded;
    Pending px{x, y, z, &zbuf, v};
    const Pending* one = &px;
    g_work.stats.written += uint64_t(shadePixels<1>(&one, nullptr, nullptr, r, plan().path.write));
}

namespace {

// ---------------------------------------------------------------------------
// Clipping in clip space

struct ClipPoly
{
    int n;
    ClipVertex v[16];
};

// Distance of clip position p (x, y, z, w) inside the plane.
float planeDist(const float* p, int plane)
{
    const float G = 4.0f; // guard band, in viewport halves
    switch (plane)
    {
    case 0: return p[2] + p[3]; // near: z >= -w
    case 1: return -p[2]; // far: z <= 0
    case 2: return G * p[3] - p[0];
    case 3: return G * p[3] + p[0];
    case 4: return G * p[3] - p[1];
    case 5: return G * p[3] + p[1];
    default: return p[3] - 1e-6f;
    }
}

float planeDist(const ClipVertex& v, int plane)
{
    return planeDist(v.pos, plane);
}

void lerpVertex(const ClipVertex& a, const ClipVertex& b, float t, ClipVertex& out)
{
    const float* fa = &a.pos[0];
    const float* fb = &b.pos[0];
    float* fo = &out.pos[0];
    const int n = int(sizeof(ClipVertex) / sizeof(float));
    for (int i = 0; i < n; ++i)
        fo[i] = fa[i] + (fb[i] - fa[i]) * t;
}

bool clipPolygon(ClipPoly& poly)
{
    for (int plane = 0; plane < 7; ++plane)
    {
        ClipPoly out;
        out.n = 0;
        for (int i = 0; i < poly.n; ++i)
        {
            const ClipVertex& a = poly.v[i];
            const ClipVertex& b = poly.v[(i + 1) % poly.n];
            float da = planeDist(a, plane), db = planeDist(b, plane);
            if (da >= 0.0f)
                out.v[out.n++] = a;
            if ((da >= 0.0f) != (db >= 0.0f))
            {
                float t = da / (da - db);
                lerpVertex(a, b, t, out.v[out.n++]);
            }
        }
        if (out.n < 3)
            return false;
        poly = out;
    }
    return true;
}


void toScreen(const ClipVertex& c, ScreenVertex& s)
{
    const float iw = 1.0f / c.pos[3];
    float x, y;
    screenXYOf(ScreenMap(), c.pos, iw, x, y);
    toScreenAt(c, x, y, iw, s);
}

// Vertices with an infinite or undefined clip position draw nothing.
inline bool finite(const ClipVertex& v)
{
#ifdef __SSE2__
    const __m128 p = _mm_loadu_ps(v.pos);
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(p, p), _mm_setzero_ps())) == 15;
#else
    for (float f : v.pos)
        if (!(f - f == 0.0f))
            return false;
    return true;
#endif
}

bool culled(const ScreenVertex* sv, int n)
{
    if (g.cullMode == GFX_CULL_NONE)
        return false;
    if (g.cullMode == GFX_CULL_ALL)
        return true;
    // Signed area of the polygon on the screen (y down): positive when the
    // vertices run clockwise, which is the front face.
    float area = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const ScreenVertex& a = sv[i];
        const ScreenVertex& b = sv[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0.0f)
        return true;
    bool front = area > 0.0f;
    return g.cullMode == GFX_CULL_FRONT ? front : !front;
}


} // namespace

#ifdef __SSE2__
// Not zero where clip position p (finite) lies outside some clipping plane
// (planeDist below zero). A distance, a sum or difference of two terms
// rounded, has the sign of the exact one (it rounds to zero only where that
// is zero), so each test compares the two terms: G * w - x below zero where
// x > G * w (G * w rounded as planeDist rounds it), and so on; the four side
// planes at once.
inline int outsidePlanes(const float* p)
{
    const __m128 pos = _mm_loadu_ps(p);
    const __m128 gw = _mm_mul_ps(_mm_set1_ps(4.0f), _mm_shuffle_ps(pos, pos, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m128 xy = _mm_xor_ps(_mm_shuffle_ps(pos, pos, _MM_SHUFFLE(1, 1, 0, 0)), _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f));
    const int sides = _mm_movemask_ps(_mm_cmpgt_ps(xy, gw));
    return sides | int(p[2] < -p[3]) | int(p[2] > 0.0f) | int(p[3] < 1e-6f);
}
#endif

[[gnu::always_inline]] inline void placeOne(const ScreenMap& map, const ClipVertex& v, VertexPlace& place)
{
    place.outside = 0;
    if (!finite(v))
    {
        place.outside = VertexPlace::kNotFinite;
        return;
    }
#ifdef __SSE2__
    place.outside = uint32_t(outsidePlanes(v.pos));
#else
    for (int plane = 0; plane < 7; ++plane)
        if (planeDist(v.pos, plane) < 0.0f)
            place.outside |= 1u << plane;
#endif
    if (!place.outside)
    {
        place.iw = 1.0f / v.pos[3];
        screenXYOf(map, v.pos, place.iw, place.x, place.y);
    }
}

void placeVertex(const ClipVertex& v, VertexPlace& place)
{
    placeOne(ScreenMap(), v, place);
}

void placeVertices(const ClipVertex* v, VertexPlace* place, uint32_t n)
{
    const ScreenMap map;
    for (uint32_t i = 0; i < n; ++i)
        placeOne(map, v[i], place[i]);
}

bool triangleMayShow(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const VertexPlace& pa,
                     const VertexPlace& pb, const VertexPlace& pc)
{
    const uint32_t outside = pa.outside | pb.outside | pc.outside;
    if ((outside & VertexPlace::kNotFinite) || g.cullMode == GFX_CULL_ALL)
        return false;
    if (!outside)
    {
        // Inside every plane: the corners as toScreen places them.
        ScreenVertex sv[3];
        sv[0].x = pa.x, sv[0].y = pa.y;
        sv[1].x = pb.x, sv[1].y = pb.y;
        sv[2].x = pc.x, sv[2].y = pc.y;
        if (culled(sv, 3))
            return false;
        const ScreenVertex* v[3] = {&sv[0], &sv[1], &sv[2]};
        int64_t X[3], Y[3];
        TriangleRows tr;
        return snapCorners(v, X, Y) && pixelBox(X, Y, tr);
    }
    // The polygon's positions clipped as clipPolygon clips them: each
    // component's steps depend on the positions alone.
    struct Positions
    {
        int n;
        float p[16][4];
    } poly, out;
    poly.n = 3;
    memcpy(poly.p[0], a.pos, sizeof(a.pos));
    memcpy(poly.p[1], b.pos, sizeof(b.pos));
    memcpy(poly.p[2], c.pos, sizeof(c.pos));
    for (int plane = 0; plane < 7; ++plane)
    {
        out.n = 0;
        for (int i = 0; i < poly.n; ++i)
        {
            const float* pa = poly.p[i];
            const float* pb = poly.p[(i + 1) % poly.n];
            const float da = planeDist(pa, plane), db = planeDist(pb, plane);
            if (da >= 0.0f)
                memcpy(out.p[out.n++], pa, sizeof(poly.p[0]));
            if ((da >= 0.0f) != (db >= 0.0f))
            {
                const float t = da / (da - db);
                float* po = out.p[out.n++];
                for (int k = 0; k < 4; ++k)
                    po[k] = pa[k] + (pb[k] - pa[k]) * t;
            }
        }
        if (out.n < 3)
            return false;
        poly = out;
    }
    ScreenVertex sv[16];
    for (int i = 0; i < poly.n; ++i)
        screenXY(poly.p[i], sv[i].x, sv[i].y);
    if (culled(sv, poly.n))
        return false;
    // Some fanned triangle has an area and pixels within the frame and the
    // scissor, as fillTriangle finds them.
    for (int i = 1; i + 1 < poly.n; ++i)
    {
        const ScreenVertex* v[3] = {&sv[0], &sv[i], &sv[i + 1]};
        int64_t X[3], Y[3];
        TriangleRows tr;
        if (snapCorners(v, X, Y) && pixelBox(X, Y, tr))
            return true;
    }
    return false;
}

void rasterTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    if (!finite(a) || !finite(b) || !finite(c))
        return;
#ifdef __SSE2__
    const auto outside = [](const ClipVertex& v) { return outsidePlanes(v.pos); };
    const bool inside = !(outside(a) | outside(b) | outside(c));
#else
    bool inside = true;
    for (int plane = 0; plane < 7 && inside; ++plane)
        inside = !(planeDist(a, plane) < 0.0f || planeDist(b, plane) < 0.0f || planeDist(c, plane) < 0.0f);
#endif
    ScreenVertex sv[16];
    int n = 3;
    if (inside)
    {
        // Inside every plane: the vertices go to the screen as they are.
        toScreen(a, sv[0]);
        toScreen(b, sv[1]);
        toScreen(c, sv[2]);
    }
    else
    {
        ClipPoly poly;
        poly.n = 3;
        poly.v[0] = a, poly.v[1] = b, poly.v[2] = c;
        if (!clipPolygon(poly))
            return;
        n = poly.n;
        for (int i = 0; i < n; ++i)
            toScreen(poly.v[i], sv[i]);
    }
    if (culled(sv, n))
        return;
    for (int i = 1; i + 1 < n; ++i)
        fillTriangleShared(sv[0], sv[i], sv[i + 1]);
}

void rasterShownTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const VertexPlace& pa,
                         const VertexPlace& pb, const VertexPlace& pc)
{
    // The places hold what toScreen would find of the position again.
    ScreenVertex sv[3];
    toScreenAt(a, pa.x, pa.y, pa.iw, sv[0]);
    toScreenAt(b, pb.x, pb.y, pb.iw, sv[1]);
    toScreenAt(c, pc.x, pc.y, pc.iw, sv[2]);
    fillTriangleShared(sv[0], sv[1], sv[2]);
}

namespace {

// Two triangles that make a flat rectangle facing the screen, drawn as one:
// both inside every clipping plane, their snapped corners those of an
// axis-aligned rectangle, each missing the corner opposite the other's, both
// facing the same way, and every attribute the shading reads (depth, 1/w,
// the colours used) the same at all six vertices. False when they are not.
bool drawAsRect(const ClipVertex* const v[6])
{
    const Plan& p = plan();
    if (!p.flatCandidate)
        return false;
    for (int i = 0; i < 6; ++i)
    {
        if (!finite(*v[i]))
            return false;
        for (int plane = 0; plane < 7; ++plane)
            if (planeDist(*v[i], plane) < 0.0f)
                return false;
    }
    ScreenVertex sv[6];
    int64_t X[6], Y[6];
    for (int i = 0; i < 6; ++i)
    {
        toScreen(*v[i], sv[i]);
        X[i] = toFixed(sv[i].x);
        Y[i] = toFixed(sv[i].y);
    }
    const int64_t box[4] = {*std::min_element(X, X + 6), *std::min_element(Y, Y + 6), *std::max_element(X, X + 6),
                            *std::max_element(Y, Y + 6)};
    if (box[0] == box[2] || box[1] == box[3])
        return false;
    // Corners numbered by their side: bit 0 right, bit 1 bottom.
    int corners[2] = {0, 0};
    for (int i = 0; i < 6; ++i)
    {
        if ((X[i] != box[0] && X[i] != box[2]) || (Y[i] != box[1] && Y[i] != box[3]))
            return false;
        corners[i / 3] |= 1 << (int(X[i] == box[2]) | int(Y[i] == box[3]) << 1);
    }
    const int miss0 = 15 & ~corners[0], miss1 = 15 & ~corners[1];
    if (kBitCount4[corners[0]] != 3 || kBitCount4[corners[1]] != 3 ||
        ((miss0 | miss1) != 9 && (miss0 | miss1) != 6))
        return false;
    const bool cull = culled(sv, 3);
    if (culled(sv + 3, 3) != cull)
        return false;
    auto same = [&](int k) {
        for (int i = 1; i < 6; ++i)
            if (!(sv[i].v.a[k] == sv[0].v.a[k]))
                return false;
        return true;
    };
    if (!same(kAttrZ) || (p.needW && !same(kAttrInvW)))
        return false;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4 && p.useChan[c]; ++k)
            if (!same(kAttrCol + 4 * c + k))
                return false;
    if (!cull)
        fillRectShared(sv[0], box);
    return true;
}

} // namespace

void rasterTrianglePair(const ClipVertex& a0, const ClipVertex& b0, const ClipVertex& c0, const ClipVertex& a1,
                        const ClipVertex& b1, const ClipVertex& c1)
{
    const ClipVertex* const v[6] = {&a0, &b0, &c0, &a1, &b1, &c1};
    if (drawAsRect(v))
        return;
    rasterTriangle(a0, b0, c0);
    rasterTriangle(a1, b1, c1);
}

void rasterLine(const ClipVertex& a, const ClipVertex& b)
{
    finishShares();
    if (!finite(a) || !finite(b))
        return;
    // Lines are clipped against the near and far planes only; the scissor
    // limits the rest.
    ClipVertex p = a, q = b;
    for (int plane = 0; plane < 7; ++plane)
    {
        float dp = planeDist(p, plane), dq = planeDist(q, plane);
        if (dp < 0.0f && dq < 0.0f)
            return;
        if (dp < 0.0f)
            lerpVertex(p, q, dp / (dp - dq), p);
        else if (dq < 0.0f)
            lerpVertex(q, p, dq / (dq - dp), q);
    }
    ScreenVertex sa, sb;
    toScreen(p, sa);
    toScreen(q, sb);
    float dx = sb.x - sa.x, dy = sb.y - sa.y;
    float adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int steps = roundToInt(adx > ady ? adx : ady);
    if (steps < 1)
        steps = 1;
    Registers regs;
    Varyings v;
    const int numAttr = plan().numAttr;
    // One pixel per step along the major axis, the last pixel left out.
    for (int i = 0; i < steps; ++i)
    {
        float t = (float(i) + 0.5f) / float(steps);
        float x = sa.x + dx * t, y = sa.y + dy * t;
        for (int k = 0; k < numAttr; ++k)
            v.a[k] = sa.v.a[k] + (sb.v.a[k] - sa.v.a[k]) * t;
        int ix = roundToInt(x - 0.5f), iy = roundToInt(y - 0.5f);
        shadeLoosePixel(ix, iy, v, regs.r);
    }
}

void rasterPoint(const ClipVertex& a)
{
    finishShares();
    if (!finite(a))
        return;
    for (int plane = 0; plane < 7; ++plane)
        if (planeDist(a, plane) < 0.0f)
            return;
    ScreenVertex s;
    toScreen(a, s);
    Registers regs;
    shadeLoosePixel(roundToInt(s.x - 0.5f), roundToInt(s.y - 0.5f), s.v, regs.r);
}

// ---------------------------------------------------------------------------
// Frame-buffer formats

void readPixel(uint32_t raw, int out[4])
{
    withPixelFormat(g.pixelFormat, [&](auto pf) { readPixelAs<pf()>(raw, out); });
}

uint32_t encodePixel(const int rgba[4], int x, int y, uint32_t old, bool colorMask, bool alphaMask)
{
    return withPixelFormat(g.pixelFormat, [&](auto pf) {
        return encodePixelAs<pf()>(rgba, x, y, old, colorMask, alphaMask, g.dither);
    });
}

} // namespace gfxi

gfxColor gfxPeekColor(int x, int y)
{
    using namespace gfxi;
    finishShares();
    if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight || g.color.empty())
        return {0, 0, 0, 0};
    int c[4];
    readPixel(g.color[size_t(y) * kEfbWidth + x], c);
    return {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
}

uint32_t gfxPeekZ(int x, int y)
{
    using namespace gfxi;
    finishShares();
    if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight || g.depth.empty())
        return 0;
    return g.depth[size_t(y) * kEfbWidth + x];
}
