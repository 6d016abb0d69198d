// Triangles sampled along rows and columns, for the 2-D passes that stretch
// a texture over a screen-aligned rectangle.
#include "platform/gfx/gfxSpans.h"

#include <algorithm>
#include <memory>

#ifdef __SSE2__
namespace gfxi {

namespace {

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


} // namespace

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


// Every writer's form.
template bool fillSeparable<GFX_PF_RGBA6_Z24, Blend::Replace>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGBA6_Z24, Blend::Alpha>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGBA6_Z24, Blend::General>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGBA6_Z24, Blend::Screen>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGBA6_Z24, Blend::Subtract>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGBA6_Z24, Blend::Logic>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB565_Z16, Blend::Replace>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB565_Z16, Blend::Alpha>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB565_Z16, Blend::General>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB565_Z16, Blend::Screen>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB565_Z16, Blend::Subtract>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB565_Z16, Blend::Logic>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB8_Z24, Blend::Replace>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB8_Z24, Blend::Alpha>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB8_Z24, Blend::General>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB8_Z24, Blend::Screen>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB8_Z24, Blend::Subtract>(const TriangleRows&);
template bool fillSeparable<GFX_PF_RGB8_Z24, Blend::Logic>(const TriangleRows&);

} // namespace gfxi
#endif
