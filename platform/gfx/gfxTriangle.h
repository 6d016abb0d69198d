// A triangle on the screen: its vertices' screen positions and attributes,
// its corners snapped to fixed point, its pixel box, edge functions and
// attribute planes, and the covered run of each of its rows.
#pragma once

#include "platform/gfx/gfxPlan.h"

namespace gfxi {

struct ScreenVertex
{
    float x, y;
    Varyings v;
};

// The viewport's terms of a screen position, read once for many vertices
// (half the size is the product the position takes first).
struct ScreenMap
{
    float left, top, halfWidth, halfHeight;
    ScreenMap() : left(g.vpLeft), top(g.vpTop), halfWidth(g.vpWidth * 0.5f), halfHeight(g.vpHeight * 0.5f) {}
};

// The screen position of clip position p whose 1 / w is iw.
[[gnu::always_inline]] inline void screenXYOf(const ScreenMap& m, const float* p, float iw, float& x, float& y)
{
    x = m.left + m.halfWidth * (1.0f + p[0] * iw);
    y = m.top + m.halfHeight * (1.0f - p[1] * iw);
}

// The screen position of clip position p, as toScreen finds it.
inline void screenXY(const float* p, float& x, float& y)
{
    screenXYOf(ScreenMap(), p, 1.0f / p[3], x, y);
}

// toScreen where the screen position (x, y) and iw = 1 / w are found already.
[[gnu::always_inline]] inline void toScreenAt(const ClipVertex& c, float x, float y, float iw, ScreenVertex& s)
{
    s.x = x, s.y = y;
    float zn = c.pos[2] * iw;
    float depth = g.vpFar + zn * (g.vpFar - g.vpNear);
    s.v.a[kAttrZ] = depth * 16777215.0f;
    s.v.a[kAttrInvW] = iw;
    for (int k = 0; k < 8; ++k)
        s.v.a[kAttrCol + k] = (&c.col[0][0])[k] * iw;
    for (uint32_t i = 0; i < g.numTexGens; ++i)
        for (int k = 0; k < 3; ++k)
            s.v.a[kAttrTex + 3 * i + k] = c.tex[i][k] * iw;
}


inline int64_t toFixed(float v)
{
    // 28.4 fixed point, rounded to nearest.
    float f = v * 16.0f + 0.5f;
    int64_t i = int64_t(f);
    return float(i) > f ? i - 1 : i;
}

// Asks for the depth and colour of row y, columns x0..x1, to be in cache.
inline void prefetchRow(int64_t y, int64_t x0, int64_t x1)
{
    const size_t a = size_t(y) * kEfbWidth + size_t(x0), b = size_t(y) * kEfbWidth + size_t(x1);
    __builtin_prefetch(g.depth.data() + a, 1);
    __builtin_prefetch(g.depth.data() + b, 1);
    __builtin_prefetch(g.color.data() + a, 1);
    __builtin_prefetch(g.color.data() + b, 1);
}

inline int64_t floorDiv16(int64_t v)
{
    return v >= 0 ? v / 16 : -((-v + 15) / 16);
}


// Widens g_work.alphaBounds by the pixels left..right, top..bottom (inclusive).
void widenAlphaBounds(int left, int top, int right, int bottom);

// What fillTriangle has set up: the pixel box, the edge functions at its
// first pixel and their steps, and the attribute planes.
struct TriangleRows
{
    int64_t px0, px1, py0, py1;
    int64_t A[3], B[3], C[3];
    float x0, y0;
    const float *base, *dAdx, *dAdy;
};

// The covered run of row py, columns lo..hi from the box's left, from each
// edge's value and step: each edge function, linear along the row, is at
// least zero from lo (rising edges) up to hi (falling ones), so every pixel
// of the run passes the edge test and no other does. False when the row has
// none.
[[gnu::always_inline]] inline bool coveredRun(const TriangleRows& tr, int64_t py, int64_t& lo, int64_t& hi)
{
    lo = 0, hi = tr.px1 - tr.px0;
    for (int e = 0; e < 3; ++e)
    {
        const int64_t rowE = tr.C[e] + tr.B[e] * (py - tr.py0);
        if (tr.A[e] > 0)
        {
            if (rowE < 0)
                lo = std::max(lo, (-rowE + tr.A[e] - 1) / tr.A[e]);
        }
        else if (tr.A[e] < 0)
            hi = rowE < 0 ? -1 : std::min(hi, rowE / -tr.A[e]);
        else if (rowE < 0)
            hi = -1;
    }
    return lo <= hi;
}

// The box of the runs a primitive covered, for the alpha bounds.
struct RowBounds
{
    int64_t left, right, top = -1, bottom = -1;
    RowBounds(int64_t px0, int64_t px1) : left(px1 + 1), right(px0 - 1) {}
    void add(int64_t xa, int64_t xb, int64_t py)
    {
        left = std::min(left, xa);
        right = std::max(right, xb);
        if (top < 0)
            top = py;
        bottom = py;
    }
    void widen() const
    {
        if (plan().trackAlpha && top >= 0)
            widenAlphaBounds(int(left), int(top), int(right), int(bottom));
    }
};

// A triangle's corners snapped to 28.4 fixed point, in the order that makes
// its area positive; false when it has none.
inline bool snapCorners(const ScreenVertex* v[3], int64_t X[3], int64_t Y[3])
{
    for (int i = 0; i < 3; ++i)
        X[i] = toFixed(v[i]->x), Y[i] = toFixed(v[i]->y);
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return false;
    if (area < 0)
    {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    return true;
}

// The pixels whose centres the snapped corners' box holds, within the
// scissor and the frame; false when there are none.
inline bool pixelBox(const int64_t X[3], const int64_t Y[3], TriangleRows& tr)
{
    const int64_t minX = std::min(X[0], std::min(X[1], X[2])), maxX = std::max(X[0], std::max(X[1], X[2]));
    const int64_t minY = std::min(Y[0], std::min(Y[1], Y[2])), maxY = std::max(Y[0], std::max(Y[1], Y[2]));
    const int64_t clipL = std::max<int64_t>(0, g.scLeft - g.scOffX);
    const int64_t clipR = std::min<int64_t>(kEfbWidth, g.scRight - g.scOffX);
    const int64_t clipT = std::max<int64_t>(0, g.scTop - g.scOffY);
    const int64_t clipB = std::min<int64_t>(kEfbHeight, g.scBottom - g.scOffY);
    tr.px0 = std::max(floorDiv16(minX - 8 + 15), clipL);
    tr.py0 = std::max(floorDiv16(minY - 8 + 15), clipT);
    tr.px1 = std::min(floorDiv16(maxX - 8), clipR - 1);
    tr.py1 = std::min(floorDiv16(maxY - 8), clipB - 1);
    return tr.px0 <= tr.px1 && tr.py0 <= tr.py1;
}

// Edge functions at the box's first pixel centre and their steps, with the
// top-left rule.
inline void edgeFunctions(const int64_t X[3], const int64_t Y[3], TriangleRows& tr)
{
    for (int e = 0; e < 3; ++e)
    {
        const int i = e, j = (e + 1) % 3;
        const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        tr.A[e] = -dy * 16; // step per pixel in x
        tr.B[e] = dx * 16; // step per pixel in y
        const int64_t cx = tr.px0 * 16 + 8, cy = tr.py0 * 16 + 8;
        tr.C[e] = dx * (cy - Y[i]) - dy * (cx - X[i]);
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        if (!topLeft)
            tr.C[e] -= 1;
    }
}

// Attribute planes from the snapped vertex positions: each attribute at the
// first corner and its steps per pixel; the padding lanes are zeros.
inline void attributePlanes(const ScreenVertex* const v[3], const int64_t X[3], const int64_t Y[3], TriangleRows& tr,
                            float* base, float* dAdx, float* dAdy)
{
    tr.x0 = float(X[0]) / 16.0f, tr.y0 = float(Y[0]) / 16.0f;
    const float dx1 = float(X[1] - X[0]) / 16.0f, dy1 = float(Y[1] - Y[0]) / 16.0f;
    const float dx2 = float(X[2] - X[0]) / 16.0f, dy2 = float(Y[2] - Y[0]) / 16.0f;
    const float det = dx1 * dy2 - dx2 * dy1;
    const float idet = 1.0f / det;
    const int numAttr = plan().numAttr;
    const int numGroups = (numAttr + 3) & ~3;
    for (int k = 0; k < numAttr; ++k)
    {
        const float a0v = v[0]->v.a[k];
        const float d1 = v[1]->v.a[k] - a0v, d2 = v[2]->v.a[k] - a0v;
        dAdx[k] = (d1 * dy2 - d2 * dy1) * idet;
        dAdy[k] = (d2 * dx1 - d1 * dx2) * idet;
        base[k] = a0v;
    }
    for (int k = numAttr; k < numGroups; ++k)
        dAdx[k] = dAdy[k] = base[k] = 0.0f;
    tr.base = base, tr.dAdx = dAdx, tr.dAdy = dAdy;
}


// The triangle or rectangle through the plan's fill, or kept to be drawn
// with the primitive's others by the shading threads (gfxBatches.cpp).
void fillTriangleShared(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
void fillRectShared(const ScreenVertex& v, const int64_t box[4]);

} // namespace gfxi
