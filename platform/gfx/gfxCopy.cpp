// Copies out of the embedded frame buffer: to the display (an external frame
// buffer of 8-bit RGB) and into textures in the tiled formats, with clears.
#include "platform/gfx/gfxDiscard.h"
#include "platform/gfx/gfxPixel.h"

#include "platform/os/os.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if GFX_WIDE_KERNELS
#include <immintrin.h>
#endif

using namespace gfxi;

namespace {

template <int PF>
inline void pixelAt(int x, int y, int out[4])
{
    readPixelAs<PF>(g.color[size_t(y) * kEfbWidth + x], out);
}

// n words at p set to v, four at a time where the compiler's own fill goes
// one by one.
GFX_KERNEL void fillWords(uint32_t* p, int n, uint32_t v)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i w = _mm_set1_epi32(int(v));
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), w);
    }
#endif
    for (; i < n; ++i)
        p[i] = v;
}

// Clears a rectangle to the clear values, obeying the update switches. The
// clear is not dithered, so every pixel takes the same bits: the written ones
// from the clear colour, the masked ones kept.
void clearRect(int left, int top, int width, int height)
{
    const int c[4] = {g.clearColor.r, g.clearColor.g, g.clearColor.b, g.clearColor.a};
    uint32_t set = 0, keep = 0;
    withPixelFormat(g.pixelFormat, [&](auto pf) {
        set = encodePixelAs<pf()>(c, 0, 0, 0, g.colorUpdate, g.alphaUpdate, false);
        keep = encodePixelAs<pf()>(c, 0, 0, 0xFFFFFFFFu, g.colorUpdate, g.alphaUpdate, false) ^ set;
    });
    int right = std::min(left + width, kEfbWidth), bottom = std::min(top + height, kEfbHeight);
    if (left >= right || top >= bottom)
        return;
    const uint32_t z = g.clearZ & 0xFFFFFF;
    shareRows(bottom - top, [&](int first, int end) {
        // Rows of the full width lie end to end: one run for all of them.
        int runs = end - first, length = right - left;
        if (left == 0 && right == kEfbWidth)
            length *= runs, runs = 1;
        for (int y = top + first; y < top + first + runs; ++y)
        {
            uint32_t* row = g.color.data() + size_t(y) * kEfbWidth + left;
            if (keep == 0)
                fillWords(row, length, set);
            else
                for (int x = 0; x < length; ++x)
                    row[x] = set | (row[x] & keep);
            if (g.zUpdate)
                fillWords(g.depth.data() + size_t(y) * kEfbWidth + left, length, z);
        }
    });
}

// The source rectangle decoded to 8-bit RGB, once per display copy: the
// vertical filter reads every source line up to three times.
struct DisplayCopyState
{
    std::vector<uint8_t> rows;
};
DisplayCopyState g_displayCopy;

// 6-bit and 5-bit components widened to 8 bits, as readPixelAs does.
struct Expand
{
    uint8_t six[64], five[32];
    constexpr Expand() : six(), five()
    {
        for (uint32_t c = 0; c < 64; ++c)
            six[c] = uint8_t((c << 2) | (c >> 4));
        for (uint32_t c = 0; c < 32; ++c)
            five[c] = uint8_t((c << 3) | (c >> 2));
    }
};
constexpr Expand kExpand;

#ifdef __SSE2__
// Four pixels of 6-bit RGBA to twelve bytes of RGB; writes two bytes past them.
inline void decodeFourRGBA6(const uint32_t* src, uint8_t* dst)
{
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    auto field = [&](__m128i v, uint32_t mask) { return _mm_and_si128(v, _mm_set1_epi32(int(mask))); };
    // Each component's six bits moved to the top of its byte, and its two top
    // bits repeated below them: red to byte 0, green to 1, blue to 2.
    __m128i rgb = _mm_or_si128(field(_mm_srli_epi32(raw, 16), 0xFC), field(_mm_srli_epi32(raw, 22), 0x3));
    rgb = _mm_or_si128(rgb, _mm_or_si128(field(_mm_srli_epi32(raw, 2), 0xFC00), field(_mm_srli_epi32(raw, 8), 0x300)));
    rgb = _mm_or_si128(rgb, _mm_or_si128(field(_mm_slli_epi32(raw, 12), 0xFC0000), field(_mm_slli_epi32(raw, 6), 0x30000)));
    // Per 64-bit half: the second pixel's three bytes moved next to the first's.
    const __m128i low24 = _mm_set1_epi64x(0xFFFFFF), next24 = _mm_set1_epi64x(0xFFFFFF000000);
    __m128i packed = _mm_or_si128(_mm_and_si128(rgb, low24), _mm_and_si128(_mm_srli_epi64(rgb, 8), next24));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 6), _mm_unpackhi_epi64(packed, packed));
}
#endif

#if GFX_WIDE_KERNELS
// The copies' AVX2 steps, eight pixels at a time, for the formats whose
// components widen to whole bytes by shifts and masks.
#define GFX_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

template <int PF>
constexpr bool kWideCopies = PF == GFX_PF_RGBA6_Z24 || PF == GFX_PF_RGB8_Z24;

GFX_WIDE __m256i masked(__m256i v, int mask)
{
    return _mm256_and_si256(v, _mm256_set1_epi32(mask));
}

// Sixteen bytes at p in 16-bit lanes.
GFX_WIDE __m256i widenBytes(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Eight stored pixels as 8-bit RGBA, red in the low byte, widened as
// readPixelAs widens them.
template <int PF>
GFX_WIDE __m256i rgbaOf8(__m256i raw)
{
    if constexpr (PF == GFX_PF_RGBA6_Z24)
    {
        // Each component's six bits to the top of its byte, then its top two
        // bits repeated below them.
        const __m256i top = _mm256_or_si256(
            _mm256_or_si256(masked(_mm256_srli_epi32(raw, 16), 0xFC), masked(_mm256_srli_epi32(raw, 2), 0xFC00)),
            _mm256_or_si256(masked(_mm256_slli_epi32(raw, 12), 0xFC0000), _mm256_slli_epi32(raw, 26)));
        return _mm256_or_si256(top, masked(_mm256_srli_epi32(top, 6), 0x03030303));
    }
    else
    {
        // Red, green and blue are the stored bytes; alpha is 255.
        const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1, 2, 1, 0, -1, 6, 5,
                                               4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
        return _mm256_or_si256(_mm256_shuffle_epi8(raw, order), _mm256_set1_epi32(int(0xFF000000u)));
    }
}

// The first n / 8 * 8 pixels of a row as 8-bit RGB; writes four bytes past
// them.
template <int PF>
[[gnu::target("avx2")]] int decodeRowWide(const uint32_t* src, uint8_t* dst, int n)
{
    const __m256i rgb = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9,
                                         10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 8 <= n; x += 8, dst += 24)
    {
        const __m256i v = _mm256_shuffle_epi8(
            rgbaOf8<PF>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x))), rgb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm256_extracti128_si256(v, 1));
    }
    return x;
}

// Sixteen bytes of the vertical filter's sum, in 16-bit lanes.
GFX_WIDE __m256i filterSixteen(const uint8_t* a, const uint8_t* c, const uint8_t* b, __m256i wa, __m256i wc, __m256i wb)
{
    const __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(widenBytes(a), wa), _mm256_mullo_epi16(widenBytes(c), wc));
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(s, _mm256_mullo_epi16(widenBytes(b), wb)), _mm256_set1_epi16(32)), 6);
}

// filterLineNarrow's first n / 32 * 32 bytes; answers how many.
[[gnu::target("avx2")]] size_t filterLineNarrowWide(uint8_t* row, const uint8_t* a, const uint8_t* c, const uint8_t* b,
                                                    size_t n, uint16_t wa, uint16_t wc, uint16_t wb)
{
    const __m256i va = _mm256_set1_epi16(int16_t(wa)), vc = _mm256_set1_epi16(int16_t(wc)),
                  vb = _mm256_set1_epi16(int16_t(wb));
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
    {
        // The pack saturates sums over 255 and goes by 128-bit halves.
        const __m256i packed = _mm256_packus_epi16(filterSixteen(a + i, c + i, b + i, va, vc, vb),
                                                   filterSixteen(a + i + 16, c + i + 16, b + i + 16, va, vc, vb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i),
                            _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return i;
}

// Four pixels' components side by side within each 128-bit half, and
// neighbours summed: red of pixels 0 + 1, red of 2 + 3, green of 0 + 1, ...
// alpha of 2 + 3, in 16-bit lanes.
template <int PF>
GFX_WIDE __m256i pairSums8(const uint32_t* p)
{
    const __m256i planar = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13,
                                            2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i rgba = rgbaOf8<PF>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(rgba, planar), _mm256_set1_epi8(1));
}

// An RGBA8 copy's texels x .. x + 7 of texel row y for the first whole / 8
// * 8 of them: the tiled bytes (tileRow: the row's bytes in its first tile)
// and, where dec is not null, the decoded texels of the row, and-ed into
// decodedAnd. row: the first source pixel, of the first of two rows where
// box-filtered.
template <int PF>
[[gnu::target("avx2")]] int copyRowWide(uint8_t* tileRow, uint32_t* dec, uint32_t& decodedAnd, const uint32_t* row,
                                        int whole, bool box)
{
    __m256i all = _mm256_set1_epi32(-1);
    // Within each 128-bit half, texels of one tile: their alpha-red pairs,
    // then green-blue pairs.
    const __m256i tiled = _mm256_setr_epi8(3, 0, 7, 4, 11, 8, 15, 12, 1, 2, 5, 6, 9, 10, 13, 14, 3, 0, 7, 4, 11, 8, 15, 12,
                                           1, 2, 5, 6, 9, 10, 13, 14);
    // The same from the box filter's order (red of texels 0 and 1, green of
    // both, ..., then texels 2 and 3), and its texels in decoded order.
    const __m256i boxTiled = _mm256_setr_epi8(6, 0, 7, 1, 14, 8, 15, 9, 2, 4, 3, 5, 10, 12, 11, 13, 6, 0, 7, 1, 14, 8, 15,
                                              9, 2, 4, 3, 5, 10, 12, 11, 13);
    const __m256i boxDecoded = _mm256_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15, 0, 2, 4, 6, 1, 3, 5,
                                                7, 8, 10, 12, 14, 9, 11, 13, 15);
    int x = 0;
    for (; x + 8 <= whole; x += 8)
    {
        __m256i rgba, bytes;
        if (box)
        {
            // Texels x .. x + 3 from the first eight pixels of both rows,
            // x + 4 .. x + 7 from the next eight; per half two texels each.
            const __m256i two = _mm256_set1_epi16(2);
            const __m256i lo = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_add_epi16(pairSums8<PF>(row + 2 * x), pairSums8<PF>(row + kEfbWidth + 2 * x)), two),
                2);
            const __m256i hi = _mm256_srli_epi16(
                _mm256_add_epi16(
                    _mm256_add_epi16(pairSums8<PF>(row + 2 * x + 8), pairSums8<PF>(row + kEfbWidth + 2 * x + 8)), two),
                2);
            // The pack interleaves the halves: texels 0-1, 4-5 | 2-3, 6-7,
            // put back in order.
            const __m256i texels =
                _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), _MM_SHUFFLE(3, 1, 2, 0));
            bytes = _mm256_shuffle_epi8(texels, boxTiled);
            rgba = _mm256_shuffle_epi8(texels, boxDecoded);
        }
        else
        {
            rgba = rgbaOf8<PF>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)));
            bytes = _mm256_shuffle_epi8(rgba, tiled);
        }
        uint8_t* tile = tileRow + size_t(x / 4) * 64;
        const __m128i first = _mm256_castsi256_si128(bytes), second = _mm256_extracti128_si256(bytes, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(tile), first);
        _mm_storeh_pd(reinterpret_cast<double*>(tile + 32), _mm_castsi128_pd(first));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(tile + 64), second);
        _mm_storeh_pd(reinterpret_cast<double*>(tile + 96), _mm_castsi128_pd(second));
        if (dec)
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dec + x), rgba);
            all = _mm256_and_si256(all, rgba);
        }
    }
    __m128i half = _mm_and_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    half = _mm_and_si128(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_and_si128(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    decodedAnd &= uint32_t(_mm_cvtsi128_si32(half));
    return x;
}
#endif

// The rows first .. end - 1 of the source rectangle.
template <int PF>
GFX_KERNEL void decodeRowsOf(int left, int top, int width, int height, int first, int end, bool wide)
{
    for (int y = first; y < end; ++y)
    {
        const uint32_t* src = g.color.data() + size_t(top + y) * kEfbWidth + left;
        uint8_t* dst = g_displayCopy.rows.data() + size_t(y) * width * 3;
        int x = 0;
        // A row's last pixels write into the next row, which another thread
        // may be decoding, unless it is this one's or the spare bytes: a
        // band's last row stops the wide steps short of its end.
        const bool bounded = y + 1 == end && end != height;
        (void)wide;
#if GFX_WIDE_KERNELS
        if constexpr (kWideCopies<PF>)
            if (wide)
            {
                x = decodeRowWide<PF>(src, dst, bounded ? width - 2 : width);
                dst += 3 * x;
            }
#endif
#ifdef __SSE2__
        const int whole = bounded ? width - 1 : width;
        if constexpr (PF == GFX_PF_RGBA6_Z24)
            for (; x + 4 <= whole; x += 4, dst += 12)
                decodeFourRGBA6(src + x, dst);
#endif
        for (; x < width; ++x, dst += 3)
        {
            const uint32_t raw = src[x];
            if constexpr (PF == GFX_PF_RGBA6_Z24)
            {
                dst[0] = kExpand.six[(raw >> 18) & 63];
                dst[1] = kExpand.six[(raw >> 12) & 63];
                dst[2] = kExpand.six[(raw >> 6) & 63];
            }
            else if constexpr (PF == GFX_PF_RGB565_Z16)
            {
                dst[0] = kExpand.five[(raw >> 11) & 31];
                dst[1] = kExpand.six[(raw >> 5) & 63];
                dst[2] = kExpand.five[raw & 31];
            }
            else
            {
                dst[0] = uint8_t(raw >> 16);
                dst[1] = uint8_t(raw >> 8);
                dst[2] = uint8_t(raw);
            }
        }
    }
}

template <int PF>
void decodeRows(int left, int top, int width, int height)
{
    // Four spare bytes: the wide steps write a little past their pixels.
    g_displayCopy.rows.resize(size_t(width) * height * 3 + 4);
    const bool wide = wideKernelsOn();
    shareRows(height, [&](int first, int end) { decodeRowsOf<PF>(left, top, width, height, first, end, wide); });
}

// One line of the vertical filter with weights whose sums stay within 16 bits:
// (a * wa + c * wc + b * wb + 32) >> 6, at most 255.
GFX_KERNEL void filterLineNarrow(uint8_t* row, const uint8_t* a, const uint8_t* c, const uint8_t* b, size_t n, uint16_t wa,
                      uint16_t wc, uint16_t wb)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_set1_epi16(int16_t(wa)), vc = _mm_set1_epi16(int16_t(wc)), vb = _mm_set1_epi16(int16_t(wb));
    const __m128i round = _mm_set1_epi16(32);
    for (; i + 16 <= n; i += 16)
    {
        __m128i xa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i xc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        __m128i xb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        auto half = [&](__m128i pa, __m128i pc, __m128i pb) {
            __m128i s = _mm_add_epi16(_mm_mullo_epi16(pa, va), _mm_mullo_epi16(pc, vc));
            s = _mm_add_epi16(_mm_add_epi16(s, _mm_mullo_epi16(pb, vb)), round);
            return _mm_srli_epi16(s, 6); // at most 1023: the pack below saturates to 255
        };
        __m128i lo = half(_mm_unpacklo_epi8(xa, zero), _mm_unpacklo_epi8(xc, zero), _mm_unpacklo_epi8(xb, zero));
        __m128i hi = half(_mm_unpackhi_epi8(xa, zero), _mm_unpackhi_epi8(xc, zero), _mm_unpackhi_epi8(xb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
    {
        uint16_t v = uint16_t(uint16_t(a[i] * wa + c[i] * wc + b[i] * wb + 32) >> 6);
        row[i] = uint8_t(v > 255 ? 255 : v);
    }
}

// One line of the soft filter, weights 16, 32 and 16: (a + 2c + b + 2) >> 2,
// which is the mean of c and the mean of a and b rounded down, rounded up.
GFX_KERNEL void filterLineSoft(uint8_t* row, const uint8_t* a, const uint8_t* c, const uint8_t* b, size_t n)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= n; i += 16)
    {
        const __m128i xa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i xb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i down = _mm_sub_epi8(_mm_avg_epu8(xa, xb), _mm_and_si128(_mm_xor_si128(xa, xb), one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                         _mm_avg_epu8(down, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i))));
    }
#endif
    for (; i < n; ++i)
        row[i] = uint8_t((a[i] + 2 * c[i] + b[i] + 2) >> 2);
}

#if GFX_WIDE_KERNELS
// filterLineSoft's first n / 32 * 32 bytes; answers how many.
[[gnu::target("avx2")]] size_t filterLineSoftWide(uint8_t* row, const uint8_t* a, const uint8_t* c, const uint8_t* b,
                                                  size_t n)
{
    const __m256i one = _mm256_set1_epi8(1);
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
    {
        const __m256i xa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i xb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i down = _mm256_sub_epi8(_mm256_avg_epu8(xa, xb), _mm256_and_si256(_mm256_xor_si256(xa, xb), one));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i),
                            _mm256_avg_epu8(down, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i))));
    }
    return i;
}
#endif

void copyDispLines(uint8_t* out, int width, int height, int copyW)
{
    const int wAbove = g.vFilterCoef[0] + g.vFilterCoef[1];
    const int wAt = g.vFilterCoef[2] + g.vFilterCoef[3] + g.vFilterCoef[4];
    const int wBelow = g.vFilterCoef[5] + g.vFilterCoef[6];
    const size_t n = size_t(copyW) * 3;
    const bool narrow = 255 * (wAbove + wAt + wBelow) + 32 <= 0xFFFF;
    const bool soft = wAbove == 16 && wAt == 32 && wBelow == 16;
    const bool identity = wAbove == 0 && wAt == 64 && wBelow == 0;
    const bool wide = wideKernelsOn();
    shareRows(int(g.dispLines), [&](int first, int end) {
        for (int j = first; j < end; ++j)
        {
            int sy = int(float(j) / g.dispYScale);
            if (sy >= height)
                sy = height - 1;
            int ya = sy > 0 ? sy - 1 : sy, yb = sy + 1 < height ? sy + 1 : sy;
            uint8_t* row = out + size_t(j) * g.dispDstW * 3;
            const uint8_t* c = g_displayCopy.rows.data() + size_t(sy) * width * 3;
            // Weights 0, 64 and 0 (the progressive modes') give each line as it is.
            if (!g.vFilter || identity)
            {
                memcpy(row, c, n);
                continue;
            }
            const uint8_t* a = g_displayCopy.rows.data() + size_t(ya) * width * 3;
            const uint8_t* b = g_displayCopy.rows.data() + size_t(yb) * width * 3;
            if (soft)
            {
                size_t i = 0;
#if GFX_WIDE_KERNELS
                if (wide)
                    i = filterLineSoftWide(row, a, c, b, n);
#endif
                filterLineSoft(row + i, a + i, c + i, b + i, n - i);
                continue;
            }
            if (narrow)
            {
                // The usual weights (summing to 64) keep every sum within 16 bits.
                size_t i = 0;
#if GFX_WIDE_KERNELS
                if (wide)
                    i = filterLineNarrowWide(row, a, c, b, n, uint16_t(wAbove), uint16_t(wAt), uint16_t(wBelow));
#endif
                filterLineNarrow(row + i, a + i, c + i, b + i, n - i, uint16_t(wAbove), uint16_t(wAt), uint16_t(wBelow));
                continue;
            }
            for (size_t i = 0; i < n; ++i)
            {
                int v = (a[i] * wAbove + c[i] * wAt + b[i] * wBelow + 32) >> 6;
                row[i] = uint8_t(v > 255 ? 255 : v);
            }
        }
    });
}

#ifdef __SSE2__
// Eight 6-bit RGBA pixels (p0, then p1) widened to 8 bits as readPixels4
// widens them, one component per vector of 16-bit lanes: the top byte of
// each pixel's 24 bits holds red and green's top two bits, the low 16 bits
// the rest of green, blue and alpha.
inline void sixBitComponents8(__m128i p0, __m128i p1, __m128i c[4])
{
    const __m128i byte = _mm_set1_epi32(255);
    const __m128i hi = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 16), byte), _mm_and_si128(_mm_srli_epi32(p1, 16), byte));
    // The low halves sign-extended, so that packing keeps their bits.
    const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(p0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(p1, 16), 16));
    const __m128i six = _mm_set1_epi16(63);
    const __m128i v[4] = {_mm_srli_epi16(hi, 2),
                          _mm_or_si128(_mm_slli_epi16(_mm_and_si128(hi, _mm_set1_epi16(3)), 4), _mm_srli_epi16(lo, 12)),
                          _mm_and_si128(_mm_srli_epi16(lo, 6), six), _mm_and_si128(lo, six)};
    for (int k = 0; k < 4; ++k)
        c[k] = _mm_or_si128(_mm_slli_epi16(v[k], 2), _mm_srli_epi16(v[k], 4));
}
#endif

// The texels of a copy to a texture: the source rectangle (left, top, sw x
// sh), box-filtered or not, to w x h texels in the copy's tiled format, and
// to dec (w a row) decoded where it is not null (RGBA8 copies only).
template <int PF>
GFX_KERNEL bool copyTexelRows(uint8_t* out, uint32_t* dec, int left, int top, int sw, int sh, int w, int first, int end,
                              bool wide);

// Answers whether every texel decoded to dec has alpha 255.
template <int PF>
bool copyTexels(uint8_t* out, uint32_t* dec, int left, int top, int sw, int sh, int w, int h)
{
    int tilesX = (w + 3) / 4, tilesY = (h + 3) / 4;
    int tileBytes = g.texDstFmt == GFX_TF_RGBA8 ? 64 : 32;
    // Every texel of the copy is written below; only the padding of partial
    // tiles needs clearing.
    if (w % 4 != 0 || h % 4 != 0)
        memset(out, 0, size_t(tilesX) * tilesY * tileBytes);
    // Each row of texels writes bytes of its own in its row of tiles.
    const bool wide = wideKernelsOn();
    std::atomic<bool> opaque = true;
    shareRows(h, [&](int first, int end) {
        if (!copyTexelRows<PF>(out, dec, left, top, sw, sh, w, first, end, wide))
            opaque.store(false, std::memory_order_relaxed);
    });
    return opaque.load(std::memory_order_relaxed);
}

// Answers whether every texel decoded to dec has alpha 255.
template <int PF>
GFX_KERNEL bool copyTexelRows(uint8_t* out, uint32_t* dec, int left, int top, int sw, int sh, int w, int first, int end,
                              bool wide)
{
    const int tilesX = (w + 3) / 4;
    const int tileBytes = g.texDstFmt == GFX_TF_RGBA8 ? 64 : 32;
    (void)wide;
    bool opaque = true;
    for (int y = first; y < end; ++y)
    {
        int x = 0;
        uint32_t* const decRow = dec ? dec + size_t(y) * w : nullptr;
        // The texels the wide steps decoded, and-ed, and where the rest start.
        uint32_t wideAnd = 0xFFFFFFFFu;
        int rest = 0;
#ifdef __SSE2__
        // RGBA8 four texels at a time: a row of a tile, its alpha-red pairs
        // and green-blue pairs stored as two runs of eight bytes.
        if (g.texDstFmt == GFX_TF_RGBA8)
        {
            const int whole = g.texBox ? w : std::min(w, sw);
            const int sy = top + (g.texBox ? 2 * y : (y < sh ? y : sh - 1));
            const uint32_t* row = g.color.data() + size_t(sy) * kEfbWidth + left;
#if GFX_WIDE_KERNELS
            if constexpr (kWideCopies<PF>)
                if (wide)
                    rest = x = copyRowWide<PF>(out + size_t(y / 4) * tilesX * 64 + 8 * (y % 4), decRow, wideAnd, row,
                                               whole, g.texBox);
#endif
            for (; x + 4 <= whole; x += 4)
            {
                __m128i c[4];
                auto load = [](const uint32_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
                if (PF == GFX_PF_RGBA6_Z24 && g.texBox)
                {
                    // Pixels 2x .. 2x + 7 of two rows widened in 16-bit
                    // lanes, the rows added and each even column's pixel
                    // to the odd one after it by one multiply-add.
                    __m128i a[4], d[4];
                    sixBitComponents8(load(row + 2 * x), load(row + 2 * x + 4), a);
                    sixBitComponents8(load(row + kEfbWidth + 2 * x), load(row + kEfbWidth + 2 * x + 4), d);
                    for (int k = 0; k < 4; ++k)
                        c[k] = _mm_srli_epi32(
                            _mm_add_epi32(_mm_madd_epi16(_mm_add_epi16(a[k], d[k]), _mm_set1_epi16(1)), _mm_set1_epi32(2)), 2);
                }
                else if (g.texBox)
                {
                    // Pixels 2x .. 2x + 7 of two rows; even and odd columns
                    // summed per texel.
                    __m128i a[4], b[4], d[4], e[4];
                    readPixels4<PF>(load(row + 2 * x), a);
                    readPixels4<PF>(load(row + 2 * x + 4), b);
                    readPixels4<PF>(load(row + kEfbWidth + 2 * x), d);
                    readPixels4<PF>(load(row + kEfbWidth + 2 * x + 4), e);
                    auto pairs = [](__m128i lo, __m128i hi) {
                        const __m128 l = _mm_castsi128_ps(lo), h = _mm_castsi128_ps(hi);
                        return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0))),
                                             _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1))));
                    };
                    for (int k = 0; k < 4; ++k)
                        c[k] = _mm_srli_epi32(
                            _mm_add_epi32(_mm_add_epi32(pairs(a[k], b[k]), pairs(d[k], e[k])), _mm_set1_epi32(2)), 2);
                }
                else
                    readPixels4<PF>(load(row + x), c);
                const __m128i ag = _mm_packs_epi32(c[3], c[1]), rb = _mm_packs_epi32(c[0], c[2]);
                const __m128i bytes = _mm_unpacklo_epi8(_mm_packus_epi16(ag, ag), _mm_packus_epi16(rb, rb));
                uint8_t* tile = out + size_t((y / 4) * tilesX + (x / 4)) * 64 + 8 * (y % 4);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(tile), bytes);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(tile + 32), _mm_unpackhi_epi64(bytes, bytes));
                if (decRow)
                {
                    const __m128i rg = _mm_or_si128(c[0], _mm_slli_epi32(c[1], 8));
                    const __m128i ba = _mm_or_si128(_mm_slli_epi32(c[2], 16), _mm_slli_epi32(c[3], 24));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(decRow + x), _mm_or_si128(rg, ba));
                }
            }
        }
#endif
        for (; x < w; ++x)
        {
            int c[4];
            if (g.texBox)
            {
                int a[4], b[4], d[4], e[4];
                int sx = left + 2 * x, sy = top + 2 * y;
                pixelAt<PF>(sx, sy, a);
                pixelAt<PF>(sx + 1, sy, b);
                pixelAt<PF>(sx, sy + 1, d);
                pixelAt<PF>(sx + 1, sy + 1, e);
                for (int k = 0; k < 4; ++k)
                    c[k] = (a[k] + b[k] + d[k] + e[k] + 2) >> 2;
            }
            else
            {
                int sx = left + (x < sw ? x : sw - 1), sy = top + (y < sh ? y : sh - 1);
                pixelAt<PF>(sx, sy, c);
            }
            uint8_t* tile = out + size_t((y / 4) * tilesX + (x / 4)) * tileBytes;
            int i = (y % 4) * 4 + (x % 4);
            if (g.texDstFmt == GFX_TF_RGBA8)
            {
                tile[2 * i] = uint8_t(c[3]);
                tile[2 * i + 1] = uint8_t(c[0]);
                tile[32 + 2 * i] = uint8_t(c[1]);
                tile[32 + 2 * i + 1] = uint8_t(c[2]);
                if (decRow)
                    decRow[x] = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
            }
            else if (g.texDstFmt == GFX_TF_RGB565)
            {
                gfxStoreBE16(tile + 2 * i, uint16_t(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3)));
            }
            else
            {
                uint16_t v;
                if (c[3] >= 224)
                    v = uint16_t(0x8000 | ((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3));
                else
                    v = uint16_t(((c[3] >> 5) << 12) | ((c[0] >> 4) << 8) | ((c[1] >> 4) << 4) | (c[2] >> 4));
                gfxStoreBE16(tile + 2 * i, v);
            }
        }
        if (decRow && (wideAnd >> 24 != 255 || !alphaAllFull(decRow + rest, size_t(w - rest))))
            opaque = false;
    }
    return opaque;
}

void checkRect(const uint16_t r[4], const char* name)
{
    if (r[0] + r[2] > kEfbWidth || r[1] + r[3] > kEfbHeight)
        osFatal("%s: source rectangle %u,%u %ux%u lies outside the frame buffer", name, r[0], r[1], r[2], r[3]);
}

} // namespace

void gfxSetCopyClear(gfxColor color, uint32_t z24)
{
    GFX_CHECK_NOT_RECORDING("gfxSetCopyClear");
    g.clearColor = color;
    g.clearZ = z24 & 0xFFFFFF;
}

void gfxSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    GFX_CHECK_NOT_RECORDING("gfxSetDispCopySrc");
    g.dispSrc[0] = left, g.dispSrc[1] = top, g.dispSrc[2] = width, g.dispSrc[3] = height;
    g.dispLines = uint32_t(float(height) * g.dispYScale);
}

void gfxSetDispCopyDst(uint16_t width, uint16_t height)
{
    GFX_CHECK_NOT_RECORDING("gfxSetDispCopyDst");
    g.dispDstW = width;
    g.dispDstH = height;
}

float gfxGetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight)
{
    if (efbHeight == 0)
        return 1.0f;
    return float(xfbHeight) / float(efbHeight);
}

uint32_t gfxSetDispCopyYScale(float scale)
{
    GFX_CHECK_NOT_RECORDING("gfxSetDispCopyYScale");
    if (!(scale >= 1.0f) || scale > 2.0f)
        osFatal("gfxSetDispCopyYScale: invalid scale");
    g.dispYScale = scale;
    g.dispLines = uint32_t(float(g.dispSrc[3]) * scale);
    return g.dispLines;
}

void gfxSetCopyFilter(bool antiAlias, const uint8_t samplePattern[12][2], bool vFilter, const uint8_t vFilterCoef[7])
{
    GFX_CHECK_NOT_RECORDING("gfxSetCopyFilter");
    (void)antiAlias;
    (void)samplePattern;
    g.vFilter = vFilter && vFilterCoef;
    if (vFilterCoef)
        memcpy(g.vFilterCoef, vFilterCoef, 7);
}

void gfxSetDispCopyGamma(float gamma)
{
    GFX_CHECK_NOT_RECORDING("gfxSetDispCopyGamma");
    if (gamma != 1.0f)
        osFatal("gfxSetDispCopyGamma: only gamma 1.0 is supported");
}

void gfxCopyDisp(void* dest, bool clear)
{
    GFX_CHECK_NOT_RECORDING("gfxCopyDisp");
    finishShares();
    checkRect(g.dispSrc, "gfxCopyDisp");
    int left = g.dispSrc[0], top = g.dispSrc[1], width = g.dispSrc[2], height = g.dispSrc[3];
    uint8_t* out = static_cast<uint8_t*>(dest);
    int copyW = width < g.dispDstW ? width : g.dispDstW;
    if (out && height > 0 && width > 0)
    {
        withPixelFormat(g.pixelFormat, [&](auto pf) { decodeRows<pf()>(left, top, width, height); });
        copyDispLines(out, width, height, copyW);
    }
    if (clear)
        clearRect(left, top, width, height);
    // The display copy ends a frame.
    g_work.frameStats.primitives = g_work.stats.primitives - g_work.statsAtFrame.primitives;
    g_work.frameStats.vertices = g_work.stats.vertices - g_work.statsAtFrame.vertices;
    g_work.frameStats.rasterised = g_work.stats.rasterised - g_work.statsAtFrame.rasterised;
    g_work.frameStats.shaded = g_work.stats.shaded - g_work.statsAtFrame.shaded;
    g_work.frameStats.written = g_work.stats.written - g_work.statsAtFrame.written;
    g_work.statsAtFrame = g_work.stats;
}

void gfxSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    GFX_CHECK_NOT_RECORDING("gfxSetTexCopySrc");
    g.texSrc[0] = left, g.texSrc[1] = top, g.texSrc[2] = width, g.texSrc[3] = height;
}

void gfxSetTexCopyDst(uint16_t width, uint16_t height, int format, bool boxFilter)
{
    GFX_CHECK_NOT_RECORDING("gfxSetTexCopyDst");
    if (format != GFX_TF_RGBA8 && format != GFX_TF_RGB565 && format != GFX_TF_RGB5A3)
        osFatal("gfxSetTexCopyDst: unsupported copy format %d", format);
    g.texDstW = width;
    g.texDstH = height;
    g.texDstFmt = format;
    g.texBox = boxFilter;
}

void gfxCopyTex(void* dest, bool clear)
{
    GFX_CHECK_NOT_RECORDING("gfxCopyTex");
    finishShares();
    checkRect(g.texSrc, "gfxCopyTex");
    int left = g.texSrc[0], top = g.texSrc[1], sw = g.texSrc[2], sh = g.texSrc[3];
    int w = g.texDstW, h = g.texDstH;
    if (g.texBox && (sw < 2 * w || sh < 2 * h))
        osFatal("gfxCopyTex: a box-filtered copy needs a source twice the texture size");
    if (gfxDrawsDiscarded())
    {
        if (clear)
            clearRect(left, top, sw, sh);
        return;
    }
    // Where the texture is held decoded, the copy decodes it as it goes:
    // what it writes is to be sampled.
    uint32_t* const decoded = decodedTexelsForCopy(dest, w, h, g.texDstFmt);
    const bool opaque = withPixelFormat(g.pixelFormat, [&](auto pf) {
        return copyTexels<pf()>(static_cast<uint8_t*>(dest), decoded, left, top, sw, sh, w, h);
    });
    // The copy wrote texel memory that a decoded texture may hold.
    copiedTexels(dest, gfxGetTexBufferSize(uint16_t(w), uint16_t(h), g.texDstFmt, false, 0), opaque);
    if (clear)
        clearRect(left, top, sw, sh);
}
