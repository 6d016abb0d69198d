// The fixed combiner programs in vector steps. Each step is the general
// combiner's for the same stage (the same 16-bit lane arithmetic, the same
// sampling, the same rounding of the rasterised colour), with the register
// file kept in vectors and every constant operand read once: the bytes are
// the general path's.
#include "platform/gfx/gfxPrograms.h"

#ifdef __SSE2__
#include "platform/gfx/gfxSample.h"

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

} // namespace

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
    __m128i out[2];
    for (int n = 0; n < 2; ++n)
    {
        const __m128i r0 = prog.passInput ? in[n] : finish(prog.op[0], in[n], _mm_setzero_si128());
        const __m128i r1 = litStage(prog.op[1], prog.plain[1], prog.in[0], ras[n], r0);
        out[n] = litStage(prog.op[2], prog.plain[2], prog.in[1], r0, r1);
    }
    pairsToComponents(out[0], out[1], src);
}

} // namespace gfxi
#endif
