// The combiner program most of a frame's textured pixels run, as a fixed
// sequence of vector steps: two bilinear maps, the first kept in a register,
// the second blending two constants, then the register times that blend.
#pragma once

#include "platform/gfx/gfxInternal.h"

#ifdef __SSE2__
#include <emmintrin.h>

namespace gfxi {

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
};

// The results of the program for the four pixels at columns i..i + 3 of a
// row whose attributes at column i are rowBase + dAdx * i, one component per
// vector (0..255), as the general combiner gives them.
void twoMapFour(const TwoMapProgram& prog, const float* rowBase, const float* dAdx, int i, __m128i src[4]);

} // namespace gfxi
#endif
