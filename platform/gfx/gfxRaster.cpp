// Rasterisation and the pixel pipeline: clipping, triangle set-up with a
// fixed-point coverage test, perspective-correct attributes, the combiner
// stages, alpha compare, depth, fog, blending and the frame-buffer formats.
#include "platform/gfx/gfxPixel.h"
#include "platform/gfx/gfxSample.h"
#include "platform/gfx/gfxPrograms.h"
#include "platform/gfx/gfxThreads.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if GFX_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace gfxi {

namespace {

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

// 8-bit value to a 0..256 factor, so that 255 stands for exactly one.
inline int factor(int v)
{
    return v + (v >> 7);
}

void konstColor(int sel, int out[3])
{
    if (sel < 8)
    {
        int v = (8 - sel) * 32;
        v = v > 255 ? 255 : v;
        out[0] = out[1] = out[2] = v;
        return;
    }
    const gfxColor& k = g.kColors[sel & 3];
    if (sel < 16)
    {
        out[0] = k.r, out[1] = k.g, out[2] = k.b;
        return;
    }
    int comp = (sel - 16) >> 2;
    int v = (&k.r)[comp];
    out[0] = out[1] = out[2] = v;
}

int konstAlpha(int sel)
{
    if (sel < 8)
    {
        int v = (8 - sel) * 32;
        return v > 255 ? 255 : v;
    }
    const gfxColor& k = g.kColors[sel & 3];
    return (&k.r)[(sel - 16) >> 2];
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

// ---------------------------------------------------------------------------
// Writing a shaded pixel: blending and the frame-buffer format, one function
// per combination, chosen when the state is prepared.

using PixelWrite = void (*)(uint32_t& raw, const int src[4], int x, int y);

// What the writers take from the state, resolved with the plan.
struct WriteState
{
    uint32_t mask; // writeMaskAs of the update switches
    bool dither;
    bool dstAlphaOn;
    int dstAlpha;
    // The general blend's two factors as lanes (source, then destination):
    // the factor's input picked by masks from the source colour, the
    // destination colour and either alpha, then factor(input) negated by neg
    // and offset by add (256 - factor for the inverse ones, 256 for one).
    struct FactorLanes
    {
        alignas(16) int32_t src[4], dst[4], srcA[4], dstA[4], neg[4], add[4];
    } factors[2];
    // The logic operation as its truth table: the result's bits where source
    // and destination bits are (1, 1), (1, 0), (0, 1) and (0, 0).
    alignas(16) int32_t logic[4][4];
    int blendSrc, blendDst; // the general blend's factors
};
// The write state of the plan this thread shades with (plan()).
inline const WriteState& writeState();

void setFactorLanes(int f, WriteState::FactorLanes& l)
{
    const int32_t all = -1;
    for (int k = 0; k < 4; ++k)
    {
        l.src[k] = l.dst[k] = l.srcA[k] = l.dstA[k] = l.neg[k] = l.add[k] = 0;
        switch (f)
        {
        case GFX_BL_ZERO: break;
        case GFX_BL_ONE: l.add[k] = 256; break;
        case GFX_BL_SRCCLR: l.src[k] = all; break;
        case GFX_BL_INVSRCCLR: l.src[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        case GFX_BL_DSTCLR: l.dst[k] = all; break;
        case GFX_BL_INVDSTCLR: l.dst[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        case GFX_BL_SRCALPHA: l.srcA[k] = all; break;
        case GFX_BL_INVSRCALPHA: l.srcA[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        case GFX_BL_DSTALPHA: l.dstA[k] = all; break;
        default: l.dstA[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        }
    }
}

// Blend factors of the general blend, chosen per pixel from the state; the
// common pairs have their own writers below.
inline void blendFactors(int f, const int src[4], const int dst[4], int o[4])
{
    for (int k = 0; k < 4; ++k)
    {
        int v;
        switch (f)
        {
        case GFX_BL_ZERO: v = 0; break;
        case GFX_BL_ONE: v = 256; break;
        case GFX_BL_SRCCLR: v = factor(src[k]); break;
        case GFX_BL_INVSRCCLR: v = 256 - factor(src[k]); break;
        case GFX_BL_DSTCLR: v = factor(dst[k]); break;
        case GFX_BL_INVDSTCLR: v = 256 - factor(dst[k]); break;
        case GFX_BL_SRCALPHA: v = factor(src[3]); break;
        case GFX_BL_INVSRCALPHA: v = 256 - factor(src[3]); break;
        case GFX_BL_DSTALPHA: v = factor(dst[3]); break;
        default: v = 256 - factor(dst[3]); break;
        }
        o[k] = v;
    }
}

inline int logicOp(int op, int s, int d)
{
    switch (op)
    {
    case GFX_LO_CLEAR: return 0;
    case GFX_LO_AND: return s & d;
    case GFX_LO_REVAND: return s & ~d;
    case GFX_LO_COPY: return s;
    case GFX_LO_INVAND: return ~s & d;
    case GFX_LO_NOOP: return d;
    case GFX_LO_XOR: return s ^ d;
    case GFX_LO_OR: return s | d;
    case GFX_LO_NOR: return ~(s | d);
    case GFX_LO_EQUIV: return ~(s ^ d);
    case GFX_LO_INV: return ~d;
    case GFX_LO_REVOR: return s | ~d;
    case GFX_LO_INVCOPY: return ~s;
    case GFX_LO_INVOR: return ~s | d;
    case GFX_LO_NAND: return ~(s & d);
    default: return 255;
    }
}

// How a writer combines source and destination.
enum class Blend
{
    Replace, // no blending
    Alpha, // source alpha and its inverse
    General, // any pair of factors
    Screen, // source plus destination times the source's inverse colour
    Subtract,
    Logic,
};

template <int PF, Blend B>
[[gnu::always_inline]] inline void writePixel(uint32_t& raw, const int src[4], int x, int y)
{
    const WriteState& ws = writeState();
    alignas(16) int out[4];
    if constexpr (B == Blend::Replace)
    {
        if (!ws.dstAlphaOn)
        {
            raw = encodePixelMasked<PF>(src, x, y, raw, ws.mask, ws.dither);
            return;
        }
        for (int k = 0; k < 4; ++k)
            out[k] = src[k];
    }
    else
    {
        int dst[4];
        readPixelAs<PF>(raw, dst);
        if constexpr (B == Blend::Alpha)
        {
            int sf = factor(src[3]), df = 256 - sf;
#ifdef __SSE2__
            // Source and destination side by side in 16 bits: one
            // multiply-add gives src * sf + dst * df per component.
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
            const __m128i values = _mm_unpacklo_epi16(_mm_packs_epi32(s, s), _mm_packs_epi32(d, d));
            const __m128i weights = _mm_set1_epi32(int(uint32_t(sf) | uint32_t(df) << 16));
            __m128i v = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(values, weights), _mm_set1_epi32(128)), 8);
            v = _mm_packs_epi32(v, v);
            v = _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
            _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(v, _mm_setzero_si128()));
#else
            for (int k = 0; k < 4; ++k)
                out[k] = clampByte((src[k] * sf + dst[k] * df + 128) >> 8, 255);
#endif
        }
        else if constexpr (B == Blend::General)
        {
#ifdef __SSE2__
            // Both factors picked by the plan's lanes, no choice per pixel;
            // source and destination side by side in 16 bits, so that one
            // multiply-add gives src * sf + dst * df per component.
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
            const __m128i sa = _mm_shuffle_epi32(s, 0xFF), da = _mm_shuffle_epi32(d, 0xFF);
            auto pick = [&](const WriteState::FactorLanes& l) {
                auto ld = [](const int32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
                __m128i x = _mm_or_si128(_mm_or_si128(_mm_and_si128(s, ld(l.src)), _mm_and_si128(d, ld(l.dst))),
                                         _mm_or_si128(_mm_and_si128(sa, ld(l.srcA)), _mm_and_si128(da, ld(l.dstA))));
                x = _mm_add_epi32(x, _mm_srli_epi32(x, 7));
                const __m128i neg = ld(l.neg);
                return _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(x, neg), neg), ld(l.add));
            };
            const __m128i sf = pick(ws.factors[0]), df = pick(ws.factors[1]);
            const __m128i values = _mm_unpacklo_epi16(_mm_packs_epi32(s, s), _mm_packs_epi32(d, d));
            const __m128i weights = _mm_unpacklo_epi16(_mm_packs_epi32(sf, sf), _mm_packs_epi32(df, df));
            __m128i v = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(values, weights), _mm_set1_epi32(128)), 8);
            v = _mm_packs_epi32(v, v);
            v = _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
            _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(v, _mm_setzero_si128()));
#else
            int sf[4], df[4];
            blendFactors(ws.blendSrc, src, dst, sf);
            blendFactors(ws.blendDst, src, dst, df);
            for (int k = 0; k < 4; ++k)
                out[k] = clampByte((src[k] * sf[k] + dst[k] * df[k] + 128) >> 8, 255);
#endif
        }
        else if constexpr (B == Blend::Screen)
        {
            // ONE, INVSRCCLR: the source term is exact, so only the
            // destination's share is rounded.
            for (int k = 0; k < 4; ++k)
                out[k] = clampByte(src[k] + ((dst[k] * (256 - factor(src[k])) + 128) >> 8), 255);
        }
        else if constexpr (B == Blend::Subtract)
        {
            for (int k = 0; k < 4; ++k)
                out[k] = clampByte(dst[k] - src[k], 255);
        }
        else
        {
            // The operation's truth table picks each bit: no choice per pixel.
#ifdef __SSE2__
            auto ld = [](const int32_t* q) { return _mm_load_si128(reinterpret_cast<const __m128i*>(q)); };
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
            const __m128i byte = _mm_set1_epi32(255);
            const __m128i ns = _mm_xor_si128(s, byte), nd = _mm_xor_si128(d, byte);
            const __m128i v = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(_mm_and_si128(s, d), ld(ws.logic[0])),
                             _mm_and_si128(_mm_and_si128(s, nd), ld(ws.logic[1]))),
                _mm_or_si128(_mm_and_si128(_mm_and_si128(ns, d), ld(ws.logic[2])),
                             _mm_and_si128(_mm_and_si128(ns, nd), ld(ws.logic[3]))));
            _mm_store_si128(reinterpret_cast<__m128i*>(out), v);
#else
            for (int k = 0; k < 4; ++k)
            {
                const int s = src[k], d = dst[k];
                out[k] = ((s & d & ws.logic[0][k]) | (s & ~d & ws.logic[1][k]) | (~s & d & ws.logic[2][k]) |
                          (~s & ~d & ws.logic[3][k])) & 255;
            }
#endif
        }
    }
    if (ws.dstAlphaOn)
        out[3] = ws.dstAlpha;
    raw = encodePixelMasked<PF>(out, x, y, raw, ws.mask, ws.dither);
}

// ---------------------------------------------------------------------------
// Runs of one colour and one depth (flat rectangles and flat primitives of a
// constant depth): the source is the same for every pixel, so what the writer
// works out from it is worked out once, and four pixels go through the depth
// test, the blend and the frame-buffer format at once, one component per
// vector. The results are the writer's, pixel for pixel.

// What a flat run writes and tests, resolved once per primitive.
struct FlatRun
{
    alignas(16) int col[4]; // the shaded colour
    uint32_t z; // the depth of every pixel
    bool zTest; // the depth is compared (and the comparison is not ALWAYS)
    int zMask;
    bool zWrite; // pixels that pass the depth test write their depth
    bool colorWrite; // ... and their colour (the alpha test passed)
};

// Bits set in each 4-bit mask (without a population-count instruction in the
// base instruction set).
inline constexpr uint8_t kBitCount4[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

#ifdef __SSE2__
// Lanes of 32 bits holding 0..32767 multiplied exactly (their high halves are
// zero, so the multiply-add adds nothing to the low product).
inline __m128i mulSmall(__m128i a, __m128i b)
{
    return _mm_madd_epi16(a, b);
}

// Lanes of two vectors (each within 16 bits signed) clamped to lo..hi.
inline void clampPair(__m128i& a, __m128i& b, int lo, int hi)
{
    __m128i v = _mm_packs_epi32(a, b);
    v = _mm_min_epi16(_mm_max_epi16(v, _mm_set1_epi16(int16_t(lo))), _mm_set1_epi16(int16_t(hi)));
    a = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
    b = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
}

// What a flat run's blend needs of the constant source, per component.
struct FlatBlend
{
    __m128i s[4]; // the source
    __m128i mul[4], add[4]; // Alpha, Screen: destination factor and constant term
    __m128i logicD[4], logicND[4]; // Logic: the result's bits where the destination bit is 1, 0
    // General: each factor's constant part, its destination masks, negation
    // and offset
    __m128i fConst[2][4], fDst[2], fDstA[2], fNeg[2], fAdd[2];
};

template <Blend B>
void setFlatBlend(const int* src, FlatBlend& fb)
{
    const WriteState& ws = writeState();
    for (int k = 0; k < 4; ++k)
        fb.s[k] = _mm_set1_epi32(src[k]);
    if constexpr (B == Blend::Alpha)
    {
        const int sf = factor(src[3]), df = 256 - sf;
        for (int k = 0; k < 4; ++k)
        {
            fb.mul[k] = _mm_set1_epi32(df);
            fb.add[k] = _mm_set1_epi32(src[k] * sf + 128);
        }
    }
    else if constexpr (B == Blend::Screen)
    {
        for (int k = 0; k < 4; ++k)
        {
            fb.mul[k] = _mm_set1_epi32(256 - factor(src[k]));
            fb.add[k] = _mm_set1_epi32(128);
        }
    }
    else if constexpr (B == Blend::Logic)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int s = src[k];
            fb.logicD[k] = _mm_set1_epi32((s & ws.logic[0][k]) | (~s & ws.logic[2][k]));
            fb.logicND[k] = _mm_set1_epi32((s & ws.logic[1][k]) | (~s & ws.logic[3][k]));
        }
    }
    else if constexpr (B == Blend::General)
    {
        for (int f = 0; f < 2; ++f)
        {
            const WriteState::FactorLanes& l = ws.factors[f];
            for (int k = 0; k < 4; ++k)
                fb.fConst[f][k] = _mm_set1_epi32((src[k] & l.src[k]) | (src[3] & l.srcA[k]));
            fb.fDst[f] = _mm_set1_epi32(l.dst[0]);
            fb.fDstA[f] = _mm_set1_epi32(l.dstA[0]);
            fb.fNeg[f] = _mm_set1_epi32(l.neg[0]);
            fb.fAdd[f] = _mm_set1_epi32(l.add[0]);
        }
    }
}

// The blended components of four pixels over their destination d.
template <int PF, Blend B>
[[gnu::always_inline]] inline void blendFlat4(const FlatBlend& fb, const __m128i d[4], __m128i out[4])
{
    if constexpr (B == Blend::Replace)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = fb.s[k];
    }
    else if constexpr (B == Blend::Alpha || B == Blend::Screen)
    {
        for (int k = 0; k < 4; ++k)
        {
            __m128i v = _mm_srai_epi32(_mm_add_epi32(mulSmall(d[k], fb.mul[k]), fb.add[k]), 8);
            out[k] = B == Blend::Screen ? _mm_add_epi32(v, fb.s[k]) : v;
        }
        clampPair(out[0], out[1], 0, 255);
        clampPair(out[2], out[3], 0, 255);
    }
    else if constexpr (B == Blend::General)
    {
        __m128i f[2][4];
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 4; ++k)
            {
                __m128i x = _mm_or_si128(fb.fConst[i][k], _mm_or_si128(_mm_and_si128(d[k], fb.fDst[i]),
                                                                        _mm_and_si128(d[3], fb.fDstA[i])));
                x = _mm_add_epi32(x, _mm_srli_epi32(x, 7));
                f[i][k] = _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(x, fb.fNeg[i]), fb.fNeg[i]), fb.fAdd[i]);
            }
        for (int k = 0; k < 4; ++k)
        {
            // src * sf + dst * df in one multiply-add of the 16-bit pairs.
            const __m128i values = _mm_or_si128(fb.s[k], _mm_slli_epi32(d[k], 16));
            const __m128i weights = _mm_or_si128(_mm_and_si128(f[0][k], _mm_set1_epi32(0xFFFF)),
                                                 _mm_slli_epi32(f[1][k], 16));
            out[k] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(values, weights), _mm_set1_epi32(128)), 8);
        }
        clampPair(out[0], out[1], 0, 255);
        clampPair(out[2], out[3], 0, 255);
    }
    else if constexpr (B == Blend::Subtract)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = _mm_sub_epi32(d[k], fb.s[k]);
        clampPair(out[0], out[1], 0, 255);
        clampPair(out[2], out[3], 0, 255);
    }
    else
    {
        const __m128i byte = _mm_set1_epi32(255);
        for (int k = 0; k < 4; ++k)
            out[k] = _mm_and_si128(
                _mm_or_si128(_mm_and_si128(d[k], fb.logicD[k]), _mm_andnot_si128(d[k], fb.logicND[k])), byte);
    }
}

// Four pixels' components in their stored form over old, under the write
// mask and the dither offsets of their columns (ditherA for 6-bit
// components, ditherB for 5-bit ones).
template <int PF>
[[gnu::always_inline]] inline __m128i encodePixels4(const __m128i c[4], __m128i old, __m128i ditherA, __m128i ditherB,
                                                    uint32_t writeMask)
{
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        // In 16-bit lanes, two components a vector: each component plus
        // its dither, a quarter of it clamped to 0..63. Saturating at the
        // narrowing and the add changes nothing the clamp keeps. The word's
        // low half is green's low four bits, blue and alpha; its high half
        // red and green's top two bits.
        const __m128i d16 = _mm_packs_epi32(ditherA, ditherA);
        const __m128i zero = _mm_setzero_si128(), six = _mm_set1_epi16(63);
        auto quarter = [&](__m128i v) { return _mm_min_epi16(_mm_max_epi16(_mm_srai_epi16(_mm_adds_epi16(v, d16), 2), zero), six); };
        const __m128i rg = quarter(_mm_packs_epi32(c[0], c[1])), ba = quarter(_mm_packs_epi32(c[2], c[3]));
        const __m128i g = _mm_unpackhi_epi64(rg, rg), a = _mm_unpackhi_epi64(ba, ba);
        const __m128i lo = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(g, 12), _mm_slli_epi16(ba, 6)), a);
        const __m128i hi = _mm_or_si128(_mm_slli_epi16(rg, 2), _mm_srli_epi16(g, 4));
        const __m128i word = _mm_unpacklo_epi16(lo, hi);
        const __m128i m = _mm_set1_epi32(int(writeMask));
        return _mm_or_si128(_mm_and_si128(word, m), _mm_andnot_si128(m, _mm_and_si128(old, _mm_set1_epi32(0xFFFFFF))));
    }
    else if constexpr (PF == GFX_PF_RGB565_Z16)
    {
        __m128i r = _mm_srai_epi32(_mm_add_epi32(c[0], ditherB), 3);
        __m128i b = _mm_srai_epi32(_mm_add_epi32(c[2], ditherB), 3);
        __m128i gg = _mm_srai_epi32(_mm_add_epi32(c[1], ditherA), 2);
        __m128i unused = _mm_setzero_si128();
        clampPair(r, b, 0, 31);
        clampPair(gg, unused, 0, 63);
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 11), _mm_slli_epi32(gg, 5)), b);
    }
    else
    {
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(c[0], 16), _mm_slli_epi32(c[1], 8)), c[2]);
    }
}

// Dither offsets of four columns from an even or odd one, on row y.
inline __m128i ditherLanes(const int (*table)[2], int x, int y)
{
    const int a = table[y & 1][x & 1], b = table[y & 1][(x + 1) & 1];
    return _mm_setr_epi32(a, b, a, b);
}
#endif

// The pixels x0..x1 of row y of a flat run; returns how many passed the
// depth test.
template <int PF, Blend B>
[[gnu::always_inline]] inline uint64_t flatSpan(const FlatRun& fr, int x0, int x1, int y)
{
    uint32_t* crow = g.color.data() + size_t(y) * kEfbWidth;
    uint32_t* zrow = g.depth.data() + size_t(y) * kEfbWidth;
    uint64_t passed = 0;
    int x = x0;
#ifdef __SSE2__
    const WriteState& ws = writeState();
    // RGB formats with the write switches off leave colour as it is.
    const bool touchColour = fr.colorWrite && (PF == GFX_PF_RGBA6_Z24 || ws.mask != 0);
    if (x1 - x0 >= 3)
    {
        FlatBlend fb;
        if (touchColour)
        {
            alignas(16) int src[4];
            memcpy(src, fr.col, sizeof(src));
            if (B == Blend::Replace && ws.dstAlphaOn)
                src[3] = ws.dstAlpha;
            setFlatBlend<B>(src, fb);
        }
        const __m128i ditherA = ws.dither ? ditherLanes(kDither4, x0, y) : _mm_setzero_si128();
        const __m128i ditherB = ws.dither ? ditherLanes(kDither8, x0, y) : _mm_setzero_si128();
        const __m128i bias = _mm_set1_epi32(int(0x80000000u));
        const __m128i z = _mm_set1_epi32(int(fr.z));
        const __m128i zb = _mm_xor_si128(z, bias);
        const __m128i mLess = _mm_set1_epi32(fr.zMask & 1 ? -1 : 0);
        const __m128i mEqual = _mm_set1_epi32(fr.zMask & 2 ? -1 : 0);
        const __m128i mGreater = _mm_set1_epi32(fr.zMask & 4 ? -1 : 0);
        for (; x + 3 <= x1; x += 4)
        {
            __m128i pass = _mm_set1_epi32(-1);
            __m128i* zp = reinterpret_cast<__m128i*>(zrow + x);
            if (fr.zTest)
            {
                const __m128i old = _mm_xor_si128(_mm_loadu_si128(zp), bias);
                pass = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(zb, old), mLess),
                                                 _mm_and_si128(_mm_cmpeq_epi32(zb, old), mEqual)),
                                    _mm_and_si128(_mm_cmpgt_epi32(zb, old), mGreater));
                const int bits = _mm_movemask_ps(_mm_castsi128_ps(pass));
                passed += uint64_t(kBitCount4[bits]);
                if (!bits)
                    continue;
            }
            else
                passed += 4;
            if (fr.zWrite)
                _mm_storeu_si128(zp, _mm_or_si128(_mm_and_si128(pass, z), _mm_andnot_si128(pass, _mm_loadu_si128(zp))));
            if (!touchColour)
                continue;
            __m128i* cp = reinterpret_cast<__m128i*>(crow + x);
            const __m128i old = _mm_loadu_si128(cp);
            __m128i d[4], out[4];
            if constexpr (B != Blend::Replace)
                readPixels4<PF>(old, d);
            blendFlat4<PF, B>(fb, d, out);
            if (B != Blend::Replace && ws.dstAlphaOn)
                out[3] = _mm_set1_epi32(ws.dstAlpha);
            __m128i v = encodePixels4<PF>(out, old, ditherA, ditherB, ws.mask);
            _mm_storeu_si128(cp, _mm_or_si128(_mm_and_si128(pass, v), _mm_andnot_si128(pass, old)));
        }
    }
#endif
    // The rest one by one.
    for (; x <= x1; ++x)
    {
        uint32_t& zbuf = zrow[x];
        if (fr.zTest && !compareByMask(fr.zMask, fr.z, zbuf))
            continue;
        ++passed;
        if (fr.zWrite)
            zbuf = fr.z;
        if (fr.colorWrite)
            writePixel<PF, B>(crow[x], fr.col, x, y);
    }
    return passed;
}

// Triangles fill through a copy of the span loop built for their writer, so
// that the write is inlined in it; lines and points call the writer.
// Flat rectangles facing the screen fill through their own copy: whole rows,
// no edges, the shading worked out once.
struct ScreenVertex;
using TriangleFill = void (*)(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
using RectFill = void (*)(const ScreenVertex& v, const int64_t box[4]);
template <int PF, Blend B>
void fillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
template <int PF, Blend B>
void fillRect(const ScreenVertex& v, const int64_t box[4]);

struct PixelPath
{
    PixelWrite write;
    TriangleFill fill;
    RectFill rect;
};

template <int PF, Blend B>
PixelPath pathFor()
{
    return {writePixel<PF, B>, fillTriangle<PF, B>, fillRect<PF, B>};
}

template <int PF>
PixelPath choosePath()
{
    switch (g.blendMode)
    {
    case GFX_BM_BLEND:
        if (g.blendSrc == GFX_BL_SRCALPHA && g.blendDst == GFX_BL_INVSRCALPHA)
            return pathFor<PF, Blend::Alpha>();
        if (g.blendSrc == GFX_BL_ONE && g.blendDst == GFX_BL_INVSRCCLR)
            return pathFor<PF, Blend::Screen>();
        return pathFor<PF, Blend::General>();
    case GFX_BM_SUBTRACT: return pathFor<PF, Blend::Subtract>();
    case GFX_BM_LOGIC: return pathFor<PF, Blend::Logic>();
    default: return pathFor<PF, Blend::Replace>();
    }
}

// ---------------------------------------------------------------------------
// The combiner, prepared: every input a stage reads is a slot of one array of
// values, so that a stage is a few loads and arithmetic with no choice left.

// Slots: the four registers (PREV, REG0..2) of four components each, the
// stage's texture colour, its rasterised colour, the constants one, half and
// zero, then each stage's constant colour (alpha in its fourth component).
const int kSlotRegs = 0;
const int kSlotTex = 16;
const int kSlotRas = 20;
const int kSlotOne = 24;
const int kSlotHalf = 28;
const int kSlotZero = 32;
const int kSlotKonst = 36;
const int kNumSlots = kSlotKonst + 4 * GFX_MAX_TEVSTAGE;

// Colour inputs that read an alpha value in all three components.
const uint8_t kAlphaInput[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0};

// Result of a stage: (d +- lerp + bias) * mul >> shift, clamped to lo..hi.
struct StageOp
{
    int sign, bias, mul, shift, lo, hi;

    void set(int op, int b, int scale, bool clamp)
    {
        sign = op == GFX_TEV_SUB ? -1 : 1;
        bias = b == GFX_TB_ADDHALF ? 128 : (b == GFX_TB_SUBHALF ? -128 : 0);
        mul = scale == GFX_CS_SCALE_2 ? 2 : (scale == GFX_CS_SCALE_4 ? 4 : 1);
        shift = scale == GFX_CS_DIVIDE_2 ? 1 : 0;
        lo = clamp ? 0 : -1024;
        hi = clamp ? 255 : 1023;
    }

    int apply(int d, int a, int b, int c) const
    {
        int cf = factor(c);
        int lerp = (a * (256 - cf) + b * cf + 128) >> 8;
        int v = ((d + sign * lerp + bias) * mul) >> shift;
        return v < lo ? lo : (v > hi ? hi : v);
    }
};

// The four results of a stage (three colour components, then alpha) as lanes:
// per lane the negation mask, bias, multiplier, halving mask and clamp bounds
// of its operation.
struct StageLanes
{
    alignas(16) int16_t neg[8], bias[8], mul[8], half[8], lo[8], hi[8];

    void set(int lane, const StageOp& op)
    {
        neg[lane] = int16_t(op.sign < 0 ? -1 : 0);
        bias[lane] = int16_t(op.bias);
        mul[lane] = int16_t(op.mul);
        half[lane] = int16_t(op.shift ? -1 : 0);
        lo[lane] = int16_t(op.lo);
        hi[lane] = int16_t(op.hi);
    }
};

struct StagePlan
{
    int16_t cin[4][3]; // slots of colour inputs a, b, c, d per component
    int16_t ain[4]; // slots of alpha inputs a, b, c, d
    int16_t group[4]; // first slot of the group each colour input reads
    bool alphaIn[4]; // the colour input reads its group's alpha in all three
    bool lerpZero; // inputs a and b are zero: the lerp adds nothing to d
    bool anyAlphaIn; // some alphaIn is set
    bool sameOut; // colour and alpha go to the same register
    int16_t cout, aout; // first slot of the output registers
    StageOp cop, aop;
    StageLanes lanes;
    bool useTex, hasCoord, mips;
    // What the stage puts in its texture slot: nothing (not read), zero (no
    // map), a sample of a map without mipmaps whose first level is direct
    // (wraps by mask or clamps), taken straight from that level, or a sample
    // through the general path.
    enum TexKind : uint8_t
    {
        TexNone,
        TexZero,
        TexDirectLinear,
        TexDirectNearest,
        TexMaskedLinear, // direct, wrapping by mask on both axes
        TexMaskedNearest,
        TexGeneral,
    } texKind;
    uint8_t coordSlot; // the coordinate sampled, GFX_MAX_TEXCOORD for none
    // What it puts in its rasterised slot: nothing, zero, the channel's
    // colour, or the colour through its swap table.
    enum RasKind : uint8_t
    {
        RasNone,
        RasZero,
        RasCopy,
        RasSwap,
    } rasKind;
    uint8_t texMap, texCoord;
    uint8_t texSwap[4];
    bool texSwapIdentity;
    // Offsets in the pair register file: each colour operand's group, the
    // group of its alpha operand, the output registers.
    int16_t pairGroup[4], pairAlpha[4], pairCout, pairAout;
    bool readsTex, readsRas; // an input reads the stage's texture or rasterised colour
    TexSampler sampler;
    int chan; // rasterised colour channel 0 or 1, or -1 for none
    uint8_t rasSwap[4];
    bool rasSwapIdentity;
    // The loaded map's size and level of detail bounds, for the general
    // sampler.
    float mapWidth, mapHeight, lodBias, minLod, maxLod;
};

// Everything the state fixes for the pixel loop, resolved once per primitive.
struct Plan
{
    uint32_t numStages;
    StagePlan stage[GFX_MAX_TEVSTAGE];
    // The constant slots filled; registers as loaded. Every value of the
    // register file lies within -1024..1023: 16 bits, groups of four in 64.
    alignas(16) int16_t slots[kNumSlots];
    alignas(16) int16_t pairRegs[2 * 16]; // the registers' slots as loaded, for both pixels
    // The register groups a pixel must start from their loaded values: those
    // some stage writes and a stage (or the result) reads before a stage has
    // written all of it. The rest keep their loaded values between pixels.
    uint8_t numReset, reset[4];
    bool useChan[2];
    uint32_t numTexGens;
    int attrEnd; // pixels read attributes below it (a whole number of groups of four)
    bool needW; // w is read: by rasterised colours or by fog
    int numCoords; // coordinates some stage samples with, in order
    uint8_t coords[GFX_MAX_TEXCOORD];
    int numAttr;
    bool zCompare, zUpdate, zBeforeTex;
    int zMask;
    bool alphaPass[256];
    bool alphaAll; // every alpha passes
    // The same test for four lanes at once (alphaPasses4): per comparison
    // all-ones lanes where less, equal and greater pass, then its
    // reference; and the operation joining the two.
    alignas(16) int32_t alphaLanes[2][4][4];
    int alphaOp;
    uint64_t alphaKey; // the alpha test the table was built for
    bool fog;
    bool flatCandidate; // no stage samples a map, no fog
    bool spanCandidate; // no fog, every sampled map direct: shaded in spans of four
    // Spans, no depth test (or one without effect), and every sampled stage reading a coordinate
    // through the identity swap: a triangle whose planes allow it (its
    // rasterised colours, where read, the same at every pixel) is sampled
    // along rows and columns (fillSeparable).
    bool separableCandidate;
    PixelPath path;
    WriteState write;
    bool trackAlpha; // primitives drawn with it widen the alpha bounds
#ifdef __SSE2__
    // The program is the two-map blend (twoMapFour) or the lit material
    // (litFour): spans take it.
    bool twoMap, lit;
    TwoMapProgram twoMapProg;
    LitProgram litProg;
    // The masked plant's program (grassFourWide), where the AVX2 kernels run.
    bool grass;
    GrassProgram grassProg;
#endif
};

// How the pipeline runs, for the whole program: covered pixels of triangles
// shaded in spans of four (the default), or a pair at a time; both give the
// same bytes, and tests and benchmarks compare them.
struct RasterOptions
{
    bool spanShading = true;
    bool wideKernels = true;
};
// The plans primitives are drawn with: the one they are prepared with now
// (g_currentPlan below) and those of the batches the shading threads may
// still draw; a new plan goes to one no batch reads. The pipeline's options,
// and whether several threads shade (small triangles are then kept and
// drawn together; set for each primitive).
struct RasterState
{
    Plan plans[kQueuedJobs + 1];
    uint64_t planJob[kQueuedJobs + 1] = {}; // the last job queued with each
    RasterOptions options;
    bool keepSmall = false;
};
RasterState g_raster;

// The plan primitives are drawn with: the current one (whichever thread
// sends them: the loading screen draws from a thread of its own), or on a
// shading thread drawing a batch the batch's. Each thread reads it through
// where it is kept for that thread, so that a shading thread never looks at
// the current one. Pointers, so that the pixel loops' stores to the frame
// leave them in registers; the library is loaded with the program, so its
// threads' variables sit at a fixed offset (no lookup call each read).
const Plan* g_currentPlan = &g_raster.plans[0];
[[gnu::tls_model("initial-exec")]] thread_local const Plan* const* tPlanAt = &g_currentPlan;

inline const Plan& plan()
{
    return **tPlanAt;
}

// Where the current plan is among the plans.
inline int currentPlan()
{
    return int(g_currentPlan - g_raster.plans);
}

inline const WriteState& writeState()
{
    return plan().write;
}

// The share of the kept primitives that this thread shades: a band of the
// screen's rows (with screenBand; empty when top > bottom), the rows of every
// primitive drawn that fall within it, and where its pixel work is counted
// (the totals themselves on the thread that draws; a worker's own counts,
// added to them once every share is done, in any order: they are sums and a
// box).
struct Share
{
    gfxStats* stats = nullptr; // null: g_work.stats
    Bounds* alpha = nullptr; // null: g_work.alphaBounds
    bool screenBand = false;
    int64_t top = 0, bottom = -1;
};
thread_local Share tShare;

// This thread's rows of a primitive's rows py0..py1: all of them, or its
// share's band (empty when lo > hi). Every row belongs to exactly one share.
inline void bandRows(int64_t py0, int64_t py1, int64_t& lo, int64_t& hi)
{
    const Share& sh = tShare;
    lo = py0, hi = py1;
    if (sh.screenBand)
    {
        lo = std::max(lo, sh.top);
        hi = std::min(hi, sh.bottom);
    }
}

inline gfxStats& workStats()
{
    return tShare.stats ? *tShare.stats : g_work.stats;
}

int colourSlot(int input, int stage)
{
    if (input < 8)
        return kSlotRegs + 4 * (input >> 1);
    switch (input)
    {
    case GFX_CC_TEXC:
    case GFX_CC_TEXA: return kSlotTex;
    case GFX_CC_RASC:
    case GFX_CC_RASA: return kSlotRas;
    case GFX_CC_ONE: return kSlotOne;
    case GFX_CC_HALF: return kSlotHalf;
    case GFX_CC_KONST: return kSlotKonst + 4 * stage;
    default: return kSlotZero;
    }
}

int alphaSlot(int input, int stage)
{
    static const int kBase[8] = {kSlotRegs, kSlotRegs + 4, kSlotRegs + 8, kSlotRegs + 12,
                                 kSlotTex,  kSlotRas,      0,             kSlotZero};
    return (input == GFX_CA_KONST ? kSlotKonst + 4 * stage : kBase[input & 7]) + 3;
}

// Two pixels go through the combiner side by side: the register file holds
// each group of four slots as eight 16-bit lanes, the first pixel's four
// components, then the second's.
inline int pairSlot(int slot, int pixel)
{
    return 2 * (slot & ~3) + 4 * pixel + (slot & 3);
}

#ifdef __SSE2__
// Lanes 3 and 7 (alpha of either pixel) set.
inline __m128i alphaLanes()
{
    return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
}

// A colour operand of a stage for both pixels: the three components of its
// group (or the group's alpha three times), then the alpha operand.
template <bool AlphaIn>
inline __m128i stageOperand(const StagePlan& sp, int i, const int16_t* r)
{
    __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(r + sp.pairGroup[i]));
    if (AlphaIn && sp.alphaIn[i])
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(r + sp.pairAlpha[i]));
    const __m128i m = alphaLanes();
    return _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, a));
}
#endif

// One combiner stage on the pair register file r: the three colour
// components and alpha of both pixels side by side. AlphaIn: some colour
// input reads an alpha (the plan's anyAlphaIn); without it no operand is
// tested for one.
template <bool AlphaIn>
[[gnu::always_inline]] inline void applyStage(const StagePlan& sp, int16_t* r)
{
#ifdef __SSE2__
    // Exact in 16 bits: a, b, c within 0..255 give a lerp sum of at most
    // 255 * 256 + 128 (unsigned), and d +- lerp + bias scaled by 4 stays
    // within +-6000.
    const StageLanes& L = sp.lanes;
    __m128i v = stageOperand<AlphaIn>(sp, 3, r);
    if (!sp.lerpZero)
    {
        const __m128i byte = _mm_set1_epi16(255);
        __m128i a = _mm_and_si128(stageOperand<AlphaIn>(sp, 0, r), byte);
        __m128i b = _mm_and_si128(stageOperand<AlphaIn>(sp, 1, r), byte);
        __m128i c = _mm_and_si128(stageOperand<AlphaIn>(sp, 2, r), byte);
        __m128i cf = _mm_add_epi16(c, _mm_srli_epi16(c, 7));
        __m128i lerp =
            _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), cf)), _mm_mullo_epi16(b, cf));
        lerp = _mm_srli_epi16(_mm_add_epi16(lerp, _mm_set1_epi16(128)), 8);
        const __m128i neg = _mm_load_si128(reinterpret_cast<const __m128i*>(L.neg));
        lerp = _mm_sub_epi16(_mm_xor_si128(lerp, neg), neg);
        v = _mm_add_epi16(v, lerp);
    }
    v = _mm_add_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(L.bias)));
    v = _mm_mullo_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(L.mul)));
    const __m128i half = _mm_load_si128(reinterpret_cast<const __m128i*>(L.half));
    v = _mm_or_si128(_mm_and_si128(half, _mm_srai_epi16(v, 1)), _mm_andnot_si128(half, v));
    v = _mm_max_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(L.lo)));
    v = _mm_min_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(L.hi)));
    __m128i* cout = reinterpret_cast<__m128i*>(r + sp.pairCout);
    if (sp.sameOut)
    {
        _mm_store_si128(cout, v);
        return;
    }
    // Colour and alpha go to different registers: the colour's lanes merged
    // into its register, the alpha lanes into the other.
    const __m128i m = alphaLanes();
    __m128i* aout = reinterpret_cast<__m128i*>(r + sp.pairAout);
    _mm_store_si128(cout, _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, _mm_load_si128(cout))));
    _mm_store_si128(aout, _mm_or_si128(_mm_and_si128(m, v), _mm_andnot_si128(m, _mm_load_si128(aout))));
#else
    for (int px = 0; px < 2; ++px)
    {
        auto in = [&](int slot) { return int(r[pairSlot(slot, px)]); };
        int outC[3];
        for (int k = 0; k < 3; ++k)
            outC[k] = sp.cop.apply(in(sp.cin[3][k]), in(sp.cin[0][k]) & 255, in(sp.cin[1][k]) & 255,
                                   in(sp.cin[2][k]) & 255);
        int outA = sp.aop.apply(in(sp.ain[3]), in(sp.ain[0]) & 255, in(sp.ain[1]) & 255, in(sp.ain[2]) & 255);
        for (int k = 0; k < 3; ++k)
            r[pairSlot(sp.cout + k, px)] = int16_t(outC[k]);
        r[pairSlot(sp.aout + 3, px)] = int16_t(outA);
    }
#endif
}

#ifdef __SSE2__
// applyStage on the register files of two pixel pairs at once: every operand
// offset and lane constant is read once, and both pairs are stored only after
// both are computed, so nothing is read again after a store that might alias it.
template <bool AlphaIn>
[[gnu::always_inline]] inline void applyStagePairs(const StagePlan& sp, int16_t* rA, int16_t* rB)
{
    const StageLanes& L = sp.lanes;
    const __m128i m = alphaLanes();
    int off[4], alphaOff[4];
    bool alphaIn[4];
    for (int k = 0; k < 4; ++k)
    {
        off[k] = sp.pairGroup[k];
        alphaOff[k] = sp.pairAlpha[k];
        alphaIn[k] = AlphaIn && sp.alphaIn[k];
    }
    auto operand = [&](const int16_t* r, int k) {
        __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(r + off[k]));
        if (alphaIn[k])
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(r + alphaOff[k]));
        return _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, a));
    };
    __m128i vA = operand(rA, 3), vB = operand(rB, 3);
    if (!sp.lerpZero)
    {
        const __m128i byte = _mm_set1_epi16(255);
        const __m128i neg = _mm_load_si128(reinterpret_cast<const __m128i*>(L.neg));
        auto lerp = [&](const int16_t* r) {
            __m128i a = _mm_and_si128(operand(r, 0), byte);
            __m128i b = _mm_and_si128(operand(r, 1), byte);
            __m128i c = _mm_and_si128(operand(r, 2), byte);
            __m128i cf = _mm_add_epi16(c, _mm_srli_epi16(c, 7));
            __m128i l = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), cf)), _mm_mullo_epi16(b, cf));
            l = _mm_srli_epi16(_mm_add_epi16(l, _mm_set1_epi16(128)), 8);
            return _mm_sub_epi16(_mm_xor_si128(l, neg), neg);
        };
        vA = _mm_add_epi16(vA, lerp(rA));
        vB = _mm_add_epi16(vB, lerp(rB));
    }
    const __m128i bias = _mm_load_si128(reinterpret_cast<const __m128i*>(L.bias));
    const __m128i mul = _mm_load_si128(reinterpret_cast<const __m128i*>(L.mul));
    const __m128i half = _mm_load_si128(reinterpret_cast<const __m128i*>(L.half));
    const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(L.lo));
    const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(L.hi));
    auto finish = [&](__m128i v) {
        v = _mm_mullo_epi16(_mm_add_epi16(v, bias), mul);
        v = _mm_or_si128(_mm_and_si128(half, _mm_srai_epi16(v, 1)), _mm_andnot_si128(half, v));
        return _mm_min_epi16(_mm_max_epi16(v, lo), hi);
    };
    vA = finish(vA);
    vB = finish(vB);
    __m128i* coutA = reinterpret_cast<__m128i*>(rA + sp.pairCout);
    __m128i* coutB = reinterpret_cast<__m128i*>(rB + sp.pairCout);
    if (sp.sameOut)
    {
        _mm_store_si128(coutA, vA);
        _mm_store_si128(coutB, vB);
        return;
    }
    __m128i* aoutA = reinterpret_cast<__m128i*>(rA + sp.pairAout);
    __m128i* aoutB = reinterpret_cast<__m128i*>(rB + sp.pairAout);
    _mm_store_si128(coutA, _mm_or_si128(_mm_andnot_si128(m, vA), _mm_and_si128(m, _mm_load_si128(coutA))));
    _mm_store_si128(aoutA, _mm_or_si128(_mm_and_si128(m, vA), _mm_andnot_si128(m, _mm_load_si128(aoutA))));
    _mm_store_si128(coutB, _mm_or_si128(_mm_andnot_si128(m, vB), _mm_and_si128(m, _mm_load_si128(coutB))));
    _mm_store_si128(aoutB, _mm_or_si128(_mm_and_si128(m, vB), _mm_andnot_si128(m, _mm_load_si128(aoutB))));
}
#endif

// ---------------------------------------------------------------------------
// The pixel pipeline for one covered pixel whose depth test, where it comes
// first, has passed.

// A colour channel's four interpolated components (times 1/w) at the pixel:
// multiplied by w, rounded to the nearest and clamped to 0..255.
inline void rasterisedColour(const float* a, float w, int16_t out[4])
{
#ifdef __SSE2__
    // Clamping to -1..256 first (NaN to -1, as max returns its second operand
    // then) leaves roundToInt's clamped result unchanged and keeps the
    // conversion in range.
    __m128 x = _mm_mul_ps(_mm_loadu_ps(a), _mm_set1_ps(w));
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-1.0f)), _mm_set1_ps(256.0f));
    const __m128 f = _mm_add_ps(x, _mm_set1_ps(0.5f));
    __m128i i = _mm_cvttps_epi32(f);
    i = _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f)));
    __m128i c = _mm_packs_epi32(i, i);
    c = _mm_min_epi16(_mm_max_epi16(c, _mm_setzero_si128()), _mm_set1_epi16(255));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), c);
#else
    for (int k = 0; k < 4; ++k)
        out[k] = int16_t(clampi(roundToInt(a[k] * w), 0, 255));
#endif
}

// A covered pixel whose depth test, where it comes first, has passed: its
// position, depth and attributes, waiting to be shaded.
struct Pending
{
    int x, y;
    uint32_t z;
    uint32_t* zbuf;
    Varyings v;
};

// The texture colour of stage sp for N pixels, at (st[0], st[1]) and
// (st[2], st[3]).
template <int N>
[[gnu::always_inline]] inline void sampleStage(const StagePlan& sp, const float* st, const Pending* const* px,
                                               const float* dAdx, const float* dAdy, int raw[][4])
{
    const TexSampler::Level& l0 = sp.sampler.level[0];
    switch (sp.texKind)
    {
#ifdef __SSE2__
    case StagePlan::TexDirectLinear: sampleDirectPair<N, true>(l0, _mm_load_ps(st), raw); break;
    case StagePlan::TexDirectNearest: sampleDirectPair<N, false>(l0, _mm_load_ps(st), raw); break;
    case StagePlan::TexMaskedLinear: sampleDirectPair<N, true, false>(l0, _mm_load_ps(st), raw); break;
    case StagePlan::TexMaskedNearest: sampleDirectPair<N, false, false>(l0, _mm_load_ps(st), raw); break;
#endif
    default:
        for (int n = 0; n < N; ++n)
        {
            const Varyings& v = px[n]->v;
            const float ts = st[2 * n], tt = st[2 * n + 1];
            float lod = 0.0f;
            if (dAdx && sp.mips && sp.hasCoord)
            {
                const int tcIdx = sp.texCoord;
                int base = kAttrTex + 3 * tcIdx;
                float qx = v.a[base + 2] + dAdx[base + 2], qy = v.a[base + 2] + dAdy[base + 2];
                float sx1 = qx != 0.0f ? (v.a[base] + dAdx[base]) / qx : 0.0f;
                float tx1 = qx != 0.0f ? (v.a[base + 1] + dAdx[base + 1]) / qx : 0.0f;
                float sy1 = qy != 0.0f ? (v.a[base] + dAdy[base]) / qy : 0.0f;
                float ty1 = qy != 0.0f ? (v.a[base + 1] + dAdy[base + 1]) / qy : 0.0f;
                float dux = (sx1 - ts) * sp.mapWidth, dvx = (tx1 - tt) * sp.mapHeight;
                float duy = (sy1 - ts) * sp.mapWidth, dvy = (ty1 - tt) * sp.mapHeight;
                float rx = dux * dux + dvx * dvx, ry = duy * duy + dvy * dvy;
                lod = 0.5f * approxLog2(rx > ry ? rx : ry) + sp.lodBias;
                if (lod < sp.minLod)
                    lod = sp.minLod;
                if (lod > sp.maxLod)
                    lod = sp.maxLod;
            }
            sampleWith(sp.sampler, ts, tt, lod, raw[n]);
        }
    }
}

// Alpha compare, late depth, fog and the write of one shaded pixel; true
// when it was written.
template <class Write>
[[gnu::always_inline]] inline bool finishPixel(const Pending& px, float w, int* col, Write write)
{
    const Plan& p = plan();
    bool pass = p.alphaPass[col[3]];
    if (p.zBeforeTex)
    {
        if (p.zCompare && p.zUpdate)
            *px.zbuf = px.z;
        if (!pass)
            return false;
    }
    else
    {
        if (!pass)
            return false;
        // The depth test itself came before shading: a pixel that fails it
        // leaves no trace either way.
        if (p.zCompare && p.zUpdate)
            *px.zbuf = px.z;
    }

    // Fog by eye distance.
    if (p.fog)
    {
        float zf = px.v.a[kAttrZ];
        float ze;
        if (g.projType == GFX_PERSPECTIVE)
            ze = w;
        else
        {
            float range = g.vpFar - g.vpNear;
            float d01 = range != 0.0f ? (zf * (1.0f / 16777215.0f) - g.vpNear) / range : 0.0f;
            ze = g.fogNear + d01 * (g.fogFar - g.fogNear);
        }
        float span = g.fogEnd - g.fogStart;
        float tt = span != 0.0f ? (ze - g.fogStart) / span : 1.0f;
        tt = tt < 0.0f ? 0.0f : (tt > 1.0f ? 1.0f : tt);
        float f;
        switch (g.fogType)
        {
        case GFX_FOG_LIN: f = tt; break;
        case GFX_FOG_EXP: f = 1.0f - pow2neg(8.0f * tt); break;
        case GFX_FOG_EXP2: f = 1.0f - pow2neg(8.0f * tt * tt); break;
        case GFX_FOG_REVEXP: f = pow2neg(8.0f * (1.0f - tt)); break;
        default: f = pow2neg(8.0f * (1.0f - tt) * (1.0f - tt)); break;
        }
        int fi = clampi(roundToInt(f * 256.0f), 0, 256);
        const uint8_t* fc = &g.fogColor.r;
        for (int k = 0; k < 3; ++k)
            col[k] = (col[k] * (256 - fi) + fc[k] * fi + 128) >> 8;
    }

    write(g.color[size_t(px.y) * kEfbWidth + px.x], col, px.x, px.y);
    return true;
}

// The combiner and what follows it for N (1 or 2) pending pixels of one
// primitive, side by side in the pair register file r. With one pixel, the
// second lanes repeat the first and nothing is written for them.
template <int N>
[[gnu::always_inline]] inline void combinePixels(const Pending* const* px, const float* dAdx, const float* dAdy,
                                                 int16_t* r, float* w, int (*col)[4])
{
    static_assert(N == 1 || N == 2);
    constexpr int Second = N - 1; // the pixel in the second lanes
    const Plan& p = plan();
    w[0] = w[1] = 0.0f;
    alignas(8) int16_t ras[2][2][4]; // per pixel, per channel
    // Coordinates of the sampled maps, (s, t) per pixel; the extra slot
    // stands for stages without a coordinate, which sample at (0, 0).
    alignas(16) float uv[GFX_MAX_TEXCOORD + 1][4];
    for (int n = 0; n < N; ++n)
    {
        const Varyings& v = px[n]->v;
        if (p.needW)
        {
            const float invW = v.a[kAttrInvW];
            w[n] = invW != 0.0f ? 1.0f / invW : 0.0f;
        }
        for (int c = 0; c < 2; ++c)
            if (p.useChan[c])
                rasterisedColour(v.a + kAttrCol + 4 * c, w[n], ras[n][c]);
    }
    memset(uv[GFX_MAX_TEXCOORD], 0, sizeof(uv[GFX_MAX_TEXCOORD]));
    for (int k = 0; k < p.numCoords; ++k)
    {
        const int i = p.coords[k];
#ifdef __SSE2__
        // Both pixels' s and t times 1/q, each lane as the scalar steps give it.
        const float* tc0 = &px[0]->v.a[kAttrTex + 3 * i];
        const float* tc1 = &px[Second]->v.a[kAttrTex + 3 * i];
        const __m128 q = _mm_setr_ps(tc0[2], tc0[2], tc1[2], tc1[2]);
        const __m128 nonZero = _mm_cmpneq_ps(q, _mm_setzero_ps());
        const __m128 iq = _mm_and_ps(nonZero, _mm_div_ps(_mm_set1_ps(1.0f), q));
        _mm_store_ps(uv[i], _mm_mul_ps(_mm_setr_ps(tc0[0], tc0[1], tc1[0], tc1[1]), iq));
#else
        for (int n = 0; n < 2; ++n)
        {
            const float* tc = &px[n < N ? n : 0]->v.a[kAttrTex + 3 * i];
            float q = tc[2];
            float iq = q != 0.0f ? 1.0f / q : 0.0f;
            uv[i][2 * n] = tc[0] * iq;
            uv[i][2 * n + 1] = tc[1] * iq;
        }
#endif
    }

    // Registers start every pixel from their loaded values.
    memcpy(r + 2 * kSlotRegs, p.pairRegs, sizeof(p.pairRegs));

    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        int16_t* tex = r + 2 * kSlotTex;
        if (sp.texKind != StagePlan::TexNone)
        {
            if (sp.texKind == StagePlan::TexZero)
                memset(tex, 0, 8 * sizeof(int16_t));
            else
            {
                alignas(16) int raw[2][4];
                sampleStage<N>(sp, uv[sp.coordSlot], px, dAdx, dAdy, raw);
#ifdef __SSE2__
                if (sp.texSwapIdentity)
                {
                    const __m128i c0 = _mm_load_si128(reinterpret_cast<const __m128i*>(raw[0]));
                    const __m128i c1 = _mm_load_si128(reinterpret_cast<const __m128i*>(raw[Second]));
                    _mm_store_si128(reinterpret_cast<__m128i*>(tex), _mm_packs_epi32(c0, c1));
                }
                else
#endif
                    for (int k = 0; k < 4; ++k)
                    {
                        tex[k] = int16_t(raw[0][sp.texSwap[k]]);
                        tex[4 + k] = int16_t(raw[Second][sp.texSwap[k]]);
                    }
            }
        }
        int16_t* rc = r + 2 * kSlotRas;
        // The usual case first, tested alone.
        if (sp.rasKind == StagePlan::RasCopy)
        {
            memcpy(rc, ras[0][sp.chan], 4 * sizeof(int16_t));
            memcpy(rc + 4, ras[Second][sp.chan], 4 * sizeof(int16_t));
        }
        else if (sp.rasKind != StagePlan::RasNone)
            switch (sp.rasKind)
            {
            case StagePlan::RasZero: memset(rc, 0, 8 * sizeof(int16_t)); break;
            default:
                for (int k = 0; k < 4; ++k)
                {
                    rc[k] = ras[0][sp.chan][sp.rasSwap[k]];
                    rc[4 + k] = ras[Second][sp.chan][sp.rasSwap[k]];
                }
            }

        if (sp.anyAlphaIn)
            applyStage<true>(sp, r);
        else
            applyStage<false>(sp, r);
    }

#ifdef __SSE2__
    {
        __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(r + 2 * kSlotRegs));
        c = _mm_min_epi16(_mm_max_epi16(c, _mm_setzero_si128()), _mm_set1_epi16(255));
        _mm_store_si128(reinterpret_cast<__m128i*>(col[0]), _mm_unpacklo_epi16(c, _mm_setzero_si128()));
        _mm_store_si128(reinterpret_cast<__m128i*>(col[1]), _mm_unpackhi_epi16(c, _mm_setzero_si128()));
    }
#else
    for (int n = 0; n < 2; ++n)
        for (int k = 0; k < 4; ++k)
            col[n][k] = clampi(r[2 * kSlotRegs + 4 * n + k], 0, 255);
#endif
}

// The combiner and what follows it for N (1 or 2) pending pixels of one
// primitive; answers how many were written.
template <int N, class Write>
[[gnu::always_inline]] inline int shadePixels(const Pending* const* px, const float* dAdx, const float* dAdy,
                                              int16_t* r, Write write)
{
    float w[2];
    alignas(16) int col[2][4];
    combinePixels<N>(px, dAdx, dAdy, r, w, col);
    int written = 0;
    for (int n = 0; n < N; ++n)
        written += finishPixel(*px[n], w[n], col[n], write);
    return written;
}

inline uint32_t pixelDepth(float zf)
{
    return uint32_t(clampi(roundToInt(zf), 0, 0xFFFFFF));
}

#ifdef __SSE2__
// pixelDepth of four lanes, in the same steps: clamping to -1..2^24 first
// (NaN to -1, as max returns its second operand then) leaves the clamped
// result unchanged and keeps the conversion in range.
inline __m128i pixelDepth4(__m128 zf)
{
    const __m128 c = _mm_min_ps(_mm_max_ps(zf, _mm_set1_ps(-1.0f)), _mm_set1_ps(16777216.0f));
    const __m128 f = _mm_add_ps(c, _mm_set1_ps(0.5f));
    __m128i i = _mm_cvttps_epi32(f);
    i = _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f)));
    i = _mm_andnot_si128(_mm_srai_epi32(i, 31), i);
    const __m128i top = _mm_set1_epi32(0xFFFFFF);
    const __m128i over = _mm_cmpgt_epi32(i, top);
    return _mm_or_si128(_mm_andnot_si128(over, i), _mm_and_si128(over, top));
}

// Lanes of the four depths z that pass the comparison (compareMask) with the
// stored depths at zbuf, all bits set where they pass.
inline __m128i depthPasses4(int mask, __m128i z, const uint32_t* zbuf)
{
    const __m128i bias = _mm_set1_epi32(int(0x80000000u));
    const __m128i a = _mm_xor_si128(z, bias);
    const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zbuf)), bias);
    __m128i pass = _mm_setzero_si128();
    if (mask & 1)
        pass = _mm_or_si128(pass, _mm_cmplt_epi32(a, b));
    if (mask & 2)
        pass = _mm_or_si128(pass, _mm_cmpeq_epi32(a, b));
    if (mask & 4)
        pass = _mm_or_si128(pass, _mm_cmpgt_epi32(a, b));
    return pass;
}

// Lanes of four alphas (0..255) that pass the alpha test, as bits: both
// comparisons and their operation lane by lane, as buildAlphaTable makes
// the table, without a branch per lane.
inline int alphaPasses4(const Plan& p, __m128i a)
{
    auto lanes = [&](int c, int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p.alphaLanes[c][k])); };
    auto compare = [&](int c) {
        const __m128i ref = lanes(c, 3);
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(a, ref), lanes(c, 0)),
                                         _mm_and_si128(_mm_cmpeq_epi32(a, ref), lanes(c, 1))),
                            _mm_and_si128(_mm_cmpgt_epi32(a, ref), lanes(c, 2)));
    };
    const __m128i p0 = compare(0), p1 = compare(1);
    __m128i pass;
    switch (p.alphaOp)
    {
    case GFX_AOP_AND: pass = _mm_and_si128(p0, p1); break;
    case GFX_AOP_OR: pass = _mm_or_si128(p0, p1); break;
    case GFX_AOP_XOR: pass = _mm_xor_si128(p0, p1); break;
    default: pass = _mm_cmpeq_epi32(p0, p1); break;
    }
    return _mm_movemask_ps(_mm_castsi128_ps(pass));
}
#endif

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

// Pair register file of a primitive: the plan's constant slots, copied once
// (the constant colours of the stages in use only).
struct Registers
{
    alignas(16) int16_t r[2 * kNumSlots];
    Registers() { fill(); }
    // Left unset where nothing will read it.
    explicit Registers(bool set)
    {
        if (set)
            fill();
    }
    void fill()
    {
        const int used = kSlotKonst + 4 * int(plan().numStages);
        for (int s = 0; s < used; s += 4)
            for (int n = 0; n < 2; ++n)
                memcpy(r + pairSlot(s, n), plan().slots + s, 4 * sizeof(int16_t));
    }
};

void buildAlphaTable(bool* pass, int m0, int m1)
{
    for (uint32_t a = 0; a < 256; ++a)
    {
        bool p0 = compareByMask(m0, a, g.alphaRef0);
        bool p1 = compareByMask(m1, a, g.alphaRef1);
        switch (g.alphaOp)
        {
        case GFX_AOP_AND: pass[a] = p0 && p1; break;
        case GFX_AOP_OR: pass[a] = p0 || p1; break;
        case GFX_AOP_XOR: pass[a] = p0 != p1; break;
        default: pass[a] = p0 == p1; break;
        }
    }
}

} // namespace

#ifdef __SSE2__
// A stage's operation as the fixed programs' lanes.
void setProgramOp(const StagePlan& sp, TwoMapProgram::Op& op)
{
    memcpy(op.neg, sp.lanes.neg, sizeof(op.neg));
    memcpy(op.bias, sp.lanes.bias, sizeof(op.bias));
    memcpy(op.mul, sp.lanes.mul, sizeof(op.mul));
    memcpy(op.half, sp.lanes.half, sizeof(op.half));
    memcpy(op.lo, sp.lanes.lo, sizeof(op.lo));
    memcpy(op.hi, sp.lanes.hi, sizeof(op.hi));
}

// Whether the prepared program is the two-map blend twoMapFour runs, and its
// constants if so: three stages, no rasterised colour, no register reset
// between pixels; the first passes a bilinear map's colour to a register
// R0; the second blends constants by a second bilinear map's colour into a
// register R1; the last blends a constant and R0 by R1 into the result.
bool prepareTwoMap(Plan& p)
{
    if (p.numStages != 3 || p.numReset != 0 || p.useChan[0] || p.useChan[1])
        return false;
    TwoMapProgram& prog = p.twoMapProg;
    int written = 0; // registers written by the stages so far, one bit each
    auto regOf = [](int group) { return group >= kSlotRegs && group < kSlotRegs + 16 ? (group - kSlotRegs) >> 2 : -1; };
    // A slot group whose value is the same at every pixel of this stage.
    auto constant = [&](int group) {
        const int r = regOf(group);
        return group != kSlotTex && group != kSlotRas && (r < 0 || !(written & (1 << r)));
    };
    // Operand i of a stage, constant: its lanes as the pair register file
    // holds them (colour from its group, or that group's alpha three times;
    // alpha from its own slot), masked to a byte where the combiner masks it.
    auto constOperand = [&](const StagePlan& sp, int i, bool mask, int16_t out[8]) {
        if (!constant(sp.group[i]) || !constant(sp.ain[i] & ~3))
            return false;
        for (int k = 0; k < 4; ++k)
        {
            int v = k == 3 ? p.slots[sp.ain[i]] : p.slots[sp.alphaIn[i] ? sp.group[i] + 3 : sp.group[i] + k];
            if (mask)
                v &= 255;
            out[k] = out[4 + k] = int16_t(v);
        }
        return true;
    };
    auto plain = [](const StagePlan& sp) {
        return sp.sameOut && sp.rasKind == StagePlan::RasNone;
    };
    auto bilinear = [](const StagePlan& sp) {
        return (sp.texKind == StagePlan::TexDirectLinear || sp.texKind == StagePlan::TexMaskedLinear) &&
               sp.texSwapIdentity && sp.hasCoord;
    };
    auto setMap = [&](const StagePlan& sp, int m) {
        prog.map[m] = &sp.sampler.level[0];
        prog.clamp[m] = sp.texKind == StagePlan::TexDirectLinear;
        prog.attr[m] = kAttrTex + 3 * int(sp.texCoord);
    };

    // R0 = the first map's colour.
    const StagePlan& s0 = p.stage[0];
    if (!plain(s0) || !bilinear(s0) || !s0.lerpZero || s0.group[3] != kSlotTex || s0.alphaIn[3] ||
        s0.ain[3] != kSlotTex + 3)
        return false;
    const int r0 = regOf(s0.cout);
    setMap(s0, 0);
    setProgramOp(s0, prog.op[0]);
    written |= 1 << r0;

    // R1 = d + lerp(a, b, the second map's colour; a constant alpha factor).
    const StagePlan& s1 = p.stage[1];
    if (!plain(s1) || !bilinear(s1) || s1.group[2] != kSlotTex || s1.alphaIn[2] || !constant(s1.ain[2] & ~3))
        return false;
    if (!constOperand(s1, 0, true, prog.a1) || !constOperand(s1, 1, true, prog.b1) ||
        !constOperand(s1, 3, false, prog.d1))
        return false;
    for (int k = 0; k < 8; ++k)
        prog.cAlpha1[k] = int16_t((k & 3) == 3 ? p.slots[s1.ain[2]] & 255 : 0);
    const int r1 = regOf(s1.cout);
    if (r1 == r0)
        return false;
    setMap(s1, 1);
    setProgramOp(s1, prog.op[1]);
    written |= 1 << r1;

    // The result = d + lerp(a, R0, R1).
    const StagePlan& s2 = p.stage[2];
    const int g0 = kSlotRegs + 4 * r0, g1 = kSlotRegs + 4 * r1;
    if (!plain(s2) || s2.readsTex || s2.cout != kSlotRegs || s2.group[1] != g0 || s2.alphaIn[1] ||
        s2.ain[1] != g0 + 3 || s2.group[2] != g1 || s2.alphaIn[2] || s2.ain[2] != g1 + 3)
        return false;
    if (!constOperand(s2, 0, true, prog.a2) || !constOperand(s2, 3, false, prog.d2))
        return false;
    setProgramOp(s2, prog.op[2]);
    prog.wide = wideKernelsOn();
    if (prog.wide)
        twoMapWiden(prog);
    return true;
}

// Whether the prepared program is the lit material litFour runs, and its
// constants if so: three stages reading one rasterised colour channel, no
// register reset between pixels. The first passes a bilinear map's colour
// (or the rasterised colour) through its operation into a register R0; the
// second writes another register R1 from the rasterised colour, R0 and
// constants; the last writes the result from R0, R1 and constants. No
// operand reads a dynamic value's alpha in its colour components.
bool prepareLit(Plan& p)
{
    if ((p.numStages != 3 && p.numStages != 1) || p.numReset != 0 || p.useChan[0] == p.useChan[1])
        return false;
    const int chan = p.useChan[0] ? 0 : 1;
    LitProgram& prog = p.litProg;
    auto regOf = [](int group) { return group >= kSlotRegs && group < kSlotRegs + 16 ? (group - kSlotRegs) >> 2 : -1; };
    int written = 0; // registers written by the stages so far, one bit each
    auto constant = [&](int group) {
        const int r = regOf(group);
        return group != kSlotTex && group != kSlotRas && (r < 0 || !(written & (1 << r)));
    };
    // The operands of a stage whose dynamic sources are the groups x and y.
    auto operands = [&](const StagePlan& sp, int x, int y, LitProgram::Operand* out) {
        for (int i = 0; i < 4; ++i)
        {
            LitProgram::Operand& o = out[i];
            const int16_t low = i < 3 ? 255 : -1; // a, b and c are read as their low byte
            for (int k = 0; k < 4; ++k)
            {
                const int group = k < 3 ? sp.group[i] : sp.ain[i] & ~3;
                const bool alphaIn = k < 3 && sp.alphaIn[i];
                int16_t& mx = o.mx[k];
                int16_t& my = o.my[k];
                int16_t& kv = o.k[k];
                mx = my = kv = 0;
                if (constant(group))
                    kv = int16_t(p.slots[k == 3 ? sp.ain[i] : (alphaIn ? group + 3 : group + k)] & low);
                else if (alphaIn || (group != x && group != y))
                    return false;
                else if (group == x)
                    mx = low;
                else
                    my = low;
                o.mx[4 + k] = mx, o.my[4 + k] = my, o.k[4 + k] = kv;
            }
        }
        return true;
    };
    auto reads = [](const StagePlan& sp) { return sp.readsRas ? (sp.rasKind == StagePlan::RasCopy) : true; };

    auto setMap = [&](const StagePlan& s) {
        if ((s.texKind != StagePlan::TexDirectLinear && s.texKind != StagePlan::TexMaskedLinear) ||
            !s.texSwapIdentity || !s.hasCoord)
            return false;
        prog.map = &s.sampler.level[0];
        prog.clamp = s.texKind == StagePlan::TexDirectLinear;
        prog.attr = kAttrTex + 3 * int(s.texCoord);
        return true;
    };
    auto plainOp = [](const StagePlan& s) {
        bool plain = true;
        for (int k = 0; k < 8; ++k)
            plain = plain && s.lanes.bias[k] == 0 && s.lanes.mul[k] == 1 && s.lanes.half[k] == 0;
        return plain;
    };
    prog.invWAttr = kAttrInvW;
    prog.colAttr = kAttrCol + 4 * chan;
    prog.wide = wideKernelsOn();
    prog.oneStage = p.numStages == 1;
    if (prog.oneStage)
    {
        // One stage from a bilinear map's colour, the rasterised colour and
        // constants (a map modulated by the shaded colour): R0 is the map's
        // colour as it is, the stage runs as the second.
        const StagePlan& s = p.stage[0];
        if (!s.sameOut || s.cout != kSlotRegs || !s.readsTex || !reads(s) || (s.readsRas && s.chan != chan) ||
            !setMap(s) || !operands(s, kSlotRas, kSlotTex, prog.in[0]))
            return false;
        setProgramOp(s, prog.op[1]);
        prog.plain[1] = plainOp(s);
        prog.passInput = true;
        prog.shortForm = litShortForm(prog);
        prog.lookup = false;
        return true;
    }

    // R0 = the map's colour or the rasterised colour.
    const StagePlan& s0 = p.stage[0];
    if (!s0.sameOut || !s0.lerpZero || s0.alphaIn[3])
        return false;
    if (s0.group[3] == kSlotTex && s0.ain[3] == kSlotTex + 3)
    {
        if (!setMap(s0))
            return false;
    }
    else if (s0.group[3] == kSlotRas && s0.ain[3] == kSlotRas + 3 && s0.rasKind == StagePlan::RasCopy &&
             s0.chan == chan)
        prog.map = nullptr;
    else
        return false;
    setProgramOp(s0, prog.op[0]);
    for (int s = 0; s < 3; ++s)
        prog.plain[s] = plainOp(p.stage[s]);
    prog.passInput = true;
    for (int k = 0; k < 8; ++k)
        prog.passInput = prog.passInput && s0.lanes.bias[k] == 0 && s0.lanes.mul[k] == 1 && s0.lanes.half[k] == 0 &&
                         s0.lanes.lo[k] <= 0 && s0.lanes.hi[k] >= 255;
    const int g0 = s0.cout;
    written |= 1 << regOf(g0);

    // R1 from the rasterised colour, R0 and constants.
    const StagePlan& s1 = p.stage[1];
    if (!s1.sameOut || s1.readsTex || !reads(s1) || (s1.readsRas && s1.chan != chan) || s1.cout == g0 ||
        !operands(s1, kSlotRas, g0, prog.in[0]))
        return false;
    setProgramOp(s1, prog.op[1]);
    const int g1 = s1.cout;
    written |= 1 << regOf(g1);

    // The result from R0, R1 and constants.
    const StagePlan& s2 = p.stage[2];
    if (!s2.sameOut || s2.cout != kSlotRegs || s2.readsTex || s2.readsRas || !operands(s2, g0, g1, prog.in[1]))
        return false;
    setProgramOp(s2, prog.op[2]);
    prog.shortForm = litShortForm(prog);
    prog.lookup = false;
    if (prog.wide)
        litBuildLookup(prog);
    return true;
}
#endif

#if GFX_WIDE_KERNELS
// Whether the prepared program is the masked plant's grassFourWide runs, and
// its constants if so: three stages reading one rasterised colour channel,
// no register reset between pixels. The first writes a register R0 from the
// rasterised colour, a bilinear map's colour and constants; the second
// writes another register R1 from a second bilinear map's colour, R0 and
// constants; the last writes the result from a map's colour (the second's
// sample where it reads the same map the same way), R1 and constants. Only
// the first reads the rasterised colour; no operand reads a dynamic value's
// alpha in its colour components.
bool prepareGrass(Plan& p)
{
    if (p.numStages != 3 || p.numReset != 0 || p.useChan[0] == p.useChan[1] || !wideKernelsOn())
        return false;
    const int chan = p.useChan[0] ? 0 : 1;
    GrassProgram& prog = p.grassProg;
    auto regOf = [](int group) { return group >= kSlotRegs && group < kSlotRegs + 16 ? (group - kSlotRegs) >> 2 : -1; };
    int written = 0; // registers written by the stages so far, one bit each
    auto constant = [&](int group) {
        const int r = regOf(group);
        return group != kSlotTex && group != kSlotRas && (r < 0 || !(written & (1 << r)));
    };
    // The operands of stage s whose dynamic sources are the groups x and y;
    // with a zero lerp, d alone (a and b are zero, c is not read).
    auto operands = [&](const StagePlan& sp, int x, int y, LitProgram::Operand* out) {
        for (int i = sp.lerpZero ? 3 : 0; i < 4; ++i)
        {
            LitProgram::Operand& o = out[i];
            const int16_t low = i < 3 ? 255 : -1; // a, b and c are read as their low byte
            for (int k = 0; k < 4; ++k)
            {
                const int group = k < 3 ? sp.group[i] : sp.ain[i] & ~3;
                const bool alphaIn = k < 3 && sp.alphaIn[i];
                int16_t mx = 0, my = 0, kv = 0;
                if (constant(group))
                    kv = int16_t(p.slots[k == 3 ? sp.ain[i] : (alphaIn ? group + 3 : group + k)] & low);
                else if (alphaIn || (group != x && group != y))
                    return false;
                else if (group == x)
                    mx = low;
                else
                    my = low;
                o.mx[k] = mx, o.my[k] = my, o.k[k] = kv;
            }
            // The second pixel's lanes as the first's.
            memcpy(o.mx + 4, o.mx, 4 * sizeof(int16_t));
            memcpy(o.my + 4, o.my, 4 * sizeof(int16_t));
            memcpy(o.k + 4, o.k, 4 * sizeof(int16_t));
        }
        return true;
    };
    auto bilinear = [](const StagePlan& sp) {
        return (sp.texKind == StagePlan::TexDirectLinear || sp.texKind == StagePlan::TexMaskedLinear) && sp.hasCoord;
    };
    auto setMap = [&](const StagePlan& sp, int m) {
        prog.map[m] = &sp.sampler.level[0];
        prog.clamp[m] = sp.texKind == StagePlan::TexDirectLinear;
        prog.attr[m] = kAttrTex + 3 * int(sp.texCoord);
        prog.swap[m] = !sp.texSwapIdentity;
        for (int b = 0; b < 16 && prog.swap[m]; ++b)
        {
            const int lane = b >> 1, pixel = lane >> 2;
            prog.swapBytes[m][b] = int8_t(2 * (4 * pixel + sp.texSwap[lane & 3]) + (b & 1));
        }
    };
    auto setStage = [&](const StagePlan& sp, int s) {
        setProgramOp(sp, prog.op[s]);
        bool plain = true;
        for (int k = 0; k < 8; ++k)
            plain = plain && sp.lanes.bias[k] == 0 && sp.lanes.mul[k] == 1 && sp.lanes.half[k] == 0;
        prog.plain[s] = plain;
        prog.lerpZero[s] = sp.lerpZero;
    };
    prog.invWAttr = kAttrInvW;
    prog.colAttr = kAttrCol + 4 * chan;

    // R0 from the rasterised colour and the first map.
    const StagePlan& s0 = p.stage[0];
    if (!s0.sameOut || !bilinear(s0) || (s0.readsRas && (s0.rasKind != StagePlan::RasCopy || s0.chan != chan)) ||
        !operands(s0, kSlotRas, kSlotTex, prog.in[0]))
        return false;
    setMap(s0, 0);
    setStage(s0, 0);
    const int g0 = s0.cout;
    written |= 1 << regOf(g0);

    // R1 from the second map and R0.
    const StagePlan& s1 = p.stage[1];
    if (!s1.sameOut || s1.cout == g0 || !bilinear(s1) || s1.readsRas || !operands(s1, kSlotTex, g0, prog.in[1]))
        return false;
    setMap(s1, 1);
    setStage(s1, 1);
    const int g1 = s1.cout;
    written |= 1 << regOf(g1);

    // The result from the last map and R1.
    const StagePlan& s2 = p.stage[2];
    if (!s2.sameOut || s2.cout != kSlotRegs || s2.readsRas || !operands(s2, kSlotTex, g1, prog.in[2]))
        return false;
    if (s2.readsTex)
    {
        if (!bilinear(s2))
            return false;
        const bool same = s2.texMap == s1.texMap && s2.texCoord == s1.texCoord && s2.texKind == s1.texKind &&
                          memcmp(s2.texSwap, s1.texSwap, 4) == 0;
        setMap(s2, 2);
        if (same)
            prog.map[2] = nullptr;
    }
    else
        prog.map[2] = nullptr; // no operand reads it
    setStage(s2, 2);
    grassWiden(prog);
    return true;
}
#endif

namespace {

// One stage's plan: where its inputs and outputs sit in the register file,
// its operations, what it samples and how, and its rasterised colour.
void prepareStage(Plan& p, uint32_t st)
{
    const TevStage& sg = g.stages[st];
    StagePlan& sp = p.stage[st];
    int16_t* konst = p.slots + kSlotKonst + 4 * st;
    int kc[3];
    konstColor(sg.kcsel, kc);
    for (int k = 0; k < 3; ++k)
        konst[k] = int16_t(kc[k]);
    konst[3] = int16_t(konstAlpha(sg.kasel));
    const uint8_t ins[4] = {sg.ca, sg.cb, sg.cc, sg.cd};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            sp.cin[i][k] = int16_t(colourSlot(ins[i], int(st)) + (kAlphaInput[ins[i]] ? 3 : k));
    const uint8_t ains[4] = {sg.aa, sg.ab, sg.ac, sg.ad};
    for (int i = 0; i < 4; ++i)
        sp.ain[i] = int16_t(alphaSlot(ains[i], int(st)));
    sp.cout = int16_t(kSlotRegs + 4 * (sg.cout & 3));
    sp.aout = int16_t(kSlotRegs + 4 * (sg.aout & 3));
    sp.cop.set(sg.cop, sg.cbias, sg.cscale, sg.cclamp);
    sp.aop.set(sg.aop, sg.abias, sg.ascale, sg.aclamp);
    for (int i = 0; i < 4; ++i)
    {
        sp.group[i] = int16_t(colourSlot(ins[i], int(st)));
        sp.alphaIn[i] = kAlphaInput[ins[i]] != 0;
    }
    for (int k = 0; k < 8; ++k)
        sp.lanes.set(k, (k & 3) == 3 ? sp.aop : sp.cop);
    sp.sameOut = sp.cout == sp.aout;
    for (int i = 0; i < 4; ++i)
    {
        sp.pairGroup[i] = int16_t(2 * sp.group[i]);
        sp.pairAlpha[i] = int16_t(2 * (sp.ain[i] & ~3));
    }
    sp.pairCout = int16_t(2 * sp.cout);
    sp.pairAout = int16_t(2 * sp.aout);
    sp.anyAlphaIn = sp.alphaIn[0] || sp.alphaIn[1] || sp.alphaIn[2] || sp.alphaIn[3];
    sp.lerpZero = sp.group[0] == kSlotZero && sp.group[1] == kSlotZero && sp.ain[0] == kSlotZero + 3 &&
                  sp.ain[1] == kSlotZero + 3;
    sp.readsTex = sp.readsRas = false;
    for (int i = 0; i < 4; ++i)
    {
        sp.readsTex = sp.readsTex || sp.group[i] == kSlotTex || sp.ain[i] == kSlotTex + 3;
        sp.readsRas = sp.readsRas || sp.group[i] == kSlotRas || sp.ain[i] == kSlotRas + 3;
    }
    sp.useTex = sg.texMap != GFX_TEXMAP_NULL && g.texMapLoaded[sg.texMap];
    sp.hasCoord = sg.texCoord != GFX_TEXCOORD_NULL && uint32_t(sg.texCoord) < g.numTexGens;
    sp.mips = sp.useTex && texHasMips(sg.texMap);
    sp.texMap = sg.texMap;
    sp.texCoord = sg.texCoord;
    memcpy(sp.texSwap, g.swapTables[sg.texSwap & 3], 4);
    sp.texSwapIdentity = sp.texSwap[0] == 0 && sp.texSwap[1] == 1 && sp.texSwap[2] == 2 && sp.texSwap[3] == 3;
    sp.texKind = sp.readsTex ? StagePlan::TexZero : StagePlan::TexNone;
    sp.coordSlot = uint8_t(sp.hasCoord ? int(sp.texCoord) : int(GFX_MAX_TEXCOORD));
    sp.mapWidth = sp.mapHeight = sp.lodBias = sp.minLod = sp.maxLod = 0.0f;
    if (sp.useTex)
    {
        const gfxTexObj& o = g.texMaps[sg.texMap];
        sp.mapWidth = float(o.width), sp.mapHeight = float(o.height);
        sp.lodBias = o.lodBias, sp.minLod = o.minLod, sp.maxLod = o.maxLod;
        prepareSampler(sg.texMap, sp.sampler);
        const TexSampler::Level& l0 = sp.sampler.level[0];
        sp.texKind = StagePlan::TexGeneral;
#ifdef __SSE2__
        if (!sp.mips && l0.maskS >= 0 && l0.maskT >= 0)
            sp.texKind = sp.sampler.magLinear ? StagePlan::TexMaskedLinear : StagePlan::TexMaskedNearest;
        else if (!sp.mips && l0.direct)
            sp.texKind = sp.sampler.magLinear ? StagePlan::TexDirectLinear : StagePlan::TexDirectNearest;
#endif
    }
    memcpy(sp.rasSwap, g.swapTables[sg.rasSwap & 3], 4);
    sp.rasSwapIdentity = sp.rasSwap[0] == 0 && sp.rasSwap[1] == 1 && sp.rasSwap[2] == 2 && sp.rasSwap[3] == 3;
    sp.chan = sg.channel == GFX_COLOR0A0 ? 0 : sg.channel == GFX_COLOR1A1 ? 1 : -1;
    sp.rasKind = sp.chan >= 0 ? (sp.rasSwapIdentity ? StagePlan::RasCopy : StagePlan::RasSwap)
                              : (sp.readsRas ? StagePlan::RasZero : StagePlan::RasNone);
    if (sp.chan >= 0)
        p.useChan[sp.chan] = true;
}

// The texture coordinates sampled and the attributes a pixel reads.
void prepareAttributes(Plan& p)
{
    p.numTexGens = g.numTexGens;
    uint32_t sampled = 0;
    for (uint32_t st = 0; st < g.numStages; ++st)
        if (p.stage[st].useTex && p.stage[st].hasCoord)
            sampled |= 1u << p.stage[st].texCoord;
    p.numCoords = 0;
    for (int i = 0; i < GFX_MAX_TEXCOORD; ++i)
        if (sampled & (1u << i))
            p.coords[p.numCoords++] = uint8_t(i);
    p.numAttr = kAttrTex + 3 * int(g.numTexGens);
    // Depth and 1/w always; the colours of the channels used; the sampled
    // coordinates.
    bool readAttr[kAttrPad] = {};
    readAttr[kAttrZ] = readAttr[kAttrInvW] = true;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4 && p.useChan[c]; ++k)
            readAttr[kAttrCol + 4 * c + k] = true;
    for (int n = 0; n < p.numCoords; ++n)
        for (int k = 0; k < 3; ++k)
            readAttr[kAttrTex + 3 * p.coords[n] + k] = true;
    int last = 0;
    for (int k = 0; k < kAttrPad; ++k)
        if (readAttr[k])
            last = k;
    p.attrEnd = (last + 4) & ~3;
}

// The depth and alpha tests, and how a pixel is written: mask, dither,
// destination alpha, blend factors or logic operation.
void prepareTestsAndWrite(Plan& p)
{
    p.zCompare = g.zCompare;
    p.zUpdate = g.zUpdate;
    p.zBeforeTex = g.zBeforeTex;
    p.zMask = compareMask(g.zFunc);
    int m0 = compareMask(g.alphaComp0), m1 = compareMask(g.alphaComp1);
    // The table is built again only when the alpha test changes.
    const uint64_t alphaKey = uint64_t(m0) | uint64_t(g.alphaRef0) << 8 | uint64_t(m1) << 16 |
                              uint64_t(g.alphaRef1) << 24 | uint64_t(uint32_t(g.alphaOp)) << 32 | 1ull << 63;
    if (alphaKey != p.alphaKey)
    {
        p.alphaKey = alphaKey;
        buildAlphaTable(p.alphaPass, m0, m1);
        p.alphaAll = std::all_of(p.alphaPass, p.alphaPass + 256, [](bool b) { return b; });
        const int masks[2] = {m0, m1}, refs[2] = {g.alphaRef0, g.alphaRef1};
        for (int c = 0; c < 2; ++c)
            for (int m = 0; m < 4; ++m)
            {
                p.alphaLanes[c][0][m] = masks[c] & 1 ? -1 : 0;
                p.alphaLanes[c][1][m] = masks[c] & 2 ? -1 : 0;
                p.alphaLanes[c][2][m] = masks[c] & 4 ? -1 : 0;
                p.alphaLanes[c][3][m] = refs[c];
            }
        p.alphaOp = g.alphaOp;
    }
    p.fog = g.fogType != GFX_FOG_NONE;
    p.needW = p.useChan[0] || p.useChan[1] || p.fog;
    p.path = withPixelFormat(g.pixelFormat, [](auto pf) { return choosePath<pf()>(); });
    WriteState& w = p.write;
    w.mask = withPixelFormat(g.pixelFormat, [](auto pf) { return writeMaskAs<pf()>(g.colorUpdate, g.alphaUpdate); });
    w.dither = g.dither;
    w.dstAlphaOn = g.dstAlphaOn;
    w.dstAlpha = g.dstAlpha;
    w.blendSrc = g.blendSrc;
    w.blendDst = g.blendDst;
    if (g.blendMode == GFX_BM_BLEND)
    {
        setFactorLanes(g.blendSrc, w.factors[0]);
        setFactorLanes(g.blendDst, w.factors[1]);
    }
    else if (g.blendMode == GFX_BM_LOGIC)
    {
        for (int row = 0; row < 4; ++row)
        {
            const int bits = logicOp(g.logicOp, (row & 2) ? 0 : 255, (row & 1) ? 0 : 255) & 255;
            for (int k = 0; k < 4; ++k)
                w.logic[row][k] = bits;
        }
    }
    p.trackAlpha = g.pixelFormat == GFX_PF_RGBA6_Z24 && g.alphaUpdate;
}

// Which of the rasteriser's fast paths (flat colour, spans of four, rows
// and columns) the program allows.
void preparePaths(Plan& p)
{
    // A primitive whose shading reads no texture and no fog gives every
    // pixel the same colour where its colours and 1/w do not vary.
    p.flatCandidate = !p.fog;
    for (uint32_t st = 0; st < p.numStages; ++st)
        if (p.stage[st].texKind != StagePlan::TexNone && p.stage[st].texKind != StagePlan::TexZero)
            p.flatCandidate = false;
    // Spans of four sample direct levels only (no level of detail to find).
    p.spanCandidate = false;
#ifdef __SSE2__
    p.spanCandidate = !p.fog && g_raster.options.spanShading;
    for (uint32_t st = 0; st < p.numStages; ++st)
        if (p.stage[st].texKind == StagePlan::TexGeneral)
            p.spanCandidate = false;
#endif
    // A depth test that always passes and writes nothing leaves every pixel
    // as no test does.
    const bool depthIdle = !p.zCompare || (p.zMask == GFX_ALWAYS && !p.zUpdate);
    p.separableCandidate = p.spanCandidate && depthIdle;
    bool sampledStage = false;
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        if (sp.texKind == StagePlan::TexNone || sp.texKind == StagePlan::TexZero)
            continue;
        sampledStage = true;
        if (!sp.hasCoord || !sp.texSwapIdentity)
            p.separableCandidate = false;
    }
    p.separableCandidate = p.separableCandidate && sampledStage;
}

// The registers a pixel must reset to their loaded values: read before
// any stage writes them and changed by a stage.
void prepareResets(Plan& p)
{
    bool written[4] = {}, dirty[4] = {}, need[4] = {};
    auto reg = [](int slot) { return slot >= kSlotRegs && slot < kSlotRegs + 16 ? (slot - kSlotRegs) >> 2 : -1; };
    auto read = [&](int slot) {
        const int r = reg(slot);
        if (r >= 0 && !written[r])
            need[r] = true;
    };
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        for (int i = 0; i < 4; ++i)
        {
            read(sp.group[i]);
            read(sp.ain[i] & ~3);
        }
        const int cr = (sp.cout - kSlotRegs) >> 2, ar = (sp.aout - kSlotRegs) >> 2;
        dirty[cr] = dirty[ar] = true;
        if (sp.sameOut)
            written[cr] = true;
        else
        {
            // Each output merges into its register's other lanes.
            read(sp.cout);
            read(sp.aout);
        }
    }
    read(kSlotRegs);
    p.numReset = 0;
    for (int r = 0; r < 4; ++r)
        if (need[r] && dirty[r])
            p.reset[p.numReset++] = uint8_t(r);
}

} // namespace

namespace {

// Everything the plan follows from, as bytes: the loaded maps, the number of
// coordinates, the combiner, the pixel operations, the decoded textures'
// epoch and the pipeline's options. Consecutive primitives of one material
// (instances of a mesh, a field of plants) find it unchanged and keep the
// plan. Padding is compared too: a difference there only costs a new plan.
const size_t kKeyMaps = offsetof(State, tlut) - offsetof(State, texMaps);
const size_t kKeyCombiner = offsetof(State, cullMode) - offsetof(State, stages);
const size_t kKeyPixels = offsetof(State, fogStart) - offsetof(State, cullMode);
const size_t kPlanKeyBytes = kKeyMaps + sizeof(uint32_t) + kKeyCombiner + kKeyPixels + sizeof(uint64_t) + 2;

struct PlanKeyState
{
    alignas(16) uint8_t key[kPlanKeyBytes];
    bool valid = false;
};
PlanKeyState g_planKey;

void planKey(uint8_t* k)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&g);
    memcpy(k, base + offsetof(State, texMaps), kKeyMaps);
    k += kKeyMaps;
    memcpy(k, &g.numTexGens, sizeof(uint32_t));
    k += sizeof(uint32_t);
    memcpy(k, base + offsetof(State, stages), kKeyCombiner);
    k += kKeyCombiner;
    memcpy(k, base + offsetof(State, cullMode), kKeyPixels);
    k += kKeyPixels;
    const uint64_t epoch = textureEpoch();
    memcpy(k, &epoch, sizeof(epoch));
    k += sizeof(epoch);
    k[0] = g_raster.options.spanShading;
    k[1] = g_raster.options.wideKernels;
}

// Whether planKey would write the bytes at k again, read in place.
bool planKeyMatches(const uint8_t* k)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&g);
    if (memcmp(k, base + offsetof(State, texMaps), kKeyMaps) != 0)
        return false;
    k += kKeyMaps;
    if (memcmp(k, &g.numTexGens, sizeof(uint32_t)) != 0)
        return false;
    k += sizeof(uint32_t);
    if (memcmp(k, base + offsetof(State, stages), kKeyCombiner) != 0)
        return false;
    k += kKeyCombiner;
    if (memcmp(k, base + offsetof(State, cullMode), kKeyPixels) != 0)
        return false;
    k += kKeyPixels;
    const uint64_t epoch = textureEpoch();
    if (memcmp(k, &epoch, sizeof(epoch)) != 0)
        return false;
    k += sizeof(epoch);
    return k[0] == g_raster.options.spanShading && k[1] == g_raster.options.wideKernels;
}

// planKeyMatches where no command has come since the key was last checked:
// the state's bytes are those it compared, only the epoch and the options
// are read again.
bool planKeyTailMatches(const uint8_t* k)
{
    k += kPlanKeyBytes - sizeof(uint64_t) - 2;
    const uint64_t epoch = textureEpoch();
    if (memcmp(k, &epoch, sizeof(epoch)) != 0)
        return false;
    k += sizeof(epoch);
    return k[0] == g_raster.options.spanShading && k[1] == g_raster.options.wideKernels;
}

} // namespace

void preparePixels(bool stateKept)
{
    g_raster.keepSmall = shadingThreads() > 1;
    if (g_planKey.valid && (stateKept ? planKeyTailMatches(g_planKey.key) : planKeyMatches(g_planKey.key)))
        return;
    // Items kept under the plan being left are drawn with it. A new plan
    // goes where no batch the shading threads may still draw reads it.
    drawKeptTriangles();
    if (!sharesDone(g_raster.planJob[currentPlan()]))
    {
        int oldest = -1;
        for (int i = 0; i <= kQueuedJobs; ++i)
            if (sharesDone(g_raster.planJob[i]))
            {
                oldest = i;
                break;
            }
            else if (oldest < 0 || g_raster.planJob[i] < g_raster.planJob[oldest])
                oldest = i;
        waitShares(g_raster.planJob[oldest]);
        g_currentPlan = &g_raster.plans[oldest];
    }
    planKey(g_planKey.key);
    g_planKey.valid = true;

    Plan& p = g_raster.plans[currentPlan()];
    p.numStages = g.numStages;
    p.useChan[0] = p.useChan[1] = false;
    for (int k = 0; k < 4; ++k)
    {
        p.slots[kSlotOne + k] = 255;
        p.slots[kSlotHalf + k] = 128;
        p.slots[kSlotZero + k] = 0;
        p.slots[kSlotTex + k] = 0;
        p.slots[kSlotRas + k] = 0;
    }
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            p.slots[kSlotRegs + 4 * r + k] = g.tevRegs[r][k];
    for (uint32_t st = 0; st < g.numStages; ++st)
        prepareStage(p, st);
    for (int s = kSlotRegs; s < kSlotRegs + 16; ++s)
        for (int n = 0; n < 2; ++n)
            p.pairRegs[pairSlot(s, n) - 2 * kSlotRegs] = p.slots[s];
    prepareAttributes(p);
    prepareTestsAndWrite(p);
    preparePaths(p);
    prepareResets(p);
#ifdef __SSE2__
    p.twoMap = p.spanCandidate && prepareTwoMap(p);
    p.lit = p.spanCandidate && !p.twoMap && prepareLit(p);
    p.grass = false;
#if GFX_WIDE_KERNELS
    if (p.lit && p.litProg.wide)
        litPrepareWide(p.litProg);
    p.grass = p.spanCandidate && !p.twoMap && !p.lit && prepareGrass(p);
#endif
#endif
}

bool setSpanShading(bool on)
{
    finishShares();
    const bool was = g_raster.options.spanShading;
    g_raster.options.spanShading = on;
    return was;
}

bool setWideKernels(bool on)
{
    finishShares();
    const bool was = g_raster.options.wideKernels;
    g_raster.options.wideKernels = on;
    return was;
}

// Whether the AVX2 kernels run.
bool wideKernelsOn()
{
#if GFX_WIDE_KERNELS
    return g_raster.options.wideKernels && wideKernelsAvailable();
#else
    return false;
#endif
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

void toScreen(const ClipVertex& c, ScreenVertex& s)
{
    const float iw = 1.0f / c.pos[3];
    float x, y;
    screenXYOf(ScreenMap(), c.pos, iw, x, y);
    toScreenAt(c, x, y, iw, s);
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
void widenAlphaBounds(int left, int top, int right, int bottom)
{
    Bounds& b = tShare.alpha ? *tShare.alpha : g_work.alphaBounds;
    const Bounds t = {left, top, right + 1, bottom + 1};
    if (b.left >= b.right)
        b = t;
    else
        b = {std::min(b.left, t.left), std::min(b.top, t.top), std::max(b.right, t.right),
             std::max(b.bottom, t.bottom)};
}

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

#ifdef __SSE2__
// ---------------------------------------------------------------------------
// Spans of four: the covered pixels of a row go through the pipeline four at
// a time, each lane in the same single-precision and integer steps as the
// pixel-pair path above takes for its pixel, so the bytes are the same. The
// attributes are stepped per span, the coordinates of every sampled map
// divided at once, the register files of both pixel pairs kept side by side
// through the stages, and the blend and the frame-buffer format applied one
// component per vector. Lanes past the run or failing a test are computed
// and not stored.

// The texture colour of stage sp for two pixels at st (s, t of each).
[[gnu::always_inline]] inline void sampleSpanPair(const StagePlan& sp, __m128 st, int raw[][4])
{
    const TexSampler::Level& l0 = sp.sampler.level[0];
    switch (sp.texKind)
    {
    case StagePlan::TexDirectLinear: sampleDirectPair<2, true>(l0, st, raw); break;
    case StagePlan::TexDirectNearest: sampleDirectPair<2, false>(l0, st, raw); break;
    case StagePlan::TexMaskedLinear: sampleDirectPair<2, true, false>(l0, st, raw); break;
    default: sampleDirectPair<2, false, false>(l0, st, raw); break;
    }
}

// The blended components of four pixels: source s over destination d, each
// lane as writePixel blends its pixel.
template <Blend B>
[[gnu::always_inline]] inline void blendSpan4(const __m128i s[4], const __m128i d[4], __m128i out[4])
{
    const WriteState& ws = writeState();
    const __m128i round = _mm_set1_epi32(128);
    if constexpr (B == Blend::Replace)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = s[k];
        return;
    }
    else if constexpr (B == Blend::Alpha)
    {
        const __m128i sf = _mm_add_epi32(s[3], _mm_srli_epi32(s[3], 7));
        const __m128i df = _mm_sub_epi32(_mm_set1_epi32(256), sf);
        for (int k = 0; k < 4; ++k)
            out[k] = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(mulSmall(s[k], sf), mulSmall(d[k], df)), round), 8);
    }
    else if constexpr (B == Blend::General)
    {
        auto pick = [&](const WriteState::FactorLanes& l, int k) {
            __m128i x = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(s[k], _mm_set1_epi32(l.src[k])), _mm_and_si128(d[k], _mm_set1_epi32(l.dst[k]))),
                _mm_or_si128(_mm_and_si128(s[3], _mm_set1_epi32(l.srcA[k])),
                             _mm_and_si128(d[3], _mm_set1_epi32(l.dstA[k]))));
            x = _mm_add_epi32(x, _mm_srli_epi32(x, 7));
            const __m128i neg = _mm_set1_epi32(l.neg[k]);
            return _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(x, neg), neg), _mm_set1_epi32(l.add[k]));
        };
        for (int k = 0; k < 4; ++k)
        {
            const __m128i sf = pick(ws.factors[0], k), df = pick(ws.factors[1], k);
            out[k] = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(mulSmall(s[k], sf), mulSmall(d[k], df)), round), 8);
        }
    }
    else if constexpr (B == Blend::Screen)
    {
        for (int k = 0; k < 4; ++k)
        {
            const __m128i inv = _mm_sub_epi32(_mm_set1_epi32(256), _mm_add_epi32(s[k], _mm_srli_epi32(s[k], 7)));
            out[k] = _mm_add_epi32(s[k], _mm_srai_epi32(_mm_add_epi32(mulSmall(d[k], inv), round), 8));
        }
    }
    else if constexpr (B == Blend::Subtract)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = _mm_sub_epi32(d[k], s[k]);
    }
    else
    {
        const __m128i byte = _mm_set1_epi32(255);
        for (int k = 0; k < 4; ++k)
        {
            const __m128i ns = _mm_xor_si128(s[k], byte), nd = _mm_xor_si128(d[k], byte);
            out[k] = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(_mm_and_si128(s[k], d[k]), _mm_set1_epi32(ws.logic[0][k])),
                             _mm_and_si128(_mm_and_si128(s[k], nd), _mm_set1_epi32(ws.logic[1][k]))),
                _mm_or_si128(_mm_and_si128(_mm_and_si128(ns, d[k]), _mm_set1_epi32(ws.logic[2][k])),
                             _mm_and_si128(_mm_and_si128(ns, nd), _mm_set1_epi32(ws.logic[3][k]))));
        }
        return;
    }
    clampPair(out[0], out[1], 0, 255);
    clampPair(out[2], out[3], 0, 255);
}

// The combiner's results for the four pixels at columns i..i + 3 of a row
// whose attributes at column i are rowBase + dAdx * i, one component per
// vector (0..255); rA and rB are the register files of the two pixel pairs.
// The same for every blend and format: built once.
GFX_KERNEL [[gnu::noinline]] void combineFour(const float* rowBase, const float* dAdx, int i, int16_t* rA, int16_t* rB, __m128i src[4])
{
    const Plan& p = plan();
    if (p.twoMap)
    {
#if GFX_WIDE_KERNELS
        if (p.twoMapProg.wide)
        {
            twoMapFourWide(p.twoMapProg, rowBase, dAdx, i, src);
            return;
        }
#endif
        twoMapFour(p.twoMapProg, rowBase, dAdx, i, src);
        return;
    }
#if GFX_WIDE_KERNELS
    if (p.grass)
    {
        grassFourWide(p.grassProg, rowBase, dAdx, i, src);
        return;
    }
#endif
    if (p.lit)
    {
#if GFX_WIDE_KERNELS
        if (p.litProg.wide)
        {
            litFourWide(p.litProg, rowBase, dAdx, i, src);
            return;
        }
#endif
        litFour(p.litProg, rowBase, dAdx, i, src);
        return;
    }
    const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
    auto attr = [&](int k) { return _mm_add_ps(_mm_set1_ps(rowBase[k]), _mm_mul_ps(_mm_set1_ps(dAdx[k]), fi)); };
    // Coordinates of the sampled maps, (s, t) of pixels 0 and 1, then of
    // 2 and 3; the extra slot stands for stages without a coordinate.
    alignas(16) float uv[GFX_MAX_TEXCOORD + 1][2][4];
    memset(uv[GFX_MAX_TEXCOORD], 0, sizeof(uv[GFX_MAX_TEXCOORD]));
    for (int c = 0; c < p.numCoords; ++c)
    {
        const int t = p.coords[c], base = kAttrTex + 3 * t;
        const __m128 q = attr(base + 2);
        const __m128 iq = _mm_and_ps(_mm_cmpneq_ps(q, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), q));
        const __m128 s = _mm_mul_ps(attr(base), iq), tt = _mm_mul_ps(attr(base + 1), iq);
        _mm_store_ps(uv[t][0], _mm_unpacklo_ps(s, tt));
        _mm_store_ps(uv[t][1], _mm_unpackhi_ps(s, tt));
    }
    // Rasterised colours per pixel and channel.
    alignas(16) int16_t ras[4][2][4];
    if (p.useChan[0] || p.useChan[1])
    {
        const __m128 invW = attr(kAttrInvW);
        const __m128 nonZero = _mm_cmpneq_ps(invW, _mm_setzero_ps());
        const __m128 w = _mm_and_ps(nonZero, _mm_div_ps(_mm_set1_ps(1.0f), invW));
        for (int ch = 0; ch < 2; ++ch)
        {
            if (!p.useChan[ch])
                continue;
            __m128i comp[4];
            for (int k = 0; k < 4; ++k)
            {
                __m128 v = _mm_mul_ps(attr(kAttrCol + 4 * ch + k), w);
                v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1.0f)), _mm_set1_ps(256.0f));
                const __m128 f = _mm_add_ps(v, _mm_set1_ps(0.5f));
                __m128i iv = _mm_cvttps_epi32(f);
                comp[k] = _mm_add_epi32(iv, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(iv), f)));
            }
            // Clamped to 0..255 and turned to pixels of four 16-bit lanes.
            __m128i rg = _mm_packs_epi32(comp[0], comp[1]), ba = _mm_packs_epi32(comp[2], comp[3]);
            rg = _mm_min_epi16(_mm_max_epi16(rg, _mm_setzero_si128()), _mm_set1_epi16(255));
            ba = _mm_min_epi16(_mm_max_epi16(ba, _mm_setzero_si128()), _mm_set1_epi16(255));
            const __m128i rb = _mm_unpacklo_epi16(rg, ba), ga = _mm_unpackhi_epi16(rg, ba);
            const __m128i p01 = _mm_unpacklo_epi16(rb, ga), p23 = _mm_unpackhi_epi16(rb, ga);
            alignas(16) int16_t px4[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(px4), p01);
            _mm_store_si128(reinterpret_cast<__m128i*>(px4 + 8), p23);
            for (int m = 0; m < 4; ++m)
                memcpy(ras[m][ch], px4 + 4 * m, sizeof(ras[m][ch]));
        }
    }

    for (int k = 0; k < p.numReset; ++k)
    {
        const int o = 8 * p.reset[k];
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p.pairRegs + o));
        _mm_store_si128(reinterpret_cast<__m128i*>(rA + 2 * kSlotRegs + o), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(rB + 2 * kSlotRegs + o), v);
    }
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        int16_t* texA = rA + 2 * kSlotTex;
        int16_t* texB = rB + 2 * kSlotTex;
        if (sp.texKind == StagePlan::TexZero)
        {
            memset(texA, 0, 8 * sizeof(int16_t));
            memset(texB, 0, 8 * sizeof(int16_t));
        }
        else if (sp.texKind == StagePlan::TexDirectLinear || sp.texKind == StagePlan::TexMaskedLinear)
        {
            const TexSampler::Level& l0 = sp.sampler.level[0];
            const bool clamp = sp.texKind == StagePlan::TexDirectLinear;
            const __m128 stA = _mm_load_ps(uv[sp.coordSlot][0]), stB = _mm_load_ps(uv[sp.coordSlot][1]);
            const __m128i a = clamp ? sampleLinearPair16<true>(l0, stA) : sampleLinearPair16<false>(l0, stA);
            const __m128i b = clamp ? sampleLinearPair16<true>(l0, stB) : sampleLinearPair16<false>(l0, stB);
            if (sp.texSwapIdentity)
            {
                _mm_store_si128(reinterpret_cast<__m128i*>(texA), a);
                _mm_store_si128(reinterpret_cast<__m128i*>(texB), b);
            }
            else
            {
                alignas(16) int16_t t[2][8];
                _mm_store_si128(reinterpret_cast<__m128i*>(t[0]), a);
                _mm_store_si128(reinterpret_cast<__m128i*>(t[1]), b);
                for (int k = 0; k < 4; ++k)
                {
                    texA[k] = t[0][sp.texSwap[k]];
                    texA[4 + k] = t[0][4 + sp.texSwap[k]];
                    texB[k] = t[1][sp.texSwap[k]];
                    texB[4 + k] = t[1][4 + sp.texSwap[k]];
                }
            }
        }
        else if (sp.texKind != StagePlan::TexNone)
        {
            alignas(16) int raw[4][4];
            sampleSpanPair(sp, _mm_load_ps(uv[sp.coordSlot][0]), raw);
            sampleSpanPair(sp, _mm_load_ps(uv[sp.coordSlot][1]), raw + 2);
            if (sp.texSwapIdentity)
            {
                auto ld = [&](int m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(raw[m])); };
                _mm_store_si128(reinterpret_cast<__m128i*>(texA), _mm_packs_epi32(ld(0), ld(1)));
                _mm_store_si128(reinterpret_cast<__m128i*>(texB), _mm_packs_epi32(ld(2), ld(3)));
            }
            else
                for (int k = 0; k < 4; ++k)
                {
                    texA[k] = int16_t(raw[0][sp.texSwap[k]]);
                    texA[4 + k] = int16_t(raw[1][sp.texSwap[k]]);
                    texB[k] = int16_t(raw[2][sp.texSwap[k]]);
                    texB[4 + k] = int16_t(raw[3][sp.texSwap[k]]);
                }
        }
        if (sp.rasKind != StagePlan::RasNone)
        {
            int16_t* rcA = rA + 2 * kSlotRas;
            int16_t* rcB = rB + 2 * kSlotRas;
            if (sp.rasKind == StagePlan::RasCopy)
            {
                memcpy(rcA, ras[0][sp.chan], 4 * sizeof(int16_t));
                memcpy(rcA + 4, ras[1][sp.chan], 4 * sizeof(int16_t));
                memcpy(rcB, ras[2][sp.chan], 4 * sizeof(int16_t));
                memcpy(rcB + 4, ras[3][sp.chan], 4 * sizeof(int16_t));
            }
            else if (sp.rasKind == StagePlan::RasZero)
            {
                memset(rcA, 0, 8 * sizeof(int16_t));
                memset(rcB, 0, 8 * sizeof(int16_t));
            }
            else
                for (int k = 0; k < 4; ++k)
                {
                    rcA[k] = ras[0][sp.chan][sp.rasSwap[k]];
                    rcA[4 + k] = ras[1][sp.chan][sp.rasSwap[k]];
                    rcB[k] = ras[2][sp.chan][sp.rasSwap[k]];
                    rcB[4 + k] = ras[3][sp.chan][sp.rasSwap[k]];
                }
        }
        if (sp.anyAlphaIn)
            applyStagePairs<true>(sp, rA, rB);
        else
            applyStagePairs<false>(sp, rA, rB);
    }

    // The results clamped, one component per vector.
    pairsToComponents(_mm_load_si128(reinterpret_cast<const __m128i*>(rA + 2 * kSlotRegs)),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(rB + 2 * kSlotRegs)), src);

}

// Lanes 0..3 of a 4-bit mask as all-ones lanes.
inline __m128i laneMask(int bits)
{
    return _mm_cmpgt_epi32(_mm_and_si128(_mm_set1_epi32(bits), _mm_setr_epi32(1, 2, 4, 8)), _mm_setzero_si128());
}

// The covered pixels xa..xb of row py of a triangle whose attributes at
// column px0 + i are rowBase + dAdx * i; rA and rB are the register files of
// the two pixel pairs. Returns the pixels that passed the depth test and
// adds those written to written. Inlined into the triangle fill, so that
// it is built in each of the fill's forms (the AVX2 one too).
template <int PF, Blend B>
[[gnu::always_inline]] inline uint64_t shadeSpan(const float* rowBase, const float* dAdx, int64_t px0, int64_t xa,
                                                 int64_t xb, int py, int16_t* rA, int16_t* rB, uint64_t& written)
{
    const Plan& p = plan();
    const WriteState& ws = writeState();
    uint32_t* zrow = g.depth.data() + size_t(py) * kEfbWidth;
    uint32_t* crow = g.color.data() + size_t(py) * kEfbWidth;
    const bool touchColour = PF == GFX_PF_RGBA6_Z24 || ws.mask != 0;
    const bool zWrite = p.zCompare && p.zUpdate;
    // Every group starts on a column of the same parity: its dither
    // offsets are the span's.
    const __m128i ditherA = ws.dither ? ditherLanes(kDither4, int(xa), py) : _mm_setzero_si128();
    const __m128i ditherB = ws.dither ? ditherLanes(kDither8, int(xa), py) : _mm_setzero_si128();
    uint64_t shaded = 0;
    for (int64_t x = xa; x <= xb; x += 4)
    {
        const int n = xb - x + 1 >= 4 ? 4 : int(xb - x + 1);
        const int i = int(x - px0);
        const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
        auto attr = [&](int k) { return _mm_add_ps(_mm_set1_ps(rowBase[k]), _mm_mul_ps(_mm_set1_ps(dAdx[k]), fi)); };
        // Depth and colour of the span. A short one (the run's end) reads
        // the row's pixels after it and writes them back unchanged (their
        // lanes are masked off); only at the row's end, where those pixels
        // do not exist, it goes through a copy.
        alignas(16) uint32_t zBuf[4], cBuf[4];
        uint32_t* zp = zrow + x;
        uint32_t* cp = crow + x;
        const bool viaCopy = x + 4 > kEfbWidth;
        if (viaCopy)
        {
            memset(zBuf, 0, sizeof(zBuf));
            memset(cBuf, 0, sizeof(cBuf));
            memcpy(zBuf, zp, sizeof(uint32_t) * size_t(n));
            memcpy(cBuf, cp, sizeof(uint32_t) * size_t(n));
            zp = zBuf, cp = cBuf;
        }
        const __m128i z = pixelDepth4(attr(kAttrZ));
        int bits = (1 << n) - 1;
        if (p.zCompare)
            bits &= _mm_movemask_ps(_mm_castsi128_ps(depthPasses4(p.zMask, z, zp)));
        if (!bits)
            continue;
        shaded += kBitCount4[bits];

        __m128i src[4];
#if GFX_WIDE_KERNELS
        // The fixed programs' wide kernels straight from here.
        if (p.lit && p.litProg.wide)
            litFourWide(p.litProg, rowBase, dAdx, i, src);
        else if (p.twoMap && p.twoMapProg.wide)
            twoMapFourWide(p.twoMapProg, rowBase, dAdx, i, src);
        else if (p.grass)
            grassFourWide(p.grassProg, rowBase, dAdx, i, src);
        else
#endif
            combineFour(rowBase, dAdx, i, rA, rB, src);

        // Alpha compare; depth written where it passed (or before it, when
        // the depth test comes first).
        int colourBits = bits;
        if (!p.alphaAll)
            colourBits &= alphaPasses4(p, src[3]);
        const int zBits = zWrite ? (p.zBeforeTex ? bits : colourBits) : 0;
        if (zBits == 15)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(zp), z);
        else if (zBits)
        {
            const __m128i m = laneMask(zBits);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zp));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(zp), _mm_or_si128(_mm_and_si128(m, z), _mm_andnot_si128(m, old)));
        }
        written += kBitCount4[colourBits];
        if (colourBits && touchColour)
        {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
            __m128i d[4] = {}, out[4];
            if constexpr (B != Blend::Replace)
                readPixels4<PF>(old, d);
            blendSpan4<B>(src, d, out);
            if (ws.dstAlphaOn)
                out[3] = _mm_set1_epi32(ws.dstAlpha);
            const __m128i v = encodePixels4<PF>(out, old, ditherA, ditherB, ws.mask);
            if (colourBits == 15)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), v);
            else
            {
                const __m128i m = laneMask(colourBits);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), _mm_or_si128(_mm_and_si128(m, v), _mm_andnot_si128(m, old)));
            }
        }
        if (viaCopy)
        {
            memcpy(zrow + x, zBuf, sizeof(uint32_t) * size_t(n));
            memcpy(crow + x, cBuf, sizeof(uint32_t) * size_t(n));
        }
    }
    return shaded;
}

#if GFX_WIDE_KERNELS
// Whether a triangle's rows can go through shadeEightsWide: its program is
// one of the fixed programs' wide kernels, and it replaces what the frame
// buffer holds, or blends over it by the source's alpha, in a format the
// eight-lane encoder writes.
template <int PF, Blend B>
constexpr bool eightsForm()
{
    return (PF == GFX_PF_RGBA6_Z24 || PF == GFX_PF_RGB8_Z24) && (B == Blend::Replace || B == Blend::Alpha);
}

template <int PF, Blend B>
bool spanEights(const Plan& p)
{
    if constexpr (eightsForm<PF, B>())
        return p.spanCandidate && ((p.lit && p.litProg.wide) || (p.twoMap && p.twoMapProg.wide) || p.grass);
    else
        return false;
}

// shadeSpan eight pixels a step: the depths of eight columns found and
// tested at once, each half of four shaded by the kernel as shadeSpan
// shades it (only where one of its pixels passed the depth test), and the
// eight encoded and stored at once. encodePixels4's steps keep within
// each 128-bit half, so their 256-bit forms give each half its bytes; the
// dither offsets repeat every two columns, so both halves take the span's.
// Not inlined: the fill's baseline form calls it only where the wide
// kernels run, that is where the processor has AVX2.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i laneMask8(int bits)
{
    return _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(bits), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
                              _mm256_setzero_si256());
}

// depthPasses4's comparison in eight lanes: the lanes whose new depth z
// passes against the stored one, as movemask bits (unsigned compares made
// signed by flipping the top bit).
[[gnu::target("avx2"), gnu::always_inline]] inline int depthPassBits8(__m256i z, __m256i stored, int zMask)
{
    const __m256i bias = _mm256_set1_epi32(int(0x80000000u));
    const __m256i a = _mm256_xor_si256(z, bias);
    const __m256i b = _mm256_xor_si256(stored, bias);
    __m256i pass = _mm256_setzero_si256();
    if (zMask & 1)
        pass = _mm256_or_si256(pass, _mm256_cmpgt_epi32(b, a));
    if (zMask & 2)
        pass = _mm256_or_si256(pass, _mm256_cmpeq_epi32(a, b));
    if (zMask & 4)
        pass = _mm256_or_si256(pass, _mm256_cmpgt_epi32(a, b));
    return _mm256_movemask_ps(_mm256_castsi256_ps(pass));
}

// readPixels4 on eight stored pixels.
template <int PF>
[[gnu::target("avx2"), gnu::always_inline]] inline void readPixels8(__m256i raw, __m256i c[4])
{
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        const __m256i m = _mm256_set1_epi32(63);
        const __m256i v[4] = {_mm256_and_si256(_mm256_srli_epi32(raw, 18), m), _mm256_and_si256(_mm256_srli_epi32(raw, 12), m),
                              _mm256_and_si256(_mm256_srli_epi32(raw, 6), m), _mm256_and_si256(raw, m)};
        for (int k = 0; k < 4; ++k)
            c[k] = _mm256_or_si256(_mm256_slli_epi32(v[k], 2), _mm256_srli_epi32(v[k], 4));
    }
    else
    {
        const __m256i m = _mm256_set1_epi32(255);
        c[0] = _mm256_and_si256(_mm256_srli_epi32(raw, 16), m);
        c[1] = _mm256_and_si256(_mm256_srli_epi32(raw, 8), m);
        c[2] = _mm256_and_si256(raw, m);
        c[3] = m;
    }
}

// encodePixels4's 6-bit quarter of each 16-bit lane, in 256 bits.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i quarter8(__m256i w, __m256i d16)
{
    return _mm256_min_epi16(_mm256_max_epi16(_mm256_srai_epi16(_mm256_adds_epi16(w, d16), 2), _mm256_setzero_si256()),
                            _mm256_set1_epi16(63));
}

// Eight RGB8 pixels that all pass the alpha test, each as four bytes (red
// first), written where bits are set: the depth where it is written, the
// colour replacing what is stored or blended over it by its alpha as
// blendSpan4 blends (in 16-bit lanes: (s x sf + d x (256 - sf) + 128) >> 8
// stays below 2^16), encoded as encodePixels4 encodes.
template <Blend B>
[[gnu::target("avx2"), gnu::always_inline]] inline void writeLitEight(__m256i px, int bits, bool zWrite, __m256i z,
                                                                     uint32_t* zp, uint32_t* cp, bool touchColour)
{
    const __m256i mask = bits == 255 ? _mm256_set1_epi32(-1) : laneMask8(bits);
    if (zWrite)
    {
        if (bits == 255)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(zp), z);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(zp),
                                _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(zp)), z, mask));
    }
    if (!touchColour)
        return;
    // Red, green, blue of each pixel to blue, green, red and a zero byte.
    const __m256i toStored = _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1, 2, 1, 0, -1, 6, 5,
                                              4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp));
    if constexpr (B == Blend::Alpha)
    {
        const __m256i zero = _mm256_setzero_si256();
        // The stored pixels' bytes as red, green, blue (as readPixels8
        // reads them; alpha is not stored, so its lanes do not matter).
        const __m256i d8 = _mm256_shuffle_epi8(old, toStored);
        const __m256i s[2] = {_mm256_unpacklo_epi8(px, zero), _mm256_unpackhi_epi8(px, zero)};
        const __m256i d[2] = {_mm256_unpacklo_epi8(d8, zero), _mm256_unpackhi_epi8(d8, zero)};
        __m256i r[2];
        for (int k = 0; k < 2; ++k)
        {
            const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s[k], 0xFF), 0xFF);
            const __m256i sf = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
            const __m256i df = _mm256_sub_epi16(_mm256_set1_epi16(256), sf);
            const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(s[k], sf), _mm256_mullo_epi16(d[k], df));
            r[k] = _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
        }
        px = _mm256_packus_epi16(r[0], r[1]);
    }
    __m256i v = _mm256_shuffle_epi8(px, toStored);
    if (bits != 255)
        v = _mm256_blendv_epi8(old, v, mask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cp), v);
}

template <int PF, Blend B>
[[gnu::target("avx2"), gnu::noinline]] uint64_t shadeEightsWide(const float* rowBase, const float* dAdx, int64_t px0,
                                                               int64_t xa, int64_t xb, int py, uint64_t& written)
{
    static_assert(eightsForm<PF, B>());
    const Plan& p = plan();
    const WriteState& ws = writeState();
    uint32_t* zrow = g.depth.data() + size_t(py) * kEfbWidth;
    uint32_t* crow = g.color.data() + size_t(py) * kEfbWidth;
    const bool touchColour = PF == GFX_PF_RGBA6_Z24 || ws.mask != 0;
    const bool zWrite = p.zCompare && p.zUpdate;
    const int kernel = p.lit && p.litProg.wide ? 0 : p.twoMap && p.twoMapProg.wide ? 1 : 2;
    // The four pixels from column i through the program's kernel.
    const auto shade = [&](int i, __m128i src[4]) {
        if (kernel == 0)
            litFourWide(p.litProg, rowBase, dAdx, i, src);
        else if (kernel == 1)
            twoMapFourWide(p.twoMapProg, rowBase, dAdx, i, src);
        else
            grassFourWide(p.grassProg, rowBase, dAdx, i, src);
    };
    const __m128i ditherA4 = ws.dither ? ditherLanes(kDither4, int(xa), py) : _mm_setzero_si128();
    const __m256i ditherA = _mm256_set_m128i(ditherA4, ditherA4);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 zBase = _mm256_set1_ps(rowBase[kAttrZ]), zStep = _mm256_set1_ps(dAdx[kAttrZ]);
    uint64_t shaded = 0;
    for (int64_t x = xa; x <= xb; x += 8)
    {
        const int n = xb - x + 1 >= 8 ? 8 : int(xb - x + 1);
        const int i = int(x - px0);
        // Depth and colour of the eight, as shadeSpan reads them: past a
        // short run's end the row's pixels are read and written back
        // unchanged, through a copy only at the row's end.
        alignas(32) uint32_t zBuf[8], cBuf[8];
        uint32_t* zp = zrow + x;
        uint32_t* cp = crow + x;
        const bool viaCopy = x + 8 > kEfbWidth;
        if (viaCopy)
        {
            memset(zBuf, 0, sizeof(zBuf));
            memset(cBuf, 0, sizeof(cBuf));
            memcpy(zBuf, zp, sizeof(uint32_t) * size_t(n));
            memcpy(cBuf, cp, sizeof(uint32_t) * size_t(n));
            zp = zBuf, cp = cBuf;
        }
        // pixelDepth4 in eight lanes: z + 0.5 clamped to 0..2^24 - 1 and
        // truncated is its clamped rounding (NaN to 0, as max gives its
        // second operand then).
        const __m256 fi = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), steps));
        const __m256 zf = _mm256_add_ps(_mm256_add_ps(zBase, _mm256_mul_ps(zStep, fi)), _mm256_set1_ps(0.5f));
        const __m256i z = _mm256_cvttps_epi32(
            _mm256_min_ps(_mm256_max_ps(zf, _mm256_setzero_ps()), _mm256_set1_ps(16777215.0f)));
        int bits = (1 << n) - 1;
        if (p.zCompare)
            bits &= depthPassBits8(z, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(zp)), p.zMask);
        if (!bits)
            continue;
        shaded += uint64_t(__builtin_popcount(unsigned(bits)));

        // Each half with a pixel that passed, shaded and alpha tested (the
        // eight at once where both have one). A half without one is zero:
        // encoded, never stored.
        __m256i c[4];
        int colourBits = 0;
        if (kernel == 0 && !p.litProg.lookup)
        {
            // The lit program's eight as four bytes each, red first.
            const __m256i px = p.litProg.w.eight(p.litProg, rowBase, dAdx, i);
            if constexpr (PF == GFX_PF_RGB8_Z24)
                if (p.alphaAll)
                {
                    writeLitEight<B>(px, bits, zWrite, z, zp, cp, touchColour);
                    written += uint64_t(__builtin_popcount(unsigned(bits)));
                    if (viaCopy)
                    {
                        memcpy(zrow + x, zBuf, sizeof(uint32_t) * size_t(n));
                        memcpy(crow + x, cBuf, sizeof(uint32_t) * size_t(n));
                    }
                    continue;
                }
            const __m256i byte = _mm256_set1_epi32(255);
            c[0] = _mm256_and_si256(px, byte), c[1] = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte);
            c[2] = _mm256_and_si256(_mm256_srli_epi32(px, 16), byte), c[3] = _mm256_srli_epi32(px, 24);
            colourBits = p.alphaAll ? bits
                                    : bits & (alphaPasses4(p, _mm256_castsi256_si128(c[3])) |
                                              alphaPasses4(p, _mm256_extracti128_si256(c[3], 1)) << 4);
        }
        else if ((bits & 15) && (bits >> 4))
        {
            if (kernel == 0)
                litEightWide(p.litProg, rowBase, dAdx, i, c);
            else if (kernel == 1)
                twoMapEightWide(p.twoMapProg, rowBase, dAdx, i, c);
            else
                grassEightWide(p.grassProg, rowBase, dAdx, i, c);
            colourBits = p.alphaAll ? bits
                                    : bits & (alphaPasses4(p, _mm256_castsi256_si128(c[3])) |
                                              alphaPasses4(p, _mm256_extracti128_si256(c[3], 1)) << 4);
        }
        else
        {
            __m128i lo[4], hi[4];
            if (bits & 15)
            {
                shade(i, lo);
                colourBits |= p.alphaAll ? bits & 15 : bits & alphaPasses4(p, lo[3]);
            }
            else
                lo[0] = lo[1] = lo[2] = lo[3] = _mm_setzero_si128();
            if (bits >> 4)
            {
                shade(i + 4, hi);
                colourBits |= (p.alphaAll ? bits >> 4 : (bits >> 4) & alphaPasses4(p, hi[3])) << 4;
            }
            else
                hi[0] = hi[1] = hi[2] = hi[3] = _mm_setzero_si128();
            for (int k = 0; k < 4; ++k)
                c[k] = _mm256_set_m128i(hi[k], lo[k]);
        }
        const int zBits = zWrite ? (p.zBeforeTex ? bits : colourBits) : 0;
        if (zBits == 255)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(zp), z);
        else if (zBits)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(zp),
                                _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(zp)), z, laneMask8(zBits)));
        written += uint64_t(__builtin_popcount(unsigned(colourBits)));
        if (colourBits && touchColour)
        {
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp));
            if constexpr (B == Blend::Alpha)
            {
                // blendSpan4's steps in eight lanes; the sums lie within 0..255.
                __m256i d[4];
                readPixels8<PF>(old, d);
                const __m256i sf = _mm256_add_epi32(c[3], _mm256_srli_epi32(c[3], 7));
                const __m256i df = _mm256_sub_epi32(_mm256_set1_epi32(256), sf);
                for (int k = 0; k < 4; ++k)
                    c[k] = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(c[k], sf), _mm256_madd_epi16(d[k], df)),
                                                              _mm256_set1_epi32(128)),
                                             8);
            }
            if (ws.dstAlphaOn)
                c[3] = _mm256_set1_epi32(ws.dstAlpha);
            const __m256i m = _mm256_set1_epi32(int(ws.mask));
            __m256i v;
            if constexpr (PF == GFX_PF_RGBA6_Z24)
            {
                // encodePixels4's steps, each 128-bit half on its own.
                const __m256i d16 = _mm256_packs_epi32(ditherA, ditherA);
                const __m256i rg = quarter8(_mm256_packs_epi32(c[0], c[1]), d16);
                const __m256i ba = quarter8(_mm256_packs_epi32(c[2], c[3]), d16);
                const __m256i g6 = _mm256_unpackhi_epi64(rg, rg), a6 = _mm256_unpackhi_epi64(ba, ba);
                const __m256i wlo = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(g6, 12), _mm256_slli_epi16(ba, 6)), a6);
                const __m256i whi = _mm256_or_si256(_mm256_slli_epi16(rg, 2), _mm256_srli_epi16(g6, 4));
                const __m256i word = _mm256_unpacklo_epi16(wlo, whi);
                v = _mm256_or_si256(_mm256_and_si256(word, m),
                                    _mm256_andnot_si256(m, _mm256_and_si256(old, _mm256_set1_epi32(0xFFFFFF))));
            }
            else
                v = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(c[0], 16), _mm256_slli_epi32(c[1], 8)), c[2]);
            if (colourBits != 255)
                v = _mm256_blendv_epi8(old, v, laneMask8(colourBits));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(cp), v);
        }
        if (viaCopy)
        {
            memcpy(zrow + x, zBuf, sizeof(uint32_t) * size_t(n));
            memcpy(crow + x, cBuf, sizeof(uint32_t) * size_t(n));
        }
    }
    return shaded;
}

// Covered pixels of one triangle gathered from its narrow rows, eight at a
// time, for the masked plant's kernel: a plant's blades are thin, most of
// their rows a pixel or two wide, so a row's own step of four would run
// mostly empty lanes. Each lane keeps where its pixel is in the buffers,
// its row offset and column for the attributes, and its dither offset.
struct PixelLanes
{
    // Room for a batch and the rest of a row of up to eight pixels.
    alignas(32) int32_t at[16];
    alignas(32) float fy[16], fi[16];
    alignas(32) int32_t dither[16];
    int n = 0;
};

// shadeEightsWide's steps on a batch of lanes (n of them taken) of a
// triangle that replaces what the frame buffer holds, through the masked
// plant's kernel: the depth and colour of each lane read and written at its
// own place. rowT: the attributes at the box's first column before a row's
// step.
template <int PF>
[[gnu::target("avx2"), gnu::noinline]] uint64_t shadePixelLanes(PixelLanes& pl, const float* rowT, const float* dAdy,
                                                                const float* dAdx, uint64_t& written)
{
    const Plan& p = plan();
    const WriteState& ws = writeState();
    const int n = pl.n < 8 ? pl.n : 8;
    pl.n = 0;
    // Lanes past the batch repeat the first: read, never written.
    for (int k = n; k < 8; ++k)
        pl.at[k] = pl.at[0], pl.fy[k] = pl.fy[0], pl.fi[k] = pl.fi[0], pl.dither[k] = pl.dither[0];
    int* const depth = reinterpret_cast<int*>(g.depth.data());
    int* const colour = reinterpret_cast<int*>(g.color.data());
    const __m256i at = _mm256_load_si256(reinterpret_cast<const __m256i*>(pl.at));
    const __m256 fy = _mm256_load_ps(pl.fy), fi = _mm256_load_ps(pl.fi);
    const bool touchColour = PF == GFX_PF_RGBA6_Z24 || ws.mask != 0;
    const bool zWrite = p.zCompare && p.zUpdate;
    // The depth as shadeEightsWide finds it, from each lane's row base.
    const __m256 zRow = _mm256_add_ps(_mm256_set1_ps(rowT[kAttrZ]), _mm256_mul_ps(_mm256_set1_ps(dAdy[kAttrZ]), fy));
    const __m256 zf = _mm256_add_ps(_mm256_add_ps(zRow, _mm256_mul_ps(_mm256_set1_ps(dAdx[kAttrZ]), fi)), _mm256_set1_ps(0.5f));
    const __m256i z = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(zf, _mm256_setzero_ps()), _mm256_set1_ps(16777215.0f)));
    int bits = (1 << n) - 1;
    if (p.zCompare)
        bits &= depthPassBits8(z, _mm256_i32gather_epi32(depth, at, 4), p.zMask);
    if (!bits)
        return 0;
    const uint64_t shaded = uint64_t(__builtin_popcount(unsigned(bits)));
    __m256i c[4];
    grassEightLanes(p.grassProg, rowT, dAdy, dAdx, fy, fi, c);
    const int colourBits = p.alphaAll ? bits
                                      : bits & (alphaPasses4(p, _mm256_castsi256_si128(c[3])) |
                                                alphaPasses4(p, _mm256_extracti128_si256(c[3], 1)) << 4);
    alignas(32) int32_t zs[8], vs[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(zs), z);
    const int zBits = zWrite ? (p.zBeforeTex ? bits : colourBits) : 0;
    written += uint64_t(__builtin_popcount(unsigned(colourBits)));
    if (!colourBits || !touchColour)
    {
        for (int m = zBits; m; m &= m - 1)
        {
            const int k = __builtin_ctz(unsigned(m));
            depth[pl.at[k]] = zs[k];
        }
    }
    else
    {
        if (ws.dstAlphaOn)
            c[3] = _mm256_set1_epi32(ws.dstAlpha);
        __m256i v;
        if constexpr (PF == GFX_PF_RGBA6_Z24)
        {
            const __m256i old = _mm256_i32gather_epi32(colour, at, 4);
            const __m256i ditherA = _mm256_load_si256(reinterpret_cast<const __m256i*>(pl.dither));
            const __m256i m = _mm256_set1_epi32(int(ws.mask));
            const __m256i d16 = _mm256_packs_epi32(ditherA, ditherA);
            const __m256i rg = quarter8(_mm256_packs_epi32(c[0], c[1]), d16);
            const __m256i ba = quarter8(_mm256_packs_epi32(c[2], c[3]), d16);
            const __m256i g6 = _mm256_unpackhi_epi64(rg, rg), a6 = _mm256_unpackhi_epi64(ba, ba);
            const __m256i wlo = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(g6, 12), _mm256_slli_epi16(ba, 6)), a6);
            const __m256i whi = _mm256_or_si256(_mm256_slli_epi16(rg, 2), _mm256_srli_epi16(g6, 4));
            const __m256i word = _mm256_unpacklo_epi16(wlo, whi);
            v = _mm256_or_si256(_mm256_and_si256(word, m), _mm256_andnot_si256(m, _mm256_and_si256(old, _mm256_set1_epi32(0xFFFFFF))));
        }
        else
            v = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(c[0], 16), _mm256_slli_epi32(c[1], 8)), c[2]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(vs), v);
        // Each lane's depth and colour at once where both are written (the
        // buffers are apart, so the order of the stores does not matter).
        if (zBits == colourBits)
            for (int m = colourBits; m; m &= m - 1)
            {
                const int k = __builtin_ctz(unsigned(m));
                depth[pl.at[k]] = zs[k];
                colour[pl.at[k]] = vs[k];
            }
        else
        {
            for (int m = zBits; m; m &= m - 1)
            {
                const int k = __builtin_ctz(unsigned(m));
                depth[pl.at[k]] = zs[k];
            }
            for (int m = colourBits; m; m &= m - 1)
            {
                const int k = __builtin_ctz(unsigned(m));
                colour[pl.at[k]] = vs[k];
            }
        }
    }
    return shaded;
}
// The columns of the set bits of an 8-bit mask, in order, then zeros.
struct LaneColumns
{
    uint8_t col[256][8];
    constexpr LaneColumns() : col()
    {
        for (int m = 0; m < 256; ++m)
            for (int b = 0, k = 0; b < 8; ++b)
                if (m & (1 << b))
                    col[m][k++] = uint8_t(b);
    }
};
constexpr LaneColumns kLaneColumns;

// Whether the edge functions of a triangle whose box is at most eight
// pixels wide stay within 32 bits over its rows first..last.
inline bool smallBoxFits(const TriangleRows& tr, int64_t first, int64_t last)
{
    if (tr.px1 - tr.px0 >= 8)
        return false;
    for (int e = 0; e < 3; ++e)
    {
        const int64_t a = tr.A[e] < 0 ? -tr.A[e] : tr.A[e], b = tr.B[e] < 0 ? -tr.B[e] : tr.B[e];
        const int64_t c = tr.C[e] < 0 ? -tr.C[e] : tr.C[e];
        if (a > (1 << 24) || b > (1 << 24) || c > (int64_t(1) << 30) ||
            c + a * 8 + b * (last - tr.py0 + 1) > (int64_t(1) << 30))
            return false;
    }
    return first >= tr.py0;
}

// The rows first..last of a triangle whose box is at most eight pixels wide
// (smallBoxFits) into the lanes batch: each row's covered pixels found at
// once from the three edge functions at its eight columns (a pixel is
// covered where all three are at least zero, the runs coveredRun finds),
// and taken in order, as the row-by-row walk takes them.
template <int PF>
[[gnu::target("avx2"), gnu::noinline]] void smallBoxLanes(const TriangleRows& tr, int64_t first, int64_t last,
                                                          PixelLanes& pl, const float* rowT, RowBounds& bounds,
                                                          uint64_t& rasterised, uint64_t& shaded, uint64_t& written)
{
    const __m256i cols = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i e[3], step[3];
    for (int k = 0; k < 3; ++k)
    {
        e[k] = _mm256_add_epi32(_mm256_set1_epi32(int32_t(tr.C[k] + tr.B[k] * (first - tr.py0))),
                                _mm256_mullo_epi32(_mm256_set1_epi32(int32_t(tr.A[k])), cols));
        step[k] = _mm256_set1_epi32(int32_t(tr.B[k]));
    }
    const int inBox = (1 << int(tr.px1 - tr.px0 + 1)) - 1;
    const __m256i minus1 = _mm256_set1_epi32(-1);
    const bool dither = writeState().dither;
    // The rows' covered columns together, and the first and last row with
    // any: the bounds as adding each row would leave them.
    int anyBits = 0;
    int64_t firstRow = -1, lastRow = -1;
    uint64_t count8 = 0;
    for (int64_t py = first; py <= last; ++py)
    {
        const __m256i inside = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(e[0], minus1), _mm256_cmpgt_epi32(e[1], minus1)),
                                                _mm256_cmpgt_epi32(e[2], minus1));
        for (int k = 0; k < 3; ++k)
            e[k] = _mm256_add_epi32(e[k], step[k]);
        const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(inside)) & inBox;
        if (!bits)
            continue;
        const int count = __builtin_popcount(unsigned(bits));
        count8 += uint64_t(count);
        if (!anyBits)
            firstRow = py;
        lastRow = py;
        anyBits |= bits;
        // The covered columns from the box's left, in order.
        const __m256i i = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kLaneColumns.col[bits])));
        const __m256i x = _mm256_add_epi32(i, _mm256_set1_epi32(int32_t(tr.px0)));
        const int n = pl.n;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pl.at + n), _mm256_add_epi32(x, _mm256_set1_epi32(int32_t(py * kEfbWidth))));
        _mm256_storeu_ps(pl.fy + n, _mm256_set1_ps(float(py) + 0.5f - tr.y0));
        _mm256_storeu_ps(pl.fi + n, _mm256_cvtepi32_ps(i));
        __m256i d = _mm256_setzero_si256();
        if (dither)
        {
            const int* row = kDither4[py & 1];
            const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(x, _mm256_set1_epi32(1)), _mm256_set1_epi32(1));
            d = _mm256_blendv_epi8(_mm256_set1_epi32(row[0]), _mm256_set1_epi32(row[1]), odd);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pl.dither + n), d);
        pl.n = n + count;
        if (pl.n >= 8)
        {
            const int rest = pl.n - 8;
            shaded += shadePixelLanes<PF>(pl, rowT, tr.dAdy, tr.dAdx, written);
            // The row's pixels past the batch start the next one.
            _mm256_store_si256(reinterpret_cast<__m256i*>(pl.at), _mm256_load_si256(reinterpret_cast<const __m256i*>(pl.at + 8)));
            _mm256_store_ps(pl.fy, _mm256_load_ps(pl.fy + 8));
            _mm256_store_ps(pl.fi, _mm256_load_ps(pl.fi + 8));
            _mm256_store_si256(reinterpret_cast<__m256i*>(pl.dither), _mm256_load_si256(reinterpret_cast<const __m256i*>(pl.dither + 8)));
            pl.n = rest;
        }
    }
    rasterised += count8;
    if (anyBits)
    {
        const int64_t left = tr.px0 + __builtin_ctz(unsigned(anyBits)), right = tr.px0 + 31 - __builtin_clz(unsigned(anyBits));
        bounds.add(left, right, firstRow);
        bounds.add(left, right, lastRow);
    }
}
#endif


// ---------------------------------------------------------------------------
// Triangles sampled along rows and columns: where every sampled coordinate's
// s varies across the screen only and t down it, with a constant q (the 2-D
// passes that stretch a texture over a screen-aligned rectangle: a frame's
// post-process, overlay pictures), each column's texels and horizontal
// weights are the same on every row and each row's on every column. They are
// found once per column and once per row, in the same single-precision steps
// as the span path takes for every pixel, and each row's two texel rows are
// blended vertically once; a pixel is then two texels and one weight away
// from its sample. The bilinear sum is exact in integers, so blending down
// first gives the bytes the span path gives. A one-stage program whose every
// component reads only the same component of its sample (or constants) is a
// table per component, worked out by the stage itself for every value.

// Widest texture level the rows hold; wider ones take the span path.
const int kSepMaxTexels = 1024;

// The columns and rows of one sampled stage, for one triangle at a time.
struct SepStage
{
    alignas(16) int lo[kEfbWidth + 8], hi[kEfbWidth + 8];
    alignas(16) float weights[kEfbWidth + 8][2][4]; // 256 - f four times, then f
    // The same two weights a column, one array each, for the eight-wide
    // kernels to load eight columns at once.
    alignas(32) float weightLo[kEfbWidth + 8], weightHi[kEfbWidth + 8];
    alignas(16) float vert[kSepMaxTexels + 2][4]; // the row's texels blended down
    // The blended-down row the samples read: vert, or an earlier stage's
    // where that stage blended the same two texel rows by the same weight
    // over at least the texels this one reads (taps of one texture).
    const float (*rowVert)[4];
    const uint32_t* rowA; // this row's texel rows and weight, and the texels blended
    const uint32_t* rowB;
    int fv, kFirst, kLast;
    int kmin, kmax; // texel columns the box's columns read
    // Texels never step back along the row (no wrap inside the box): a
    // row's run reads only those between its ends' texels.
    bool ordered;
    bool linear, clamp;
    const uint32_t* row; // nearest: the row's texels
};

// Everything a program's tables follow from: per stage its operands,
// outputs, operation lanes, what it puts in its texture slot (nothing, zero
// or the sample) and its rasterised slot, and the constant slots (registers
// as loaded, constant colours). Not the maps: a table maps sample values.
struct SepTableKey
{
    struct Stage
    {
        int16_t cin[4][3], ain[4], group[4], cout, aout;
        uint8_t tex, ras, alphaIn, lerpZero;
        StageLanes lanes;
        int16_t rasSlot[8];
    };
    uint32_t numStages;
    int16_t slots[kNumSlots];
    Stage stage[GFX_MAX_TEVSTAGE];

    // The bytes that count: the header, the constant slots the stages use and
    // the stages.
    size_t bytes() const { return offsetof(SepTableKey, stage) + sizeof(Stage) * numStages; }
};

// A one-stage program as tables: per component its result for every value
// of the sample's same component; ident/konst mark components that are the
// sample itself or one value. Kept with what they were worked out from.
struct SepTables
{
    SepTableKey key;
    uint8_t table[4][256];
    bool ident[4], konst[4];
    bool anyTable; // some component needs its table
    alignas(32) int32_t table32[4][256]; // table widened, for gathering
    uint64_t lastUse = 0;
};

// Scratch of the path for one triangle; each shading thread has its own.
struct SepScratch
{
    SepStage stage[GFX_MAX_TEVSTAGE];
    // The tables of the last few programs: a screen's pictures take turns
    // with a few programs (a picture, its frame, its fade), and working the
    // tables out costs as much as shading a small picture. The least
    // recently used make way.
    static constexpr int kKeptTables = 4;
    SepTables kept[kKeptTables];
    int numKept = 0;
    uint64_t uses = 0;
    SepTableKey key; // the drawing program's
    // The drawing program's tables, in one of the kept.
    const uint8_t (*table)[256] = nullptr;
    const bool* ident = nullptr;
    const bool* konst = nullptr;
    const int32_t (*table32)[256] = nullptr;
    // A program adding up weighed taps (tapProgram), per stage and lane of
    // a pixel pair: the lerp is (tex * mul + add) >> 8, the stage's result
    // clamp(d + (lerp ^ neg) - neg + bias, lo, hi), d the running sum where
    // keep is set, else the constant in d.
    struct Tap
    {
        alignas(16) int16_t mul[8], add[8], neg[8], bias[8], lo[8], hi[8], keep[8], d[8];
    } tap[GFX_MAX_TEVSTAGE];
    // The same per stage and component, widened with their sign, in that
    // order (sepTapEightsWide).
    alignas(32) int32_t tap32[GFX_MAX_TEVSTAGE][4][8];
    // A triangle whose rasterised colours are the same at every pixel: what
    // each stage puts in its rasterised slot, for both pixels of a pair.
    bool anyRas;
    alignas(16) int16_t ras[GFX_MAX_TEVSTAGE][8];
};
SepScratch& sepScratch()
{
    thread_local std::unique_ptr<SepScratch> scratch;
    if (!scratch)
        scratch = std::make_unique<SepScratch>();
    return *scratch;
}

// Whether every stage samples its map and adds to the previous register (or
// to a constant) a lerp between constants by its sample's same component,
// without scale, writing colour and alpha to the previous register: the
// blur's sum of taps. Fills sep.tap with the stages' lanes.
bool tapProgram(const Plan& p, SepScratch& sep)
{
    auto constant = [](int slot) { return slot >= kSlotOne || (slot >= kSlotRegs + 4 && slot < kSlotRegs + 16); };
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        if (sp.texKind == StagePlan::TexNone || sp.texKind == StagePlan::TexZero || !sp.sameOut ||
            sp.cout != kSlotRegs)
            return false;
        SepScratch::Tap& t = sep.tap[st];
        for (int k = 0; k < 4; ++k)
        {
            auto in = [&](int i) { return k < 3 ? int(sp.cin[i][k]) : int(sp.ain[i]); };
            const StageLanes& L = sp.lanes;
            if (L.mul[k] != 1 || L.half[k] != 0)
                return false;
            int mul = 0, add = 0;
            if (!sp.lerpZero)
            {
                if (!constant(in(0)) || !constant(in(2)) || !(in(1) == kSlotTex + k || constant(in(1))))
                    return false;
                const int a = p.slots[in(0)] & 255, c = p.slots[in(2)] & 255, cf = c + (c >> 7);
                add = a * (256 - cf) + 128;
                if (in(1) == kSlotTex + k)
                    mul = cf;
                else
                    add += (p.slots[in(1)] & 255) * cf;
            }
            const bool keep = in(3) == kSlotRegs + k;
            if (!keep && !constant(in(3)))
                return false;
            for (int n = 0; n < 2; ++n)
            {
                const int lane = 4 * n + k;
                t.mul[lane] = int16_t(mul), t.add[lane] = int16_t(uint16_t(add));
                t.neg[lane] = L.neg[k], t.bias[lane] = L.bias[k], t.lo[lane] = L.lo[k], t.hi[lane] = L.hi[k];
                t.keep[lane] = int16_t(keep ? -1 : 0), t.d[lane] = keep ? int16_t(0) : p.slots[in(3)];
            }
        }
    }
    return true;
}

// One stage of a sum of taps over a pixel pair's running sum and samples.
[[gnu::always_inline]] inline __m128i tapStage(const SepScratch::Tap& t, __m128i sum, __m128i tex)
{
    auto lanes = [](const int16_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
    __m128i lerp = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tex, lanes(t.mul)), lanes(t.add)), 8);
    const __m128i neg = lanes(t.neg);
    lerp = _mm_sub_epi16(_mm_xor_si128(lerp, neg), neg);
    const __m128i d = _mm_or_si128(_mm_and_si128(sum, lanes(t.keep)), lanes(t.d));
    const __m128i v = _mm_add_epi16(_mm_add_epi16(d, lerp), lanes(t.bias));
    return _mm_min_epi16(_mm_max_epi16(v, lanes(t.lo)), lanes(t.hi));
}

// The texels and weights along one axis of four coordinates (already times
// 1/q), per lane as sampleLinearPair16 and sampleDirectPair find them.
template <bool Linear, bool Clamp>
[[gnu::always_inline]] inline void axisTexels(__m128 st, float size, int mask, int last, __m128i& lo, __m128i& hi,
                                              __m128i& f)
{
    __m128 uv = _mm_mul_ps(st, _mm_set1_ps(size));
    if constexpr (Linear)
        uv = _mm_sub_ps(uv, _mm_set1_ps(0.5f));
    const __m128 c = _mm_min_ps(_mm_max_ps(uv, _mm_set1_ps(-1048576.0f)), _mm_set1_ps(1048576.0f));
    __m128i i = _mm_cvttps_epi32(c);
    __m128 fi = _mm_cvtepi32_ps(i);
    const __m128 up = _mm_cmpgt_ps(fi, c);
    i = _mm_add_epi32(i, _mm_castps_si128(up));
    fi = _mm_sub_ps(fi, _mm_and_ps(up, _mm_set1_ps(1.0f)));
    const __m128i andMask = _mm_set1_epi32(mask), lastV = _mm_set1_epi32(last);
    lo = wrapDirect<Clamp>(i, andMask, lastV);
    hi = lo, f = _mm_setzero_si128();
    if constexpr (Linear)
    {
        hi = wrapDirect<Clamp>(_mm_add_epi32(i, _mm_set1_epi32(1)), andMask, lastV);
        f = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(c, fi), _mm_set1_ps(256.0f)));
        const __m128i top = _mm_set1_epi32(255);
        const __m128i over = _mm_cmpgt_epi32(f, top);
        f = _mm_or_si128(_mm_andnot_si128(over, f), _mm_and_si128(over, top));
    }
}

template <bool Linear, bool Clamp>
void axisTexelsOf(__m128 st, float size, int mask, int last, __m128i& lo, __m128i& hi, __m128i& f)
{
    axisTexels<Linear, Clamp>(st, size, mask, last, lo, hi, f);
}

// axisTexels for a stage's kind.
inline void axisTexelsFor(const SepStage& s, __m128 st, float size, int mask, int last, __m128i& lo, __m128i& hi,
                          __m128i& f)
{
    if (s.linear)
        (s.clamp ? axisTexelsOf<true, true> : axisTexelsOf<true, false>)(st, size, mask, last, lo, hi, f);
    else
        (s.clamp ? axisTexelsOf<false, true> : axisTexelsOf<false, false>)(st, size, mask, last, lo, hi, f);
}

// The stage whose sample a program reads as tables, or -1: one stage
// samples a map (the rest sample none), and every component of the result
// depends on the same component of that sample alone, the rest constants
// (the registers as loaded, the constant colours, the rasterised colours of
// a triangle where they do not vary). Followed lane by lane through the
// stages: which sample component each register component depends on.
int tableStage(const Plan& p)
{
    int sampled = -1;
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan::TexKind kind = p.stage[st].texKind;
        if (kind == StagePlan::TexNone || kind == StagePlan::TexZero)
            continue;
        if (sampled >= 0)
            return -1;
        sampled = int(st);
    }
    if (sampled < 0)
        return -1;
    uint8_t dep[kNumSlots] = {}; // bit k: depends on the sample's component k
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        if (sp.texKind != StagePlan::TexNone)
            for (int k = 0; k < 4; ++k)
                dep[kSlotTex + k] = uint8_t(sp.texKind == StagePlan::TexZero ? 0 : 1 << k);
        uint8_t out[4];
        for (int k = 0; k < 4; ++k)
        {
            out[k] = 0;
            for (int i = 0; i < 4; ++i)
                out[k] |= dep[k < 3 ? sp.cin[i][k] : sp.ain[i]];
            if (out[k] & ~(1 << k))
                return -1;
        }
        for (int k = 0; k < 3; ++k)
            dep[sp.cout + k] = out[k];
        dep[sp.aout + 3] = out[3];
    }
    return sampled;
}

// The sample of a linear stage at column c: the two blended-down texels
// blended across, (V0 * (256 - f) + V1 * f + 32768) >> 16 per component.
// The blended-down texels V are whole numbers up to 255 * 256 held as
// floats: each product, the sum and the rounding term stay below 2^24, so
// every step is exact, and scaling by 2^-16 and truncating is the shift.
[[gnu::always_inline]] inline __m128i sepSample(const SepStage& s, int c)
{
    if (!s.linear)
    {
        const __m128i t = _mm_cvtsi32_si128(int(s.row[s.lo[c]]));
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(t, zero), zero);
    }
    const __m128 a = _mm_mul_ps(_mm_load_ps(s.rowVert[s.lo[c]]), _mm_load_ps(s.weights[c][0]));
    const __m128 b = _mm_mul_ps(_mm_load_ps(s.rowVert[s.hi[c]]), _mm_load_ps(s.weights[c][1]));
    const __m128 sum = _mm_add_ps(_mm_add_ps(a, b), _mm_set1_ps(32768.0f));
    return _mm_cvttps_epi32(_mm_mul_ps(sum, _mm_set1_ps(1.0f / 65536.0f)));
}

// Four pixels' components (one vector each, 32-bit lanes) turned to one
// component per vector.
inline void transpose4(const __m128i p[4], __m128i out[4])
{
    const __m128i t0 = _mm_unpacklo_epi32(p[0], p[1]), t1 = _mm_unpacklo_epi32(p[2], p[3]);
    const __m128i t2 = _mm_unpackhi_epi32(p[0], p[1]), t3 = _mm_unpackhi_epi32(p[2], p[3]);
    out[0] = _mm_unpacklo_epi64(t0, t1), out[1] = _mm_unpackhi_epi64(t0, t1);
    out[2] = _mm_unpacklo_epi64(t2, t3), out[3] = _mm_unpackhi_epi64(t2, t3);
}

// Eight pixels of a program read as tables, replaced, blended by their alpha
// or screened over their destination, in 16-bit lanes one component per vector: the
// same integer steps as blendSpan4 and encodePixels4 take in 32-bit lanes,
// every intermediate below 65536, so the bytes are theirs. The program's
// alpha passes every pixel.
template <int PF, Blend Kind>
[[gnu::always_inline]] inline void sepEight(const SepScratch& sep, const SepStage& s, uint32_t* cp, int i, int x,
                                            int y, bool anyTable)
{
    static_assert(PF != GFX_PF_RGB565_Z16 && (Kind == Blend::Replace || Kind == Blend::Alpha || Kind == Blend::Screen));
    // The samples (one pixel's components per half), to components.
    const __m128i p01 = _mm_packs_epi32(sepSample(s, i), sepSample(s, i + 1));
    const __m128i p23 = _mm_packs_epi32(sepSample(s, i + 2), sepSample(s, i + 3));
    const __m128i p45 = _mm_packs_epi32(sepSample(s, i + 4), sepSample(s, i + 5));
    const __m128i p67 = _mm_packs_epi32(sepSample(s, i + 6), sepSample(s, i + 7));
    const __m128i t0 = _mm_unpacklo_epi16(p01, p23), t1 = _mm_unpackhi_epi16(p01, p23);
    const __m128i t2 = _mm_unpacklo_epi16(p45, p67), t3 = _mm_unpackhi_epi16(p45, p67);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    __m128i c[4] = {_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2), _mm_unpacklo_epi64(u1, u3),
                    _mm_unpackhi_epi64(u1, u3)};
    for (int k = 0; k < 4; ++k)
        if (sep.konst[k])
            c[k] = _mm_set1_epi16(sep.table[k][0]);
    if (anyTable)
        for (int k = 0; k < 4; ++k)
            if (!sep.ident[k] && !sep.konst[k])
            {
                alignas(16) int16_t v[8];
                _mm_store_si128(reinterpret_cast<__m128i*>(v), c[k]);
                const uint8_t* tb = sep.table[k];
                c[k] = _mm_setr_epi16(tb[v[0]], tb[v[1]], tb[v[2]], tb[v[3]], tb[v[4]], tb[v[5]], tb[v[6]], tb[v[7]]);
            }

    const WriteState& ws = writeState();
    const __m128i old0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
    const __m128i old1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp + 4));
    const __m128i byte = _mm_set1_epi16(255);
    if constexpr (Kind == Blend::Screen || Kind == Blend::Alpha)
    {
        // The destination's components, then source plus destination times
        // the source's inverse colour, or the two weighed by the source's
        // alpha (each product and the sum below 65536).
        __m128i d[4];
        if constexpr (PF == GFX_PF_RGBA6_Z24)
        {
            const __m128i m = _mm_set1_epi32(63);
            d[0] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(old0, 18), m), _mm_and_si128(_mm_srli_epi32(old1, 18), m));
            d[1] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(old0, 12), m), _mm_and_si128(_mm_srli_epi32(old1, 12), m));
            d[2] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(old0, 6), m), _mm_and_si128(_mm_srli_epi32(old1, 6), m));
            d[3] = _mm_packs_epi32(_mm_and_si128(old0, m), _mm_and_si128(old1, m));
            for (int k = 0; k < 4; ++k)
                d[k] = _mm_or_si128(_mm_slli_epi16(d[k], 2), _mm_srli_epi16(d[k], 4));
        }
        else
        {
            const __m128i m = _mm_set1_epi32(255);
            d[0] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(old0, 16), m), _mm_and_si128(_mm_srli_epi32(old1, 16), m));
            d[1] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(old0, 8), m), _mm_and_si128(_mm_srli_epi32(old1, 8), m));
            d[2] = _mm_packs_epi32(_mm_and_si128(old0, m), _mm_and_si128(old1, m));
            d[3] = byte;
        }
        if constexpr (Kind == Blend::Alpha)
        {
            const __m128i sf = _mm_add_epi16(c[3], _mm_srli_epi16(c[3], 7));
            const __m128i df = _mm_sub_epi16(_mm_set1_epi16(256), sf);
            for (int k = 0; k < 4; ++k)
                c[k] = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c[k], sf), _mm_mullo_epi16(d[k], df)), _mm_set1_epi16(128)),
                    8);
        }
        else
            for (int k = 0; k < 4; ++k)
            {
                const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), _mm_add_epi16(c[k], _mm_srli_epi16(c[k], 7)));
                const __m128i dm = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d[k], inv), _mm_set1_epi16(128)), 8);
                c[k] = _mm_min_epi16(_mm_add_epi16(c[k], dm), byte);
            }
    }
    __m128i w0, w1;
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        if (ws.dstAlphaOn)
            c[3] = _mm_set1_epi16(int16_t(ws.dstAlpha));
        __m128i dither = _mm_setzero_si128();
        if (ws.dither)
        {
            const int a = kDither4[y & 1][x & 1], b = kDither4[y & 1][(x + 1) & 1];
            dither = _mm_setr_epi16(int16_t(a), int16_t(b), int16_t(a), int16_t(b), int16_t(a), int16_t(b),
                                    int16_t(a), int16_t(b));
        }
        __m128i v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = _mm_min_epi16(_mm_srli_epi16(_mm_add_epi16(c[k], dither), 2), _mm_set1_epi16(63));
        const __m128i lo = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(v[1], 12), _mm_slli_epi16(v[2], 6)), v[3]);
        const __m128i hi = _mm_or_si128(_mm_slli_epi16(v[0], 2), _mm_srli_epi16(v[1], 4));
        const __m128i m = _mm_set1_epi32(int(ws.mask)), low24 = _mm_set1_epi32(0xFFFFFF);
        w0 = _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi16(lo, hi), m), _mm_andnot_si128(m, _mm_and_si128(old0, low24)));
        w1 = _mm_or_si128(_mm_and_si128(_mm_unpackhi_epi16(lo, hi), m), _mm_andnot_si128(m, _mm_and_si128(old1, low24)));
    }
    else
    {
        const __m128i lo = _mm_or_si128(_mm_slli_epi16(c[1], 8), c[2]);
        w0 = _mm_unpacklo_epi16(lo, c[0]);
        w1 = _mm_unpackhi_epi16(lo, c[0]);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), w0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cp + 4), w1);
}

// The rasterised colours of a triangle whose used channels (and 1/w, where
// read) do not vary: each stage's rasterised slot as every pixel's combiner
// fills it, worked out once from the planes' base. False where one varies.
inline bool sepFlatColours(const Plan& p, const TriangleRows& tr, SepScratch& sep)
{
    sep.anyRas = p.useChan[0] || p.useChan[1];
    if (!sep.anyRas)
        return true;
    auto still = [&](int k) { return tr.dAdx[k] == 0.0f && tr.dAdy[k] == 0.0f; };
    if (p.needW && !still(kAttrInvW))
        return false;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4 && p.useChan[c]; ++k)
            if (!still(kAttrCol + 4 * c + k))
                return false;
    // A pixel's attributes are the base plus zero steps: the base itself.
    float w = 0.0f;
    if (p.needW)
    {
        const float invW = tr.base[kAttrInvW];
        w = invW != 0.0f ? 1.0f / invW : 0.0f;
    }
    alignas(8) int16_t ras[2][4] = {};
    for (int c = 0; c < 2; ++c)
        if (p.useChan[c])
            rasterisedColour(tr.base + kAttrCol + 4 * c, w, ras[c]);
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        int16_t* rc = sep.ras[st];
        for (int k = 0; k < 4; ++k)
        {
            int16_t v = 0;
            if (sp.rasKind == StagePlan::RasCopy)
                v = ras[sp.chan][k];
            else if (sp.rasKind == StagePlan::RasSwap)
                v = ras[sp.chan][sp.rasSwap[k]];
            rc[k] = rc[4 + k] = v;
        }
    }
    return true;
}

// A stage's rasterised slot of a pair's register file, from sepFlatColours.
[[gnu::always_inline]] inline void sepLoadRas(const SepScratch& sep, const StagePlan& sp, uint32_t st, int16_t* r)
{
    if (sep.anyRas && sp.rasKind != StagePlan::RasNone)
        memcpy(r + 2 * kSlotRas, sep.ras[st], sizeof(sep.ras[st]));
}

// Whether every sampled stage's coordinates suit the rows-and-columns path:
// s varies along rows only, t down columns only, q not at all.
inline bool sepPlanesFit(const Plan& p, const TriangleRows& tr)
{
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        if (sp.texKind == StagePlan::TexNone || sp.texKind == StagePlan::TexZero)
            continue;
        const int k = kAttrTex + 3 * sp.texCoord;
        if (!(tr.dAdy[k] == 0.0f && tr.dAdx[k + 1] == 0.0f && tr.dAdx[k + 2] == 0.0f && tr.dAdy[k + 2] == 0.0f))
            return false;
    }
    return true;
}

// A sampled stage's columns: s at each column of the box (and three past it,
// for the lanes past a run's end), as the span path steps it along a row,
// its texels and weights; q is the same everywhere (its steps are zeros), so
// is 1/q. False where a texel falls outside what the path holds.
[[gnu::always_inline]] inline bool sepColumns(const StagePlan& sp, SepStage& s, const TriangleRows& tr, int width)
{
    const TexSampler::Level& l0 = sp.sampler.level[0];
    s.linear = sp.texKind == StagePlan::TexDirectLinear || sp.texKind == StagePlan::TexMaskedLinear;
    s.clamp = sp.texKind == StagePlan::TexDirectLinear || sp.texKind == StagePlan::TexDirectNearest;
    const float fx0 = float(tr.px0) + 0.5f - tr.x0;
    const float fy0 = float(tr.py0) + 0.5f - tr.y0;
    const int columns = (width + 3) & ~3;
    const int k = kAttrTex + 3 * sp.texCoord;
    const float q = tr.base[k + 2];
    const float iq = q != 0.0f ? 1.0f / q : 0.0f;
    const float rowS = (tr.base[k] + tr.dAdx[k] * fx0) + tr.dAdy[k] * fy0;
    __m128i kmin = _mm_set1_epi32(l0.w), kmax = _mm_set1_epi32(-1);
    for (int c = 0; c < columns + 4; c += 4)
    {
        const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(c, c + 1, c + 2, c + 3));
        const __m128 sv = _mm_mul_ps(_mm_add_ps(_mm_set1_ps(rowS), _mm_mul_ps(_mm_set1_ps(tr.dAdx[k]), fi)),
                                     _mm_set1_ps(iq));
        __m128i lo, hi, f;
        axisTexelsFor(s, sv, l0.size[0], l0.mask[0], l0.last[0], lo, hi, f);
        _mm_store_si128(reinterpret_cast<__m128i*>(s.lo + c), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(s.hi + c), hi);
        alignas(16) int fl[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(fl), f);
        for (int m = 0; m < 4; ++m)
        {
            _mm_store_ps(s.weights[c + m][0], _mm_set1_ps(float(256 - fl[m])));
            _mm_store_ps(s.weights[c + m][1], _mm_set1_ps(float(fl[m])));
        }
        _mm_store_ps(s.weightLo + c, _mm_cvtepi32_ps(_mm_sub_epi32(_mm_set1_epi32(256), f)));
        _mm_store_ps(s.weightHi + c, _mm_cvtepi32_ps(f));
        // Lowest and highest texel, lanes compared as they are (0..w-1).
        // Either texel of a pair may be the higher: where the map wraps,
        // the first is its last texel and the second its first.
        for (const __m128i t : {lo, hi})
        {
            const __m128i lt = _mm_cmplt_epi32(t, kmin);
            kmin = _mm_or_si128(_mm_and_si128(lt, t), _mm_andnot_si128(lt, kmin));
            const __m128i gt = _mm_cmpgt_epi32(t, kmax);
            kmax = _mm_or_si128(_mm_and_si128(gt, t), _mm_andnot_si128(gt, kmax));
        }
    }
    alignas(16) int mn[4], mx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(mn), kmin);
    _mm_store_si128(reinterpret_cast<__m128i*>(mx), kmax);
    s.kmin = std::min(std::min(mn[0], mn[1]), std::min(mn[2], mn[3]));
    s.kmax = std::max(std::max(mx[0], mx[1]), std::max(mx[2], mx[3]));
    if (s.kmin < 0 || s.kmax >= kSepMaxTexels || s.kmax >= l0.w)
        return false;
    s.ordered = true;
    for (int c = 0; c + 1 < width && s.ordered; ++c)
        s.ordered = s.lo[c] <= s.lo[c + 1] && s.hi[c] <= s.hi[c + 1];
    return true;
}

// The key of the program's tables (every byte set: compared whole).
inline void sepTableKey(const Plan& p, const SepScratch& sep, SepTableKey& key)
{
    memset(&key, 0, offsetof(SepTableKey, stage) + sizeof(SepTableKey::Stage) * p.numStages);
    key.numStages = p.numStages;
    const int used = kSlotKonst + 4 * int(p.numStages);
    memcpy(key.slots, p.slots, sizeof(int16_t) * size_t(used));
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        SepTableKey::Stage& k = key.stage[st];
        memcpy(k.cin, sp.cin, sizeof(k.cin));
        memcpy(k.ain, sp.ain, sizeof(k.ain));
        memcpy(k.group, sp.group, sizeof(k.group));
        k.cout = sp.cout, k.aout = sp.aout;
        k.tex = uint8_t(sp.texKind == StagePlan::TexNone ? 0 : sp.texKind == StagePlan::TexZero ? 1 : 2);
        k.ras = uint8_t(sp.rasKind != StagePlan::RasNone);
        for (int i = 0; i < 4; ++i)
            k.alphaIn = uint8_t(k.alphaIn | (sp.alphaIn[i] ? 1 << i : 0));
        k.lerpZero = sp.lerpZero;
        k.lanes = sp.lanes;
        if (sep.anyRas && k.ras)
            memcpy(k.rasSlot, sep.ras[st], sizeof(k.rasSlot));
    }
}

// A program reading one stage's sample component by component (tableStage):
// its tables, worked out by the stages on every value.
inline void sepTables(const Plan& p, const SepScratch& sep, SepTables& t, int16_t* r)
{
    for (int v = 0; v < 256; v += 2)
    {
        memcpy(r + 2 * kSlotRegs, p.pairRegs, sizeof(p.pairRegs));
        for (uint32_t st = 0; st < p.numStages; ++st)
        {
            const StagePlan& sp = p.stage[st];
            int16_t* tex = r + 2 * kSlotTex;
            if (sp.texKind != StagePlan::TexNone)
                for (int k = 0; k < 4; ++k)
                {
                    const bool zero = sp.texKind == StagePlan::TexZero;
                    tex[k] = int16_t(zero ? 0 : v), tex[4 + k] = int16_t(zero ? 0 : v + 1);
                }
            sepLoadRas(sep, sp, st, r);
            if (sp.anyAlphaIn)
                applyStage<true>(sp, r);
            else
                applyStage<false>(sp, r);
        }
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 2; ++n)
                t.table[k][v + n] = uint8_t(clampi(r[2 * kSlotRegs + 4 * n + k], 0, 255));
    }
    t.anyTable = false;
    for (int k = 0; k < 4; ++k)
    {
        t.ident[k] = t.konst[k] = true;
        for (int v = 0; v < 256; ++v)
        {
            t.ident[k] = t.ident[k] && t.table[k][v] == v;
            t.konst[k] = t.konst[k] && t.table[k][v] == t.table[k][0];
            t.table32[k][v] = t.table[k][v];
        }
        t.anyTable = t.anyTable || (!t.ident[k] && !t.konst[k]);
    }
}

// The program's tables made the drawing ones: kept ones worked out from
// the same (every byte of the key), else worked out in place of the least
// recently used. Answers whether any component needs its table.
inline bool sepUseTables(const Plan& p, SepScratch& sep, int16_t* r)
{
    sepTableKey(p, sep, sep.key);
    const size_t bytes = sep.key.bytes();
    SepTables* t = nullptr;
    for (int i = 0; i < sep.numKept && !t; ++i)
        if (sep.kept[i].key.numStages == sep.key.numStages && memcmp(&sep.kept[i].key, &sep.key, bytes) == 0)
            t = &sep.kept[i];
    if (!t)
    {
        if (sep.numKept < SepScratch::kKeptTables)
            t = &sep.kept[sep.numKept++];
        else
        {
            t = &sep.kept[0];
            for (SepTables& o : sep.kept)
                if (o.lastUse < t->lastUse)
                    t = &o;
        }
        sepTables(p, sep, *t, r);
        memcpy(&t->key, &sep.key, bytes);
    }
    t->lastUse = ++sep.uses;
    sep.table = t->table, sep.ident = t->ident, sep.konst = t->konst, sep.table32 = t->table32;
    return t->anyTable;
}

// A linear stage's texel rows at one row of pixels: its two rows blended
// down by the row's weight over the texels the run reads, or those of an
// earlier stage that blended the same rows over as many.
[[gnu::always_inline]] inline void sepBlendDown(const Plan& p, SepScratch& sep, uint32_t st, const uint32_t* rowA,
                                                const uint32_t* rowB, int fv, int64_t lo, int64_t hi)
{
    SepStage& s = sep.stage[st];
    const __m128i wA = _mm_set1_epi16(int16_t(256 - fv)), wB = _mm_set1_epi16(int16_t(fv));
    const __m128i zero = _mm_setzero_si128();
    // Lanes past the run's end read texels left from earlier rows: their
    // results are never written.
    int kk = s.kmin, kend = s.kmax;
    if (s.ordered)
    {
        kk = std::min(s.lo[lo], s.hi[lo]);
        kend = std::max(s.lo[hi], s.hi[hi]);
    }
    s.rowA = rowA, s.rowB = rowB, s.fv = fv, s.kFirst = kk, s.kLast = kend;
    s.rowVert = s.vert;
    for (uint32_t e = 0; e < st; ++e)
    {
        const SepStage& o = sep.stage[e];
        const StagePlan& ep = p.stage[e];
        if (ep.texKind == StagePlan::TexNone || ep.texKind == StagePlan::TexZero || !o.linear)
            continue;
        if (o.rowA == rowA && o.rowB == rowB && o.fv == fv && o.kFirst <= kk && o.kLast >= kend)
        {
            s.rowVert = o.rowVert;
            return;
        }
    }
    // Each blend is at most 255 * 256: exact in 16 unsigned bits, then as a
    // float.
    for (; kk + 1 <= kend; kk += 2)
    {
        const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA + kk)), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB + kk)), zero);
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, wA), _mm_mullo_epi16(b, wB));
        _mm_store_ps(s.vert[kk], _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
        _mm_store_ps(s.vert[kk + 1], _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)));
    }
    if (kk <= kend)
    {
        const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(rowA[kk])), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(rowB[kk])), zero);
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, wA), _mm_mullo_epi16(b, wB));
        _mm_store_ps(s.vert[kk], _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
    }
}

// The row py: t of every sampled stage as the span path steps it (its steps
// along the row are zeros), its texel rows and weight, and the texel rows
// blended down for the run lo..hi.
[[gnu::always_inline]] inline void sepRow(const Plan& p, SepScratch& sep, const TriangleRows& tr, int64_t py,
                                          int64_t lo, int64_t hi)
{
    const float fx0 = float(tr.px0) + 0.5f - tr.x0;
    const float fy = float(py) + 0.5f - tr.y0;
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        if (sp.texKind == StagePlan::TexNone || sp.texKind == StagePlan::TexZero)
            continue;
        SepStage& s = sep.stage[st];
        const TexSampler::Level& l0 = sp.sampler.level[0];
        const int k = kAttrTex + 3 * sp.texCoord;
        const float q = tr.base[k + 2];
        const float iq = q != 0.0f ? 1.0f / q : 0.0f;
        const float t = ((tr.base[k + 1] + tr.dAdx[k + 1] * fx0) + tr.dAdy[k + 1] * fy) * iq;
        __m128i tlo, thi, tf;
        axisTexelsFor(s, _mm_set1_ps(t), l0.size[1], l0.mask[1], l0.last[1], tlo, thi, tf);
        const uint32_t* rowA = l0.texels + size_t(_mm_cvtsi128_si32(tlo)) * size_t(l0.w);
        if (!s.linear)
        {
            s.row = rowA;
            continue;
        }
        const uint32_t* rowB = l0.texels + size_t(_mm_cvtsi128_si32(thi)) * size_t(l0.w);
        sepBlendDown(p, sep, st, rowA, rowB, _mm_cvtsi128_si32(tf), lo, hi);
    }
}

// How a triangle's four pixels find their colour on the rows-and-columns
// path: through the one-stage tables, a sum of taps, or the stages in pairs.
struct SepProgram
{
    bool tables, anyTable, taps;
    const SepStage* sampled; // tables: the stage whose sample they read
    bool eightsWide; // sepEightsWide writes the runs' eights
    bool tapsWide; // sepTapEightsWide writes them
};

// The colours (one component per vector) of the four pixels from column i
// of the box.
[[gnu::always_inline]] inline void sepFour(const Plan& p, const SepScratch& sep, SepProgram prog, int16_t* rA,
                                           int16_t* rB, int i, __m128i src[4])
{
    if (prog.tables)
    {
        const SepStage& s = *prog.sampled;
        const __m128i px4[4] = {sepSample(s, i), sepSample(s, i + 1), sepSample(s, i + 2), sepSample(s, i + 3)};
        transpose4(px4, src);
        for (int k = 0; k < 4; ++k)
            if (sep.konst[k])
                src[k] = _mm_set1_epi32(sep.table[k][0]);
        if (prog.anyTable)
            for (int k = 0; k < 4; ++k)
                if (!sep.ident[k] && !sep.konst[k])
                {
                    alignas(16) int v[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(v), src[k]);
                    src[k] = _mm_setr_epi32(sep.table[k][v[0]], sep.table[k][v[1]], sep.table[k][v[2]],
                                            sep.table[k][v[3]]);
                }
        return;
    }
    if (prog.taps)
    {
        __m128i sumA = _mm_load_si128(reinterpret_cast<const __m128i*>(p.pairRegs)), sumB = sumA;
        for (uint32_t st = 0; st < p.numStages; ++st)
        {
            const SepStage& s = sep.stage[st];
            sumA = tapStage(sep.tap[st], sumA, _mm_packs_epi32(sepSample(s, i), sepSample(s, i + 1)));
            sumB = tapStage(sep.tap[st], sumB, _mm_packs_epi32(sepSample(s, i + 2), sepSample(s, i + 3)));
        }
        pairsToComponents(sumA, sumB, src);
        return;
    }
    memcpy(rA + 2 * kSlotRegs, p.pairRegs, sizeof(p.pairRegs));
    memcpy(rB + 2 * kSlotRegs, p.pairRegs, sizeof(p.pairRegs));
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        int16_t* texA = rA + 2 * kSlotTex;
        int16_t* texB = rB + 2 * kSlotTex;
        if (sp.texKind == StagePlan::TexZero)
        {
            memset(texA, 0, 8 * sizeof(int16_t));
            memset(texB, 0, 8 * sizeof(int16_t));
        }
        else if (sp.texKind != StagePlan::TexNone)
        {
            const SepStage& s = sep.stage[st];
            _mm_store_si128(reinterpret_cast<__m128i*>(texA), _mm_packs_epi32(sepSample(s, i), sepSample(s, i + 1)));
            _mm_store_si128(reinterpret_cast<__m128i*>(texB),
                            _mm_packs_epi32(sepSample(s, i + 2), sepSample(s, i + 3)));
        }
        sepLoadRas(sep, sp, st, rA);
        sepLoadRas(sep, sp, st, rB);
        if (sp.anyAlphaIn)
            applyStagePairs<true>(sp, rA, rB);
        else
            applyStagePairs<false>(sp, rA, rB);
    }
    pairsToComponents(_mm_load_si128(reinterpret_cast<const __m128i*>(rA + 2 * kSlotRegs)),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(rB + 2 * kSlotRegs)), src);
}

#if GFX_WIDE_KERNELS
// sepEight on AVX2 for replaced, blended and screened pixels, eight a step from
// column x of row crow while x + 7 <= xb: each component of the eight
// samples gathered from the blended-down texels and weighed with sepSample's
// float steps, lane by lane (or the nearest texels' bytes), looked up in its
// table where it has one, then
// blended and encoded in 32-bit lanes with sepEight's integer steps (every
// product below 65536), so the bytes are its. Undithered. Plain: the
// colour is the sample itself, the alpha one value (copies and the bloom).
// Answers the column after the last pixel written.
// Eight pixels' components (0..255; alpha unread in the 8-bit format)
// written at cp in the frame-buffer format, the destination alpha in place of
// theirs where it is on; old is what cp holds (read in the 6-bit format only).
template <int PF>
[[gnu::target("avx2"), gnu::always_inline]] inline void storeEight(uint32_t* cp, const __m256i c[4], __m256i old)
{
    const WriteState& ws = writeState();
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        const __m256i bits6 = _mm256_set1_epi32(63);
        __m256i v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = _mm256_min_epi32(_mm256_srli_epi32(k == 3 && ws.dstAlphaOn ? _mm256_set1_epi32(ws.dstAlpha) : c[k], 2), bits6);
        const __m256i px = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(v[0], 18), _mm256_slli_epi32(v[1], 12)),
                                           _mm256_or_si256(_mm256_slli_epi32(v[2], 6), v[3]));
        const __m256i mask = _mm256_set1_epi32(int(ws.mask)), low24 = _mm256_set1_epi32(0xFFFFFF);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cp),
                            _mm256_or_si256(_mm256_and_si256(px, mask), _mm256_andnot_si256(mask, _mm256_and_si256(old, low24))));
    }
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cp),
                            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(c[0], 16), _mm256_slli_epi32(c[1], 8)), c[2]));
}

template <int PF, Blend Kind, bool Linear, bool Plain>
[[gnu::target("avx2"), gnu::noinline]] int64_t sepEightsWide(const SepScratch& sep, const SepStage& s, uint32_t* crow,
                                                            int64_t x, int64_t xb, int64_t px0)
{
    static_assert((PF == GFX_PF_RGBA6_Z24 || PF == GFX_PF_RGB8_Z24) &&
                  (Kind == Blend::Replace || Kind == Blend::Alpha || Kind == Blend::Screen));
    constexpr bool six = PF == GFX_PF_RGBA6_Z24;
    constexpr int comps = six ? 4 : 3; // the 8-bit format keeps no alpha
    const float* vert = &s.rowVert[0][0];
    const __m256i bits6 = _mm256_set1_epi32(63), byte = _mm256_set1_epi32(255);
    const __m256 round = _mm256_set1_ps(32768.0f), scale = _mm256_set1_ps(1.0f / 65536.0f);
    const int* nearRow = reinterpret_cast<const int*>(s.row);
    __m256i konst[4];
    bool isKonst[4], isIdent[4];
    for (int k = 0; k < 4; ++k)
    {
        konst[k] = _mm256_set1_epi32(sep.table[k][0]);
        isKonst[k] = Plain ? k == 3 : sep.konst[k];
        isIdent[k] = Plain ? k < 3 : sep.ident[k];
    }
    for (; x + 7 <= xb; x += 8)
    {
        const int i = int(x - px0);
        uint32_t* cp = crow + x;
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp));
        const __m256i loT = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.lo + i));
        __m256i lo = _mm256_setzero_si256(), hi = lo, texels = lo;
        __m256 w0 = _mm256_setzero_ps(), w1 = w0;
        if constexpr (Linear)
        {
            lo = _mm256_slli_epi32(loT, 2);
            hi = _mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.hi + i)), 2);
            w0 = _mm256_loadu_ps(s.weightLo + i), w1 = _mm256_loadu_ps(s.weightHi + i);
        }
        else
            texels = _mm256_i32gather_epi32(nearRow, loT, 4); // the nearest texel, a component a byte
        // The samples' components, through their tables; alpha also in the
        // 8-bit format where it weighs the blend.
        constexpr int need = Kind == Blend::Alpha ? 4 : comps;
        __m256i v[4] = {};
        for (int k = 0; k < need; ++k)
        {
            __m256i c = konst[k];
            if (Plain ? k < 3 : !isKonst[k])
            {
                if constexpr (Linear)
                {
                    const __m256 a = _mm256_mul_ps(_mm256_i32gather_ps(vert + k, lo, 4), w0);
                    const __m256 b = _mm256_mul_ps(_mm256_i32gather_ps(vert + k, hi, 4), w1);
                    c = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(a, b), round), scale));
                }
                else
                    c = _mm256_and_si256(_mm256_srli_epi32(texels, 8 * k), byte);
                if (Plain ? false : !isIdent[k])
                    c = _mm256_i32gather_epi32(sep.table32[k], c, 4);
            }
            v[k] = c;
        }
        if constexpr (Kind != Blend::Replace)
        {
            // Source and destination weighed by the source's alpha, or
            // screened.
            const __m256i sf = _mm256_add_epi32(v[3], _mm256_srli_epi32(v[3], 7));
            const __m256i df = _mm256_sub_epi32(_mm256_set1_epi32(256), sf);
            for (int k = 0; k < comps; ++k)
            {
                // The destination's component in 8 bits.
                __m256i d;
                if constexpr (six)
                {
                    d = _mm256_and_si256(_mm256_srli_epi32(old, 18 - 6 * k), bits6);
                    d = _mm256_or_si256(_mm256_slli_epi32(d, 2), _mm256_srli_epi32(d, 4));
                }
                else
                    d = _mm256_and_si256(_mm256_srli_epi32(old, 16 - 8 * k), byte);
                const __m256i c = v[k];
                if constexpr (Kind == Blend::Alpha)
                {
                    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi16(c, sf), _mm256_mullo_epi16(d, df));
                    v[k] = _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(128)), 8);
                }
                else
                {
                    const __m256i inv =
                        _mm256_sub_epi32(_mm256_set1_epi32(256), _mm256_add_epi32(c, _mm256_srli_epi32(c, 7)));
                    const __m256i dm =
                        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi16(d, inv), _mm256_set1_epi32(128)), 8);
                    v[k] = _mm256_min_epi32(_mm256_add_epi32(c, dm), byte);
                }
            }
        }
        storeEight<PF>(cp, v, old);
    }
    return x;
}
#endif

#if GFX_WIDE_KERNELS
// sepFour's sum of taps replacing eight pixels a step on AVX2, from column
// x of row crow while x + 7 <= xb: per stage each component of the eight
// samples as sepEightsWide finds it, then tapStage's 16-bit steps in 32-bit
// lanes (the products below 65536, sums taken modulo 65536 and widened with
// their sign before the clamp), so the bytes are sepFour's. Undithered;
// every pixel passes the alpha test. Answers the column after the last
// pixel written.
template <int PF>
[[gnu::target("avx2"), gnu::noinline]] int64_t sepTapEightsWide(const Plan& p, const SepScratch& sep, uint32_t* crow,
                                                               int64_t x, int64_t xb, int64_t px0)
{
    static_assert(PF == GFX_PF_RGBA6_Z24 || PF == GFX_PF_RGB8_Z24);
    constexpr bool six = PF == GFX_PF_RGBA6_Z24;
    constexpr int comps = six ? 4 : 3; // the 8-bit format keeps no alpha; lanes do not mix
    const __m256i byte = _mm256_set1_epi32(255), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256 round = _mm256_set1_ps(32768.0f), scale = _mm256_set1_ps(1.0f / 65536.0f);
    const uint32_t stages = p.numStages;
    for (; x + 7 <= xb; x += 8)
    {
        const int i = int(x - px0);
        __m256i sum[4];
        for (int k = 0; k < comps; ++k)
            sum[k] = _mm256_set1_epi32(p.pairRegs[k]);
        for (uint32_t st = 0; st < stages; ++st)
        {
            const SepStage& s = sep.stage[st];
            const __m256i loT = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.lo + i));
            __m256i tex[4];
            if (s.linear)
            {
                const float* vert = &s.rowVert[0][0];
                const __m256i lo = _mm256_slli_epi32(loT, 2);
                const __m256i hi = _mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.hi + i)), 2);
                const __m256 w0 = _mm256_loadu_ps(s.weightLo + i), w1 = _mm256_loadu_ps(s.weightHi + i);
                for (int k = 0; k < comps; ++k)
                {
                    const __m256 a = _mm256_mul_ps(_mm256_i32gather_ps(vert + k, lo, 4), w0);
                    const __m256 b = _mm256_mul_ps(_mm256_i32gather_ps(vert + k, hi, 4), w1);
                    tex[k] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(a, b), round), scale));
                }
            }
            else
            {
                const __m256i texels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s.row), loT, 4);
                for (int k = 0; k < comps; ++k)
                    tex[k] = _mm256_and_si256(_mm256_srli_epi32(texels, 8 * k), byte);
            }
            for (int k = 0; k < comps; ++k)
            {
                // mul, add, neg, bias, lo, hi, keep, d
                const int32_t* t = sep.tap32[st][k];
                __m256i l = _mm256_add_epi32(_mm256_mullo_epi16(tex[k], _mm256_set1_epi32(t[0])), _mm256_set1_epi32(t[1]));
                l = _mm256_srli_epi32(_mm256_and_si256(l, low16), 8);
                const __m256i neg = _mm256_set1_epi32(t[2]);
                l = _mm256_sub_epi32(_mm256_xor_si256(l, neg), neg);
                const __m256i d = _mm256_or_si256(_mm256_and_si256(sum[k], _mm256_set1_epi32(t[6])), _mm256_set1_epi32(t[7]));
                __m256i v = _mm256_add_epi32(_mm256_add_epi32(d, l), _mm256_set1_epi32(t[3]));
                v = _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16);
                sum[k] = _mm256_min_epi32(_mm256_max_epi32(v, _mm256_set1_epi32(t[4])), _mm256_set1_epi32(t[5]));
            }
        }
        uint32_t* cp = crow + x;
        __m256i c[4] = {};
        for (int k = 0; k < comps; ++k)
            c[k] = _mm256_min_epi32(_mm256_max_epi32(sum[k], _mm256_setzero_si256()), byte);
        storeEight<PF>(cp, c, six ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp)) : _mm256_setzero_si256());
    }
    return x;
}
#endif

// Four colours (n of them inside the run) blended into row py from column
// x, the lanes of colourBits written.
template <int PF, Blend Kind>
[[gnu::always_inline]] inline void sepWriteFour(uint32_t* crow, int64_t x, int n, int64_t py, const __m128i src[4],
                                                int colourBits)
{
    const WriteState& ws = writeState();
    // Past a short run's end as in shadeSpan: through a copy only at the
    // row's end.
    alignas(16) uint32_t cBuf[4] = {};
    uint32_t* cp = crow + x;
    const bool viaCopy = x + 4 > kEfbWidth;
    if (viaCopy)
    {
        memcpy(cBuf, cp, sizeof(uint32_t) * size_t(n));
        cp = cBuf;
    }
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
    __m128i d[4] = {}, out[4];
    if constexpr (Kind != Blend::Replace)
        readPixels4<PF>(old, d);
    blendSpan4<Kind>(src, d, out);
    if (ws.dstAlphaOn)
        out[3] = _mm_set1_epi32(ws.dstAlpha);
    const __m128i ditherA = ws.dither ? ditherLanes(kDither4, int(x), int(py)) : _mm_setzero_si128();
    const __m128i ditherB = ws.dither ? ditherLanes(kDither8, int(x), int(py)) : _mm_setzero_si128();
    const __m128i v = encodePixels4<PF>(out, old, ditherA, ditherB, ws.mask);
    const __m128i m = laneMask(colourBits);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), _mm_or_si128(_mm_and_si128(m, v), _mm_andnot_si128(m, old)));
    if (viaCopy)
        memcpy(crow + x, cBuf, sizeof(uint32_t) * size_t(n));
}

// The run xa..xb of row py shaded and written; answers the pixels whose
// colour passed the alpha test.
template <int PF, Blend Kind>
[[gnu::always_inline]] inline uint64_t sepRun(const Plan& p, const SepScratch& sep, SepProgram prog, int16_t* rA,
                                              int16_t* rB, const TriangleRows& tr, int64_t xa, int64_t xb, int64_t py)
{
    const WriteState& ws = writeState();
    const bool touchColour = PF == GFX_PF_RGBA6_Z24 || ws.mask != 0;
    uint64_t written = 0;
    uint32_t* crow = g.color.data() + size_t(py) * kEfbWidth;
    int64_t x = xa;
    if constexpr (PF != GFX_PF_RGB565_Z16 && (Kind == Blend::Replace || Kind == Blend::Alpha || Kind == Blend::Screen))
        if (prog.tables && p.alphaAll && touchColour)
        {
#if GFX_WIDE_KERNELS
            if constexpr (PF != GFX_PF_RGB565_Z16)
                if (prog.eightsWide)
                {
                    const bool plain = sep.ident[0] && sep.ident[1] && sep.ident[2] && sep.konst[3];
                    const bool linear = prog.sampled->linear;
                    x = (linear ? (plain ? sepEightsWide<PF, Kind, true, true> : sepEightsWide<PF, Kind, true, false>)
                                : (plain ? sepEightsWide<PF, Kind, false, true> : sepEightsWide<PF, Kind, false, false>))(
                        sep, *prog.sampled, crow, x, xb, tr.px0);
                }
#endif
            for (; x + 7 <= xb; x += 8)
                sepEight<PF, Kind>(sep, *prog.sampled, crow + x, int(x - tr.px0), int(x), int(py), prog.anyTable);
            written += uint64_t(x - xa);
        }
#if GFX_WIDE_KERNELS
    if constexpr ((PF == GFX_PF_RGBA6_Z24 || PF == GFX_PF_RGB8_Z24) && Kind == Blend::Replace)
        if (prog.tapsWide && p.alphaAll && touchColour)
        {
            const int64_t from = x;
            x = sepTapEightsWide<PF>(p, sep, crow, x, xb, tr.px0);
            written += uint64_t(x - from);
        }
#endif
    for (; x <= xb; x += 4)
    {
        const int n = xb - x + 1 >= 4 ? 4 : int(xb - x + 1);
        __m128i src[4];
        sepFour(p, sep, prog, rA, rB, int(x - tr.px0), src);
        int colourBits = (1 << n) - 1;
        if (!p.alphaAll)
            colourBits &= alphaPasses4(p, src[3]);
        written += kBitCount4[colourBits];
        if (colourBits && touchColour)
            sepWriteFour<PF, Kind>(crow, x, n, py, src, colourBits);
    }
    return written;
}

// Whether a table program's alpha is 255 at every pixel: its alpha table's
// one value, or its value at 255 where every texel of the map has alpha 255
// (so has every sample: a bilinear blend of 255s is 255).
inline bool sepAlphaFull(const Plan& p, const SepScratch& sep, int sampled)
{
    if (sep.konst[3])
        return sep.table[3][0] == 255;
    return p.stage[sampled].sampler.level[0].opaque && sep.table[3][255] == 255;
}

// Whether blending by a source alpha of 0 leaves every stored pixel of the
// format as it is: the destination weighs 256, so the blend gives what was
// read, and the 6-bit and 8-bit formats store what they read unchanged, as
// long as no dither is added and no constant alpha replaces the stored one.
// (A 16-bit pixel may hold bits left by another format, which a write would
// drop.)
template <int PF>
inline bool clearAlphaKeepsPixels()
{
    const WriteState& ws = writeState();
    if constexpr (PF == GFX_PF_RGB565_Z16)
        return false;
    else
        return !ws.dstAlphaOn && (PF == GFX_PF_RGB8_Z24 || !ws.dither);
}

// Whether every texel a table program's sampled stage reads along the row
// lo..hi of the box has alpha 0 (so has every sample there: a blend of
// zeros is zero).
inline bool sepRowClear(const SepStage& s, int64_t lo, int64_t hi)
{
    if (s.linear)
    {
        for (int k = s.kFirst; k <= s.kLast; ++k)
            if (s.rowVert[k][3] != 0.0f)
                return false;
        return true;
    }
    const int first = s.ordered ? s.lo[lo] : s.kmin, last = s.ordered ? s.lo[hi] : s.kmax;
    for (int k = first; k <= last; ++k)
        if (s.row[k] >> 24)
            return false;
    return true;
}

// The triangle's rows shaded and written by the program; or, where draw is
// false (a program whose pixels all leave their destination as it is, its
// alpha the alpha table's one value), only counted as though they were
// (each pixel shaded, and written where that alpha passes its test), with
// their alpha bounds. Blended by alpha, a row whose samples all have alpha
// 0 where the alpha table keeps 0 is counted so too (the clear rows of a
// picture's transparent parts).
template <int PF, Blend Kind>
[[gnu::always_inline]] inline void sepRows(const Plan& p, SepScratch& sep, SepProgram prog, int16_t* rA, int16_t* rB,
                                           const TriangleRows& tr, bool draw = true)
{
    prog.eightsWide = PF != GFX_PF_RGB565_Z16 && (Kind == Blend::Replace || Kind == Blend::Alpha || Kind == Blend::Screen) &&
                      prog.tables && !(PF == GFX_PF_RGBA6_Z24 && writeState().dither) && wideKernelsOn();

    bool clearRows = false;
    if constexpr (Kind == Blend::Alpha)
        clearRows = prog.tables && sep.table[3][0] == 0 && clearAlphaKeepsPixels<PF>();
    uint64_t rasterised = 0, written = 0, unchanged = 0;
    RowBounds bounds(tr.px0, tr.px1);
    int64_t rowLo, rowHi;
    bandRows(tr.py0, tr.py1, rowLo, rowHi);
    for (int64_t py = rowLo; py <= rowHi; ++py)
    {
        int64_t lo, hi;
        if (!coveredRun(tr, py, lo, hi))
            continue;
        rasterised += uint64_t(hi - lo + 1);
        bounds.add(tr.px0 + lo, tr.px0 + hi, py);
        if (!draw)
        {
            unchanged += uint64_t(hi - lo + 1);
            continue;
        }
        sepRow(p, sep, tr, py, lo, hi);
        if (clearRows && sepRowClear(*prog.sampled, lo, hi))
        {
            unchanged += uint64_t(hi - lo + 1);
            continue;
        }
        written += sepRun<PF, Kind>(p, sep, prog, rA, rB, tr, tr.px0 + lo, tr.px0 + hi, py);
    }
    // Pixels not drawn have the alpha table's one value for 0.
    if (prog.tables && p.alphaPass[sep.table[3][0]])
        written += unchanged;
    gfxStats& st = workStats();
    st.rasterised += rasterised;
    st.shaded += rasterised;
    st.written += written;
    bounds.widen();
}

// The triangle through the rows-and-columns path; false (nothing drawn)
// where its planes or textures do not allow it.
template <int PF, Blend Kind>
GFX_KERNEL [[gnu::noinline]] bool fillSeparable(const TriangleRows& tr)
{
    const Plan& p = plan();
    SepScratch& sep = sepScratch();
    const int width = int(tr.px1 - tr.px0 + 1);
    // Small triangles gain nothing from the set-up.
    if (width < 8 || int64_t(width) * (tr.py1 - tr.py0 + 1) < 256)
        return false;
    if (!sepPlanesFit(p, tr) || !sepFlatColours(p, tr, sep))
        return false;
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        if (sp.texKind != StagePlan::TexNone && sp.texKind != StagePlan::TexZero &&
            !sepColumns(sp, sep.stage[st], tr, width))
            return false;
    }

    Registers regs;
    alignas(16) int16_t regsB[2 * kNumSlots];
    memcpy(regsB, regs.r, sizeof(int16_t) * 2 * size_t(kSlotKonst + 4 * int(p.numStages)));
    SepProgram prog{};
    const int sampled = tableStage(p);
    prog.tables = sampled >= 0;
    prog.sampled = prog.tables ? &sep.stage[sampled] : nullptr;
    prog.anyTable = false;
    if (prog.tables)
        prog.anyTable = sepUseTables(p, sep, regs.r);
    // A picture faded out to nothing: its rows are counted, not drawn.
    if constexpr (Kind == Blend::Alpha)
        if (prog.tables && sep.konst[3] && sep.table[3][0] == 0 && clearAlphaKeepsPixels<PF>())
        {
            sepRows<PF, Kind>(p, sep, prog, regs.r, regsB, tr, false);
            return true;
        }
    prog.taps = !prog.tables && tapProgram(p, sep);
    prog.tapsWide = (PF == GFX_PF_RGBA6_Z24 || PF == GFX_PF_RGB8_Z24) && Kind == Blend::Replace && prog.taps &&
                    !(PF == GFX_PF_RGBA6_Z24 && writeState().dither) && wideKernelsOn();
    if (prog.tapsWide)
        for (uint32_t st = 0; st < p.numStages; ++st)
            for (int k = 0; k < 4; ++k)
            {
                const SepScratch::Tap& t = sep.tap[st];
                const int16_t* from[8] = {t.mul, t.add, t.neg, t.bias, t.lo, t.hi, t.keep, t.d};
                for (int n = 0; n < 8; ++n)
                    sep.tap32[st][k][n] = from[n][k];
            }
    // Weighing by a source alpha of 255 gives the source itself: a table
    // program whose alpha is 255 at every pixel is written as replaced.
    if constexpr (Kind == Blend::Alpha)
        if (prog.tables && sepAlphaFull(p, sep, sampled))
        {
            sepRows<PF, Blend::Replace>(p, sep, prog, regs.r, regsB, tr);
            return true;
        }
    sepRows<PF, Kind>(p, sep, prog, regs.r, regsB, tr);
    return true;
}

#endif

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

// A triangle whose shading reads nothing that varies over it: one pixel's
// colour is every pixel's (the attributes it reads step by exact zeros);
// only depth is worked out per pixel, or once where it does not vary either
// (a rectangle facing the screen).
struct FlatTriangle
{
    bool flat = false, flatZ = false;
    FlatRun run;
};

inline void flatTriangle(const TriangleRows& tr, int16_t* r, FlatTriangle& ft)
{
    const Plan& p = plan();
    auto still = [&](int k) { return tr.dAdx[k] == 0.0f && tr.dAdy[k] == 0.0f; };
    bool flat = p.flatCandidate;
    if (flat && p.needW && !still(kAttrInvW))
        flat = false;
    for (int c = 0; c < 2 && flat; ++c)
        for (int k = 0; k < 4 && p.useChan[c]; ++k)
            flat = flat && still(kAttrCol + 4 * c + k);
    ft.flat = flat;
    ft.flatZ = flat && still(kAttrZ);
    alignas(16) int col[2][4] = {};
    bool pass = false;
    if (flat)
    {
        Pending px;
        px.x = int(tr.px0), px.y = int(tr.py0), px.z = 0, px.zbuf = nullptr;
        memcpy(px.v.a, tr.base, sizeof(px.v.a));
        const Pending* const pair[2] = {&px, nullptr};
        float w[2];
        combinePixels<1>(pair, tr.dAdx, tr.dAdy, r, w, col);
        pass = p.alphaPass[col[0][3]];
    }
    memcpy(ft.run.col, col[0], sizeof(ft.run.col));
    ft.run.z = ft.flatZ ? pixelDepth(tr.base[kAttrZ]) : 0;
    ft.run.zTest = p.zCompare && p.zMask != GFX_ALWAYS;
    ft.run.zMask = p.zMask;
    ft.run.zWrite = flat && p.zCompare && p.zUpdate && (p.zBeforeTex || pass);
    ft.run.colorWrite = pass;
}

// A flat triangle's run xa..xb of row py whose depth varies; answers the
// pixels that passed the depth test.
template <int PF, Blend Kind>
[[gnu::always_inline]] inline uint64_t flatDepthRun(const FlatRun& run, const TriangleRows& tr,
                                                    const float* rowBase, int64_t xa, int64_t xb, int64_t py)
{
    uint64_t shaded = 0;
    uint32_t* zrow = g.depth.data() + size_t(py) * kEfbWidth;
    uint32_t* crow = g.color.data() + size_t(py) * kEfbWidth;
    for (int64_t px = xa; px <= xb; ++px)
    {
        const uint32_t z = pixelDepth(rowBase[kAttrZ] + tr.dAdx[kAttrZ] * float(px - tr.px0));
        uint32_t& zbuf = zrow[px];
        if (run.zTest && !compareByMask(run.zMask, z, zbuf))
            continue;
        ++shaded;
        if (run.zWrite)
            zbuf = z;
        if (run.colorWrite)
            writePixel<PF, Kind>(crow[px], run.col, int(px), int(py));
    }
    return shaded;
}

// Covered pixels that passed the depth test, shaded two at a time; they
// are distinct pixels of one triangle, so the order of their writes changes
// nothing.
template <int PF, Blend Kind>
struct PixelPairs
{
    Pending pend[2];
    Pending* next = &pend[0];
    uint64_t shaded = 0, written = 0;

    [[gnu::always_inline]] void take(const TriangleRows& tr, const float* rowBase, int attrEnd, int16_t* r,
                                     int64_t px, int64_t py, uint32_t z, uint32_t* zbuf)
    {
        ++shaded;
        attrStep(next->v.a, rowBase, tr.dAdx, float(px - tr.px0), attrEnd);
        next->x = int(px), next->y = int(py), next->z = z, next->zbuf = zbuf;
        if (next == &pend[1])
        {
            finish<2>(tr, r);
            next = &pend[0];
        }
        else
            next = &pend[1];
    }
    template <int N>
    [[gnu::always_inline]] void finish(const TriangleRows& tr, int16_t* r)
    {
        const Pending* const pair[2] = {&pend[0], &pend[1]};
        const auto write = [](uint32_t& raw, const int* c, int x, int y) { writePixel<PF, Kind>(raw, c, x, y); };
        written += uint64_t(shadePixels<N>(pair, tr.dAdx, tr.dAdy, r, write));
    }
    // The one pixel left over at the triangle's end.
    [[gnu::always_inline]] void flush(const TriangleRows& tr, int16_t* r)
    {
        if (next == &pend[1])
            finish<1>(tr, r);
    }
};

// The run xa..xb of row py through the pixel pairs, depth tested first.
template <int PF, Blend Kind>
[[gnu::always_inline]] inline void pairRun(PixelPairs<PF, Kind>& pairs, const TriangleRows& tr, const float* rowBase,
                                           int16_t* r, int64_t xa, int64_t xb, int64_t py)
{
    const Plan& p = plan();
    const bool zTest = p.zCompare;
    const int zMask = p.zMask;
    uint32_t* zrow = g.depth.data() + size_t(py) * kEfbWidth;
    int64_t px = xa;
#ifdef __SSE2__
    // Early depth rejection four pixels at a time: a pixel that fails the
    // test is dropped whatever its shading gives, so it is not shaded, and
    // most pixels of a deep scene fail it.
    for (; px + 3 <= xb; px += 4)
    {
        const int i = int(px - tr.px0);
        const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
        const __m128i z =
            pixelDepth4(_mm_add_ps(_mm_set1_ps(rowBase[kAttrZ]), _mm_mul_ps(_mm_set1_ps(tr.dAdx[kAttrZ]), fi)));
        int bits = 15;
        if (zTest)
            bits = _mm_movemask_ps(_mm_castsi128_ps(depthPasses4(zMask, z, zrow + px)));
        if (!bits)
            continue;
        alignas(16) uint32_t zl[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(zl), z);
        for (; bits; bits &= bits - 1)
        {
            const int lane = __builtin_ctz(unsigned(bits));
            pairs.take(tr, rowBase, p.attrEnd, r, px + lane, py, zl[lane], &zrow[px + lane]);
        }
    }
#endif
    for (; px <= xb; ++px)
    {
        const float fi = float(px - tr.px0);
        const float zf = rowBase[kAttrZ] + tr.dAdx[kAttrZ] * fi;
        const uint32_t z = pixelDepth(zf);
        if (zTest && !compareByMask(zMask, z, zrow[px]))
            continue;
        pairs.take(tr, rowBase, p.attrEnd, r, px, py, z, &zrow[px]);
    }
}

template <int PF, Blend Kind>
GFX_KERNEL void fillTriangle(const ScreenVertex& a0, const ScreenVertex& b0, const ScreenVertex& c0)
{
    const ScreenVertex* v[3] = {&a0, &b0, &c0};
    int64_t X[3], Y[3];
    TriangleRows tr;
    if (!snapCorners(v, X, Y) || !pixelBox(X, Y, tr))
        return;
    int64_t rowLo, rowHi;
    bandRows(tr.py0, tr.py1, rowLo, rowHi);
    if (rowLo > rowHi)
        return;
    // The first row's buffers are fetched while the triangle is set up; each
    // row fetches the next one's while it is drawn.
    prefetchRow(rowLo, tr.px0, tr.px1);
    edgeFunctions(X, Y, tr);
    alignas(16) float dAdx[kAttrPad], dAdy[kAttrPad], base[kAttrPad];
    attributePlanes(v, X, Y, tr, base, dAdx, dAdy);
#ifdef __SSE2__
    const Plan& fp = plan();
    if (fp.separableCandidate && fillSeparable<PF, Kind>(tr))
        return;
#endif

    // The register files only the general combiner reads: a fixed program's
    // kernel shades every span without them, and a flat triangle's one
    // pixel is the only other place they are read.
    const bool kernelsOnly = fp.spanCandidate && ((fp.lit && fp.litProg.wide) ||
                                                    (fp.twoMap && fp.twoMapProg.wide) || fp.grass);
    Registers regs(!kernelsOnly || fp.flatCandidate);
    // Spans of four shade two pairs side by side: the second pair's file.
    alignas(16) int16_t regsB[2 * kNumSlots];
    if (fp.spanCandidate && !kernelsOnly)
        memcpy(regsB, regs.r, sizeof(int16_t) * 2 * size_t(kSlotKonst + 4 * int(fp.numStages)));
    FlatTriangle ft;
    flatTriangle(tr, regs.r, ft);
    PixelPairs<PF, Kind> pairs;
    // Pixels step only the attributes the plan reads.
    const int attrEnd = fp.attrEnd;
    uint64_t rasterised = 0, shaded = 0, spanWritten = 0;
    RowBounds bounds(tr.px0, tr.px1);
    const float fx0 = float(tr.px0) + 0.5f - tr.x0;
#if GFX_WIDE_KERNELS
    const bool eights = spanEights<PF, Kind>(fp);
    // The masked plant's narrow rows go through its kernel eight pixels at
    // a time from any of the triangle's rows (replacing what is stored:
    // their order within the triangle does not matter).
    const bool lanes = eights && Kind == Blend::Replace && fp.grass && !ft.flat;
    alignas(16) float rowT[kAttrPad];
    PixelLanes pl;
    if (lanes)
        attrStep(rowT, base, dAdx, fx0, attrEnd);
#endif
#if GFX_WIDE_KERNELS
    // A narrow triangle's rows all go to the lanes batch.
    if constexpr (eightsForm<PF, Kind>())
        if (lanes && smallBoxFits(tr, rowLo, rowHi))
        {
            smallBoxLanes<PF>(tr, rowLo, rowHi, pl, rowT, bounds, rasterised, shaded, spanWritten);
            rowHi = rowLo - 1;
        }
#endif
    for (int64_t py = rowLo; py <= rowHi; ++py)
    {
        if (py < rowHi)
            prefetchRow(py + 1, tr.px0, tr.px1);
        int64_t lo, hi;
        if (!coveredRun(tr, py, lo, hi))
            continue;
        const float fy = float(py) + 0.5f - tr.y0;
        rasterised += uint64_t(hi - lo + 1);
        bounds.add(tr.px0 + lo, tr.px0 + hi, py);
#if GFX_WIDE_KERNELS
        if (lanes && hi - lo < 7)
        {
            if constexpr (eightsForm<PF, Kind>())
                for (int64_t x = tr.px0 + lo; x <= tr.px0 + hi; ++x)
                {
                    const int k = pl.n++;
                    pl.at[k] = int32_t(py * kEfbWidth + x);
                    pl.fy[k] = fy;
                    pl.fi[k] = float(x - tr.px0);
                    pl.dither[k] = fp.write.dither ? kDither4[py & 1][x & 1] : 0;
                    if (pl.n == 8)
                        shaded += shadePixelLanes<PF>(pl, rowT, dAdy, dAdx, spanWritten);
                }
            continue;
        }
#endif
        alignas(16) float rowBase[kAttrPad];
        attrStep<true>(rowBase, base, dAdx, fx0, attrEnd, dAdy, fy);
        if (ft.flatZ)
            shaded += flatSpan<PF, Kind>(ft.run, int(tr.px0 + lo), int(tr.px0 + hi), int(py));
        else if (ft.flat)
            shaded += flatDepthRun<PF, Kind>(ft.run, tr, rowBase, tr.px0 + lo, tr.px0 + hi, py);
#ifdef __SSE2__
#if GFX_WIDE_KERNELS
        else if (eights && hi - lo >= 4)
        {
            if constexpr (eightsForm<PF, Kind>())
                shaded += shadeEightsWide<PF, Kind>(rowBase, dAdx, tr.px0, tr.px0 + lo, tr.px0 + hi, int(py), spanWritten);
        }
#endif
        else if (fp.spanCandidate)
            shaded += shadeSpan<PF, Kind>(rowBase, dAdx, tr.px0, tr.px0 + lo, tr.px0 + hi, int(py), regs.r, regsB,
                                          spanWritten);
#endif
        else
            pairRun(pairs, tr, rowBase, regs.r, tr.px0 + lo, tr.px0 + hi, py);
    }
#if GFX_WIDE_KERNELS
    if constexpr (eightsForm<PF, Kind>())
        if (pl.n)
            shaded += shadePixelLanes<PF>(pl, rowT, dAdy, dAdx, spanWritten);
#endif
    pairs.flush(tr, regs.r);
    gfxStats& st = workStats();
    st.rasterised += rasterised;
    st.shaded += shaded + pairs.shaded;
    if (ft.flat && ft.run.colorWrite)
        st.written += shaded;
    st.written += spanWritten + pairs.written;
    bounds.widen();
}

// A rectangle facing the screen whose shading and depth are the same at
// every pixel (v's attributes), its edges box (left, top, right, bottom) in
// 28.4 fixed point: the pixels whose centres lie within, the left and top
// edges included, as the two triangles that make it cover them.
template <int PF, Blend Kind>
GFX_KERNEL void fillRect(const ScreenVertex& v, const int64_t box[4])
{
    int64_t px0 = floorDiv16(box[0] - 8 + 15), px1 = floorDiv16(box[2] - 8 - 1);
    int64_t py0 = floorDiv16(box[1] - 8 + 15), py1 = floorDiv16(box[3] - 8 - 1);
    px0 = std::max<int64_t>(px0, std::max<int64_t>(0, g.scLeft - g.scOffX));
    py0 = std::max<int64_t>(py0, std::max<int64_t>(0, g.scTop - g.scOffY));
    px1 = std::min<int64_t>(px1, std::min<int64_t>(kEfbWidth, g.scRight - g.scOffX) - 1);
    py1 = std::min<int64_t>(py1, std::min<int64_t>(kEfbHeight, g.scBottom - g.scOffY) - 1);
    if (px0 > px1 || py0 > py1)
        return;

    Registers regs;
    Pending px;
    px.x = int(px0), px.y = int(py0), px.z = 0, px.zbuf = nullptr;
    memset(px.v.a, 0, sizeof(px.v.a));
    memcpy(px.v.a, v.v.a, sizeof(float) * size_t(plan().numAttr));
    const Pending* const one[1] = {&px};
    float w[2];
    alignas(16) int col[2][4] = {};
    combinePixels<1>(one, nullptr, nullptr, regs.r, w, col);
    const Plan& p = plan();
    FlatRun run;
    memcpy(run.col, col[0], sizeof(run.col));
    run.z = pixelDepth(v.v.a[kAttrZ]);
    run.zTest = p.zCompare && p.zMask != GFX_ALWAYS;
    run.zMask = p.zMask;
    run.colorWrite = p.alphaPass[col[0][3]];
    run.zWrite = p.zCompare && p.zUpdate && (p.zBeforeTex || run.colorWrite);

    int64_t rowLo, rowHi;
    bandRows(py0, py1, rowLo, rowHi);
    if (rowLo > rowHi)
        return;
    uint64_t shaded = 0;
    for (int64_t py = rowLo; py <= rowHi; ++py)
    {
        if (py < rowHi)
            prefetchRow(py + 1, px0, px1);
        shaded += flatSpan<PF, Kind>(run, int(px0), int(px1), int(py));
    }
    gfxStats& st = workStats();
    st.rasterised += uint64_t(px1 - px0 + 1) * uint64_t(rowHi - rowLo + 1);
    st.shaded += shaded;
    if (run.colorWrite)
        st.written += shaded;
    if (plan().trackAlpha)
        widenAlphaBounds(int(px0), int(rowLo), int(px1), int(rowHi));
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

// The pixel work of the threads other than the calling one (each on its own
// cache line: every item a thread draws adds to them).
struct alignas(64) ShareResult
{
    gfxStats stats;
    Bounds alpha;
};
ShareResult g_shares[gfxMaxThreads];

// The other threads' counts and alpha bounds, added to the calling thread's
// and zeroed once the batches queued are drawn, so the totals come out as
// one thread's would.
void clearShareResults(int threads)
{
    for (int i = 1; i < threads; ++i)
    {
        g_shares[i].stats = {};
        g_shares[i].alpha = {0, 0, 0, 0};
    }
}

void gatherShareResults(int threads)
{
    for (int i = 1; i < threads; ++i)
    {
        const gfxStats& w = g_shares[i].stats;
        g_work.stats.rasterised += w.rasterised;
        g_work.stats.shaded += w.shaded;
        g_work.stats.written += w.written;
        const Bounds& b = g_shares[i].alpha;
        if (b.left < b.right)
            widenAlphaBounds(b.left, b.top, b.right - 1, b.bottom - 1);
    }
}

// The triangles and rectangles of a primitive, where several threads shade:
// kept until the primitive ends (or the list is long), then drawn together
// in bands of the screen's rows, each band drawing every one of them in
// order within its rows. Rows of different bands are different pixels, so
// the frame, the counts and the alpha bounds are one thread's. One hand-off
// a primitive, however many of its triangles are large.
struct SmallItem
{
    ScreenVertex v[3]; // a rectangle: v[0]
    int64_t box[4];
    bool rect;
    float top, bottom; // the rows it may cover, at most
    float area;
};
struct SmallBatch
{
    std::vector<SmallItem> items;
    size_t count = 0;
    const Plan* plan = nullptr; // the plan they are drawn with
    uint64_t job = 0; // the shading threads' job drawing them
    float top = 0, bottom = 0;
    float area = 0; // the items' areas added up
    // The rows of the batch being drawn, and where band n of them begins
    // (bandFirst[n]; the last entry one past the bottom row).
    int64_t rowTop = 0, rowBottom = -1;
    int64_t bandFirst[gfxMaxThreads * kSharesPerThread + 1];
    // Estimated work a row, to cut the bands.
    float rowWork[kEfbHeight + 1];
    int firstRow[gfxMaxThreads * kSharesPerThread + 1];
};
// One a job the shading threads may still have queued, and one more: the
// calling thread keeps the next primitive's items in it meanwhile.
struct SmallBatches
{
    SmallBatch batch[kQueuedJobs + 1];
    int filling = 0;
    SmallBatch& kept() { return batch[filling]; }
};
SmallBatches g_small;

// Drawn together once this many are kept.
const size_t kSmallBatch = 4096;
// Kept items covering less than this in all are drawn by the calling thread
// alone, as one thread draws them: handing them over costs more (and, with
// more threads than cores, the thread they go to may not be running).
const float kSmallBatchShareArea = 256.0f;
// What setting an item up costs in a band it reaches, in shaded pixels.
const float kItemSetUpWork = 8.0f;

void drawSmallShare(int index, int, int thread, void* batch)
{
    const SmallBatch& sb = *static_cast<const SmallBatch*>(batch);
    if (sb.bandFirst[index] >= sb.bandFirst[index + 1])
        return;
    const Plan* const* const own = tPlanAt;
    tPlanAt = &sb.plan;
    Share& sh = tShare;
    sh.screenBand = true;
    sh.top = sb.bandFirst[index];
    sh.bottom = sb.bandFirst[index + 1] - 1;
    if (thread > 0)
    {
        sh.stats = &g_shares[thread].stats;
        sh.alpha = &g_shares[thread].alpha;
    }
    // An item reaching no row of the band is passed by (the rows are a
    // pixel wider than it can cover).
    const float bandTop = float(sh.top) - 1.0f, bandBottom = float(sh.bottom) + 2.0f;
    for (size_t i = 0; i < sb.count; ++i)
    {
        const SmallItem& it = sb.items[i];
        if (it.bottom < bandTop || it.top > bandBottom)
            continue;
        if (it.rect)
            sb.plan->path.rect(it.v[0], it.box);
        else
            sb.plan->path.fill(it.v[0], it.v[1], it.v[2]);
    }
    sh = Share();
    tPlanAt = own;
}

// The frame's row nearest y, clamped to the frame (corners can lie far off
// it: clamped before they are whole numbers).
inline int64_t frameRow(float y, bool up)
{
    const float c = std::max(0.0f, std::min(y, float(kEfbHeight - 1)));
    return int64_t(up ? std::ceil(c) : std::floor(c));
}

// Cuts the kept items' rows into bands of about the same estimated work:
// each item's area (at most a frame's width a row) and its set-up spread
// evenly over the rows it may reach.
void cutBands(SmallBatch& sb, int bands)
{
    sb.rowTop = frameRow(sb.top - 1.0f, false);
    sb.rowBottom = frameRow(sb.bottom + 1.0f, true);
    if (bands == 1)
    {
        sb.bandFirst[0] = sb.rowTop, sb.bandFirst[1] = sb.rowBottom + 1;
        return;
    }
    const int rows = int(sb.rowBottom - sb.rowTop + 1);
    float* const work = sb.rowWork;
    std::fill(work, work + rows + 1, 0.0f);
    for (size_t i = 0; i < sb.count; ++i)
    {
        const SmallItem& it = sb.items[i];
        const int64_t first = frameRow(it.top, false), last = frameRow(it.bottom, true);
        const float span = std::max(1.0f, it.bottom - it.top);
        const float perRow = std::min(it.area / span, float(kEfbWidth)) + kItemSetUpWork / float(last - first + 1);
        work[first - sb.rowTop] += perRow;
        work[last + 1 - sb.rowTop] -= perRow;
    }
    float run = 0.0f;
    for (int r = 0; r < rows; ++r)
        work[r] = run += work[r];
    splitRowsByWork(work, rows, bands, sb.firstRow);
    for (int n = 0; n <= bands; ++n)
        sb.bandFirst[n] = sb.rowTop + sb.firstRow[n];
}

void gatherSmall(void*)
{
    const int threads = shadingThreads();
    gatherShareResults(threads);
    clearShareResults(threads);
}

// Draws the kept items: on the calling thread where they are few, else
// queued for the shading threads, which draw them while the caller prepares
// the next primitives (a row's batches in the order they were kept);
// finishShares waits for them.
void drawSmall()
{
    SmallBatch& sb = g_small.kept();
    if (!sb.count)
        return;
    sb.plan = g_currentPlan;
    if (sb.area < kSmallBatchShareArea)
    {
        finishShares();
        cutBands(sb, 1);
        drawSmallShare(0, 1, 0, &sb);
        sb.count = 0;
        return;
    }
    const int bands = shadingThreads() * kSharesPerThread;
    cutBands(sb, bands);
    sb.job = queueShares(drawSmallShare, &sb, bands, sb.bandFirst, gatherSmall, nullptr);
    uint64_t& planJob = g_raster.planJob[currentPlan()];
    planJob = std::max(planJob, sb.job);
    g_small.filling = (g_small.filling + 1) % (kQueuedJobs + 1);
    SmallBatch& next = g_small.kept();
    waitShares(next.job);
    next.count = 0;
}

SmallItem& keepSmall(float top, float bottom, float area)
{
    if (g_small.kept().count == kSmallBatch)
        drawSmall();
    SmallBatch& sb = g_small.kept();
    if (sb.items.size() == sb.count)
        sb.items.resize(sb.count + 1);
    SmallItem& it = sb.items[sb.count];
    it.top = top, it.bottom = bottom, it.area = area;
    if (!sb.count)
        sb.top = top, sb.bottom = bottom, sb.area = area;
    else
        sb.top = std::min(sb.top, top), sb.bottom = std::max(sb.bottom, bottom), sb.area += area;
    ++sb.count;
    return it;
}

void fillTriangleShared(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    if (!g_raster.keepSmall)
    {
        plan().path.fill(a, b, c);
        return;
    }
    const float top = std::min(a.y, std::min(b.y, c.y)), bottom = std::max(a.y, std::max(b.y, c.y));
    const float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    SmallItem& it = keepSmall(top, bottom, area);
    // The attributes the plan reads, in whole groups of four.
    const size_t bytes = sizeof(float) * size_t(std::min(kAttrPad, (plan().numAttr + 3) & ~3));
    for (int k = 0; k < 3; ++k)
    {
        const ScreenVertex& s = k == 0 ? a : k == 1 ? b : c;
        it.v[k].x = s.x, it.v[k].y = s.y;
        memcpy(it.v[k].v.a, s.v.a, bytes);
    }
    it.rect = false;
}

void fillRectShared(const ScreenVertex& v, const int64_t box[4])
{
    if (!g_raster.keepSmall)
    {
        plan().path.rect(v, box);
        return;
    }
    const float w = float(box[2] - box[0]) / 16.0f, h = float(box[3] - box[1]) / 16.0f;
    SmallItem& it = keepSmall(float(box[1]) / 16.0f, float(box[3]) / 16.0f, w * h);
    it.v[0] = v;
    memcpy(it.box, box, sizeof(it.box));
    it.rect = true;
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

void drawKeptTriangles()
{
    drawSmall();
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
