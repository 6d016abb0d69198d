// The fixed combiner programs in vector steps. Each step is the general
// combiner's for the same stage (the same 16-bit lane arithmetic, the same
// sampling, the same rounding of the rasterised colour), with the register
// file kept in vectors and every constant operand read once: the bytes are
// the general path's.
#include "platform/gfx/gfxPrograms.h"

#ifdef __SSE2__
#include "platform/gfx/gfxSample.h"
#include <cstring>

#if GFX_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace gfxi {

namespace {

inline __m128i ld(const int16_t* p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// (d +- lerp + bias) * mul, halved, clamped: a stage's result from its lerp.
inline __m128i finish(const TwoMapProgram::Op& op, __m128i d, __m128i lerp)
{
    const __m128i neg = ld(op.neg);
    __m128i v = _mm_add_epi16(d, _mm_sub_epi16(_mm_xor_si128(lerp, neg), neg));
    v = _mm_mullo_epi16(_mm_add_epi16(v, ld(op.bias)), ld(op.mul));
    const __m128i half = ld(op.half);
    v = _mm_or_si128(_mm_and_si128(half, _mm_srai_epi16(v, 1)), _mm_andnot_si128(half, v));
    return _mm_min_epi16(_mm_max_epi16(v, ld(op.lo)), ld(op.hi));
}

// (a * (256 - cf) + b * cf + 128) >> 8 with cf = c + (c >> 7), a, b and c
// within 0..255: exact in unsigned 16 bits.
inline __m128i lerp(__m128i a, __m128i b, __m128i c)
{
    const __m128i cf = _mm_add_epi16(c, _mm_srli_epi16(c, 7));
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), cf)), _mm_mullo_epi16(b, cf));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// The three stages for one pixel pair with map colours t0 and t1.
inline __m128i program(const TwoMapProgram& prog, __m128i t0, __m128i t1)
{
    const __m128i byte = _mm_set1_epi16(255);
    // The first stage: its map's colour, through its operation.
    const __m128i r0 = finish(prog.op[0], t0, _mm_setzero_si128());
    // The second: its map's colour components (alpha: a constant) blend a
    // and b.
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i c1 = _mm_or_si128(_mm_andnot_si128(alphaLanes, t1), ld(prog.cAlpha1));
    const __m128i r1 = finish(prog.op[1], ld(prog.d1), lerp(ld(prog.a1), ld(prog.b1), c1));
    // The last: the first register blended in by the second's result.
    return finish(prog.op[2], ld(prog.d2), lerp(ld(prog.a2), _mm_and_si128(r0, byte), _mm_and_si128(r1, byte)));
}

// An operand of the lit material's second or last stage from its sources.
// Both sources are masked in whatever the operand reads (a mask of zeros
// takes nothing): no choice per pixel.
inline __m128i operand(const LitProgram::Operand& o, __m128i x, __m128i y)
{
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(x, ld(o.mx)), _mm_and_si128(y, ld(o.my))), ld(o.k));
}

// A stage of the lit material from its four operands. Where a and b are
// zero the lerp is zero, as the general combiner takes it. Without bias,
// scale or halving, adding zero and multiplying by one are left out.
inline __m128i litStage(const TwoMapProgram::Op& op, bool plain, const LitProgram::Operand* in, __m128i x, __m128i y)
{
    const __m128i d = operand(in[3], x, y);
    const __m128i l = lerp(operand(in[0], x, y), operand(in[1], x, y), operand(in[2], x, y));
    if (!plain)
        return finish(op, d, l);
    const __m128i neg = ld(op.neg);
    const __m128i v = _mm_add_epi16(d, _mm_sub_epi16(_mm_xor_si128(l, neg), neg));
    return _mm_min_epi16(_mm_max_epi16(v, ld(op.lo)), ld(op.hi));
}

// litStage for the short form: a and d constants, b the constant with y
// masked in where YB is set (else x), c the constant with x masked in.
template <bool YB>
inline __m128i litShortStage(const TwoMapProgram::Op& op, bool plain, const LitProgram::Operand* in, __m128i x, __m128i y)
{
    const __m128i b = YB ? _mm_or_si128(_mm_and_si128(y, ld(in[1].my)), ld(in[1].k))
                         : _mm_or_si128(_mm_and_si128(x, ld(in[1].mx)), ld(in[1].k));
    const __m128i c = _mm_or_si128(_mm_and_si128(x, ld(in[2].mx)), ld(in[2].k));
    const __m128i l = lerp(ld(in[0].k), b, c);
    if (!plain)
        return finish(op, ld(in[3].k), l);
    const __m128i neg = ld(op.neg);
    const __m128i v = _mm_add_epi16(ld(in[3].k), _mm_sub_epi16(_mm_xor_si128(l, neg), neg));
    return _mm_min_epi16(_mm_max_epi16(v, ld(op.lo)), ld(op.hi));
}

} // namespace

namespace {

// Eight lanes twice.
inline void twice(const int16_t* from, int16_t* to)
{
    memcpy(to, from, 8 * sizeof(int16_t));
    memcpy(to + 8, from, 8 * sizeof(int16_t));
}

void widenOp(const TwoMapProgram::Op& op, WideOp& w)
{
    twice(op.neg, w.neg), twice(op.bias, w.bias), twice(op.mul, w.mul);
    twice(op.half, w.half), twice(op.lo, w.lo), twice(op.hi, w.hi);
}

void widenOperand(const LitProgram::Operand& o, WideOperand& w)
{
    twice(o.mx, w.mx), twice(o.my, w.my), twice(o.k, w.k);
}

} // namespace

void twoMapWiden(TwoMapProgram& prog)
{
    for (int s = 0; s < 3; ++s)
        widenOp(prog.op[s], prog.wideOp[s]);
    twice(prog.a1, prog.wideA1), twice(prog.b1, prog.wideB1), twice(prog.cAlpha1, prog.wideCAlpha1);
    twice(prog.d1, prog.wideD1), twice(prog.a2, prog.wideA2), twice(prog.d2, prog.wideD2);
    const auto all = [](const int16_t* v, auto test) {
        for (int k = 0; k < 8; ++k)
            if (!test(v[k]))
                return false;
        return true;
    };
    const auto zero = [](int v) { return v == 0; };
    const auto one = [](int v) { return v == 1; };
    // An operation that leaves a sum within 0..255 as it is: nothing
    // subtracted, added or halved, a scale of one and a range holding 0..255.
    const auto passes = [&](const TwoMapProgram::Op& op) {
        return all(op.neg, zero) && all(op.bias, zero) && all(op.mul, one) && all(op.half, zero) &&
               all(op.lo, [](int v) { return v <= 0; }) && all(op.hi, [](int v) { return v >= 255; });
    };
    const TwoMapProgram::Op& last = prog.op[2];
    // The middle stage's sum is d + blend, unscaled: clamped and kept to
    // its low byte (as the last stage reads it) unless d is zero and the
    // range holds 0..255, where the blend is the result as it is.
    const TwoMapProgram::Op& mid = prog.op[1];
    prog.plain = passes(prog.op[0]) && all(mid.neg, zero) && all(mid.bias, zero) && all(mid.mul, one) &&
                 all(mid.half, zero) && all(prog.a2, zero) && all(prog.d2, zero) && all(last.neg, zero) &&
                 all(last.bias, zero) && all(last.half, zero);
    prog.plainSum = prog.plain && !(passes(mid) && all(prog.d1, zero));
}

void grassWiden(GrassProgram& prog)
{
    for (int s = 0; s < 3; ++s)
    {
        widenOp(prog.op[s], prog.wideOp[s]);
        for (int i = 0; i < 4; ++i)
            widenOperand(prog.in[s][i], prog.wideIn[s][i]);
        memcpy(prog.wideSwap[s], prog.swapBytes[s], 16);
        memcpy(prog.wideSwap[s] + 16, prog.swapBytes[s], 16);
    }
    auto none = [](const int16_t* m) {
        for (int k = 0; k < 8; ++k)
            if (m[k])
                return false;
        return true;
    };
    // Which of an operand's parts (x's mask, y's mask, the constant) may be
    // other than zero: the short form's, or fewer.
    auto only = [&](const LitProgram::Operand& o, bool x, bool y, bool k) {
        return (x || none(o.mx)) && (y || none(o.my)) && (k || none(o.k));
    };
    const LitProgram::Operand* s0 = prog.in[0];
    const LitProgram::Operand* s1 = prog.in[1];
    // No swap table, no third map, every stage plain, the last one's lerp
    // zero.
    prog.shortForm = !prog.swap[0] && !prog.swap[1] && !prog.map[2] && prog.plain[0] && prog.plain[1] &&
                     prog.plain[2] && !prog.lerpZero[0] && !prog.lerpZero[1] && prog.lerpZero[2] &&
                     only(s0[0], true, false, false) && only(s0[1], false, false, true) &&
                     only(s0[2], false, true, false) && only(s0[3], false, false, true) &&
                     only(s1[0], false, false, true) && only(s1[1], false, true, false) &&
                     only(s1[2], true, false, false) && only(s1[3], false, false, true);
}

bool litShortForm(const LitProgram& prog)
{
    auto none = [](const int16_t* m) {
        for (int k = 0; k < 8; ++k)
            if (m[k])
                return false;
        return true;
    };
    const LitProgram::Operand* s1 = prog.in[0];
    const LitProgram::Operand* s2 = prog.in[1];
    if (prog.oneStage)
        return none(s1[0].mx) && none(s1[0].my) && none(s1[3].mx) && none(s1[3].my) && none(s1[1].mx) &&
               none(s1[2].my);
    for (int i : {0, 3})
        if (!none(s1[i].mx) || !none(s1[i].my) || !none(s2[i].mx) || !none(s2[i].my))
            return false;
    return none(s1[1].my) && none(s1[2].my) && none(s2[1].mx) && none(s2[2].my);
}

void twoMapFour(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4])
{
    const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
    auto attr = [&](int k) { return _mm_add_ps(_mm_set1_ps(rowBase[k]), _mm_mul_ps(_mm_set1_ps(dAdx[k]), fi)); };
    // Each map's (s, t) for pixels 0 and 1, then 2 and 3, divided by q as
    // the general path divides them.
    __m128 st[2][2];
    for (int m = 0; m < 2; ++m)
    {
        const int base = prog.attr[m];
        if (m == 1 && base == prog.attr[0])
        {
            st[1][0] = st[0][0], st[1][1] = st[0][1];
            break;
        }
        const __m128 q = attr(base + 2);
        const __m128 iq = _mm_and_ps(_mm_cmpneq_ps(q, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), q));
        const __m128 s = _mm_mul_ps(attr(base), iq), t = _mm_mul_ps(attr(base + 1), iq);
        st[m][0] = _mm_unpacklo_ps(s, t);
        st[m][1] = _mm_unpackhi_ps(s, t);
    }
    __m128i t[2][2];
    for (int m = 0; m < 2; ++m)
        for (int n = 0; n < 2; ++n)
            t[m][n] = prog.clamp[m] ? sampleLinearPair16<true>(*prog.map[m], st[m][n])
                                    : sampleLinearPair16<false>(*prog.map[m], st[m][n]);
    pairsToComponents(program(prog, t[0][0], t[1][0]), program(prog, t[0][1], t[1][1]), src);
}

namespace {

// The stages of the lit material for one pixel pair from its input (the
// map's colour or the rasterised colour) and its rasterised colour.
inline __m128i litPair(const LitProgram& prog, __m128i in, __m128i ras)
{
    const __m128i r0 = prog.passInput ? in : finish(prog.op[0], in, _mm_setzero_si128());
    if (prog.oneStage)
        return prog.shortForm ? litShortStage<true>(prog.op[1], prog.plain[1], prog.in[0], ras, r0)
                              : litStage(prog.op[1], prog.plain[1], prog.in[0], ras, r0);
    if (prog.shortForm)
    {
        const __m128i r1 = litShortStage<false>(prog.op[1], prog.plain[1], prog.in[0], ras, r0);
        return litShortStage<true>(prog.op[2], prog.plain[2], prog.in[1], r0, r1);
    }
    const __m128i r1 = litStage(prog.op[1], prog.plain[1], prog.in[0], ras, r0);
    return litStage(prog.op[2], prog.plain[2], prog.in[1], r0, r1);
}

} // namespace

void litBuildLookup(LitProgram& prog)
{
    prog.lookup = false;
    if (prog.map)
        return;
    // Every constant the stages read the same for both pixels of a pair:
    // then a component's result depends on its own input alone.
    auto same = [](const int16_t* v) { return memcmp(v, v + 4, 4 * sizeof(int16_t)) == 0; };
    for (const TwoMapProgram::Op& op : prog.op)
        if (!same(op.neg) || !same(op.bias) || !same(op.mul) || !same(op.half) || !same(op.lo) || !same(op.hi))
            return;
    for (const auto& stage : prog.in)
        for (const LitProgram::Operand& o : stage)
            if (!same(o.mx) || !same(o.my) || !same(o.k))
                return;
    // Values v and v + 1 as the two pixels of a pair, every component alike.
    for (int v = 0; v < 256; v += 2)
    {
        const __m128i ras = _mm_setr_epi16(int16_t(v), int16_t(v), int16_t(v), int16_t(v), int16_t(v + 1),
                                           int16_t(v + 1), int16_t(v + 1), int16_t(v + 1));
        __m128i src[4];
        pairsToComponents(litPair(prog, ras, ras), _mm_setzero_si128(), src);
        for (int k = 0; k < 4; ++k)
        {
            alignas(16) int32_t c[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(c), src[k]);
            prog.results[k][v] = c[0];
            prog.results[k][v + 1] = c[1];
        }
    }
    prog.lookup = true;
}

void litFour(const LitProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4])
{
    const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
    auto attr = [&](int k) { return _mm_add_ps(_mm_set1_ps(rowBase[k]), _mm_mul_ps(_mm_set1_ps(dAdx[k]), fi)); };
    // The rasterised colour: times w, rounded to the nearest, clamped to
    // 0..255, then as the two pixel pairs' lanes.
    __m128i ras[2];
    {
        const __m128 invW = attr(prog.invWAttr);
        const __m128 w = _mm_and_ps(_mm_cmpneq_ps(invW, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), invW));
        __m128i comp[4];
        for (int k = 0; k < 4; ++k)
        {
            __m128 v = _mm_mul_ps(attr(prog.colAttr + k), w);
            v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1.0f)), _mm_set1_ps(256.0f));
            const __m128 f = _mm_add_ps(v, _mm_set1_ps(0.5f));
            const __m128i iv = _mm_cvttps_epi32(f);
            comp[k] = _mm_add_epi32(iv, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(iv), f)));
        }
        const __m128i byte16 = _mm_set1_epi16(255);
        const __m128i rg = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(comp[0], comp[1]), _mm_setzero_si128()), byte16);
        const __m128i ba = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(comp[2], comp[3]), _mm_setzero_si128()), byte16);
        const __m128i rb = _mm_unpacklo_epi16(rg, ba), ga = _mm_unpackhi_epi16(rg, ba);
        ras[0] = _mm_unpacklo_epi16(rb, ga);
        ras[1] = _mm_unpackhi_epi16(rb, ga);
    }
    // The first stage's input: the map's colour at the coordinate divided
    // by q, as the general path divides it, or the rasterised colour.
    __m128i in[2] = {ras[0], ras[1]};
    if (prog.map)
    {
        const __m128 q = attr(prog.attr + 2);
        const __m128 iq = _mm_and_ps(_mm_cmpneq_ps(q, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), q));
        const __m128 s = _mm_mul_ps(attr(prog.attr), iq), t = _mm_mul_ps(attr(prog.attr + 1), iq);
        const __m128 st[2] = {_mm_unpacklo_ps(s, t), _mm_unpackhi_ps(s, t)};
        for (int n = 0; n < 2; ++n)
            in[n] = prog.clamp ? sampleLinearPair16<true>(*prog.map, st[n]) : sampleLinearPair16<false>(*prog.map, st[n]);
    }
    pairsToComponents(litPair(prog, in[0], ras[0]), litPair(prog, in[1], ras[1]), src);
}

#if GFX_WIDE_KERNELS
bool wideKernelsAvailable()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

namespace {

// The steps above on both pixel pairs at once: a 256-bit vector holds the
// first pair's eight lanes, then the second's. Every step works within its
// 128-bit half, as the pair steps do.
#define GFX_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

GFX_WIDE __m256i ld2(const int16_t* p)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

GFX_WIDE __m256i finish2(const TwoMapProgram::Op& op, __m256i d, __m256i lerp)
{
    const __m256i neg = ld2(op.neg);
    __m256i v = _mm256_add_epi16(d, _mm256_sub_epi16(_mm256_xor_si256(lerp, neg), neg));
    v = _mm256_mullo_epi16(_mm256_add_epi16(v, ld2(op.bias)), ld2(op.mul));
    const __m256i half = ld2(op.half);
    v = _mm256_or_si256(_mm256_and_si256(half, _mm256_srai_epi16(v, 1)), _mm256_andnot_si256(half, v));
    return _mm256_min_epi16(_mm256_max_epi16(v, ld2(op.lo)), ld2(op.hi));
}

// A wide constant: both halves alike, read as one 256-bit operand.
GFX_WIDE __m256i ldw(const int16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// finish2 from the wide constants.
GFX_WIDE __m256i finishW(const WideOp& op, __m256i d, __m256i lerp)
{
    const __m256i neg = ldw(op.neg);
    __m256i v = _mm256_add_epi16(d, _mm256_sub_epi16(_mm256_xor_si256(lerp, neg), neg));
    v = _mm256_mullo_epi16(_mm256_add_epi16(v, ldw(op.bias)), ldw(op.mul));
    const __m256i half = ldw(op.half);
    v = _mm256_or_si256(_mm256_and_si256(half, _mm256_srai_epi16(v, 1)), _mm256_andnot_si256(half, v));
    return _mm256_min_epi16(_mm256_max_epi16(v, ldw(op.lo)), ldw(op.hi));
}

GFX_WIDE __m256i lerp2(__m256i a, __m256i b, __m256i c)
{
    const __m256i cf = _mm256_add_epi16(c, _mm256_srli_epi16(c, 7));
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), cf)),
                                         _mm256_mullo_epi16(b, cf));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

GFX_WIDE __m256i operand2(const LitProgram::Operand& o, __m256i x, __m256i y)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(x, ld2(o.mx)), _mm256_and_si256(y, ld2(o.my))), ld2(o.k));
}

// litStage or, with Short, litShortStage<true> where YB is set and
// litShortStage<false> where it is not.
template <bool Short, bool YB>
GFX_WIDE __m256i litStage2(const TwoMapProgram::Op& op, bool plain, const LitProgram::Operand* in, __m256i x, __m256i y)
{
    __m256i d, l;
    if constexpr (Short)
    {
        const __m256i b = YB ? _mm256_or_si256(_mm256_and_si256(y, ld2(in[1].my)), ld2(in[1].k))
                             : _mm256_or_si256(_mm256_and_si256(x, ld2(in[1].mx)), ld2(in[1].k));
        const __m256i c = _mm256_or_si256(_mm256_and_si256(x, ld2(in[2].mx)), ld2(in[2].k));
        d = ld2(in[3].k);
        l = lerp2(ld2(in[0].k), b, c);
    }
    else
    {
        d = operand2(in[3], x, y);
        l = lerp2(operand2(in[0], x, y), operand2(in[1], x, y), operand2(in[2], x, y));
    }
    if (!plain)
        return finish2(op, d, l);
    const __m256i neg = ld2(op.neg);
    const __m256i v = _mm256_add_epi16(d, _mm256_sub_epi16(_mm256_xor_si256(l, neg), neg));
    return _mm256_min_epi16(_mm256_max_epi16(v, ld2(op.lo)), ld2(op.hi));
}

// wrapDirect on both pairs' coordinates.
template <bool Clamp>
GFX_WIDE __m256i wrap2(__m256i c, __m256i andMask, __m256i last)
{
    c = _mm256_and_si256(c, andMask);
    if constexpr (!Clamp)
        return c;
    c = _mm256_andnot_si256(_mm256_srai_epi32(c, 31), c);
    const __m256i over = _mm256_cmpgt_epi32(c, last);
    return _mm256_or_si256(_mm256_andnot_si256(over, c), _mm256_and_si256(over, last));
}

// The constants sampleLinear4 steps with.
struct SampleConsts
{
    __m256 half, low, high, scale;
    __m256i one, top, w256, byte;
};

GFX_WIDE SampleConsts sampleConsts()
{
    return {_mm256_set1_ps(0.5f),  _mm256_set1_ps(-1048576.0f), _mm256_set1_ps(1048576.0f), _mm256_set1_ps(256.0f),
            _mm256_set1_epi32(1), _mm256_set1_epi32(255),       _mm256_set1_epi16(256),      _mm256_set1_epi16(255)};
}

// sampleLinearPair16 for both pairs: st holds (s, t) of pixels 0 and 1,
// then of 2 and 3. The eight texels of each pair's upper rows are fetched
// by one gather, those of the lower rows by another.
template <bool Clamp>
GFX_WIDE __m256i sampleLinear4(const TexSampler::Level& lv, __m256 st, const SampleConsts& k)
{
    const __m256 size = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(lv.size));
    const __m256 uv = _mm256_sub_ps(_mm256_mul_ps(st, size), k.half);
    const __m256 c = _mm256_min_ps(_mm256_max_ps(uv, k.low), k.high);
    // The texel below: c rounded down (exact within the clamp).
    const __m256 fi = _mm256_round_ps(c, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m256i i = _mm256_cvttps_epi32(fi);
    const __m256i andMask = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lv.mask)));
    const __m256i last = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lv.last)));
    const __m256i lo = wrap2<Clamp>(i, andMask, last);
    const __m256i hi = wrap2<Clamp>(_mm256_add_epi32(i, k.one), andMask, last);
    __m256i f = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(c, fi), k.scale));
    f = _mm256_min_epi32(f, k.top);
    // Each pixel's u (then v) weight, a byte of its 32-bit lane, spread over
    // its four 16-bit lanes.
    const __m256i fu = _mm256_shuffle_epi8(f, _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 8, -1, 8, -1, 8, -1, 8, -1, 0, -1, 0,
                                                               -1, 0, -1, 0, -1, 8, -1, 8, -1, 8, -1, 8, -1));
    const __m256i fv = _mm256_shuffle_epi8(f, _mm256_setr_epi8(4, -1, 4, -1, 4, -1, 4, -1, 12, -1, 12, -1, 12, -1, 12, -1, 4, -1,
                                                               4, -1, 4, -1, 4, -1, 12, -1, 12, -1, 12, -1, 12, -1));
    const __m256i ifu = _mm256_sub_epi16(k.w256, fu), ifv = _mm256_sub_epi16(k.w256, fv);
    // Per pair: the columns in the order lo of pixel 0, lo of 1, hi of 0,
    // hi of 1, and each pixel's upper and lower row times the row length in
    // the same order (the low 32 bits of the products).
    const __m256i cols =
        _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i rowLen = _mm256_set1_epi32(lv.w);
    const __m256i rowLo = _mm256_shuffle_epi32(_mm256_mullo_epi32(lo, rowLen), _MM_SHUFFLE(3, 1, 3, 1));
    const __m256i rowHi = _mm256_shuffle_epi32(_mm256_mullo_epi32(hi, rowLen), _MM_SHUFFLE(3, 1, 3, 1));
    const int* tx = reinterpret_cast<const int*>(lv.texels);
    // Each pair's texels widened: the lo texels of both pixels, and the hi
    // ones.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i upT = _mm256_i32gather_epi32(tx, _mm256_add_epi32(cols, rowLo), 4);
    const __m256i dnT = _mm256_i32gather_epi32(tx, _mm256_add_epi32(cols, rowHi), 4);
    const __m256i up0 = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(upT, zero), ifu),
                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(upT, zero), fu));
    const __m256i dn0 = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dnT, zero), ifu),
                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(dnT, zero), fu));
    const __m256i byte = k.byte;
    const __m256i h = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(up0, 8), ifv),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(dn0, 8), fv));
    const __m256i l = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(up0, byte), ifv),
                                       _mm256_mullo_epi16(_mm256_and_si256(dn0, byte), fv));
    const __m256i sum = _mm256_add_epi16(h, _mm256_srli_epi16(l, 8));
    // (sum >> 8) + bit 7 of sum: half of (sum >> 7), rounded up.
    return _mm256_avg_epu16(_mm256_srli_epi16(sum, 7), zero);
}

template <bool Clamp>
GFX_WIDE __m256i sampleLinear4(const TexSampler::Level& lv, __m256 st)
{
    return sampleLinear4<Clamp>(lv, st, sampleConsts());
}

// program for both pairs; Plain: prog.plain, known where the kernel is
// picked.
template <bool Plain>
GFX_WIDE __m256i program2(const TwoMapProgram& prog, __m256i t0, __m256i t1)
{
    const __m256i byte = _mm256_set1_epi16(255);
    if constexpr (Plain)
    {
        // The first stage passes the first map's colour (0..255) on as it
        // is, the second's result is its blend as it is, and the last blends
        // from zero: the register times that blend, scaled and clamped.
        const __m256i alpha = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
        const __m256i c1 = _mm256_or_si256(_mm256_andnot_si256(alpha, t1), ldw(prog.wideCAlpha1));
        __m256i r1 = lerp2(ldw(prog.wideA1), ldw(prog.wideB1), c1);
        if (prog.plainSum)
        {
            const WideOp& mid = prog.wideOp[1];
            r1 = _mm256_and_si256(
                _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(r1, ldw(prog.wideD1)), ldw(mid.lo)), ldw(mid.hi)), byte);
        }
        const __m256i cf = _mm256_add_epi16(r1, _mm256_srli_epi16(r1, 7));
        const __m256i l = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t0, cf), _mm256_set1_epi16(128)), 8);
        const WideOp& op = prog.wideOp[2];
        return _mm256_min_epi16(_mm256_max_epi16(_mm256_mullo_epi16(l, ldw(op.mul)), ldw(op.lo)), ldw(op.hi));
    }
    const __m256i r0 = finishW(prog.wideOp[0], t0, _mm256_setzero_si256());
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i c1 = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, t1), ldw(prog.wideCAlpha1));
    const __m256i r1 = finishW(prog.wideOp[1], ldw(prog.wideD1), lerp2(ldw(prog.wideA1), ldw(prog.wideB1), c1));
    return finishW(prog.wideOp[2], ldw(prog.wideD2),
                   lerp2(ldw(prog.wideA2), _mm256_and_si256(r0, byte), _mm256_and_si256(r1, byte)));
}

// The coordinate of the map whose s, t and q start at attribute base, as
// (s, t) of pixels 0 and 1, then of 2 and 3, divided by q as litFour
// divides it.
GFX_WIDE __m256 mapCoords(const float* rowBase, const float* dAdx, __m128 fi, int base)
{
    auto attr = [&](int k) { return _mm_add_ps(_mm_set1_ps(rowBase[k]), _mm_mul_ps(_mm_set1_ps(dAdx[k]), fi)); };
    const __m128 q = attr(base + 2);
    const __m128 iq = _mm_and_ps(_mm_cmpneq_ps(q, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), q));
    const __m128 s = _mm_mul_ps(attr(base), iq), t = _mm_mul_ps(attr(base + 1), iq);
    return _mm256_set_m128(_mm_unpackhi_ps(s, t), _mm_unpacklo_ps(s, t));
}

// The rasterised colour channel whose red is attribute colAttr at the four
// pixels i..i + 3 (fi), as the two pixel pairs' lanes, as litFour finds it:
// two components at a time, red and green, then blue and alpha, side by side.
GFX_WIDE __m256i rasterised4(const float* rowBase, const float* dAdx, __m128 fi, int invWAttr, int colAttr)
{
    auto attr = [&](int k) { return _mm_add_ps(_mm_set1_ps(rowBase[k]), _mm_mul_ps(_mm_set1_ps(dAdx[k]), fi)); };
    const __m128 invW = attr(invWAttr);
    const __m128 w4 = _mm_and_ps(_mm_cmpneq_ps(invW, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), invW));
    const __m256 w = _mm256_set_m128(w4, w4);
    __m256i comp[2];
    for (int k = 0; k < 2; ++k)
    {
        __m256 v = _mm256_mul_ps(_mm256_set_m128(attr(colAttr + 2 * k + 1), attr(colAttr + 2 * k)), w);
        v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1.0f)), _mm256_set1_ps(256.0f));
        const __m256 f = _mm256_add_ps(v, _mm256_set1_ps(0.5f));
        const __m256i iv = _mm256_cvttps_epi32(f);
        comp[k] = _mm256_add_epi32(iv, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(iv), f, _CMP_GT_OQ)));
    }
    // Per half, the four pixels' two components as 16-bit lanes (red,
    // then green; blue, then alpha), clamped.
    const __m256i byte16 = _mm256_set1_epi16(255);
    const __m256i both = _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(comp[0], comp[1]), _mm256_setzero_si256()), byte16);
    // both: red (lo half, lanes 0..3), blue (lanes 4..7) | green, alpha.
    const __m128i rb = _mm256_castsi256_si128(both), ga = _mm256_extracti128_si256(both, 1);
    const __m128i rbga0 = _mm_unpacklo_epi16(rb, ga), rbga1 = _mm_unpackhi_epi16(rb, ga);
    // rbga0: r0 g0 r1 g1 r2 g2 r3 g3; rbga1: b0 a0 b1 a1 ...
    const __m128i p0 = _mm_unpacklo_epi32(rbga0, rbga1), p1 = _mm_unpackhi_epi32(rbga0, rbga1);
    return _mm256_set_m128i(p1, p0);
}

// A map's colour for both pairs through the program's swap table, as the
// general combiner reads each component from the sample's swapped one.
GFX_WIDE __m256i swapped(const GrassProgram& prog, int m, __m256i t)
{
    if (!prog.swap[m])
        return t;
    return _mm256_shuffle_epi8(t, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prog.wideSwap[m])));
}

// A masked plant's map m sampled at st, through its swap table.
GFX_WIDE __m256i sampleMap(const GrassProgram& prog, int m, __m256 st, const SampleConsts& k)
{
    return swapped(prog, m,
                   prog.clamp[m] ? sampleLinear4<true>(*prog.map[m], st, k) : sampleLinear4<false>(*prog.map[m], st, k));
}

GFX_WIDE __m256i sampleMap(const GrassProgram& prog, int m, __m256 st)
{
    return sampleMap(prog, m, st, sampleConsts());
}

// A masked plant's stage from its two sources.
// operand2 from the wide constants.
GFX_WIDE __m256i operandW(const WideOperand& o, __m256i x, __m256i y)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(x, ldw(o.mx)), _mm256_and_si256(y, ldw(o.my))), ldw(o.k));
}

// A masked plant's stage from its operands a, b, c (read only where the
// lerp is not zero) and d.
GFX_WIDE __m256i grassStageOf(const GrassProgram& prog, int s, __m256i a, __m256i b, __m256i c, __m256i d)
{
    const WideOp& op = prog.wideOp[s];
    if (!prog.lerpZero[s])
    {
        const __m256i l = lerp2(a, b, c);
        if (!prog.plain[s])
            return finishW(op, d, l);
        const __m256i neg = ldw(op.neg);
        const __m256i v = _mm256_add_epi16(d, _mm256_sub_epi16(_mm256_xor_si256(l, neg), neg));
        return _mm256_min_epi16(_mm256_max_epi16(v, ldw(op.lo)), ldw(op.hi));
    }
    if (!prog.plain[s])
        return finishW(op, d, _mm256_setzero_si256());
    return _mm256_min_epi16(_mm256_max_epi16(d, ldw(op.lo)), ldw(op.hi));
}

// (litStage2's steps on the wide constants.)
GFX_WIDE __m256i grassStage(const GrassProgram& prog, int s, __m256i x, __m256i y)
{
    const WideOperand* in = prog.wideIn[s];
    if (prog.lerpZero[s])
        return grassStageOf(prog, s, x, x, x, operandW(in[3], x, y));
    return grassStageOf(prog, s, operandW(in[0], x, y), operandW(in[1], x, y), operandW(in[2], x, y),
                        operandW(in[3], x, y));
}

// A plain stage (GrassProgram::plain) from its lerp and d.
GFX_WIDE __m256i grassPlain(const WideOp& op, __m256i d, __m256i l)
{
    const __m256i neg = ldw(op.neg);
    const __m256i v = _mm256_add_epi16(d, _mm256_sub_epi16(_mm256_xor_si256(l, neg), neg));
    return _mm256_min_epi16(_mm256_max_epi16(v, ldw(op.lo)), ldw(op.hi));
}

// The three stages in the short form (GrassProgram::shortForm) from the
// rasterised colour and the first two maps' colours: each operand of the
// first two stages one source masked, or its constant.
GFX_WIDE __m256i grassShortStages(const GrassProgram& prog, __m256i ras, __m256i t0, __m256i t1)
{
    const WideOperand* in = prog.wideIn[0];
    const __m256i r0 = grassPlain(prog.wideOp[0], ldw(in[3].k),
                                  lerp2(_mm256_and_si256(ras, ldw(in[0].mx)), ldw(in[1].k), _mm256_and_si256(t0, ldw(in[2].my))));
    in = prog.wideIn[1];
    const __m256i r1 = grassPlain(prog.wideOp[1], ldw(in[3].k),
                                  lerp2(ldw(in[0].k), _mm256_and_si256(r0, ldw(in[1].my)), _mm256_and_si256(t1, ldw(in[2].mx))));
    const WideOp& op = prog.wideOp[2];
    return _mm256_min_epi16(_mm256_max_epi16(operandW(prog.wideIn[2][3], t1, r1), ldw(op.lo)), ldw(op.hi));
}

} // namespace

[[gnu::target("avx2")]] void twoMapFourWide(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i,
                                            __m128i src[4])
{
    const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
    __m256i t[2];
    const __m256 st0 = mapCoords(rowBase, dAdx, fi, prog.attr[0]);
    const __m256 st1 = prog.attr[1] == prog.attr[0] ? st0 : mapCoords(rowBase, dAdx, fi, prog.attr[1]);
    t[0] = prog.clamp[0] ? sampleLinear4<true>(*prog.map[0], st0) : sampleLinear4<false>(*prog.map[0], st0);
    t[1] = prog.clamp[1] ? sampleLinear4<true>(*prog.map[1], st1) : sampleLinear4<false>(*prog.map[1], st1);
    const __m256i out = prog.plain ? program2<true>(prog, t[0], t[1]) : program2<false>(prog, t[0], t[1]);
    pairsToComponents(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1), src);
}

[[gnu::target("avx2")]] void litFourWide(const LitProgram& prog, const float* rowBase, const float* dAdx, int i,
                                         __m128i src[4])
{
    const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
    if (prog.lookup)
    {
        // The rasterised colour as rasterised4 finds it (the same steps lane
        // by lane, two components side by side), clamped to 0..255 in 32-bit
        // lanes, and each component's results looked up.
        auto attr = [&](int k) { return _mm_add_ps(_mm_set1_ps(rowBase[k]), _mm_mul_ps(_mm_set1_ps(dAdx[k]), fi)); };
        const __m128 invW = attr(prog.invWAttr);
        const __m128 w4 = _mm_and_ps(_mm_cmpneq_ps(invW, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), invW));
        const __m256 w = _mm256_set_m128(w4, w4);
        const int* table = prog.results[0];
        for (int k = 0; k < 2; ++k)
        {
            const int c = prog.colAttr + 2 * k;
            __m256 v = _mm256_mul_ps(_mm256_set_m128(attr(c + 1), attr(c)), w);
            v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1.0f)), _mm256_set1_ps(256.0f));
            const __m256 f = _mm256_add_ps(v, _mm256_set1_ps(0.5f));
            const __m256i iv = _mm256_cvttps_epi32(f);
            __m256i comp = _mm256_add_epi32(iv, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(iv), f, _CMP_GT_OQ)));
            comp = _mm256_min_epi32(_mm256_max_epi32(comp, _mm256_setzero_si256()), _mm256_set1_epi32(255));
            // Component 2k's table, then 2k + 1's.
            comp = _mm256_add_epi32(comp, _mm256_setr_epi32(512 * k, 512 * k, 512 * k, 512 * k, 512 * k + 256,
                                                             512 * k + 256, 512 * k + 256, 512 * k + 256));
            const __m256i res = _mm256_i32gather_epi32(table, comp, 4);
            src[2 * k] = _mm256_castsi256_si128(res);
            src[2 * k + 1] = _mm256_extracti128_si256(res, 1);
        }
        return;
    }
    const __m256i ras = rasterised4(rowBase, dAdx, fi, prog.invWAttr, prog.colAttr);
    __m256i in = ras;
    if (prog.map)
    {
        const __m256 st = mapCoords(rowBase, dAdx, fi, prog.attr);
        in = prog.clamp ? sampleLinear4<true>(*prog.map, st) : sampleLinear4<false>(*prog.map, st);
    }
    const __m256i r0 = prog.passInput ? in : finish2(prog.op[0], in, _mm256_setzero_si256());
    __m256i out;
    if (prog.oneStage)
        out = prog.shortForm ? litStage2<true, true>(prog.op[1], prog.plain[1], prog.in[0], ras, r0)
                             : litStage2<false, false>(prog.op[1], prog.plain[1], prog.in[0], ras, r0);
    else if (prog.shortForm)
    {
        const __m256i r1 = litStage2<true, false>(prog.op[1], prog.plain[1], prog.in[0], ras, r0);
        out = litStage2<true, true>(prog.op[2], prog.plain[2], prog.in[1], r0, r1);
    }
    else
    {
        const __m256i r1 = litStage2<false, false>(prog.op[1], prog.plain[1], prog.in[0], ras, r0);
        out = litStage2<false, false>(prog.op[2], prog.plain[2], prog.in[1], r0, r1);
    }
    pairsToComponents(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1), src);
}

namespace {

// Attribute k at eight pixels fi along a row.
GFX_WIDE __m256 attr8(const float* rowBase, const float* dAdx, __m256 fi, int k)
{
    return _mm256_add_ps(_mm256_set1_ps(rowBase[k]), _mm256_mul_ps(_mm256_set1_ps(dAdx[k]), fi));
}

// The attributes of eight pixels along a row.
struct RowAttrs
{
    const float* rowBase;
    const float* dAdx;
    __m256 fi;
    [[gnu::target("avx2"), gnu::always_inline]] __m256 operator()(int k) const { return attr8(rowBase, dAdx, fi, k); }
};

// The attributes of eight pixels of one triangle on any of its rows: pixel
// j's row starts at (rowT + dAdy * fy[j]), as attrStep steps a row's base
// from rowT (the attributes at the first column, before the row's step),
// and the pixel is fi[j] columns along it.
struct LaneAttrs
{
    const float* rowT;
    const float* dAdy;
    const float* dAdx;
    __m256 fy, fi;
    [[gnu::target("avx2"), gnu::always_inline]] __m256 operator()(int k) const
    {
        const __m256 row = _mm256_add_ps(_mm256_set1_ps(rowT[k]), _mm256_mul_ps(_mm256_set1_ps(dAdy[k]), fy));
        return _mm256_add_ps(row, _mm256_mul_ps(_mm256_set1_ps(dAdx[k]), fi));
    }
};

// Eight pixels' (s, t) of the map whose s, t and q start at attribute base,
// divided by q as mapCoords divides them: pixels 0..3 in lo, 4..7 in hi,
// each laid out as mapCoords lays out its four.
template <class At>
GFX_WIDE void mapCoords8(const At& at, int base, __m256& lo, __m256& hi)
{
    const __m256 q = at(base + 2);
    const __m256 iq = _mm256_and_ps(_mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_NEQ_UQ), _mm256_div_ps(_mm256_set1_ps(1.0f), q));
    const __m256 s = _mm256_mul_ps(at(base), iq), t = _mm256_mul_ps(at(base + 1), iq);
    const __m256 a = _mm256_unpacklo_ps(s, t), b = _mm256_unpackhi_ps(s, t);
    lo = _mm256_permute2f128_ps(a, b, 0x20);
    hi = _mm256_permute2f128_ps(a, b, 0x31);
}

GFX_WIDE void mapCoords8(const float* rowBase, const float* dAdx, __m256 fi, int base, __m256& lo, __m256& hi)
{
    mapCoords8(RowAttrs{rowBase, dAdx, fi}, base, lo, hi);
}

// Eight pixels' rasterised colour components (0..255 unclamped below -1
// or above 256: as rasterised4 rounds them), one component per vector of
// 32-bit lanes, pixels 0..7 in order.
template <class At>
GFX_WIDE void rasterisedComponents8(const At& at, int invWAttr, int colAttr, __m256i comp[4])
{
    const __m256 invW = at(invWAttr);
    const __m256 w = _mm256_and_ps(_mm256_cmp_ps(invW, _mm256_setzero_ps(), _CMP_NEQ_UQ), _mm256_div_ps(_mm256_set1_ps(1.0f), invW));
    for (int k = 0; k < 4; ++k)
    {
        __m256 v = _mm256_mul_ps(at(colAttr + k), w);
        v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1.0f)), _mm256_set1_ps(256.0f));
        const __m256 f = _mm256_add_ps(v, _mm256_set1_ps(0.5f));
        const __m256i iv = _mm256_cvttps_epi32(f);
        comp[k] = _mm256_add_epi32(iv, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(iv), f, _CMP_GT_OQ)));
    }
}

// Eight pixels' results as the two pixel pairs' lanes hold them (pixels
// 0..3 in out[0], 4..7 in out[1]), clamped to 0..255 and turned to one
// component per vector, pixels in order in 32-bit lanes: pairsToComponents
// on both halves at once.
GFX_WIDE void components8(const __m256i out[2], __m256i src[4])
{
    const __m256i byte16 = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    // Pixels 0, 1 and 4, 5 in x; 2, 3 and 6, 7 in y.
    const __m256i x = _mm256_min_epi16(_mm256_max_epi16(_mm256_permute2x128_si256(out[0], out[1], 0x20), zero), byte16);
    const __m256i y = _mm256_min_epi16(_mm256_max_epi16(_mm256_permute2x128_si256(out[0], out[1], 0x31), zero), byte16);
    const __m256i v0 = _mm256_unpacklo_epi16(x, y), v1 = _mm256_unpackhi_epi16(x, y);
    const __m256i w0 = _mm256_unpacklo_epi16(v0, v1), w1 = _mm256_unpackhi_epi16(v0, v1);
    src[0] = _mm256_unpacklo_epi16(w0, zero), src[1] = _mm256_unpackhi_epi16(w0, zero);
    src[2] = _mm256_unpacklo_epi16(w1, zero), src[3] = _mm256_unpackhi_epi16(w1, zero);
}

GFX_WIDE void rasterisedComponents8(const float* rowBase, const float* dAdx, __m256 fi, int invWAttr, int colAttr,
                                    __m256i comp[4])
{
    rasterisedComponents8(RowAttrs{rowBase, dAdx, fi}, invWAttr, colAttr, comp);
}

// Eight pixels' rasterised colour as rasterised4 gives it for pixels 0..3
// (ras[0]) and 4..7 (ras[1]).
template <class At>
GFX_WIDE void rasterisedPairs8(const At& at, int invWAttr, int colAttr, __m256i ras[2])
{
    // Each component times w, rounded to the nearest and clamped to 0..255
    // as rasterisedComponents8 and the clamp after it give it: v + 0.5
    // clamped and then truncated (NaN to 0, as max gives its second operand
    // then).
    const __m256 invW = at(invWAttr);
    const __m256 w = _mm256_and_ps(_mm256_cmp_ps(invW, _mm256_setzero_ps(), _CMP_NEQ_UQ), _mm256_div_ps(_mm256_set1_ps(1.0f), invW));
    __m256i comp[4];
    for (int k = 0; k < 4; ++k)
    {
        const __m256 f = _mm256_add_ps(_mm256_mul_ps(at(colAttr + k), w), _mm256_set1_ps(0.5f));
        comp[k] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(f, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
    }
    const __m256i rg = _mm256_packs_epi32(comp[0], comp[1]);
    const __m256i ba = _mm256_packs_epi32(comp[2], comp[3]);
    const __m256i t0 = _mm256_unpacklo_epi16(rg, ba), t1 = _mm256_unpackhi_epi16(rg, ba);
    const __m256i u0 = _mm256_unpacklo_epi16(t0, t1), u1 = _mm256_unpackhi_epi16(t0, t1);
    ras[0] = _mm256_permute2x128_si256(u0, u1, 0x20);
    ras[1] = _mm256_permute2x128_si256(u0, u1, 0x31);
}

} // namespace

[[gnu::target("avx2")]] void litEightWide(const LitProgram& prog, const float* rowBase, const float* dAdx, int i,
                                          __m256i src[4])
{
    const __m256 fi = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    __m256i comp[4];
    rasterisedComponents8(rowBase, dAdx, fi, prog.invWAttr, prog.colAttr, comp);
    if (prog.lookup)
    {
        for (int k = 0; k < 4; ++k)
        {
            const __m256i c = _mm256_min_epi32(_mm256_max_epi32(comp[k], _mm256_setzero_si256()), _mm256_set1_epi32(255));
            src[k] = _mm256_i32gather_epi32(prog.results[k], c, 4);
        }
        return;
    }
    // As the two pixel pairs' lanes: pixels 0..3 in rasLo, 4..7 in rasHi.
    const __m256i byte16 = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    const __m256i rg = _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(comp[0], comp[1]), zero), byte16);
    const __m256i ba = _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(comp[2], comp[3]), zero), byte16);
    const __m256i t0 = _mm256_unpacklo_epi16(rg, ba), t1 = _mm256_unpackhi_epi16(rg, ba);
    const __m256i u0 = _mm256_unpacklo_epi16(t0, t1), u1 = _mm256_unpackhi_epi16(t0, t1);
    const __m256i ras[2] = {_mm256_permute2x128_si256(u0, u1, 0x20), _mm256_permute2x128_si256(u0, u1, 0x31)};
    __m256i in[2] = {ras[0], ras[1]};
    if (prog.map)
    {
        __m256 st[2];
        mapCoords8(rowBase, dAdx, fi, prog.attr, st[0], st[1]);
        for (int n = 0; n < 2; ++n)
            in[n] = prog.clamp ? sampleLinear4<true>(*prog.map, st[n]) : sampleLinear4<false>(*prog.map, st[n]);
    }
    __m256i out[2];
    for (int n = 0; n < 2; ++n)
    {
        const __m256i r0 = prog.passInput ? in[n] : finish2(prog.op[0], in[n], zero);
        if (prog.oneStage)
            out[n] = prog.shortForm ? litStage2<true, true>(prog.op[1], prog.plain[1], prog.in[0], ras[n], r0)
                                    : litStage2<false, false>(prog.op[1], prog.plain[1], prog.in[0], ras[n], r0);
        else if (prog.shortForm)
        {
            const __m256i r1 = litStage2<true, false>(prog.op[1], prog.plain[1], prog.in[0], ras[n], r0);
            out[n] = litStage2<true, true>(prog.op[2], prog.plain[2], prog.in[1], r0, r1);
        }
        else
        {
            const __m256i r1 = litStage2<false, false>(prog.op[1], prog.plain[1], prog.in[0], ras[n], r0);
            out[n] = litStage2<false, false>(prog.op[2], prog.plain[2], prog.in[1], r0, r1);
        }
    }
    // pairsToComponents on both halves: pixels 0, 1 and 4, 5 in x, 2, 3
    // and 6, 7 in y.
    const __m256i x = _mm256_min_epi16(_mm256_max_epi16(_mm256_permute2x128_si256(out[0], out[1], 0x20), zero), byte16);
    const __m256i y = _mm256_min_epi16(_mm256_max_epi16(_mm256_permute2x128_si256(out[0], out[1], 0x31), zero), byte16);
    const __m256i v0 = _mm256_unpacklo_epi16(x, y), v1 = _mm256_unpackhi_epi16(x, y);
    const __m256i w0 = _mm256_unpacklo_epi16(v0, v1), w1 = _mm256_unpackhi_epi16(v0, v1);
    src[0] = _mm256_unpacklo_epi16(w0, zero), src[1] = _mm256_unpackhi_epi16(w0, zero);
    src[2] = _mm256_unpacklo_epi16(w1, zero), src[3] = _mm256_unpackhi_epi16(w1, zero);
}

namespace {

// litStage2 from the repeated constants; stage s (1 or 2) reads in.
template <bool Short, bool YB>
GFX_WIDE __m256i litStage8(const LitProgram& prog, int s, const LitWide::Operand* in, __m256i x, __m256i y)
{
    const LitWide& w = prog.w;
    __m256i b, c;
    if constexpr (Short)
    {
        b = YB ? _mm256_or_si256(_mm256_and_si256(y, ldw(in[1].my)), ldw(in[1].k))
               : _mm256_or_si256(_mm256_and_si256(x, ldw(in[1].mx)), ldw(in[1].k));
        c = _mm256_or_si256(_mm256_and_si256(x, ldw(in[2].mx)), ldw(in[2].k));
    }
    else
        b = operandW(in[1], x, y), c = operandW(in[2], x, y);
    // lerp2; a zero a adds nothing (its product is zero).
    const __m256i cf = _mm256_add_epi16(c, _mm256_srli_epi16(c, 7));
    __m256i sum = _mm256_mullo_epi16(b, cf);
    if (!w.aZero[s])
    {
        const __m256i a = Short ? ldw(in[0].k) : operandW(in[0], x, y);
        sum = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), cf)), sum);
    }
    const __m256i l = _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
    if (w.lerpOnly[s])
        return l;
    const LitWide::Op& op = w.op[s];
    const __m256i d = Short ? ldw(in[3].k) : operandW(in[3], x, y);
    const __m256i neg = ldw(op.neg);
    __m256i v = _mm256_add_epi16(d, _mm256_sub_epi16(_mm256_xor_si256(l, neg), neg));
    if (!prog.plain[s])
    {
        v = _mm256_mullo_epi16(_mm256_add_epi16(v, ldw(op.bias)), ldw(op.mul));
        const __m256i half = ldw(op.half);
        v = _mm256_or_si256(_mm256_and_si256(half, _mm256_srai_epi16(v, 1)), _mm256_andnot_si256(half, v));
    }
    return _mm256_min_epi16(_mm256_max_epi16(v, ldw(op.lo)), ldw(op.hi));
}

// The stage shapes litFourWide tells apart.
enum class LitShape
{
    OneShort,
    OneLong,
    TwoShort,
    TwoLong
};

// litFourWide's steps on eight pixels from column i, the pixel pairs in the
// order (0, 1 | 4, 5) and (2, 3 | 6, 7), so that packing the two results
// puts the eight pixels in order: each pixel's four bytes, red first.
template <bool Map, bool Clamp, LitShape Shape>
[[gnu::target("avx2")]] __m256i litEight(const LitProgram& prog, const float* rowBase, const float* dAdx, int i)
{
    const __m256 fi = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    // The rasterised colour, times w and rounded to the nearest as
    // rasterisedComponents8 does, clamped to 0..255: v + 0.5 clamped and
    // then truncated is the clamped rounding of v (NaN included, to 0).
    const __m256 invW = attr8(rowBase, dAdx, fi, prog.invWAttr);
    const __m256 w = _mm256_and_ps(_mm256_cmp_ps(invW, _mm256_setzero_ps(), _CMP_NEQ_UQ), _mm256_div_ps(_mm256_set1_ps(1.0f), invW));
    __m256i comp[4];
    for (int k = 0; k < 4; ++k)
    {
        const __m256 f = _mm256_add_ps(_mm256_mul_ps(attr8(rowBase, dAdx, fi, prog.colAttr + k), w), _mm256_set1_ps(0.5f));
        comp[k] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(f, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
    }
    const __m256i rg = _mm256_packs_epi32(comp[0], comp[1]), ba = _mm256_packs_epi32(comp[2], comp[3]);
    const __m256i t0 = _mm256_unpacklo_epi16(rg, ba), t1 = _mm256_unpackhi_epi16(rg, ba);
    const __m256i ras[2] = {_mm256_unpacklo_epi16(t0, t1), _mm256_unpackhi_epi16(t0, t1)};
    __m256i in[2] = {ras[0], ras[1]};
    if constexpr (Map)
    {
        const __m256 q = attr8(rowBase, dAdx, fi, prog.attr + 2);
        const __m256 iq = _mm256_and_ps(_mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_NEQ_UQ), _mm256_div_ps(_mm256_set1_ps(1.0f), q));
        const __m256 s = _mm256_mul_ps(attr8(rowBase, dAdx, fi, prog.attr), iq);
        const __m256 t = _mm256_mul_ps(attr8(rowBase, dAdx, fi, prog.attr + 1), iq);
        in[0] = sampleLinear4<Clamp>(*prog.map, _mm256_unpacklo_ps(s, t));
        in[1] = sampleLinear4<Clamp>(*prog.map, _mm256_unpackhi_ps(s, t));
    }
    __m256i out[2];
    for (int n = 0; n < 2; ++n)
    {
        __m256i r0 = in[n];
        if (!prog.passInput)
        {
            // finish2 with a zero lerp: the input through the operation.
            const LitWide::Op& op = prog.w.op[0];
            __m256i v = _mm256_mullo_epi16(_mm256_add_epi16(r0, ldw(op.bias)), ldw(op.mul));
            const __m256i half = ldw(op.half);
            v = _mm256_or_si256(_mm256_and_si256(half, _mm256_srai_epi16(v, 1)), _mm256_andnot_si256(half, v));
            r0 = _mm256_min_epi16(_mm256_max_epi16(v, ldw(op.lo)), ldw(op.hi));
        }
        if constexpr (Shape == LitShape::OneShort)
            out[n] = litStage8<true, true>(prog, 1, prog.w.in[0], ras[n], r0);
        else if constexpr (Shape == LitShape::OneLong)
            out[n] = litStage8<false, false>(prog, 1, prog.w.in[0], ras[n], r0);
        else if constexpr (Shape == LitShape::TwoShort)
            out[n] = litStage8<true, true>(prog, 2, prog.w.in[1], r0, litStage8<true, false>(prog, 1, prog.w.in[0], ras[n], r0));
        else
            out[n] = litStage8<false, false>(prog, 2, prog.w.in[1], r0, litStage8<false, false>(prog, 1, prog.w.in[0], ras[n], r0));
    }
    return _mm256_packus_epi16(out[0], out[1]);
}

template <bool Map, bool Clamp>
auto litEightFor(LitShape shape) -> decltype(&litEight<Map, Clamp, LitShape::OneShort>)
{
    switch (shape)
    {
    case LitShape::OneShort: return &litEight<Map, Clamp, LitShape::OneShort>;
    case LitShape::OneLong: return &litEight<Map, Clamp, LitShape::OneLong>;
    case LitShape::TwoShort: return &litEight<Map, Clamp, LitShape::TwoShort>;
    default: return &litEight<Map, Clamp, LitShape::TwoLong>;
    }
}

} // namespace

void litPrepareWide(LitProgram& prog)
{
    LitWide& w = prog.w;
    for (int s = 0; s < 3; ++s)
        widenOp(prog.op[s], w.op[s]);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k)
            widenOperand(prog.in[s][k], w.in[s][k]);
    auto zero = [](const int16_t* v) {
        for (int k = 0; k < 8; ++k)
            if (v[k])
                return false;
        return true;
    };
    for (int s = 0; s < 3; ++s)
    {
        w.aZero[s] = w.lerpOnly[s] = false;
        if (s == 0)
            continue;
        const LitProgram::Operand* in = prog.in[s - 1];
        const TwoMapProgram::Op& op = prog.op[s];
        w.aZero[s] = zero(in[0].mx) && zero(in[0].my) && zero(in[0].k);
        // The lerp lies within 0..255: added to zero and clamped to a range
        // holding 0..255 it is the result.
        bool holds = true;
        for (int k = 0; k < 8; ++k)
            holds = holds && op.lo[k] <= 0 && op.hi[k] >= 255;
        w.lerpOnly[s] = prog.plain[s] && holds && zero(op.neg) && zero(in[3].mx) && zero(in[3].my) && zero(in[3].k);
    }
    const LitShape shape = prog.oneStage ? (prog.shortForm ? LitShape::OneShort : LitShape::OneLong)
                                         : (prog.shortForm ? LitShape::TwoShort : LitShape::TwoLong);
    w.eight = !prog.map   ? litEightFor<false, false>(shape)
              : prog.clamp ? litEightFor<true, true>(shape)
                           : litEightFor<true, false>(shape);
}

[[gnu::target("avx2")]] void grassFourWide(const GrassProgram& prog, const float* rowBase, const float* dAdx, int i,
                                           __m128i src[4])
{
    const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
    const __m256i ras = rasterised4(rowBase, dAdx, fi, prog.invWAttr, prog.colAttr);
    // Each coordinate divided once, however many maps read it.
    const __m256 st0 = mapCoords(rowBase, dAdx, fi, prog.attr[0]);
    const __m256 st1 = prog.attr[1] == prog.attr[0] ? st0 : mapCoords(rowBase, dAdx, fi, prog.attr[1]);
    const __m256i t0 = sampleMap(prog, 0, st0), t1 = sampleMap(prog, 1, st1);
    __m256i t2 = t1;
    if (prog.map[2])
        t2 = sampleMap(prog, 2, prog.attr[2] == prog.attr[1] ? st1
                       : prog.attr[2] == prog.attr[0] ? st0
                                                      : mapCoords(rowBase, dAdx, fi, prog.attr[2]));
    const __m256i r0 = grassStage(prog, 0, ras, t0);
    const __m256i r1 = grassStage(prog, 1, t1, r0);
    const __m256i out = grassStage(prog, 2, t2, r1);
    pairsToComponents(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1), src);
}

namespace {

// twoMapEightWide for the program's clamping and form: both halves written
// out, so that the program's constants are read where they are used
// rather than copied aside for a loop over the halves.
template <bool Clamp0, bool Clamp1, bool Plain>
GFX_WIDE void twoMapEight(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i, __m256i src[4])
{
    const __m256 fi = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    __m256 st0[2], st1[2];
    mapCoords8(rowBase, dAdx, fi, prog.attr[0], st0[0], st0[1]);
    if (prog.attr[1] == prog.attr[0])
        st1[0] = st0[0], st1[1] = st0[1];
    else
        mapCoords8(rowBase, dAdx, fi, prog.attr[1], st1[0], st1[1]);
    const TexSampler::Level& map0 = *prog.map[0];
    const TexSampler::Level& map1 = *prog.map[1];
    const SampleConsts k = sampleConsts();
    __m256i out[2];
    out[0] = program2<Plain>(prog, sampleLinear4<Clamp0>(map0, st0[0], k), sampleLinear4<Clamp1>(map1, st1[0], k));
    out[1] = program2<Plain>(prog, sampleLinear4<Clamp0>(map0, st0[1], k), sampleLinear4<Clamp1>(map1, st1[1], k));
    components8(out, src);
}

} // namespace

[[gnu::target("avx2")]] void twoMapEightWide(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i,
                                             __m256i src[4])
{
    switch (int(prog.clamp[0]) | int(prog.clamp[1]) << 1 | int(prog.plain) << 2)
    {
    case 0: return twoMapEight<false, false, false>(prog, rowBase, dAdx, i, src);
    case 1: return twoMapEight<true, false, false>(prog, rowBase, dAdx, i, src);
    case 2: return twoMapEight<false, true, false>(prog, rowBase, dAdx, i, src);
    case 3: return twoMapEight<true, true, false>(prog, rowBase, dAdx, i, src);
    case 4: return twoMapEight<false, false, true>(prog, rowBase, dAdx, i, src);
    case 5: return twoMapEight<true, false, true>(prog, rowBase, dAdx, i, src);
    case 6: return twoMapEight<false, true, true>(prog, rowBase, dAdx, i, src);
    default: return twoMapEight<true, true, true>(prog, rowBase, dAdx, i, src);
    }
}

namespace {

// grassEightWide's steps on four of the pixels: each map's coordinate,
// the rasterised colour as rasterised4 gives it. Short: prog.shortForm,
// whose first two maps clamp where Clamp0 and Clamp1 are set.
template <bool Short, bool Clamp0, bool Clamp1>
GFX_WIDE __m256i grassHalf(const GrassProgram& prog, __m256 st0, __m256 st1, __m256 st2, __m256i ras, const SampleConsts& k)
{
    if constexpr (Short)
        return grassShortStages(prog, ras, sampleLinear4<Clamp0>(*prog.map[0], st0, k),
                                sampleLinear4<Clamp1>(*prog.map[1], st1, k));
    const __m256i t0 = sampleMap(prog, 0, st0, k), t1 = sampleMap(prog, 1, st1, k);
    const __m256i t2 = prog.map[2] ? sampleMap(prog, 2, st2, k) : t1;
    const __m256i r0 = grassStage(prog, 0, ras, t0);
    const __m256i r1 = grassStage(prog, 1, t1, r0);
    return grassStage(prog, 2, t2, r1);
}

// grassEightWide's steps on the attributes at (grassHalf's Short, Clamp0
// and Clamp1).
template <class At, bool Short, bool Clamp0 = false, bool Clamp1 = false>
GFX_WIDE void grassEight(const GrassProgram& prog, const At& at, __m256i src[4])
{
    __m256i ras[2];
    rasterisedPairs8(at, prog.invWAttr, prog.colAttr, ras);
    // Each coordinate divided once, however many maps read it.
    __m256 st[3][2];
    mapCoords8(at, prog.attr[0], st[0][0], st[0][1]);
    if (prog.attr[1] == prog.attr[0])
        st[1][0] = st[0][0], st[1][1] = st[0][1];
    else
        mapCoords8(at, prog.attr[1], st[1][0], st[1][1]);
    const int third = !prog.map[2] || prog.attr[2] == prog.attr[1] ? 1 : prog.attr[2] == prog.attr[0] ? 0 : 2;
    if (prog.map[2] && third == 2)
        mapCoords8(at, prog.attr[2], st[2][0], st[2][1]);
    const SampleConsts k = sampleConsts();
    __m256i out[2];
    out[0] = grassHalf<Short, Clamp0, Clamp1>(prog, st[0][0], st[1][0], st[third][0], ras[0], k);
    out[1] = grassHalf<Short, Clamp0, Clamp1>(prog, st[0][1], st[1][1], st[third][1], ras[1], k);
    components8(out, src);
}

template <class At>
GFX_WIDE void grassEightFor(const GrassProgram& prog, const At& at, __m256i src[4])
{
    if (!prog.shortForm)
        return grassEight<At, false>(prog, at, src);
    switch (int(prog.clamp[0]) | int(prog.clamp[1]) << 1)
    {
    case 0: return grassEight<At, true, false, false>(prog, at, src);
    case 1: return grassEight<At, true, true, false>(prog, at, src);
    case 2: return grassEight<At, true, false, true>(prog, at, src);
    default: return grassEight<At, true, true, true>(prog, at, src);
    }
}

} // namespace

[[gnu::target("avx2")]] void grassEightWide(const GrassProgram& prog, const float* rowBase, const float* dAdx, int i,
                                            __m256i src[4])
{
    const __m256 fi = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    grassEightFor(prog, RowAttrs{rowBase, dAdx, fi}, src);
}

[[gnu::target("avx2")]] void grassEightLanes(const GrassProgram& prog, const float* rowT, const float* dAdy,
                                             const float* dAdx, __m256 fy, __m256 fi, __m256i src[4])
{
    grassEightFor(prog, LaneAttrs{rowT, dAdy, dAdx, fy, fi}, src);
}
#endif

} // namespace gfxi
#endif
