// Texture sampling from prepared texture maps, inline in the pixel loop.
#pragma once

#include "platform/gfx/gfxInternal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfxi {

// Texel coordinate c wrapped into 0..size-1 by the map's mode.
inline int wrapCoord(int c, int size, int mode)
{
    if (c >= 0 && c < size)
        return c;
    if (mode == GFX_CLAMP)
        return c < 0 ? 0 : (c >= size ? size - 1 : c);
    // Power-of-two sizes (the usual ones) wrap with a mask, which gives the
    // same non-negative remainder as the division below.
    const bool pow2 = (size & (size - 1)) == 0;
    if (mode == GFX_MIRROR)
    {
        int period = 2 * size;
        int m;
        if (pow2)
            m = c & (period - 1);
        else
        {
            m = c % period;
            if (m < 0)
                m += period;
        }
        return m < size ? m : period - 1 - m;
    }
    if (pow2)
        return c & (size - 1);
    int m = c % size;
    return m < 0 ? m + size : m;
}

// Texel coordinates far outside any texture are clamped so that every
// conversion to an integer is defined; NaN goes to the low bound.
inline float clampCoord(float v)
{
    if (!(v > -1048576.0f))
        v = -1048576.0f;
    if (v > 1048576.0f)
        v = 1048576.0f;
    return v;
}

inline int floorToInt(float v)
{
    v = clampCoord(v);
    int i = int(v);
    return (float(i) > v) ? i - 1 : i;
}

inline void unpackTexel(uint32_t c, int out[4])
{
    out[0] = int(c & 255), out[1] = int((c >> 8) & 255), out[2] = int((c >> 16) & 255), out[3] = int(c >> 24);
}

// The bilinear blend of four texels with weights in 256ths:
// (top * (256 - fv) + bottom * fv + 32768) >> 16 per channel, where top and
// bottom are the horizontal blends c0 * (256 - fu) + c1 * fu.
#ifdef __SSE2__
// The blend with its weights as pairs (256 - f, f) of 16-bit lanes, repeated.
inline void bilinearPairs(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, __m128i wu, __m128i wv, int out[4])
{
    // Four channels at once in 16-bit pairs multiplied and summed into 32-bit
    // lanes. The vertical blend splits the horizontal ones (up to 65280) into
    // their high and low bytes so that every factor fits in 16 bits; the sums
    // are exact, as in the scalar form of bilinear.
    const __m128i zero = _mm_setzero_si128();
    auto lanes = [&](uint32_t c) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero); };
    __m128i top = _mm_madd_epi16(_mm_unpacklo_epi16(lanes(c00), lanes(c10)), wu);
    __m128i bot = _mm_madd_epi16(_mm_unpacklo_epi16(lanes(c01), lanes(c11)), wu);
    const __m128i lowByte = _mm_set1_epi32(255);
    __m128i hi = _mm_or_si128(_mm_srli_epi32(top, 8), _mm_slli_epi32(_mm_srli_epi32(bot, 8), 16));
    __m128i lo = _mm_or_si128(_mm_and_si128(top, lowByte), _mm_slli_epi32(_mm_and_si128(bot, lowByte), 16));
    __m128i sum = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(hi, wv), 8), _mm_madd_epi16(lo, wv));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
}
#endif

inline void bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, int fu, int fv, int out[4])
{
#ifdef __SSE2__
    bilinearPairs(c00, c10, c01, c11, _mm_set1_epi32(int(uint32_t(256 - fu) | (uint32_t(fu) << 16))),
                  _mm_set1_epi32(int(uint32_t(256 - fv) | (uint32_t(fv) << 16))), out);
#else
    for (int k = 0; k < 4; ++k)
    {
        int sh = 8 * k;
        int top = int((c00 >> sh) & 255) * (256 - fu) + int((c10 >> sh) & 255) * fu;
        int bot = int((c01 >> sh) & 255) * (256 - fu) + int((c11 >> sh) & 255) * fu;
        out[k] = (top * (256 - fv) + bot * fv + 32768) >> 16;
    }
#endif
}

// The colour of one level at (s, t), nearest or bilinear.
[[gnu::always_inline]] inline void sampleLevel(const TexSampler& ts, const TexSampler::Level& lv, bool linear, float s, float t,
                          int out[4])
{
    const int w = lv.w, h = lv.h;
    auto wrapS = [&](int c) { return lv.maskS >= 0 ? c & lv.maskS : wrapCoord(c, w, ts.wrapS); };
    auto wrapT = [&](int c) { return lv.maskT >= 0 ? c & lv.maskT : wrapCoord(c, h, ts.wrapT); };
    float u = s * float(w);
    float v = t * float(h);
    if (!linear)
    {
        unpackTexel(lv.texels[size_t(wrapT(floorToInt(v))) * w + wrapS(floorToInt(u))], out);
        return;
    }
    // The fractions come from the clamped coordinates too, so that they stay
    // within 0..255 whatever the coordinate.
    u = clampCoord(u - 0.5f);
    v = clampCoord(v - 0.5f);
    int x0 = floorToInt(u), y0 = floorToInt(v);
    int fu = int((u - float(x0)) * 256.0f);
    int fv = int((v - float(y0)) * 256.0f);
    if (fu > 255)
        fu = 255;
    if (fv > 255)
        fv = 255;
    int xa = wrapS(x0), xb = wrapS(x0 + 1);
    const uint32_t* rowA = lv.texels + size_t(wrapT(y0)) * w;
    const uint32_t* rowB = lv.texels + size_t(wrapT(y0 + 1)) * w;
    bilinear(rowA[xa], rowA[xb], rowB[xa], rowB[xb], fu, fv, out);
}

#ifdef __SSE2__
// Coordinates of both axes wrapped as a direct level wraps them; without
// Clamp both axes wrap by mask alone.
template <bool Clamp>
inline __m128i wrapDirect(__m128i c, __m128i andMask, __m128i last)
{
    c = _mm_and_si128(c, andMask);
    if constexpr (!Clamp)
        return c;
    c = _mm_andnot_si128(_mm_srai_epi32(c, 31), c); // below 0 to 0
    const __m128i over = _mm_cmpgt_epi32(c, last);
    return _mm_or_si128(_mm_andnot_si128(over, c), _mm_and_si128(over, last));
}

// sampleLevel for a direct level (TexSampler::Level) and N (1 or 2) pixels,
// their coordinates side by side in st (s, t of the first pixel, then of the
// second): the same floor, fractions and wrapping in the same
// single-precision steps per lane, so the texels and weights are the ones
// sampleLevel finds.
template <int N, bool Linear, bool Clamp = true>
[[gnu::always_inline]] inline void sampleDirectPair(const TexSampler::Level& lv, __m128 st, int out[][4])
{
    __m128 uv = _mm_mul_ps(st, _mm_load_ps(lv.size));
    if constexpr (Linear)
        uv = _mm_sub_ps(uv, _mm_set1_ps(0.5f));
    // clampCoord (NaN to the low bound, as max returns its second operand
    // then), then floorToInt: truncated, one less where truncation rounded up.
    const __m128 c = _mm_min_ps(_mm_max_ps(uv, _mm_set1_ps(-1048576.0f)), _mm_set1_ps(1048576.0f));
    __m128i i = _mm_cvttps_epi32(c);
    __m128 fi = _mm_cvtepi32_ps(i);
    const __m128 up = _mm_cmpgt_ps(fi, c);
    i = _mm_add_epi32(i, _mm_castps_si128(up));
    fi = _mm_sub_ps(fi, _mm_and_ps(up, _mm_set1_ps(1.0f)));
    const __m128i andMask = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.mask));
    const __m128i last = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.last));
    alignas(16) int lo[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lo), wrapDirect<Clamp>(i, andMask, last));
    if constexpr (!Linear)
    {
        for (int n = 0; n < N; ++n)
            unpackTexel(lv.texels[size_t(lo[2 * n + 1]) * lv.w + lo[2 * n]], out[n]);
        return;
    }
    else
    {
        __m128i f = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(c, fi), _mm_set1_ps(256.0f)));
        const __m128i top = _mm_set1_epi32(255);
        const __m128i over = _mm_cmpgt_epi32(f, top);
        f = _mm_or_si128(_mm_andnot_si128(over, f), _mm_and_si128(over, top));
        alignas(16) int hi[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(hi),
                        wrapDirect<Clamp>(_mm_add_epi32(i, _mm_set1_epi32(1)), andMask, last));
        // Weights (256 - f) | f << 16 per axis, then each axis's repeated.
        const __m128i pairs = _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), f), _mm_slli_epi32(f, 16));
        const uint32_t* rowA = lv.texels + size_t(lo[1]) * lv.w;
        const uint32_t* rowB = lv.texels + size_t(hi[1]) * lv.w;
        bilinearPairs(rowA[lo[0]], rowA[hi[0]], rowB[lo[0]], rowB[hi[0]], _mm_shuffle_epi32(pairs, 0x00),
                      _mm_shuffle_epi32(pairs, 0x55), out[0]);
        if constexpr (N == 2)
        {
            rowA = lv.texels + size_t(lo[3]) * lv.w;
            rowB = lv.texels + size_t(hi[3]) * lv.w;
            bilinearPairs(rowA[lo[2]], rowA[hi[2]], rowB[lo[2]], rowB[hi[2]], _mm_shuffle_epi32(pairs, 0xAA),
                          _mm_shuffle_epi32(pairs, 0xFF), out[1]);
        }
    }
}

// sampleDirectPair<2, true, Clamp> with the two pixels' colours as eight
// 16-bit lanes (the first pixel's four components, then the second's). The
// texels, weights and sums are those of bilinearPairs, the blends done in
// 16-bit lanes for both pixels at once: each horizontal blend fits 16 bits,
// and the vertical one is taken as 256 * H + L from the blends of their high
// bytes (H) and low bytes (L), each within 16 bits, so that
// (256 * H + L + 32768) >> 16 = (S + 128) >> 8 with S = H + (L >> 8).
template <bool Clamp>
[[gnu::always_inline]] inline __m128i sampleLinearPair16(const TexSampler::Level& lv, __m128 st)
{
    __m128 uv = _mm_sub_ps(_mm_mul_ps(st, _mm_load_ps(lv.size)), _mm_set1_ps(0.5f));
    const __m128 c = _mm_min_ps(_mm_max_ps(uv, _mm_set1_ps(-1048576.0f)), _mm_set1_ps(1048576.0f));
    __m128i i = _mm_cvttps_epi32(c);
    __m128 fi = _mm_cvtepi32_ps(i);
    const __m128 up = _mm_cmpgt_ps(fi, c);
    i = _mm_add_epi32(i, _mm_castps_si128(up));
    fi = _mm_sub_ps(fi, _mm_and_ps(up, _mm_set1_ps(1.0f)));
    const __m128i andMask = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.mask));
    const __m128i last = _mm_load_si128(reinterpret_cast<const __m128i*>(lv.last));
    const __m128i lo = wrapDirect<Clamp>(i, andMask, last);
    const __m128i hi = wrapDirect<Clamp>(_mm_add_epi32(i, _mm_set1_epi32(1)), andMask, last);
    __m128i f = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(c, fi), _mm_set1_ps(256.0f)));
    const __m128i top = _mm_set1_epi32(255);
    const __m128i over = _mm_cmpgt_epi32(f, top);
    f = _mm_or_si128(_mm_andnot_si128(over, f), _mm_and_si128(over, top));
    // Weights per pixel over its four lanes: fu, fv and 256 less each.
    const __m128i f16 = _mm_packs_epi32(f, f);
    const __m128i fu = _mm_shufflehi_epi16(_mm_shufflelo_epi16(f16, 0x00), 0xAA);
    const __m128i fv = _mm_shufflehi_epi16(_mm_shufflelo_epi16(f16, 0x55), 0xFF);
    const __m128i w256 = _mm_set1_epi16(256);
    const __m128i ifu = _mm_sub_epi16(w256, fu), ifv = _mm_sub_epi16(w256, fv);
    // The eight texel offsets found in lanes rather than one by one: the
    // columns (lo, hi of either pixel) plus each pixel's upper and lower row
    // times the row length. Both wrapped coordinates lie within the level,
    // so every product and sum fits 32 bits.
    const __m128i cols = _mm_unpacklo_epi64(_mm_unpacklo_epi32(lo, hi), _mm_unpackhi_epi32(lo, hi));
    const __m128i rowLen = _mm_set1_epi32(lv.w);
    const __m128i rowLo = _mm_shuffle_epi32(_mm_mul_epu32(_mm_srli_epi64(lo, 32), rowLen), 0xA0);
    const __m128i rowHi = _mm_shuffle_epi32(_mm_mul_epu32(_mm_srli_epi64(hi, 32), rowLen), 0xA0);
    alignas(16) uint32_t off[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(off), _mm_add_epi32(cols, rowLo));
    _mm_store_si128(reinterpret_cast<__m128i*>(off + 4), _mm_add_epi32(cols, rowHi));
    const uint32_t* tx = lv.texels;
    const __m128i zero = _mm_setzero_si128();
    auto both = [&](uint32_t a, uint32_t b) {
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tx[a])), _mm_cvtsi32_si128(int(tx[b]))), zero);
    };
    const __m128i up0 = _mm_add_epi16(_mm_mullo_epi16(both(off[0], off[2]), ifu), _mm_mullo_epi16(both(off[1], off[3]), fu));
    const __m128i dn0 = _mm_add_epi16(_mm_mullo_epi16(both(off[4], off[6]), ifu), _mm_mullo_epi16(both(off[5], off[7]), fu));
    const __m128i byte = _mm_set1_epi16(255);
    const __m128i h = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(up0, 8), ifv), _mm_mullo_epi16(_mm_srli_epi16(dn0, 8), fv));
    const __m128i l = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(up0, byte), ifv),
                                    _mm_mullo_epi16(_mm_and_si128(dn0, byte), fv));
    const __m128i sum = _mm_add_epi16(h, _mm_srli_epi16(l, 8));
    return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_and_si128(_mm_srli_epi16(sum, 7), _mm_set1_epi16(1)));
}

// One pixel's sample at (s, t).
template <bool Linear, bool Clamp = true>
inline void sampleDirect(const TexSampler::Level& lv, float s, float t, int out[4])
{
    sampleDirectPair<1, Linear, Clamp>(lv, _mm_setr_ps(s, t, s, t), reinterpret_cast<int(*)[4]>(out));
}
#endif

// The colour of the prepared map at (s, t) with the level of detail lod (in
// levels; ignored when not mipmapped).
inline void sampleWith(const TexSampler& ts, float s, float t, float lod, int out[4])
{
    const bool minLinear = ts.minLinear;
    if (ts.levels <= 1 || lod <= 0.0f)
    {
        sampleLevel(ts, ts.level[0], lod <= 0.0f ? ts.magLinear : minLinear, s, t, out);
        return;
    }
    float maxLevel = float(ts.levels - 1);
    if (lod > maxLevel)
        lod = maxLevel;
    if (ts.minFilter == GFX_NEAR || ts.minFilter == GFX_LINEAR)
    {
        sampleLevel(ts, ts.level[0], minLinear, s, t, out);
        return;
    }
    if (ts.minFilter == GFX_NEAR_MIP_NEAR || ts.minFilter == GFX_LIN_MIP_NEAR)
    {
        sampleLevel(ts, ts.level[int(lod + 0.5f)], minLinear, s, t, out);
        return;
    }
    int level = int(lod);
    int frac = int((lod - float(level)) * 256.0f);
    if (level >= ts.levels - 1)
    {
        sampleLevel(ts, ts.level[ts.levels - 1], minLinear, s, t, out);
        return;
    }
    int a[4], b[4];
    sampleLevel(ts, ts.level[level], minLinear, s, t, a);
    sampleLevel(ts, ts.level[level + 1], minLinear, s, t, b);
    for (int k = 0; k < 4; ++k)
        out[k] = (a[k] * (256 - frac) + b[k] * frac + 128) >> 8;
}

} // namespace gfxi
