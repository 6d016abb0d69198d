// The embedded frame buffer's pixel formats as compile-time choices, so that
// the spans that draw into the buffer and the copies out of it are built once
// per format and test no format inside their pixel loops.
#pragma once

#include "platform/gfx/gfxInternal.h"

#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfxi {

inline int clampByte(int v, int hi)
{
    return v < 0 ? 0 : (v > hi ? hi : v);
}

// Bayer offsets for dithering to 6 or 5 bits.
inline constexpr int kDither4[2][2] = {{0, 2}, {3, 1}};
inline constexpr int kDither8[2][2] = {{0, 4}, {6, 2}};

template <int PF>
inline void readPixelAs(uint32_t raw, int out[4])
{
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        for (int k = 0; k < 4; ++k)
        {
            uint32_t c = (raw >> (18 - 6 * k)) & 63;
            out[k] = int((c << 2) | (c >> 4));
        }
    }
    else if constexpr (PF == GFX_PF_RGB565_Z16)
    {
        uint32_t r = (raw >> 11) & 31, gg = (raw >> 5) & 63, b = raw & 31;
        out[0] = int((r << 3) | (r >> 2));
        out[1] = int((gg << 2) | (gg >> 4));
        out[2] = int((b << 3) | (b >> 2));
        out[3] = 255;
    }
    else
    {
        out[0] = int((raw >> 16) & 255);
        out[1] = int((raw >> 8) & 255);
        out[2] = int(raw & 255);
        out[3] = 255;
    }
}

// The bits of a stored pixel that the update switches let a write change.
template <int PF>
inline uint32_t writeMaskAs(bool colorMask, bool alphaMask)
{
    if constexpr (PF == GFX_PF_RGBA6_Z24)
        return (colorMask ? 0xFFFFC0u : 0u) | (alphaMask ? 0x3Fu : 0u);
    else
        return colorMask ? 0xFFFFFFu : 0u;
}

// The stored form of rgba at (x, y) where writeMask (writeMaskAs) lets it
// change old; dither says whether dithering is on.
template <int PF>
inline uint32_t encodePixelMasked(const int rgba[4], int x, int y, uint32_t old, uint32_t writeMask, bool dither)
{
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        const int d = dither ? kDither4[y & 1][x & 1] : 0;
#ifdef __SSE2__
        // Four components side by side: dithered, reduced to 6 bits and
        // clamped (saturating to 16 bits first keeps the clamp's result),
        // then red-green and blue-alpha joined by one multiply-add.
        __m128i c = _mm_srai_epi32(_mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba)),
                                                 _mm_set1_epi32(d)), 2);
        c = _mm_packs_epi32(c, c);
        c = _mm_min_epi16(_mm_max_epi16(c, _mm_setzero_si128()), _mm_set1_epi16(63));
        const __m128i pairs = _mm_madd_epi16(c, _mm_setr_epi16(64, 1, 64, 1, 0, 0, 0, 0));
        const uint32_t v = uint32_t(_mm_cvtsi128_si32(pairs)) << 12 |
                           uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(pairs, 1)));
#else
        const uint32_t v = uint32_t(clampByte((rgba[0] + d) >> 2, 63)) << 18 |
                           uint32_t(clampByte((rgba[1] + d) >> 2, 63)) << 12 |
                           uint32_t(clampByte((rgba[2] + d) >> 2, 63)) << 6 | uint32_t(clampByte((rgba[3] + d) >> 2, 63));
#endif
        return (v & writeMask) | (old & ~writeMask & 0xFFFFFFu);
    }
    else if constexpr (PF == GFX_PF_RGB565_Z16)
    {
        if (!writeMask)
            return old;
        int d5 = dither ? kDither8[y & 1][x & 1] : 0;
        int d6 = dither ? kDither4[y & 1][x & 1] : 0;
        uint32_t r = uint32_t(clampByte((rgba[0] + d5) >> 3, 31));
        uint32_t gg = uint32_t(clampByte((rgba[1] + d6) >> 2, 63));
        uint32_t b = uint32_t(clampByte((rgba[2] + d5) >> 3, 31));
        return (r << 11) | (gg << 5) | b;
    }
    else
    {
        if (!writeMask)
            return old;
        return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | uint32_t(rgba[2]);
    }
}

// The stored form of rgba at (x, y) under the update switches.
template <int PF>
inline uint32_t encodePixelAs(const int rgba[4], int x, int y, uint32_t old, bool colorMask, bool alphaMask,
                              bool dither)
{
    return encodePixelMasked<PF>(rgba, x, y, old, writeMaskAs<PF>(colorMask, alphaMask), dither);
}

#ifdef __SSE2__
// Four stored pixels as their components' lanes.
template <int PF>
[[gnu::always_inline]] inline void readPixels4(__m128i raw, __m128i c[4])
{
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        const __m128i m = _mm_set1_epi32(63);
        const __m128i v[4] = {_mm_and_si128(_mm_srli_epi32(raw, 18), m), _mm_and_si128(_mm_srli_epi32(raw, 12), m),
                              _mm_and_si128(_mm_srli_epi32(raw, 6), m), _mm_and_si128(raw, m)};
        for (int k = 0; k < 4; ++k)
            c[k] = _mm_or_si128(_mm_slli_epi32(v[k], 2), _mm_srli_epi32(v[k], 4));
    }
    else if constexpr (PF == GFX_PF_RGB565_Z16)
    {
        const __m128i r = _mm_and_si128(_mm_srli_epi32(raw, 11), _mm_set1_epi32(31));
        const __m128i gg = _mm_and_si128(_mm_srli_epi32(raw, 5), _mm_set1_epi32(63));
        const __m128i b = _mm_and_si128(raw, _mm_set1_epi32(31));
        c[0] = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
        c[1] = _mm_or_si128(_mm_slli_epi32(gg, 2), _mm_srli_epi32(gg, 4));
        c[2] = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
        c[3] = _mm_set1_epi32(255);
    }
    else
    {
        const __m128i m = _mm_set1_epi32(255);
        c[0] = _mm_and_si128(_mm_srli_epi32(raw, 16), m);
        c[1] = _mm_and_si128(_mm_srli_epi32(raw, 8), m);
        c[2] = _mm_and_si128(raw, m);
        c[3] = m;
    }
}
#endif

// Calls f with the current pixel format as a compile-time constant.
template <typename F>
inline decltype(auto) withPixelFormat(int pf, F&& f)
{
    switch (pf)
    {
    case GFX_PF_RGBA6_Z24: return f(std::integral_constant<int, GFX_PF_RGBA6_Z24>());
    case GFX_PF_RGB565_Z16: return f(std::integral_constant<int, GFX_PF_RGB565_Z16>());
    default: return f(std::integral_constant<int, GFX_PF_RGB8_Z24>());
    }
}

} // namespace gfxi
