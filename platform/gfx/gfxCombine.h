// The pixel pipeline for covered pixels, a pair at a time: the combiner's
// stages on the pair register file, sampling, alpha compare, late depth, fog
// and the write; the depth and alpha tests four lanes at a time.
#pragma once

#include "platform/gfx/gfxPlan.h"
#include "platform/gfx/gfxSample.h"

namespace gfxi {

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

// A pixel at any position (lines and points): scissored here, then the whole
// pipeline.
void shadeLoosePixel(int x, int y, const Varyings& v, int16_t* r);

} // namespace gfxi
