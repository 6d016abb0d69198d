// The triangle fill, one copy for each pixel format and blend: a
// triangle's rows through the flat runs, the spans of four or eight, the
// rows-and-columns path or the pixel pairs; and flat rectangles facing the
// screen.
#include "platform/gfx/gfxSpans.h"

#include <algorithm>

namespace gfxi {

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


#ifdef __SSE2__
// The combiner's results for four pixels of a span (gfxSpans.h): beside the
// fill, whose AVX2 and baseline builds call its own.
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

#endif

// The rows-and-columns path (gfxSeparable.cpp), false (nothing drawn) where
// a triangle's planes or textures do not allow it: declared here as a plain
// function, which its definition builds twice for the processor to choose.
template <int PF, Blend Kind>
bool fillSeparable(const TriangleRows& tr);

namespace {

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

} // namespace

PixelPath choosePixelPath()
{
    return withPixelFormat(g.pixelFormat, [](auto pf) { return choosePath<pf()>(); });
}

} // namespace gfxi
