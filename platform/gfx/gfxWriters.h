// Writing shaded pixels: the blend and the frame-buffer format of one pixel
// (the writers the plan picks), and runs of one colour and one depth written
// four pixels at a time.
#pragma once

#include "platform/gfx/gfxPixel.h"
#include "platform/gfx/gfxRasterBase.h"

namespace gfxi {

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
// no edges, the shading worked out once (choosePixelPath, gfxFill.cpp).
struct ScreenVertex;
using TriangleFill = void (*)(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
using RectFill = void (*)(const ScreenVertex& v, const int64_t box[4]);

struct PixelPath
{
    PixelWrite write;
    TriangleFill fill;
    RectFill rect;
};

// The writer and fills for the state's pixel format and blend.
PixelPath choosePixelPath();

} // namespace gfxi
