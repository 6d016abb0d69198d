// Spans of four, and of eight where the AVX2 kernels run: the covered
// pixels of a triangle's row shaded and written several at a time, inlined
// into the triangle fill, and the kernels it calls (gfxSpans.cpp).
#pragma once

#include "platform/gfx/gfxCombine.h"
#include "platform/gfx/gfxTriangle.h"

#ifdef __SSE2__
namespace gfxi {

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
// The same for every blend and format: built once (gfxFill.cpp).
GFX_KERNEL [[gnu::noinline]] void combineFour(const float* rowBase, const float* dAdx, int i, int16_t* rA, int16_t* rB, __m128i src[4]);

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
template <int PF, Blend B>
[[gnu::target("avx2"), gnu::noinline]] uint64_t shadeEightsWide(const float* rowBase, const float* dAdx, int64_t px0,
                                                               int64_t xa, int64_t xb, int py, uint64_t& written);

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
                                                                const float* dAdx, uint64_t& written);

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
// (smallBoxFits) into the lanes batch.
template <int PF>
[[gnu::target("avx2"), gnu::noinline]] void smallBoxLanes(const TriangleRows& tr, int64_t first, int64_t last,
                                                          PixelLanes& pl, const float* rowT, RowBounds& bounds,
                                                          uint64_t& rasterised, uint64_t& shaded, uint64_t& written);
#endif

} // namespace gfxi
#endif
