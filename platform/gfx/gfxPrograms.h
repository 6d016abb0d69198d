// The combiner programs most of a frame's pixels run, each as a fixed
// sequence of vector steps with its constants resolved once per primitive,
// in place of the general combiner's stage-by-stage walk over a register
// file in memory. Two programs: the two-map blend (two bilinear maps, the
// first kept in a register, the second blending two constants, then the
// register times that blend) and the lit material (a map's colour or the
// rasterised colour, a lighting stage over the rasterised colour, and the
// two multiplied; or one stage over a map's colour and the rasterised
// colour, as a map modulated by the shaded colour). Each gives the general
// combiner's bytes: the same lane arithmetic in the same order, the same
// sampling. Both have an AVX2 form beside the baseline one, taken where the
// processor has it.
#pragma once

#include "platform/gfx/gfxInternal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#if GFX_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace gfxi {

// A stage's operation constants (TwoMapProgram::Op) and an operand's masks
// and constant (LitProgram::Operand) with each eight-lane vector twice, as
// the AVX2 kernels take them: a 256-bit operand read straight from memory
// in place of a broadcast before every use.
struct WideOp
{
    alignas(32) int16_t neg[16], bias[16], mul[16], half[16], lo[16], hi[16];
};
struct WideOperand
{
    alignas(32) int16_t mx[16], my[16], k[16];
};

struct LitProgram;

#if GFX_WIDE_KERNELS
// The lit program's constants as its eight-pixel kernel reads them (widened
// as above), and the kernel for the program's form, picked once per program
// (litPrepareWide).
struct LitWide
{
    using Op = WideOp;
    using Operand = WideOperand;
    Op op[3];
    Operand in[2][4];
    // Per stage: its a is the constant zero (the lerp is b x c alone); its
    // operation is plain with d zero, nothing subtracted and a range holding
    // 0..255 (the result is the lerp as it is).
    bool aZero[3], lerpOnly[3];
    // The eight pixels from column i, each as four bytes (red first), the
    // general combiner's result clamped to 0..255.
    __m256i (*eight)(const LitProgram& prog, const float* rowBase, const float* dAdx, int i);
};
#endif

// Everything the program's three stages take, resolved once per primitive.
// Every vector is eight 16-bit lanes: the four components of the first
// pixel of a pair, then of the second, as the combiner's pair register file
// holds them.
struct TwoMapProgram
{
    const TexSampler::Level* map[2];
    bool clamp[2]; // the map clamps (direct level) rather than wrapping by mask
    int attr[2]; // first attribute (s, then t, q) of the coordinate each map is sampled with
    // A stage's result: ((d +- lerp + bias) * mul), halved where half is
    // set, clamped to lo..hi; neg is all ones where the lerp is subtracted.
    struct Op
    {
        alignas(16) int16_t neg[8], bias[8], mul[8], half[8], lo[8], hi[8];
    };
    Op op[3];
    // The first stage passes its map's colour on to the register the last
    // one reads. The second blends its constants a and b by its map's colour
    // components (its alpha lane's factor is the constant cAlpha, zero in the
    // colour lanes) and adds the constant d. The last blends the constant a
    // and the first stage's register by the second's result, and adds d.
    alignas(16) int16_t a1[8], b1[8], cAlpha1[8], d1[8];
    alignas(16) int16_t a2[8], d2[8];
    bool wide; // twoMapFourWide runs it
    // The light-mapped form (twoMapWiden finds it): the first stage passes
    // its map's colour on as it is, the second's result is its blend plus
    // d, clamped (nothing subtracted, added, scaled or halved), and the
    // last is the register times that result (a and d zero, nothing
    // subtracted, added or halved), scaled and clamped.
    bool plain;
    // Of the plain form: the second stage's d is not zero or its range does
    // not hold 0..255, so its sum is clamped and kept to its low byte (else
    // the blend is its result as it is).
    bool plainSum;
    // The constants above as the AVX2 kernels take them (twoMapWiden).
    WideOp wideOp[3];
    alignas(32) int16_t wideA1[16], wideB1[16], wideCAlpha1[16], wideD1[16], wideA2[16], wideD2[16];
};

// Sets prog's wide constants from its others.
void twoMapWiden(TwoMapProgram& prog);

// The results of the program for the four pixels at columns i..i + 3 of a
// row whose attributes at column i are rowBase + dAdx * i, one component per
// vector (0..255), as the general combiner gives them.
void twoMapFour(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4]);

// The lit material's three stages, resolved once per primitive. The first
// passes its input (a bilinear map's colour, or the rasterised colour of
// the channel the program reads) through its operation into a register R0;
// the second writes a register R1 from the rasterised colour and constants
// (the lighting: ambient + (1 - ambient) x lit colour); the last writes the
// result from R0, R1 and constants (R1 x R0). Vectors are eight 16-bit lanes,
// a pixel pair's four components each, as in TwoMapProgram.
struct LitProgram
{
    const TexSampler::Level* map; // the first stage's map, or null: the rasterised colour
    bool clamp; // the map clamps (direct level) rather than wrapping by mask
    int attr; // first attribute (s, then t, q) of the map's coordinate
    int invWAttr; // the attribute 1/w
    int colAttr; // the first attribute (red) of the rasterised colour channel
    bool passInput; // the first stage's operation leaves its input (0..255) as it is
    TwoMapProgram::Op op[3];
    bool plain[3]; // the stage's operation has no bias, scale or halving: d +- lerp, clamped
    // An operand of the second or last stage: the lanes of x where mx is
    // set, of y where my is set, else the constant k (x: the rasterised
    // colour in the second stage, R0 in the last; y: R0 in the second, R1
    // in the last). The masks are 0xFF where the combiner takes an operand's
    // low byte (a, b, c), all ones for d.
    struct Operand
    {
        alignas(16) int16_t mx[8], my[8], k[8];
    };
    Operand in[2][4]; // the second and the last stage's a, b, c, d
    // The disc's lit materials take the short form: a and d constants in
    // both stages, b and c reading x (or a constant) in the second stage,
    // b reading y and c reading x in the last. Each operand is then its
    // constant with at most one source masked in.
    bool shortForm;
    // The program is the second stage alone, its x the rasterised colour and
    // its y R0, the map's colour (shortForm: for that stage alone).
    bool oneStage;
    bool wide; // litFourWide runs it
    // Without a map every component of the result follows from the same
    // component of the rasterised colour alone (the stages work lane by
    // lane): litFourWide looks the results up, worked out once per program
    // for each of the 256 values (litBuildLookup).
    bool lookup;
    alignas(32) int32_t results[4][256];
#if GFX_WIDE_KERNELS
    LitWide w; // set by litPrepareWide
#endif
};

// Works out prog.results and sets prog.lookup where the program has no map
// and treats both pixels of a pair alike; leaves prog.lookup false else.
void litBuildLookup(LitProgram& prog);

// Whether the program's operands take the short form.
bool litShortForm(const LitProgram& prog);

// The masked plant's three stages over two or three bilinear maps and one
// rasterised colour channel, resolved once per primitive: the first writes a
// register R0 from the rasterised colour and its map's colour (the ground
// colour projected onto the plant); the second writes another register R1
// from its map's colour and R0; the last writes the result from its map's
// colour (or the second's sample, where it reads the same map at the same
// coordinate) and R1. A stage whose a and b are zero takes its d alone, as
// the general combiner does. Each map may go through a swap table.
struct GrassProgram
{
    const TexSampler::Level* map[3]; // map[2] null: the last stage reads the second's sample
    bool clamp[3]; // the map clamps (direct level) rather than wrapping by mask
    int attr[3]; // first attribute (s, then t, q) of each map's coordinate
    bool swap[3]; // the map's colour goes through swapBytes (a byte shuffle per pixel pair)
    alignas(16) int8_t swapBytes[3][16];
    int invWAttr; // the attribute 1/w
    int colAttr; // the first attribute (red) of the rasterised colour channel
    TwoMapProgram::Op op[3];
    bool plain[3]; // the stage's operation has no bias, scale or halving
    bool lerpZero[3]; // the stage's a and b are zero: its result is d through its operation
    // Per stage its a, b, c and d over its two sources: x is the rasterised
    // colour, then the second map's colour, then the last stage's map colour;
    // y is the first stage's map colour, then R0, then R1.
    LitProgram::Operand in[3][4];
    // The disc's plants (grassWiden finds it): no swap table, no third map,
    // every stage plain, the last one's lerp zero; the first stage's a reads
    // x alone, its c y alone, its b and d are constants; the second's a and
    // d are constants, its b reads y alone and its c x alone.
    bool shortForm;
    // The operations, operands and swap tables as the AVX2 kernels take
    // them (grassWiden).
    WideOp wideOp[3];
    WideOperand wideIn[3][4];
    alignas(32) int8_t wideSwap[3][32];
};

// Sets prog's wide constants from its others.
void grassWiden(GrassProgram& prog);

// litFour: twoMapFour for the lit material.
void litFour(const LitProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4]);

#if GFX_WIDE_KERNELS
// Whether the processor runs the AVX2 kernels.
bool wideKernelsAvailable();
// litFour on AVX2: both pixel pairs in one vector, the map's texels
// gathered; the same bytes.
[[gnu::visibility("hidden")]] void litFourWide(const LitProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4]);
// litFourWide on eight pixels, columns i..i + 7: one component per vector,
// pixels in order in 32-bit lanes; the same bytes.
[[gnu::visibility("hidden")]] void litEightWide(const LitProgram& prog, const float* rowBase, const float* dAdx, int i, __m256i src[4]);
// Fills prog.w from the prepared program (wide, lookup or not).
void litPrepareWide(LitProgram& prog);
// twoMapFour on AVX2, the same way.
[[gnu::visibility("hidden")]] void twoMapFourWide(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4]);
// The masked plant's program on AVX2 (it has no baseline form: without
// AVX2 the general combiner runs it); the general combiner's bytes.
[[gnu::visibility("hidden")]] void grassFourWide(const GrassProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4]);
// twoMapFourWide and grassFourWide on eight pixels, columns i..i + 7, laid
// out as litEightWide lays them out; the same bytes.
[[gnu::visibility("hidden")]] void twoMapEightWide(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i, __m256i src[4]);
[[gnu::visibility("hidden")]] void grassEightWide(const GrassProgram& prog, const float* rowBase, const float* dAdx, int i, __m256i src[4]);
// grassEightWide on eight pixels of one triangle from any of its rows:
// pixel j's row starts at rowT + dAdy * fy[j] (rowT: the attributes at the
// box's first column before a row's step, as attrStep steps them) and the
// pixel lies fi[j] columns along it; the same bytes. It takes AVX vectors
// by value, so it is declared for AVX2 as it is defined: a caller compiled
// for AVX2 and a declaration without it pass them in different registers
// (clang refuses such a call).
[[gnu::visibility("hidden"), gnu::target("avx2")]] void grassEightLanes(const GrassProgram& prog, const float* rowT,
                                                                        const float* dAdy, const float* dAdx,
                                                                        __m256 fy, __m256 fi, __m256i src[4]);
#endif

// Four pixels' results, two pairs of eight 16-bit lanes (the combiner's
// result register), clamped to 0..255 and turned to one component per
// vector of 32-bit lanes, as the blend and the frame-buffer format take them.
inline void pairsToComponents(__m128i pairA, __m128i pairB, __m128i src[4])
{
    const __m128i zero = _mm_setzero_si128(), byte16 = _mm_set1_epi16(255);
    const __m128i c01 = _mm_min_epi16(_mm_max_epi16(pairA, zero), byte16);
    const __m128i c23 = _mm_min_epi16(_mm_max_epi16(pairB, zero), byte16);
    const __m128i t0 = _mm_unpacklo_epi16(c01, c23), t1 = _mm_unpackhi_epi16(c01, c23);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    src[0] = _mm_unpacklo_epi16(u0, zero), src[1] = _mm_unpackhi_epi16(u0, zero);
    src[2] = _mm_unpacklo_epi16(u1, zero), src[3] = _mm_unpackhi_epi16(u1, zero);
}

} // namespace gfxi
#endif
