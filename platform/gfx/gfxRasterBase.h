// What every part of the rasteriser shares at the bottom: the layout of a
// pixel's interpolated attributes, the attribute step, and the small exact
// arithmetic the pixel pipeline and its set-up are built from.
#pragma once

#include "platform/gfx/gfxInternal.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfxi {

// Interpolated values of a pixel, already divided by w where they need it:
// 0 = depth (24-bit units), 1 = 1/w, 2..9 = colour channels, then (s, t, q)
// of each generated coordinate, all multiplied by 1/w.
const int kAttrZ = 0;
const int kAttrInvW = 1;
const int kAttrCol = 2;
const int kAttrTex = 10;
const int kMaxAttr = kAttrTex + 3 * GFX_MAX_TEXCOORD;
// Attribute arrays are padded to whole groups of four, stepped side by side.
const int kAttrPad = (kMaxAttr + 3) & ~3;

struct Varyings
{
    alignas(16) float a[kAttrPad];
};

// dst = a + b * f (+ c * h when C) for the attributes 0..end-1, whole
// groups of four (the arrays are padded to whole groups), each in the same
// single-precision steps as alone: (a + b * f) + c * h.
template <bool C = false>
[[gnu::always_inline]] inline void attrStep(float* dst, const float* a, const float* b, float f, int end, const float* c = nullptr,
                     float h = 0.0f)
{
#ifdef __SSE2__
    const __m128 vf = _mm_set1_ps(f), vh = _mm_set1_ps(h);
    auto group = [&](int k) {
        __m128 v = _mm_add_ps(_mm_load_ps(a + k), _mm_mul_ps(_mm_load_ps(b + k), vf));
        if constexpr (C)
            v = _mm_add_ps(v, _mm_mul_ps(_mm_load_ps(c + k), vh));
        _mm_store_ps(dst + k, v);
    };
    // Unrolled: the groups from the last down, entered at the plan's count.
    static_assert(kAttrPad == 36, "one case per group of attributes");
    switch (end)
    {
    case 36: group(32); [[fallthrough]];
    case 32: group(28); [[fallthrough]];
    case 28: group(24); [[fallthrough]];
    case 24: group(20); [[fallthrough]];
    case 20: group(16); [[fallthrough]];
    case 16: group(12); [[fallthrough]];
    case 12: group(8); [[fallthrough]];
    case 8: group(4); [[fallthrough]];
    default: group(0);
    }
#else
    for (int k = 0; k < end; ++k)
    {
        float v = a[k] + b[k] * f;
        if constexpr (C)
            v = v + c[k] * h;
        dst[k] = v;
    }
#endif
}

inline int clampi(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline int roundToInt(float v)
{
    if (!(v > -2147483520.0f))
        return v != v ? 0 : -2147483647;
    if (v > 2147483520.0f)
        return 2147483647;
    float f = v + 0.5f;
    int i = int(f);
    return float(i) > f ? i - 1 : i;
}

// Deterministic base-2 logarithm: exponent plus the mantissa taken linearly,
// the way hardware level-of-detail units approximate it.
inline float approxLog2(float x)
{
    if (!(x > 0.0f))
        return -128.0f;
    uint32_t bits;
    memcpy(&bits, &x, 4);
    int e = int((bits >> 23) & 255) - 127;
    float m = float(bits & 0x7FFFFF) * (1.0f / 8388608.0f);
    return float(e) + m;
}

// 2^-x for x >= 0 without the C library: integer part by exponent, fraction by
// a polynomial (error below 1e-6), evaluated in a fixed order.
float pow2neg(float x);

// 8-bit value to a 0..256 factor, so that 255 stands for exactly one.
inline int factor(int v)
{
    return v + (v >> 7);
}

// Comparison functions are masks of the outcomes they accept: bit 0 less,
// bit 1 equal, bit 2 greater.
inline int compareMask(int func)
{
    return func >= GFX_NEVER && func <= GFX_ALWAYS ? func : GFX_ALWAYS;
}

inline bool compareByMask(int mask, uint32_t a, uint32_t b)
{
    const int outcome = int(a < b) | int(a == b) << 1 | int(a > b) << 2;
    return (mask & outcome) != 0;
}

} // namespace gfxi
