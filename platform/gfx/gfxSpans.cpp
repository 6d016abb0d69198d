// The eight-pixel span kernels of the AVX2 build, which the triangle fill
// calls rather than inlines.
#include "platform/gfx/gfxSpans.h"

#ifdef __SSE2__
namespace gfxi {

#if GFX_WIDE_KERNELS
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

// The forms the triangle fill takes (eightsForm).
template uint64_t shadeEightsWide<GFX_PF_RGBA6_Z24, Blend::Replace>(const float*, const float*, int64_t, int64_t, int64_t, int, uint64_t&);
template uint64_t shadeEightsWide<GFX_PF_RGBA6_Z24, Blend::Alpha>(const float*, const float*, int64_t, int64_t, int64_t, int, uint64_t&);
template uint64_t shadePixelLanes<GFX_PF_RGBA6_Z24>(PixelLanes&, const float*, const float*, const float*, uint64_t&);
template void smallBoxLanes<GFX_PF_RGBA6_Z24>(const TriangleRows&, int64_t, int64_t, PixelLanes&, const float*, RowBounds&, uint64_t&, uint64_t&, uint64_t&);
template uint64_t shadeEightsWide<GFX_PF_RGB8_Z24, Blend::Replace>(const float*, const float*, int64_t, int64_t, int64_t, int, uint64_t&);
template uint64_t shadeEightsWide<GFX_PF_RGB8_Z24, Blend::Alpha>(const float*, const float*, int64_t, int64_t, int64_t, int, uint64_t&);
template uint64_t shadePixelLanes<GFX_PF_RGB8_Z24>(PixelLanes&, const float*, const float*, const float*, uint64_t&);
template void smallBoxLanes<GFX_PF_RGB8_Z24>(const TriangleRows&, int64_t, int64_t, PixelLanes&, const float*, RowBounds&, uint64_t&, uint64_t&, uint64_t&);
#endif

} // namespace gfxi
#endif
