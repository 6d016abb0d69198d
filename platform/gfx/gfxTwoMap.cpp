// The two-map combiner program in vector steps. Each step is the general
// combiner's for the same stage (the same 16-bit lane arithmetic, the same
// sampling), with the register file kept in vectors and every constant
// operand read once: the bytes are the general path's.
#include "platform/gfx/gfxTwoMap.h"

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
    const __m128i zero = _mm_setzero_si128(), byte16 = _mm_set1_epi16(255);
    const __m128i c01 = _mm_min_epi16(_mm_max_epi16(program(prog, t[0][0], t[1][0]), zero), byte16);
    const __m128i c23 = _mm_min_epi16(_mm_max_epi16(program(prog, t[0][1], t[1][1]), zero), byte16);
    // One component per vector.
    const __m128i t0 = _mm_unpacklo_epi16(c01, c23), t1 = _mm_unpackhi_epi16(c01, c23);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    src[0] = _mm_unpacklo_epi16(u0, zero), src[1] = _mm_unpackhi_epi16(u0, zero);
    src[2] = _mm_unpacklo_epi16(u1, zero), src[3] = _mm_unpackhi_epi16(u1, zero);
}

} // namespace gfxi
#endif
