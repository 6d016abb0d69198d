// The combiner, prepared: the plan every primitive is drawn with (the
// stages' inputs as slots of one register file, the tests, the writer), the
// plans the shading threads may still draw with, and the share of the rows
// this thread shades.
#pragma once

#include "platform/gfx/gfxPrograms.h"
#include "platform/gfx/gfxWriters.h"

#include <algorithm>

namespace gfxi {

// ---------------------------------------------------------------------------
// The combiner, prepared: every input a stage reads is a slot of one array of
// values, so that a stage is a few loads and arithmetic with no choice left.

// Slots: the four registers (PREV, REG0..2) of four components each, the
// stage's texture colour, its rasterised colour, the constants one, half and
// zero, then each stage's constant colour (alpha in its fourth component).
const int kSlotRegs = 0;
const int kSlotTex = 16;
const int kSlotRas = 20;
const int kSlotOne = 24;
const int kSlotHalf = 28;
const int kSlotZero = 32;
const int kSlotKonst = 36;
const int kNumSlots = kSlotKonst + 4 * GFX_MAX_TEVSTAGE;

// Colour inputs that read an alpha value in all three components.
const uint8_t kAlphaInput[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0};

// Result of a stage: (d +- lerp + bias) * mul >> shift, clamped to lo..hi.
struct StageOp
{
    int sign, bias, mul, shift, lo, hi;

    void set(int op, int b, int scale, bool clamp)
    {
        sign = op == GFX_TEV_SUB ? -1 : 1;
        bias = b == GFX_TB_ADDHALF ? 128 : (b == GFX_TB_SUBHALF ? -128 : 0);
        mul = scale == GFX_CS_SCALE_2 ? 2 : (scale == GFX_CS_SCALE_4 ? 4 : 1);
        shift = scale == GFX_CS_DIVIDE_2 ? 1 : 0;
        lo = clamp ? 0 : -1024;
        hi = clamp ? 255 : 1023;
    }

    int apply(int d, int a, int b, int c) const
    {
        int cf = factor(c);
        int lerp = (a * (256 - cf) + b * cf + 128) >> 8;
        int v = ((d + sign * lerp + bias) * mul) >> shift;
        return v < lo ? lo : (v > hi ? hi : v);
    }
};

// The four results of a stage (three colour components, then alpha) as lanes:
// per lane the negation mask, bias, multiplier, halving mask and clamp bounds
// of its operation.
struct StageLanes
{
    alignas(16) int16_t neg[8], bias[8], mul[8], half[8], lo[8], hi[8];

    void set(int lane, const StageOp& op)
    {
        neg[lane] = int16_t(op.sign < 0 ? -1 : 0);
        bias[lane] = int16_t(op.bias);
        mul[lane] = int16_t(op.mul);
        half[lane] = int16_t(op.shift ? -1 : 0);
        lo[lane] = int16_t(op.lo);
        hi[lane] = int16_t(op.hi);
    }
};

struct StagePlan
{
    int16_t cin[4][3]; // slots of colour inputs a, b, c, d per component
    int16_t ain[4]; // slots of alpha inputs a, b, c, d
    int16_t group[4]; // first slot of the group each colour input reads
    bool alphaIn[4]; // the colour input reads its group's alpha in all three
    bool lerpZero; // inputs a and b are zero: the lerp adds nothing to d
    bool anyAlphaIn; // some alphaIn is set
    bool sameOut; // colour and alpha go to the same register
    int16_t cout, aout; // first slot of the output registers
    StageOp cop, aop;
    StageLanes lanes;
    bool useTex, hasCoord, mips;
    // What the stage puts in its texture slot: nothing (not read), zero (no
    // map), a sample of a map without mipmaps whose first level is direct
    // (wraps by mask or clamps), taken straight from that level, or a sample
    // through the general path.
    enum TexKind : uint8_t
    {
        TexNone,
        TexZero,
        TexDirectLinear,
        TexDirectNearest,
        TexMaskedLinear, // direct, wrapping by mask on both axes
        TexMaskedNearest,
        TexGeneral,
    } texKind;
    uint8_t coordSlot; // the coordinate sampled, GFX_MAX_TEXCOORD for none
    // What it puts in its rasterised slot: nothing, zero, the channel's
    // colour, or the colour through its swap table.
    enum RasKind : uint8_t
    {
        RasNone,
        RasZero,
        RasCopy,
        RasSwap,
    } rasKind;
    uint8_t texMap, texCoord;
    uint8_t texSwap[4];
    bool texSwapIdentity;
    // Offsets in the pair register file: each colour operand's group, the
    // group of its alpha operand, the output registers.
    int16_t pairGroup[4], pairAlpha[4], pairCout, pairAout;
    bool readsTex, readsRas; // an input reads the stage's texture or rasterised colour
    TexSampler sampler;
    int chan; // rasterised colour channel 0 or 1, or -1 for none
    uint8_t rasSwap[4];
    bool rasSwapIdentity;
    // The loaded map's size and level of detail bounds, for the general
    // sampler.
    float mapWidth, mapHeight, lodBias, minLod, maxLod;
};

// Everything the state fixes for the pixel loop, resolved once per primitive.
struct Plan
{
    uint32_t numStages;
    StagePlan stage[GFX_MAX_TEVSTAGE];
    // The constant slots filled; registers as loaded. Every value of the
    // register file lies within -1024..1023: 16 bits, groups of four in 64.
    alignas(16) int16_t slots[kNumSlots];
    alignas(16) int16_t pairRegs[2 * 16]; // the registers' slots as loaded, for both pixels
    // The register groups a pixel must start from their loaded values: those
    // some stage writes and a stage (or the result) reads before a stage has
    // written all of it. The rest keep their loaded values between pixels.
    uint8_t numReset, reset[4];
    bool useChan[2];
    uint32_t numTexGens;
    int attrEnd; // pixels read attributes below it (a whole number of groups of four)
    bool needW; // w is read: by rasterised colours or by fog
    int numCoords; // coordinates some stage samples with, in order
    uint8_t coords[GFX_MAX_TEXCOORD];
    int numAttr;
    bool zCompare, zUpdate, zBeforeTex;
    int zMask;
    bool alphaPass[256];
    bool alphaAll; // every alpha passes
    // The same test for four lanes at once (alphaPasses4): per comparison
    // all-ones lanes where less, equal and greater pass, then its
    // reference; and the operation joining the two.
    alignas(16) int32_t alphaLanes[2][4][4];
    int alphaOp;
    uint64_t alphaKey; // the alpha test the table was built for
    bool fog;
    bool flatCandidate; // no stage samples a map, no fog
    bool spanCandidate; // no fog, every sampled map direct: shaded in spans of four
    // Spans, no depth test (or one without effect), and every sampled stage reading a coordinate
    // through the identity swap: a triangle whose planes allow it (its
    // rasterised colours, where read, the same at every pixel) is sampled
    // along rows and columns (fillSeparable).
    bool separableCandidate;
    PixelPath path;
    WriteState write;
    bool trackAlpha; // primitives drawn with it widen the alpha bounds
#ifdef __SSE2__
    // The program is the two-map blend (twoMapFour) or the lit material
    // (litFour): spans take it.
    bool twoMap, lit;
    TwoMapProgram twoMapProg;
    LitProgram litProg;
    // The masked plant's program (grassFourWide), where the AVX2 kernels run.
    bool grass;
    GrassProgram grassProg;
#endif
};

// How the pipeline runs, for the whole program: covered pixels of triangles
// shaded in spans of four (the default), or a pair at a time; both give the
// same bytes, and tests and benchmarks compare them.
struct RasterOptions
{
    bool spanShading = true;
    bool wideKernels = true;
};
// The plans primitives are drawn with: the one they are prepared with now
// (g_currentPlan below) and those of the batches the shading threads may
// still draw; a new plan goes to one no batch reads. The pipeline's options,
// and whether several threads shade (small triangles are then kept and
// drawn together; set for each primitive).
struct RasterState
{
    Plan plans[kQueuedJobs + 1];
    uint64_t planJob[kQueuedJobs + 1] = {}; // the last job queued with each
    RasterOptions options;
    bool keepSmall = false;
};
extern RasterState g_raster;

// The plan primitives are drawn with: the current one (whichever thread
// sends them: the loading screen draws from a thread of its own), or on a
// shading thread drawing a batch the batch's. Each thread reads it through
// where it is kept for that thread, so that a shading thread never looks at
// the current one. Pointers, so that the pixel loops' stores to the frame
// leave them in registers; the library is loaded with the program, so its
// threads' variables sit at a fixed offset (no lookup call each read).
extern const Plan* g_currentPlan;
[[gnu::tls_model("initial-exec")]] extern constinit thread_local const Plan* const* tPlanAt;

inline const Plan& plan()
{
    return **tPlanAt;
}

// Where the current plan is among the plans.
inline int currentPlan()
{
    return int(g_currentPlan - g_raster.plans);
}

inline const WriteState& writeState()
{
    return plan().write;
}

// The share of the kept primitives that this thread shades: a band of the
// screen's rows (with screenBand; empty when top > bottom), the rows of every
// primitive drawn that fall within it, and where its pixel work is counted
// (the totals themselves on the thread that draws; a worker's own counts,
// added to them once every share is done, in any order: they are sums and a
// box).
struct Share
{
    gfxStats* stats = nullptr; // null: g_work.stats
    Bounds* alpha = nullptr; // null: g_work.alphaBounds
    bool screenBand = false;
    int64_t top = 0, bottom = -1;
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local Share tShare;

// This thread's rows of a primitive's rows py0..py1: all of them, or its
// share's band (empty when lo > hi). Every row belongs to exactly one share.
inline void bandRows(int64_t py0, int64_t py1, int64_t& lo, int64_t& hi)
{
    const Share& sh = tShare;
    lo = py0, hi = py1;
    if (sh.screenBand)
    {
        lo = std::max(lo, sh.top);
        hi = std::min(hi, sh.bottom);
    }
}

inline gfxStats& workStats()
{
    return tShare.stats ? *tShare.stats : g_work.stats;
}


// Two pixels go through the combiner side by side: the register file holds
// each group of four slots as eight 16-bit lanes, the first pixel's four
// components, then the second's.
inline int pairSlot(int slot, int pixel)
{
    return 2 * (slot & ~3) + 4 * pixel + (slot & 3);
}

} // namespace gfxi
