// State of the host graphics processor, shared by its source files.
#pragma once

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxStats.h"

#include <vector>

namespace gfxi {

// The pixel kernels (span shading, the fixed combiner programs, the screen
// passes and copies) are built twice where the compiler can: for the x86-64
// baseline and for processors with AVX2, the loader picking one by the
// processor it runs on. The code is the same SSE2 either way; the AVX2 build
// takes the three-operand instruction forms (no register copies before each
// step) and widens the compiler's own loops. Integer lanes and single
// floats without contraction give the same bytes on both. A build that
// only checks (ENGINE_GFX_ONE_BUILD, the sanitizer build) makes one.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__AVX2__) && \
    !defined(ENGINE_GFX_ONE_BUILD)
#define GFX_KERNEL [[gnu::target_clones("avx2", "default")]]
#else
#define GFX_KERNEL
#endif
// Kernels written for AVX2 beside their baseline form, taken where the
// processor has it (and the rasteriser's option allows).
#if defined(__GNUC__) && defined(__x86_64__)
#define GFX_WIDE_KERNELS 1
#else
#define GFX_WIDE_KERNELS 0
#endif

const int kEfbWidth = 640;
const int kEfbHeight = 528;

struct AttrFmt
{
    uint8_t count = 1;
    uint8_t type = GFX_F32;
    uint8_t frac = 0;
};

struct Array
{
    const uint8_t* base = nullptr;
    uint32_t stride = 0;
    uint8_t order = GFX_BE;
};

struct TexGen
{
    uint8_t type = GFX_TG_MTX2x4;
    uint8_t src = GFX_TG_TEX0;
    uint8_t mtx = GFX_IDENTITY;
    uint8_t normalize = 0;
    uint8_t postMtx = GFX_PTIDENTITY;
};

struct Chan
{
    bool enable = false;
    uint8_t ambSrc = GFX_SRC_REG;
    uint8_t matSrc = GFX_SRC_VTX;
    uint8_t lightMask = 0;
    uint8_t diffFn = GFX_DF_NONE;
    uint8_t attnFn = GFX_AF_NONE;
    gfxColor amb = {0, 0, 0, 0};
    gfxColor mat = {255, 255, 255, 255};
};

struct TevStage
{
    uint8_t texCoord, texMap, channel;
    uint8_t ca, cb, cc, cd;
    uint8_t aa, ab, ac, ad;
    uint8_t cop, cbias, cscale, cclamp, cout;
    uint8_t aop, abias, ascale, aclamp, aout;
    uint8_t kcsel, kasel;
    uint8_t rasSwap, texSwap;
};

struct State
{
    // vertices
    uint8_t vtxDesc[GFX_VA_COUNT];
    AttrFmt vtxFmt[GFX_MAX_VTXFMT][GFX_VA_COUNT];
    Array arrays[GFX_VA_COUNT];

    // matrices: 64 rows shared by position and texture matrices, normal
    // matrices per position row, 64 rows of post-transform matrices
    float xfMem[64][4];
    float nrmMem[64][3][3];
    float postMem[64][4];
    uint32_t currentMtx;
    float proj[6];
    int projType;

    // viewport and scissor
    float vpLeft, vpTop, vpWidth, vpHeight, vpNear, vpFar;
    int scLeft, scTop, scRight, scBottom; // right, bottom exclusive
    int scOffX, scOffY;

    // lighting
    gfxLightObj lights[8];
    Chan chans[4]; // COLOR0, COLOR1, ALPHA0, ALPHA1
    uint32_t numChans;

    // texture coordinates
    TexGen texGens[GFX_MAX_TEXCOORD];
    uint32_t numTexGens;

    // textures
    gfxTexObj texMaps[GFX_MAX_TEXMAP];
    bool texMapLoaded[GFX_MAX_TEXMAP];
    uint16_t tlut[GFX_MAX_TLUT][256]; // decoded entries, host order
    uint8_t tlutFmt[GFX_MAX_TLUT];

    // combiner
    TevStage stages[GFX_MAX_TEVSTAGE];
    uint32_t numStages;
    int16_t tevRegs[4][4]; // PREV, REG0..2, as loaded
    gfxColor kColors[4];
    uint8_t swapTables[4][4];

    // pixel operations
    int cullMode;
    bool zCompare, zUpdate;
    int zFunc;
    bool zBeforeTex;
    uint8_t alphaComp0, alphaRef0, alphaOp, alphaComp1, alphaRef1;
    int blendMode, blendSrc, blendDst, logicOp;
    bool colorUpdate, alphaUpdate;
    bool dstAlphaOn;
    uint8_t dstAlpha;
    bool dither;
    int pixelFormat;
    int fogType;
    float fogStart, fogEnd, fogNear, fogFar;
    gfxColor fogColor;

    // copies
    gfxColor clearColor;
    uint32_t clearZ;
    uint16_t dispSrc[4];
    uint16_t dispDstW, dispDstH;
    float dispYScale;
    uint32_t dispLines;
    bool vFilter;
    uint8_t vFilterCoef[7];
    uint16_t texSrc[4];
    uint16_t texDstW, texDstH;
    int texDstFmt;
    bool texBox;

    // embedded frame buffer: 24 bits of colour (format dependent) and depth
    std::vector<uint32_t> color;
    std::vector<uint32_t> depth;

    // display list recording; the vertex layout as the list being recorded
    // has declared it (vertex sizes of recorded primitives are checked on it)
    uint8_t recDesc[GFX_VA_COUNT];
    AttrFmt recFmt[GFX_MAX_VTXFMT][GFX_VA_COUNT];
    uint8_t* dlBuf;
    uint32_t dlSize, dlPos;
    bool dlRecording, dlOverflow;
    int dlCallDepth;
};

extern State g;

// Bounds of the pixels covered with alpha updates on (gfxGetAlphaBounds), in
// frame-buffer coordinates; empty when left >= right.
struct Bounds
{
    int left, top, right, bottom;
};

// Vertex stream of the primitive being sent (gfxBegin .. gfxEnd).
struct Stream
{
    bool open = false;
    uint8_t prim = 0;
    uint8_t fmt = 0;
    uint32_t count = 0;
    std::vector<uint8_t> bytes;
};

// What the processor keeps beside the GX state: the stream being sent, the
// commands received (gfxGetCommandCount), the pixel work since the program
// started and at the end of the last frame, and the bounds of the pixels
// covered with alpha updates on (gfxGetAlphaBounds), in frame-buffer
// coordinates, empty when left >= right.
struct WorkState
{
    Stream stream;
    uint64_t commandCount = 0;
    gfxStats stats = {};
    gfxStats statsAtFrame = {};
    gfxStats frameStats = {};
    Bounds alphaBounds = {0, 0, 0, 0};
};
extern WorkState g_work;

// Size in bytes of one vertex of the format under a descriptor.
uint32_t vertexSize(const uint8_t* desc, const AttrFmt (*fmts)[GFX_VA_COUNT], uint32_t fmt);
// Decodes and draws a primitive whose vertex data (big-endian stream form)
// starts at data; returns the bytes consumed. stateKept: the primitive
// follows the last one drawn with no command between them (the next
// primitive of a display list), so the state both read is the same.
uint32_t drawPrimitive(uint8_t prim, uint32_t fmt, uint32_t count, const uint8_t* data, uint32_t avail,
                       bool stateKept = false);

// A vertex after transform and lighting, in clip space.
struct ClipVertex
{
    float pos[4]; // clip x, y, z, w
    float col[2][4]; // colour channels, 0..255
    float tex[GFX_MAX_TEXCOORD][3]; // s, t, q; only the generated ones (g.numTexGens) are set
};

// Resolves the state for the pixel loop; called before each primitive is
// rasterised (state cannot change within one). stateKept: no command came
// since the last call (drawPrimitive's), so only the decoded textures and
// the options may have moved.
void preparePixels(bool stateKept = false);
// Triangles' covered pixels shaded in spans of four (on, the default) or a
// pair at a time (the reference the spans are checked against); returns the
// setting it replaces. Takes effect at the next primitive.
bool setSpanShading(bool on);
// The AVX2 kernels taken where the processor has them (on, the default) or
// the baseline ones everywhere; returns the setting it replaces. Takes
// effect at the next primitive.
bool setWideKernels(bool on);
// Whether the AVX2 kernels run now: the setting above, and the processor.
bool wideKernelsOn();
void rasterTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
// Where a vertex lies, found once for every triangle that reads it.
struct VertexPlace
{
    static const uint32_t kNotFinite = 0x100;
    uint32_t outside; // not zero: outside some clipping plane, or kNotFinite
    float x, y; // on the screen, where inside every plane
    float iw; // 1 / w, where inside every plane
};
// rasterTriangle for a triangle that triangleMayShow let through and whose
// vertices all lie inside every clipping plane (their places' outside is
// zero): finite, not clipped and not culled, it goes straight to the screen,
// at the places' positions.
void rasterShownTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const VertexPlace& pa,
                         const VertexPlace& pb, const VertexPlace& pc);
void placeVertex(const ClipVertex& v, VertexPlace& place);
// placeVertex for each of n vertices.
void placeVertices(const ClipVertex* v, VertexPlace* place, uint32_t n);
// False where rasterTriangle surely draws no pixel of the triangle, found
// from the clip positions and places alone (the rest of the vertices is not
// read): a position not finite, the triangle clipped away or culled, or no
// pixel of the frame and the scissor under it.
bool triangleMayShow(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const VertexPlace& pa,
                     const VertexPlace& pb, const VertexPlace& pc);
// Two triangles drawn one after the other, as rasterTriangle draws them;
// where they make a flat rectangle facing the screen, as one rectangle.
void rasterTrianglePair(const ClipVertex& a0, const ClipVertex& b0, const ClipVertex& c0, const ClipVertex& a1,
                        const ClipVertex& b1, const ClipVertex& c1);
// Draws the small triangles rasterTriangle keeps while several threads
// shade (drawn together at the primitive's end); nothing else draws or reads
// the frame buffer while some are kept.
void drawKeptTriangles();
void rasterLine(const ClipVertex& a, const ClipVertex& b);
void rasterPoint(const ClipVertex& a);

// A loaded texture map made ready for sampling within one primitive: its
// levels decoded, their sizes, and per axis a mask where wrapping is a mask
// (a repeating power-of-two size), else -1.
struct TexSampler
{
    struct Level
    {
        const uint32_t* texels; // 8-bit RGBA, red in the low byte
        int w, h;
        // Every texel's alpha is 255: so is every sample's, filtered or not.
        bool opaque;
        int maskS, maskT;
        // Where both axes wrap by mask or clamp (direct), per axis s, t, and
        // s, t again (two pixels sample side by side): the size as a float,
        // the mask (all bits when clamping) and the last texel; the wrapped
        // coordinate is the masked one clamped to 0..last.
        bool direct;
        alignas(16) float size[4];
        alignas(16) int mask[4];
        alignas(16) int last[4];
    };
    Level level[11];
    int levels;
    uint8_t wrapS, wrapT, minFilter, magFilter;
    bool minLinear, magLinear; // texels blended within a level when minifying, magnifying
};
void prepareSampler(int map, TexSampler& out);
// sampleWith (gfxSample.h) samples a prepared map.
gfxColor decodeTexel(const gfxTexObj& obj, int level, int x, int y);
bool texHasMips(int map);
// Empties the decoded-texture cache: loaded maps decode their texels again at
// their next sample; forget also drops every entry (at initialisation).
void invalidateTextures(bool forget);
// Marks for checking the decoded textures whose texel memory overlaps the
// bytes at start, which were just written.
void invalidateTextureRange(const void* start, size_t bytes);
// A copy out of the frame buffer writes a texture's level 0 and, where the
// cache holds that texture decoded (its memory at dest, w x h, in the copy's
// format, which only RGBA8 decodes to the copy's own components), the
// decoded texels beside it: decodedTexelsForCopy gives them (w a row), or
// null, before the copy; copiedTexels, after it, marks the written memory
// as invalidateTextureRange does and takes the texels the copy decoded as
// those of the texel memory it left (opaque: every alpha 255).
uint32_t* decodedTexelsForCopy(const void* dest, int w, int h, int format);
void copiedTexels(const void* dest, size_t bytes, bool opaque);
// Whether each of the n texels (8-bit RGBA, alpha in the top byte) has alpha 255.
bool alphaAllFull(const uint32_t* texels, size_t n);
// A number that moves whenever the decoded texels of loaded maps may change
// or move (entries added or dropped, invalidations, palettes changed).
uint64_t textureEpoch();
void levelSize(const gfxTexObj& obj, int level, int* w, int* h);

// Frame buffer pixel access in the current format.
void readPixel(uint32_t raw, int out[4]);
uint32_t encodePixel(const int rgba[4], int x, int y, uint32_t old, bool colorMask, bool alphaMask);

// The shading threads (gfxThreads.h): runs job(share, shares, thread, ctx)
// once for every share 0 .. shares - 1, each on whichever thread claims it
// first (thread 0 the caller, up to shadingThreads() - 1), and returns when
// all are done. What a share does must not depend on the thread that runs
// it; with one thread the caller runs them all in order.
using ShareJob = void (*)(int share, int shares, int thread, void* ctx);
void runShares(ShareJob job, void* ctx, int shares);
int shadingThreads();
// Jobs queued with queueShares run while the caller goes on: share i draws
// rows rowFirst[i] .. rowFirst[i + 1] - 1 of the frame (empty when the first
// is not below the second) and starts once every share of the job queued
// before whose rows meet those is done, so each row sees the jobs in order.
// Returns the job's number (0: it ran at once, one thread shading or too many
// shares); at most kQueuedJobs are queued, a further one waits for the
// oldest. sharesDone tells whether a job is done, waitShares runs and waits
// for it and those before it. finishShares (which runShares calls first)
// runs and waits for every queued job and then calls the done(doneCtx) last
// given, once, on the calling thread. Until a job is done nothing it reads
// may change, nor anything it writes be read.
const int kQueuedJobs = 4;
uint64_t queueShares(ShareJob job, void* ctx, int shares, const int64_t* rowFirst, void (*done)(void*),
                     void* doneCtx);
bool sharesDone(uint64_t number);
void waitShares(uint64_t number);
void finishShares();
// runShares for a job that neither reads nor writes what queued jobs do
// (the frame, the plans): it runs while they go on.
void runSharesBesideQueued(ShareJob job, void* ctx, int shares);
// Shares a job is cut into per thread: more than one, so that threads that
// start late or run slowly leave their part to the others.
const int kSharesPerThread = 3;

// Cuts rows 0 .. rows - 1, whose estimated work is work[row], into bands
// consecutive bands of about the same work: band n is rows first[n] ..
// first[n + 1] - 1 (first[0] = 0, first[bands] = rows; a band may be empty).
// Rows without work (or with none anywhere) are cut by their count.
void splitRowsByWork(const float* work, int rows, int bands, int* first);

// Runs body(first, end) over the rows 0 .. rows - 1 in bands of whole rows,
// one a shading thread, for passes whose rows are independent of each other
// (copies, clears); short passes run on the calling thread alone.
template <class Body>
void shareRows(int rows, Body&& body)
{
    if (rows < 64 || shadingThreads() <= 1)
    {
        body(0, rows);
        return;
    }
    struct Ctx
    {
        Body* body;
        int rows;
    } ctx = {&body, rows};
    runShares(
        [](int share, int shares, int, void* p) {
            const Ctx& c = *static_cast<const Ctx*>(p);
            (*c.body)(int(int64_t(c.rows) * share / shares), int(int64_t(c.rows) * (share + 1) / shares));
        },
        &ctx, shadingThreads() * kSharesPerThread);
}

// Display-list recording helpers.
bool recording();
void recordBytes(const void* p, uint32_t n);
[[noreturn]] void notRecordable(const char* what);

} // namespace gfxi

// Every state command passes here (and is counted) before it acts. The
// shading threads may still be drawing what was sent before: they read the
// plans queued with it, which a command leaves alone (a changed state makes
// a new plan at the next primitive), and otherwise only the scissor, the fog
// and the frame, whose commands wait for them first.
#define GFX_CHECK_NOT_RECORDING(name)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        ++gfxi::g_work.commandCount;                                                                                   \
        if (gfxi::g.dlRecording)                                                                                       \
            gfxi::notRecordable(name);                                                                                 \
    } while (0)
