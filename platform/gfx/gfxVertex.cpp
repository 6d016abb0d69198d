// Vertex input of the host graphics processor: the primitive stream, display
// lists, vertex decoding, transform, lighting, texture-coordinate generation
// and primitive assembly.
#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxDiscard.h"
#include "platform/gfx/gfxStats.h"
#include "platform/gfx/gfxThreads.h"

#include "platform/os/os.h"

#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfxi {

uint32_t replayStateCommand(const uint8_t* p, uint32_t avail);

namespace {

uint32_t compSize(uint32_t type)
{
    switch (type)
    {
    case GFX_U8:
    case GFX_S8: return 1;
    case GFX_U16:
    case GFX_S16: return 2;
    default: return 4;
    }
}

uint32_t colorSize(uint32_t type)
{
    switch (type)
    {
    case GFX_RGB565:
    case GFX_RGBA4: return 2;
    case GFX_RGB8:
    case GFX_RGBA6: return 3;
    default: return 4;
    }
}

uint32_t compCount(uint32_t attr, const AttrFmt& f)
{
    if (attr == GFX_VA_POS)
        return f.count == GFX_POS_XY ? 2 : 3;
    if (attr == GFX_VA_NRM)
        return 3;
    return f.count == GFX_TEX_S ? 1 : 2;
}

// Size of the attribute's data itself (what an array element or direct data holds).
uint32_t attrDataSize(uint32_t attr, const AttrFmt& f)
{
    if (attr <= GFX_VA_TEX7MTXIDX)
        return 1;
    if (attr == GFX_VA_CLR0 || attr == GFX_VA_CLR1)
        return colorSize(f.type);
    return compCount(attr, f) * compSize(f.type);
}

uint32_t read16(const uint8_t* p, uint8_t order)
{
    return order == GFX_BE ? getBE16(p) : getLE16(p);
}

void readColor(const uint8_t* p, uint8_t order, uint32_t type, uint8_t out[4])
{
    switch (type)
    {
    case GFX_RGB565:
    {
        uint32_t v = read16(p, order);
        uint32_t r = v >> 11, gg = (v >> 5) & 63, b = v & 31;
        out[0] = uint8_t((r << 3) | (r >> 2));
        out[1] = uint8_t((gg << 2) | (gg >> 4));
        out[2] = uint8_t((b << 3) | (b >> 2));
        out[3] = 255;
        break;
    }
    case GFX_RGB8:
    case GFX_RGBX8: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; break;
    case GFX_RGBA4:
    {
        uint32_t v = read16(p, order);
        out[0] = uint8_t(((v >> 12) & 15) * 17);
        out[1] = uint8_t(((v >> 8) & 15) * 17);
        out[2] = uint8_t(((v >> 4) & 15) * 17);
        out[3] = uint8_t((v & 15) * 17);
        break;
    }
    case GFX_RGBA6:
    {
        uint32_t v = order == GFX_BE ? (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]
                                     : (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        for (int i = 0; i < 4; ++i)
        {
            uint32_t c = (v >> (18 - 6 * i)) & 63;
            out[i] = uint8_t((c << 2) | (c >> 4));
        }
        break;
    }
    default: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
    }
}

struct RawVertex
{
    uint8_t pnIdx;
    uint8_t texIdx[8];
    bool hasTexIdx[8];
    float pos[3];
    float nrm[3];
    uint8_t clr[2][4];
    bool hasClr[2];
    float tex[8][2];
};

#ifndef __SSE2__
// 8-bit values over 255, as the lighting divides them.
struct ByteUnits
{
    float v[256];
    ByteUnits()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = float(i) / 255.0f;
    }
};
const ByteUnits kByteUnits;
#endif

#ifdef __SSE2__
// Three rows of a 3x4 matrix as columns, so that a point goes through all
// three at once: lane r of c0 * x + c1 * y + c2 * z + c3 * w is row r's
// (r0 * x + r1 * y) + r2 * z + r3 * w, the steps mulRow takes.
struct Columns
{
    __m128 c[4];
    void set(const float (*rows)[4])
    {
        for (int j = 0; j < 4; ++j)
            c[j] = _mm_setr_ps(rows[0][j], rows[1][j], rows[2][j], 0.0f);
    }
    __m128 mul(float x, float y, float z) const
    {
        __m128 r = _mm_mul_ps(c[0], _mm_set1_ps(x));
        r = _mm_add_ps(r, _mm_mul_ps(c[1], _mm_set1_ps(y)));
        r = _mm_add_ps(r, _mm_mul_ps(c[2], _mm_set1_ps(z)));
        return _mm_add_ps(r, _mm_mul_ps(c[3], _mm_set1_ps(1.0f)));
    }
};

// Matrices of the shared matrix memory as columns, each made at its first
// use within a primitive (the memory cannot change within one). Each
// shading thread keeps its own: vertices of a large primitive are made on
// all of them.
struct ColumnCache
{
    uint32_t stamp[62] = {};
    uint32_t now = 0;
    Columns cols[62];
    void next()
    {
        if (++now == 0)
        {
            memset(stamp, 0, sizeof(stamp));
            now = 1;
        }
    }
    const Columns& at(uint32_t row)
    {
        if (stamp[row] != now)
        {
            stamp[row] = now;
            cols[row].set(&g.xfMem[row]);
        }
        return cols[row];
    }
};
#else
struct ColumnCache
{
    void next() {}
};
#endif

// Everything the state fixes for the vertices of one primitive, found once
// before its first vertex: state cannot change within a primitive. Each
// vertex then walks only what it carries and what its lighting and
// coordinates read, in the same single-precision steps as always.
struct VertexPlan
{
    // One attribute of the vertex data, in order.
    struct Step
    {
        const uint8_t* base; // the array of an indexed attribute
        uint32_t stride;
        float scale; // 2^-frac of a fixed-point type
        uint8_t attr;
        uint8_t input; // GFX_DIRECT, GFX_INDEX8 or GFX_INDEX16
        uint8_t order;
        uint8_t type;
        uint8_t n; // components
        uint8_t size; // bytes of the data itself
        uint8_t kind; // Kind
        uint16_t dst; // where in the raw vertex it goes
        uint16_t at; // where in the vertex data it starts
    };
    enum Kind : uint8_t
    {
        MatrixIndex,
        Colour,
        Colour32, // four bytes, RGBA8 or RGBX8's layout taken as it stands
        FloatsBE, // big-endian single-precision components
        FloatsLE, // little-endian single-precision components
        Components,
    };
    Step step[GFX_VA_COUNT];
    uint32_t steps = 0;
    uint32_t id = 0; // a new one each time a plan is made
    uint32_t vertexBytes = 0;
    // The steps placing a vertex reads (its matrix index and position), and
    // the others, read only once a triangle that may show takes the vertex.
    uint8_t placeStep[2], restStep[GFX_VA_COUNT];
    uint32_t placeSteps = 0, restSteps = 0;
    // The layout of instanced plants and props, decoded without walking the
    // steps: a matrix index, a texture matrix index, then position (three
    // floats), colour (RGBA8) and first coordinate (two floats) by 8-bit
    // index, the floats of both arrays in one byte order.
    enum Form : uint8_t
    {
        Steps,
        IndexedLE, // the floats little-endian
        IndexedBE,
    };
    Form form = Steps;

    // A lighting pass over components [first, first + n) of a colour
    // channel: the colour and alpha halves of a channel run as one where
    // they light alike.
    struct Light
    {
        const gfxLightObj* obj;
        float col[4]; // colour over 255
    };
    struct Lighting
    {
        int chan; // the colour channel it lights
        int first, n;
        bool enable;
        bool matVtx[4], ambVtx[4];
        float mat[4], amb[4]; // amb over 255
        uint8_t diffFn, attnFn;
        int lights;
        Light light[8];
#ifdef __SSE2__
        __m128 lanes; // all bits in the pass's components
        __m128 matVtxLanes, ambVtxLanes, mat4, amb4;
        __m128 enableLanes; // the lanes whose half is enabled
#endif
    };
    Lighting lighting[4];
    int passes = 0;
    int chans = 0; // colour channels lit; the rest are zeros
    bool needNormal = false;

    // A generated coordinate.
    struct Gen
    {
        uint8_t type, src, mtx, normalize;
        bool vertexMtx; // the vertex carries its matrix index
        bool fromColour; // the input is a lit colour's red and green
        bool third; // the input's third component is read (else one)
        uint16_t in; // where the input is in the raw vertex
        const float (*post)[4]; // post-transform rows, or null
#ifdef __SSE2__
        Columns mtxCols; // the matrix, where the vertex does not name it
        Columns postCols;
#endif
    };
    Gen gen[GFX_MAX_TEXCOORD];
    uint32_t gens = 0;

    // Builds the plan for vertex format fmt from the state.
    void build(uint32_t fmt);
    void setLighting(int c);
    // The parts read from the matrix memory and the lights, which change far
    // more often than the rest (between instances of one mesh): set again
    // for every primitive.
    void refresh();
};

// What a vertex plan follows from besides the matrices and the lights'
// values, as bytes: consecutive primitives of one mesh or a field of plants
// find it unchanged and keep the plan (padding compared too: a difference
// there only costs a new plan).
struct VertexPlanKey
{
    uint32_t fmt;
    uint32_t numChans, numTexGens;
    uint8_t vtxDesc[GFX_VA_COUNT];
    AttrFmt vtxFmt[GFX_VA_COUNT];
    Array arrays[GFX_VA_COUNT];
    Chan chans[4];
    TexGen texGens[GFX_MAX_TEXCOORD];
    void set(uint32_t f)
    {
        memset(static_cast<void*>(this), 0, sizeof(*this));
        fmt = f;
        numChans = g.numChans;
        numTexGens = g.numTexGens;
        memcpy(vtxDesc, g.vtxDesc, sizeof(vtxDesc));
        memcpy(vtxFmt, g.vtxFmt[f], sizeof(vtxFmt));
        memcpy(arrays, g.arrays, sizeof(arrays));
        memcpy(chans, g.chans, sizeof(chans));
        memcpy(texGens, g.texGens, sizeof(texGens));
    }
    // Whether set(f) would make these bytes again, read in place.
    bool matches(uint32_t f) const
    {
        return fmt == f && numChans == g.numChans && numTexGens == g.numTexGens &&
               memcmp(vtxDesc, g.vtxDesc, sizeof(vtxDesc)) == 0 && memcmp(vtxFmt, g.vtxFmt[f], sizeof(vtxFmt)) == 0 &&
               memcmp(arrays, g.arrays, sizeof(arrays)) == 0 && memcmp(chans, g.chans, sizeof(chans)) == 0 &&
               memcmp(texGens, g.texGens, sizeof(texGens)) == 0;
    }
};

// The plan of the last primitive and what it was built from.
struct VertexPlanCache
{
    VertexPlanKey key;
    bool valid = false;
    uint32_t made = 0;
    VertexPlan plan;
};

// The primitive drawn last, whose plans the next one may keep.
struct LastPrimitive
{
    bool prepared = false; // its pixels prepared and its vertex plan made
    uint32_t fmt = 0;
};
// The vertex stage's caches: each shading thread's columns, the plan of the
// format drawn last and the primitive it belongs to.
struct VertexState
{
    ColumnCache columns[gfxMaxThreads];
    VertexPlanCache vertexPlan;
    LastPrimitive lastPrimitive;
};
VertexState g_vertex;

// The plan for format fmt under the state now.
const VertexPlan& vertexPlan(uint32_t fmt)
{
    VertexPlanCache& c = g_vertex.vertexPlan;
    if (!c.valid || !c.key.matches(fmt))
    {
        c.plan = VertexPlan();
        c.plan.build(fmt);
        c.plan.id = ++c.made;
        c.key.set(fmt);
        c.valid = true;
    }
    c.plan.refresh();
    return c.plan;
}

void VertexPlan::build(uint32_t fmt)
{
    for (uint32_t attr = 0; attr < GFX_VA_COUNT; ++attr)
    {
        const uint8_t input = g.vtxDesc[attr];
        if (input == GFX_NONE)
            continue;
        Step& s = step[steps++];
        const AttrFmt& f = g.vtxFmt[fmt][attr];
        s.attr = uint8_t(attr);
        s.input = input;
        s.type = f.type;
        s.size = uint8_t(attrDataSize(attr, f));
        s.n = attr >= GFX_VA_POS && attr != GFX_VA_CLR0 && attr != GFX_VA_CLR1 ? uint8_t(compCount(attr, f)) : 0;
        s.scale = f.type != GFX_F32 ? 1.0f / float(1u << f.frac) : 1.0f;
        s.order = GFX_BE;
        s.base = nullptr;
        s.stride = 0;
        if (input != GFX_DIRECT && attr > GFX_VA_TEX7MTXIDX)
        {
            s.base = g.arrays[attr].base;
            s.stride = g.arrays[attr].stride;
            s.order = g.arrays[attr].order;
        }
        if (attr == GFX_VA_PNMTXIDX)
            s.kind = MatrixIndex, s.dst = uint16_t(offsetof(RawVertex, pnIdx));
        else if (attr <= GFX_VA_TEX7MTXIDX)
            s.kind = MatrixIndex, s.dst = uint16_t(offsetof(RawVertex, texIdx) + (attr - GFX_VA_TEX0MTXIDX));
        else if (attr == GFX_VA_CLR0 || attr == GFX_VA_CLR1)
            s.kind = f.type == GFX_RGBA8 ? Colour32 : Colour,
            s.dst = uint16_t(offsetof(RawVertex, clr) + 4 * (attr - GFX_VA_CLR0));
        else
        {
            s.kind = f.type != GFX_F32 ? Components : s.order == GFX_BE ? FloatsBE : FloatsLE;
            s.dst = uint16_t(attr == GFX_VA_POS   ? offsetof(RawVertex, pos)
                             : attr == GFX_VA_NRM ? offsetof(RawVertex, nrm)
                                                  : offsetof(RawVertex, tex) + 2 * sizeof(float) * (attr - GFX_VA_TEX0));
        }
        s.at = uint16_t(vertexBytes);
        vertexBytes += attr <= GFX_VA_TEX7MTXIDX || input == GFX_DIRECT ? uint32_t(s.size) : (input == GFX_INDEX8 ? 1u : 2u);
        if (attr == GFX_VA_PNMTXIDX || attr == GFX_VA_POS)
            placeStep[placeSteps++] = uint8_t(steps - 1);
        else
            restStep[restSteps++] = uint8_t(steps - 1);
    }
    const auto indexed = [&](uint32_t k, uint8_t attr, uint8_t kind, uint8_t n) {
        return step[k].attr == attr && step[k].input == GFX_INDEX8 && step[k].kind == kind && step[k].n == n;
    };
    if (steps == 5 && step[0].attr == GFX_VA_PNMTXIDX && step[1].kind == MatrixIndex &&
        indexed(3, GFX_VA_CLR0, Colour32, 0))
    {
        if (indexed(2, GFX_VA_POS, FloatsLE, 3) && indexed(4, GFX_VA_TEX0, FloatsLE, 2))
            form = IndexedLE;
        else if (indexed(2, GFX_VA_POS, FloatsBE, 3) && indexed(4, GFX_VA_TEX0, FloatsBE, 2))
            form = IndexedBE;
    }
    for (int c = 0; c < 2 && uint32_t(c) < g.numChans; ++c)
        setLighting(c);
    gens = g.numTexGens < uint32_t(GFX_MAX_TEXCOORD) ? g.numTexGens : uint32_t(GFX_MAX_TEXCOORD);
    for (uint32_t i = 0; i < gens; ++i)
    {
        const TexGen& tg = g.texGens[i];
        Gen& o = gen[i];
        o.type = tg.type;
        o.src = tg.src;
        o.mtx = tg.mtx;
        o.normalize = tg.normalize;
        o.vertexMtx = g.vtxDesc[GFX_VA_TEX0MTXIDX + i] != GFX_NONE;
        if (o.mtx > 61)
            o.mtx = GFX_IDENTITY;
        o.fromColour = false;
        o.third = true;
        o.in = 0;
        if (tg.src == GFX_TG_POS)
            o.in = uint16_t(offsetof(RawVertex, pos));
        else if (tg.src == GFX_TG_NRM)
            o.in = uint16_t(offsetof(RawVertex, nrm));
        else if (tg.src >= GFX_TG_TEX0 && tg.src < GFX_TG_TEX0 + 8)
            o.in = uint16_t(offsetof(RawVertex, tex) + 2 * sizeof(float) * (tg.src - GFX_TG_TEX0)), o.third = false;
        else
            o.fromColour = true;
        o.post = tg.postMtx != GFX_PTIDENTITY ? &g.postMem[tg.postMtx - GFX_PTTEXMTX0] : nullptr;
    }
}

void VertexPlan::refresh()
{
    for (int k = 0; k < passes; ++k)
    {
        Lighting& l = lighting[k];
        for (int i = 0; i < l.lights; ++i)
            for (int c = 0; c < 4; ++c)
                l.light[i].col[c] = float((&l.light[i].obj->color.r)[c]) / 255.0f;
    }
#ifdef __SSE2__
    for (uint32_t i = 0; i < gens; ++i)
    {
        Gen& o = gen[i];
        if (!o.vertexMtx)
            o.mtxCols.set(&g.xfMem[o.mtx]);
        if (o.post)
            o.postCols.set(o.post);
    }
#endif
}

void VertexPlan::setLighting(int c)
{
    const Chan* half[2] = {&g.chans[c], &g.chans[2 + c]};
    // The halves light alike: one pass over all four components.
    bool alike = half[0]->enable == half[1]->enable &&
                 (!half[0]->enable || (half[0]->lightMask == half[1]->lightMask &&
                                       half[0]->diffFn == half[1]->diffFn && half[0]->attnFn == half[1]->attnFn));
#ifdef __SSE2__
    // Without lights either half is lit lane by lane (lightChannel), each
    // lane as its half enables it.
    const auto unlit = [](const Chan& ch) { return !ch.enable || !(ch.lightMask & 0xFF); };
    alike = alike || (unlit(*half[0]) && unlit(*half[1]));
#endif
    chans = c + 1;
    for (int h = 0; h < (alike ? 1 : 2); ++h)
    {
        Lighting& l = lighting[passes++];
        l.chan = c;
        const Chan& ch = *half[h];
        l.first = alike ? 0 : 3 * h;
        l.n = alike ? 4 : (h == 0 ? 3 : 1);
        l.enable = ch.enable || (alike && half[1]->enable);
        l.diffFn = ch.diffFn;
        l.attnFn = ch.attnFn;
        for (int k = 0; k < 4; ++k)
        {
            const Chan& from = *half[k == 3 ? 1 : 0];
            l.matVtx[k] = from.matSrc == GFX_SRC_VTX;
            l.mat[k] = float((&from.mat.r)[k]);
            l.ambVtx[k] = from.ambSrc == GFX_SRC_VTX;
            l.amb[k] = float((&from.amb.r)[k]) / 255.0f;
        }
        l.lights = 0;
#ifdef __SSE2__
        const auto lane = [](bool on) { return on ? -1 : 0; };
        l.lanes = _mm_castsi128_ps(_mm_setr_epi32(lane(l.first == 0), lane(l.first == 0), lane(l.first == 0),
                                                  lane(l.first + l.n == 4)));
        l.matVtxLanes = _mm_castsi128_ps(_mm_setr_epi32(lane(l.matVtx[0]), lane(l.matVtx[1]), lane(l.matVtx[2]), lane(l.matVtx[3])));
        l.ambVtxLanes = _mm_castsi128_ps(_mm_setr_epi32(lane(l.ambVtx[0]), lane(l.ambVtx[1]), lane(l.ambVtx[2]), lane(l.ambVtx[3])));
        l.mat4 = _mm_loadu_ps(l.mat);
        l.amb4 = _mm_loadu_ps(l.amb);
        const bool on[2] = {half[0]->enable && l.first == 0, half[1]->enable && l.first + l.n == 4};
        l.enableLanes = _mm_castsi128_ps(_mm_setr_epi32(lane(on[0]), lane(on[0]), lane(on[0]), lane(on[1])));
#endif
        if (!ch.enable)
            continue;
        for (int i = 0; i < 8; ++i)
        {
            if (!(ch.lightMask & (1 << i)))
                continue;
            l.light[l.lights++].obj = &g.lights[i];
        }
        needNormal = needNormal || l.lights > 0;
    }
}

inline uint32_t load32(const uint8_t* p, uint8_t order)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return order == GFX_BE ? __builtin_bswap32(v) : v;
}

// readComponents for a step, its type chosen once for all components.
[[gnu::always_inline]] inline void readStep(const uint8_t* p, const VertexPlan::Step& s, float* out)
{
    const uint32_t n = s.n;
    const float scale = s.scale;
    switch (s.type)
    {
    case GFX_U8:
        for (uint32_t i = 0; i < n; ++i)
            out[i] = float(p[i]) * scale;
        break;
    case GFX_S8:
        for (uint32_t i = 0; i < n; ++i)
            out[i] = float(int8_t(p[i])) * scale;
        break;
    case GFX_U16:
        for (uint32_t i = 0; i < n; ++i)
            out[i] = float(read16(p + 2 * i, s.order)) * scale;
        break;
    case GFX_S16:
        for (uint32_t i = 0; i < n; ++i)
            out[i] = float(int16_t(read16(p + 2 * i, s.order))) * scale;
        break;
    default:
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t v = load32(p + 4 * i, s.order);
            memcpy(&out[i], &v, 4);
        }
    }
}

// N big-endian single-precision components from src, as they stand.
template <int N>
[[gnu::always_inline]] inline void floatsBE(const uint8_t* src, uint8_t* out)
{
    for (int i = 0; i < N; ++i)
    {
        uint32_t w;
        memcpy(&w, src + 4 * i, 4);
        w = __builtin_bswap32(w);
        memcpy(out + 4 * i, &w, 4);
    }
}

// Decodes the listed steps of the vertex whose data starts at vertex into
// v, whose fields the plan's steps do not write are set once per primitive.
[[gnu::always_inline]] inline void decodeSteps(const uint8_t* vertex, const VertexPlan& plan, const uint8_t* list,
                                               uint32_t count, RawVertex& v)
{
    uint8_t* const out = reinterpret_cast<uint8_t*>(&v);
    for (uint32_t k = 0; k < count; ++k)
    {
        const VertexPlan::Step& s = plan.step[list[k]];
        const uint8_t* p = vertex + s.at;
        if (s.kind == VertexPlan::MatrixIndex)
        {
            out[s.dst] = *p;
            continue;
        }
        const uint8_t* src;
        if (s.input == GFX_DIRECT)
            src = p;
        else
        {
            const uint32_t index = s.input == GFX_INDEX8 ? uint32_t(*p) : uint32_t(getBE16(p));
            src = s.base + size_t(index) * s.stride;
        }
        switch (s.kind)
        {
        case VertexPlan::FloatsBE:
            if (s.n == 3)
                floatsBE<3>(src, out + s.dst);
            else if (s.n == 2)
                floatsBE<2>(src, out + s.dst);
            else
                for (uint32_t i = 0; i < s.n; ++i)
                    floatsBE<1>(src + 4 * i, out + s.dst + 4 * i);
            break;
        case VertexPlan::FloatsLE:
            if (s.n == 3)
                memcpy(out + s.dst, src, 12);
            else if (s.n == 2)
                memcpy(out + s.dst, src, 8);
            else
                memcpy(out + s.dst, src, 4 * size_t(s.n));
            break;
        case VertexPlan::Colour32: memcpy(out + s.dst, src, 4); break;
        case VertexPlan::Colour: readColor(src, s.order, s.type, out + s.dst); break;
        default: readStep(src, s, reinterpret_cast<float*>(out + s.dst));
        }
    }
}

// The element of indexed step s that the vertex's index names.
[[gnu::always_inline]] inline const uint8_t* element(const VertexPlan::Step& s, const uint8_t* vertex)
{
    return s.base + size_t(vertex[s.at]) * s.stride;
}

// decodeSteps over the plan's place steps (the matrix index and position).
[[gnu::always_inline]] inline void decodePlace(const uint8_t* vertex, const VertexPlan& plan, RawVertex& v)
{
    if (plan.form == VertexPlan::Steps)
    {
        decodeSteps(vertex, plan, plan.placeStep, plan.placeSteps, v);
        return;
    }
    v.pnIdx = vertex[0];
    const uint8_t* pos = element(plan.step[2], vertex);
    if (plan.form == VertexPlan::IndexedLE)
        memcpy(v.pos, pos, 12);
    else
        floatsBE<3>(pos, reinterpret_cast<uint8_t*>(v.pos));
}

// decodeSteps over the plan's other steps.
[[gnu::always_inline]] inline void decodeRest(const uint8_t* vertex, const VertexPlan& plan, RawVertex& v)
{
    if (plan.form == VertexPlan::Steps)
    {
        decodeSteps(vertex, plan, plan.restStep, plan.restSteps, v);
        return;
    }
    reinterpret_cast<uint8_t*>(&v)[plan.step[1].dst] = vertex[1];
    memcpy(v.clr[0], element(plan.step[3], vertex), 4);
    const uint8_t* tex = element(plan.step[4], vertex);
    if (plan.form == VertexPlan::IndexedLE)
        memcpy(v.tex[0], tex, 8);
    else
        floatsBE<2>(tex, reinterpret_cast<uint8_t*>(v.tex[0]));
}

#ifndef __SSE2__
void mulRow(const float* row, const float* v, float w, float& out)
{
    out = row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * w;
}
#endif

// What light lt adds to a vertex at view with normal nrm, for each
// component times the light's colour.
[[gnu::always_inline]] inline float lightFactor(const VertexPlan::Lighting& c, const gfxLightObj& lt, const float view[3],
                                                const float nrm[3])
{
    float lx = lt.pos[0] - view[0], ly = lt.pos[1] - view[1], lz = lt.pos[2] - view[2];
    float d2 = lx * lx + ly * ly + lz * lz;
    float d = std::sqrt(d2);
    float inv = d > 0.0f ? 1.0f / d : 0.0f;
    lx *= inv, ly *= inv, lz *= inv;
    float diff = 1.0f;
    float ndotl = nrm[0] * lx + nrm[1] * ly + nrm[2] * lz;
    if (c.diffFn == GFX_DF_SIGN)
        diff = ndotl;
    else if (c.diffFn == GFX_DF_CLAMP)
        diff = ndotl > 0.0f ? ndotl : 0.0f;
    float attn = 1.0f;
    if (c.attnFn == GFX_AF_SPOT)
    {
        float cosA = -(lx * lt.dir[0] + ly * lt.dir[1] + lz * lt.dir[2]);
        float aa = lt.a[0] + lt.a[1] * cosA + lt.a[2] * cosA * cosA;
        if (aa < 0.0f)
            aa = 0.0f;
        float dd = lt.k[0] + lt.k[1] * d + lt.k[2] * d2;
        attn = dd > 0.0f ? aa / dd : 0.0f;
    }
    return diff * attn;
}

#ifndef __SSE2__
// Lit value of the pass's components, rounded to 0..255.
[[gnu::always_inline]] inline void lightChannel(const VertexPlan::Lighting& c, const uint8_t vtx[4], bool hasVtx,
                                                const float view[3], const float nrm[3], float* out)
{
    float lit[4] = {0, 0, 0, 0};
    const int first = c.first, end = c.first + c.n;
    for (int k = first; k < end; ++k)
    {
        out[k] = c.matVtx[k] ? (hasVtx ? float(vtx[k]) : 255.0f) : c.mat[k];
        if (c.enable)
            lit[k] = c.ambVtx[k] ? (hasVtx ? kByteUnits.v[vtx[k]] : 1.0f) : c.amb[k];
    }
    if (!c.enable)
        return;
    for (int i = 0; i < c.lights; ++i)
    {
        const float f = lightFactor(c, *c.light[i].obj, view, nrm);
        for (int k = first; k < end; ++k)
            lit[k] += c.light[i].col[k] * f;
    }
    for (int k = first; k < end; ++k)
    {
        float l = lit[k] < 0.0f ? 0.0f : (lit[k] > 1.0f ? 1.0f : lit[k]);
        // At least 0.5 here: below 2^23 truncating is the floor, and far
        // cheaper than the library's floor without SSE4.1 (NaN takes it).
        const float x = out[k] * l + 0.5f;
        out[k] = x >= 0.0f && x < 8388608.0f ? float(int32_t(x)) : std::floor(x);
    }
}

#else
// Lit value of the pass's components, rounded to 0..255, the components side
// by side (the lanes outside the pass keep what out holds): each lane in
// the steps of its component alone, the ambient plus every light's colour
// times the light's factor, clamped to 0..1, then the floor of
// material x that + 0.5.
[[gnu::always_inline]] inline void lightChannel(const VertexPlan::Lighting& c, const uint8_t vtx[4], bool hasVtx,
                                                const float view[3], const float nrm[3], float* out)
{
    const __m128i zero = _mm_setzero_si128();
    uint32_t bytes;
    memcpy(&bytes, vtx, 4);
    const __m128 v = hasVtx ? _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), zero), zero))
                            : _mm_set1_ps(255.0f);
    const auto pick = [](__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); };
    __m128 res = pick(c.matVtxLanes, v, c.mat4);
    if (c.enable)
    {
        // The ambient and the lights, clamped to 0..1 (NaN kept), then the
        // floor of mat * l + 0.5.
        __m128 lit = pick(c.ambVtxLanes, _mm_div_ps(v, _mm_set1_ps(255.0f)), c.amb4);
        if (c.lights == 0)
        {
            // The ambient alone, a byte over 255, lies in 0..1 already, and
            // a byte's worth of material times it + 0.5 in 0.5..255.5, where
            // truncating is the floor: the clamp and the floor's check below
            // would change nothing.
            const __m128 x = _mm_add_ps(_mm_mul_ps(res, lit), _mm_set1_ps(0.5f));
            res = pick(c.enableLanes, _mm_cvtepi32_ps(_mm_cvttps_epi32(x)), res);
            _mm_storeu_ps(out, pick(c.lanes, res, _mm_loadu_ps(out)));
            return;
        }
        for (int i = 0; i < c.lights; ++i)
        {
            const __m128 f = _mm_set1_ps(lightFactor(c, *c.light[i].obj, view, nrm));
            lit = _mm_add_ps(lit, _mm_mul_ps(_mm_loadu_ps(c.light[i].col), f));
        }
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 below = _mm_cmplt_ps(lit, _mm_setzero_ps()), above = _mm_cmpgt_ps(lit, one);
        const __m128 l = pick(above, one, _mm_andnot_ps(below, lit));
        const __m128 x = _mm_add_ps(_mm_mul_ps(res, l), _mm_set1_ps(0.5f));
        const __m128 inRange = _mm_and_ps(_mm_cmpge_ps(x, _mm_setzero_ps()), _mm_cmplt_ps(x, _mm_set1_ps(8388608.0f)));
        __m128 cut = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
        const int in = _mm_movemask_ps(_mm_or_ps(inRange, _mm_andnot_ps(c.enableLanes, _mm_castsi128_ps(_mm_set1_epi32(-1)))));
        if (in != 15)
        {
            alignas(16) float xs[4], cs[4];
            _mm_store_ps(xs, x);
            _mm_store_ps(cs, cut);
            for (int k = 0; k < 4; ++k)
                if (!(in & (1 << k)))
                    cs[k] = std::floor(xs[k]);
            cut = _mm_load_ps(cs);
        }
        res = pick(c.enableLanes, cut, res);
    }
    _mm_storeu_ps(out, pick(c.lanes, res, _mm_loadu_ps(out)));
}
#endif

// The projection, held apart from the state so that the vertex loops keep
// it in registers (their byte stores could otherwise write the state).
struct Projection
{
    float p[6];
    bool perspective;
    Projection()
    {
        memcpy(p, g.proj, sizeof(p));
        perspective = g.projType == GFX_PERSPECTIVE;
    }
};

// The vertex's position in view space (view) and in clip space (out.pos).
[[gnu::always_inline]] inline void positionVertex(ColumnCache& columns, const Projection& proj, const RawVertex& v,
                                                  float* view, ClipVertex& out)
{
    const uint32_t pnIdx = v.pnIdx > 61 ? 61 : v.pnIdx;
#ifdef __SSE2__
    _mm_storeu_ps(view, columns.at(pnIdx).mul(v.pos[0], v.pos[1], v.pos[2]));
#else
    mulRow(g.xfMem[pnIdx], v.pos, 1.0f, view[0]);
    mulRow(g.xfMem[pnIdx + 1], v.pos, 1.0f, view[1]);
    mulRow(g.xfMem[pnIdx + 2], v.pos, 1.0f, view[2]);
#endif
    const float* p = proj.p;
    if (proj.perspective)
    {
        out.pos[0] = p[0] * view[0] + p[1] * view[2];
        out.pos[1] = p[2] * view[1] + p[3] * view[2];
        out.pos[2] = p[4] * view[2] + p[5];
        out.pos[3] = -view[2];
    }
    else
    {
        out.pos[0] = p[0] * view[0] + p[1];
        out.pos[1] = p[2] * view[1] + p[3];
        out.pos[2] = p[4] * view[2] + p[5];
        out.pos[3] = 1.0f;
    }
}

// The vertex's colours and texture coordinates, from its view position
// (positionVertex's).
[[gnu::always_inline]] inline void shadeVertex(ColumnCache& columns, const VertexPlan& plan, const RawVertex& v,
                                               const float* view, ClipVertex& out)
{
    // The normal in view space, for lights only.
    float nrm[3] = {0.0f, 0.0f, 0.0f};
    if (plan.needNormal)
    {
        const float(*n)[3] = g.nrmMem[v.pnIdx > 61 ? 61 : v.pnIdx];
        for (int r = 0; r < 3; ++r)
            nrm[r] = n[r][0] * v.nrm[0] + n[r][1] * v.nrm[1] + n[r][2] * v.nrm[2];
    }

    // Lighting channels: colour from COLOR0/1, alpha from ALPHA0/1.
    for (int c = plan.chans; c < 2; ++c)
        out.col[c][0] = out.col[c][1] = out.col[c][2] = out.col[c][3] = 0.0f;
    for (int k = 0; k < plan.passes; ++k)
    {
        const VertexPlan::Lighting& pass = plan.lighting[k];
        const int c = pass.chan;
        lightChannel(pass, v.clr[c], v.hasClr[c], view, nrm, out.col[c]);
    }

    // Texture coordinates.
    for (uint32_t i = 0; i < plan.gens; ++i)
    {
        float* t = out.tex[i];
        const VertexPlan::Gen& tg = plan.gen[i];
        if (tg.type == GFX_TG_SRTG)
        {
            int c = tg.src == GFX_TG_COLOR1 ? 1 : 0;
            t[0] = out.col[c][0] / 255.0f;
            t[1] = out.col[c][1] / 255.0f;
            t[2] = 1.0f;
            continue;
        }
        float in[3];
        if (!tg.fromColour)
        {
            const float* from = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(&v) + tg.in);
            in[0] = from[0], in[1] = from[1], in[2] = tg.third ? from[2] : 1.0f;
        }
        else
        {
            int c = tg.src == GFX_TG_COLOR1 ? 1 : 0;
            in[0] = out.col[c][0] / 255.0f, in[1] = out.col[c][1] / 255.0f, in[2] = 1.0f;
        }
        uint32_t mtx = tg.mtx;
        if (tg.vertexMtx)
            mtx = v.texIdx[i] > 61 ? uint32_t(GFX_IDENTITY) : v.texIdx[i];
        alignas(16) float r[4];
#ifdef __SSE2__
        // All three rows; a 2x4 matrix's third is not used.
        _mm_store_ps(r, (tg.vertexMtx ? columns.at(mtx) : tg.mtxCols).mul(in[0], in[1], in[2]));
#else
        mulRow(g.xfMem[mtx], in, 1.0f, r[0]);
        mulRow(g.xfMem[mtx + 1], in, 1.0f, r[1]);
        if (tg.type == GFX_TG_MTX3x4)
            mulRow(g.xfMem[mtx + 2], in, 1.0f, r[2]);
#endif
        if (tg.type == GFX_TG_MTX3x4)
        {
            if (tg.normalize)
            {
                float len2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
                if (len2 > 0.0f)
                {
                    float inv = 1.0f / std::sqrt(len2);
                    r[0] *= inv, r[1] *= inv, r[2] *= inv;
                }
            }
        }
        else
            r[2] = 1.0f;
        if (tg.post)
        {
#ifdef __SSE2__
            alignas(16) float q[4];
            _mm_store_ps(q, tg.postCols.mul(r[0], r[1], r[2]));
            t[0] = q[0], t[1] = q[1], t[2] = q[2];
#else
            mulRow(tg.post[0], r, 1.0f, t[0]);
            mulRow(tg.post[1], r, 1.0f, t[1]);
            mulRow(tg.post[2], r, 1.0f, t[2]);
#endif
        }
        else
        {
            t[0] = r[0], t[1] = r[1], t[2] = r[2];
        }
    }
    // Coordinates past the generated ones are never read (the rasteriser
    // takes the first g.numTexGens): they keep what they held.
}

// The clipper's vertices of the primitive being drawn, their decoded data
// and view positions, and which are shaded, kept between primitives so that
// the buffers are not allocated again.
struct ClipState
{
    std::vector<ClipVertex> verts;
    std::vector<RawVertex> raw;
    // A raw vertex holds the fields its data does not carry as the primitive
    // sets them where its stamp is the epoch. Those fields follow from the
    // plan and the current matrix alone, and the plan's steps write the same
    // fields of every vertex: while both stay, the vertices of the next
    // primitive need not be set again.
    std::vector<uint32_t> rawStamp;
    RawVertex unset = {}; // the primitive's fields its data does not carry
    uint32_t rawEpoch = 0;
    uint32_t rawPlan = 0;
    uint8_t rawMtx = 0;
    // Sets raw vertex i to raw where it does not hold it already.
    void setRaw(uint32_t i, const RawVertex& from)
    {
        if (rawStamp[i] != rawEpoch)
        {
            raw[i] = from;
            rawStamp[i] = rawEpoch;
        }
    }
    std::vector<float> view; // four a vertex
    std::vector<VertexPlace> place;
    std::vector<uint8_t> shaded;
    std::vector<uint8_t> show; // a large primitive's triangles that may show
};
ClipState g_clip;

void appendStream(const void* p, uint32_t n)
{
    if (!g_work.stream.open)
        osFatal("gfx: vertex data sent outside gfxBegin/gfxEnd");
    const uint8_t* b = static_cast<const uint8_t*>(p);
    g_work.stream.bytes.insert(g_work.stream.bytes.end(), b, b + n);
}

void append16(uint16_t v)
{
    uint8_t b[2];
    gfxStoreBE16(b, v);
    appendStream(b, 2);
}

void appendF32(float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    uint8_t b[4];
    gfxStoreBE32(b, v);
    appendStream(b, 4);
}

} // namespace

uint32_t vertexSize(const uint8_t* desc, const AttrFmt (*fmts)[GFX_VA_COUNT], uint32_t fmt)
{
    uint32_t size = 0;
    for (uint32_t attr = 0; attr < GFX_VA_COUNT; ++attr)
    {
        uint8_t type = desc[attr];
        if (type == GFX_NONE)
            continue;
        if (type == GFX_DIRECT)
            size += attrDataSize(attr, fmts[fmt][attr]);
        else
            size += type == GFX_INDEX8 ? 1 : 2;
    }
    return size;
}

// gfxSetDrawsDiscarded's switch.
struct DiscardState
{
    bool on = false;
};
DiscardState g_discard;

namespace {

// Primitives of at least this many vertices make their vertices on every
// shading thread: placed, their triangles' visibility found, then lit, each
// step in bands of the vertices (or triangles) before the next.
const uint32_t kSpreadVertices = 256;

// The i-th triangle of a primitive of count vertices as the drawing loop
// below takes them, where the loop has no quad of four vertices to pair.
inline void nthTriangle(uint8_t prim, uint32_t i, uint32_t& a, uint32_t& b, uint32_t& c)
{
    switch (prim)
    {
    case GFX_TRIANGLES: a = 3 * i, b = a + 1, c = a + 2; break;
    case GFX_TRIANGLESTRIP:
        if (i & 1)
            a = i + 1, b = i, c = i + 2;
        else
            a = i, b = i + 1, c = i + 2;
        break;
    case GFX_TRIANGLEFAN: a = 0, b = i + 1, c = i + 2; break;
    default: // GFX_QUADS: two a quad
        a = 4 * (i >> 1);
        if (i & 1)
            b = a + 2, c = a + 3;
        else
            b = a + 1, c = a + 2;
    }
}

uint32_t triangleCount(uint8_t prim, uint32_t count)
{
    switch (prim)
    {
    case GFX_TRIANGLES: return count / 3;
    case GFX_TRIANGLESTRIP:
    case GFX_TRIANGLEFAN: return count < 3 ? 0 : count - 2;
    case GFX_QUADS: return 2 * (count / 4);
    default: return 0;
    }
}

// What the shares of a spread primitive read and write.
struct SpreadVertices
{
    const VertexPlan* plan;
    const RawVertex* raw; // the fields the data does not carry
    const uint8_t* data;
    uint32_t count;
    uint8_t prim;
    uint32_t triangles;
    uint8_t* show; // one a triangle
};

// Decodes, places and positions the share's band of the vertices.
void placeShare(int share, int shares, int thread, void* p)
{
    const SpreadVertices& sv = *static_cast<const SpreadVertices*>(p);
    const VertexPlan& plan = *sv.plan;
    ColumnCache& columns = g_vertex.columns[thread];
    columns.next();
    const uint32_t first = uint32_t(uint64_t(sv.count) * uint32_t(share) / uint32_t(shares));
    const uint32_t end = uint32_t(uint64_t(sv.count) * uint32_t(share + 1) / uint32_t(shares));
    const uint8_t* at = sv.data + size_t(first) * plan.vertexBytes;
    const Projection proj;
    for (uint32_t i = first; i < end; ++i, at += plan.vertexBytes)
    {
        RawVertex& rv = g_clip.raw[i];
        g_clip.setRaw(i, *sv.raw);
        decodePlace(at, plan, rv);
        positionVertex(columns, proj, rv, &g_clip.view[4 * size_t(i)], g_clip.verts[i]);
    }
    placeVertices(g_clip.verts.data() + first, g_clip.place.data() + first, end - first);
}

// Whether each triangle of the share's band may show.
void showShare(int share, int shares, int, void* p)
{
    const SpreadVertices& sv = *static_cast<const SpreadVertices*>(p);
    const uint32_t first = uint32_t(uint64_t(sv.triangles) * uint32_t(share) / uint32_t(shares));
    const uint32_t end = uint32_t(uint64_t(sv.triangles) * uint32_t(share + 1) / uint32_t(shares));
    const ClipVertex* v = g_clip.verts.data();
    const VertexPlace* place = g_clip.place.data();
    for (uint32_t i = first; i < end; ++i)
    {
        uint32_t a, b, c;
        nthTriangle(sv.prim, i, a, b, c);
        sv.show[i] = triangleMayShow(v[a], v[b], v[c], place[a], place[b], place[c]);
    }
}

// Lights the vertices of the share's band that a showing triangle reads
// (marked 2; 1 once lit).
void shadeShare(int share, int shares, int thread, void* p)
{
    const SpreadVertices& sv = *static_cast<const SpreadVertices*>(p);
    ColumnCache& columns = g_vertex.columns[thread];
    columns.next();
    const uint32_t first = uint32_t(uint64_t(sv.count) * uint32_t(share) / uint32_t(shares));
    const uint32_t end = uint32_t(uint64_t(sv.count) * uint32_t(share + 1) / uint32_t(shares));
    uint8_t* const shaded = g_clip.shaded.data();
    for (uint32_t i = first; i < end; ++i)
        if (shaded[i] == 2)
        {
            shaded[i] = 1;
            decodeRest(sv.data + size_t(i) * sv.plan->vertexBytes, *sv.plan, g_clip.raw[i]);
            shadeVertex(columns, *sv.plan, g_clip.raw[i], &g_clip.view[4 * size_t(i)], g_clip.verts[i]);
        }
}

// The clipper's buffers sized for a primitive of count vertices, none lit.
void sizeClipBuffers(uint32_t count)
{
    g_clip.verts.resize(count);
    g_clip.raw.resize(count);
    g_clip.rawStamp.resize(count, 0);
    g_clip.view.resize(size_t(count) * 4);
    g_clip.place.resize(count);
    g_clip.shaded.assign(count, 0);
}

// What the vertex data does not carry, set in raw (g_clip.unset) from the
// state; a primitive that keeps the last one's state keeps it as it is.
// The raw vertices are set again where the plan or the current matrix moved.
void setUnsetFields(const VertexPlan& plan, bool stateKept)
{
    RawVertex& raw = g_clip.unset;
    if (!stateKept)
    {
        raw.pnIdx = uint8_t(g.currentMtx);
        for (int i = 0; i < 8; ++i)
        {
            raw.texIdx[i] = 0;
            raw.hasTexIdx[i] = g.vtxDesc[GFX_VA_TEX0MTXIDX + i] != GFX_NONE;
            raw.tex[i][0] = raw.tex[i][1] = 0.0f;
        }
        raw.pos[0] = raw.pos[1] = raw.pos[2] = 0.0f;
        raw.nrm[0] = raw.nrm[1] = raw.nrm[2] = 0.0f;
        memset(raw.clr, 0, sizeof(raw.clr));
        raw.hasClr[0] = g.vtxDesc[GFX_VA_CLR0] != GFX_NONE;
        raw.hasClr[1] = g.vtxDesc[GFX_VA_CLR1] != GFX_NONE;
    }
    if (plan.id != g_clip.rawPlan || raw.pnIdx != g_clip.rawMtx || !g_clip.rawEpoch)
    {
        if (++g_clip.rawEpoch == 0)
        {
            memset(g_clip.rawStamp.data(), 0, g_clip.rawStamp.size() * sizeof(uint32_t));
            g_clip.rawEpoch = 1;
        }
        g_clip.rawPlan = plan.id;
        g_clip.rawMtx = raw.pnIdx;
    }
}

// A large primitive on several threads: its vertices placed, its triangles'
// visibility found and the vertices they read lit before it is drawn, which
// then finds them done. The same steps make the same values on any thread.
// Answers the triangles that may show (one a triangle), or null for lines
// and points.
const uint8_t* spreadVertices(const VertexPlan& plan, uint8_t prim, uint32_t count, const uint8_t* data, bool triangles)
{
    uint8_t* const shaded = g_clip.shaded.data();
    const int shares = shadingThreads() * kSharesPerThread;
    SpreadVertices sv = {&plan, &g_clip.unset, data, count, prim, triangleCount(prim, count), nullptr};
    runSharesBesideQueued(placeShare, &sv, shares);
    const uint8_t* show = nullptr;
    if (triangles)
    {
        g_clip.show.resize(sv.triangles);
        sv.show = g_clip.show.data();
        runSharesBesideQueued(showShare, &sv, shares);
        for (uint32_t i = 0; i < sv.triangles; ++i)
            if (sv.show[i])
            {
                uint32_t a, b, c;
                nthTriangle(prim, i, a, b, c);
                shaded[a] = shaded[b] = shaded[c] = 2;
            }
        show = sv.show;
    }
    else
        memset(shaded, 2, count);
    runSharesBesideQueued(shadeShare, &sv, shares);
    return show;
}

// Every vertex decoded as far as its position, positioned and placed, on
// the calling thread (setRaw's steps, with what the loop reads held in
// locals).
void placeAllVertices(const VertexPlan& plan, uint32_t count, const uint8_t* data, ColumnCache& columns)
{
    const RawVertex& raw = g_clip.unset;
    ClipVertex* const v = g_clip.verts.data();
    RawVertex* const rv = g_clip.raw.data();
    float* const view = g_clip.view.data();
    const uint8_t* p = data;
    const uint32_t vertexBytes = plan.vertexBytes;
    const uint32_t epoch = g_clip.rawEpoch;
    uint32_t* const stamp = g_clip.rawStamp.data();
    const Projection proj;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (stamp[i] != epoch)
        {
            rv[i] = raw;
            stamp[i] = epoch;
        }
        decodePlace(p, plan, rv[i]);
        p += vertexBytes;
        positionVertex(columns, proj, rv[i], view + 4 * size_t(i), v[i]);
    }
    placeVertices(v, g_clip.place.data(), count);
}

// A primitive's placed vertices assembled into triangles (lines, points)
// and drawn; a vertex's other attributes are read, it is lit and its
// coordinates generated only once a triangle that may show reads it.
struct Assembly
{
    const VertexPlan& plan;
    const uint8_t* data;
    ColumnCache& columns;
    const uint8_t* show; // the triangles that may show, found before; null: found here
    ClipVertex* const v = g_clip.verts.data();
    RawVertex* const rv = g_clip.raw.data();
    float* const view = g_clip.view.data();
    VertexPlace* const place = g_clip.place.data();
    uint8_t* const shaded = g_clip.shaded.data();

    [[gnu::always_inline]] void shade(uint32_t i)
    {
        if (!shaded[i])
        {
            shaded[i] = 1;
            decodeRest(data + size_t(i) * plan.vertexBytes, plan, rv[i]);
            shadeVertex(columns, plan, rv[i], view + 4 * size_t(i), v[i]);
        }
    }
    // Triangle n of the primitive (nthTriangle's numbering).
    [[gnu::always_inline]] bool mayShow(uint32_t n, uint32_t a, uint32_t b, uint32_t c)
    {
        return show ? show[n] != 0 : triangleMayShow(v[a], v[b], v[c], place[a], place[b], place[c]);
    }
    [[gnu::always_inline]] void triangle(uint32_t n, uint32_t a, uint32_t b, uint32_t c)
    {
        if (!mayShow(n, a, b, c))
            return;
        shade(a), shade(b), shade(c);
        if (place[a].outside | place[b].outside | place[c].outside)
            rasterTriangle(v[a], v[b], v[c]);
        else
            rasterShownTriangle(v[a], v[b], v[c], place[a], place[b], place[c]);
    }
    // Two triangles drawn as one rectangle where they make one.
    [[gnu::always_inline]] void pair(uint32_t n, uint32_t a0, uint32_t b0, uint32_t c0, uint32_t a1, uint32_t b1,
                                     uint32_t c1)
    {
        const bool show0 = mayShow(n, a0, b0, c0);
        const bool show1 = mayShow(n + 1, a1, b1, c1);
        if (show0 && show1)
        {
            for (uint32_t k : {a0, b0, c0, a1, b1, c1})
                shade(k);
            rasterTrianglePair(v[a0], v[b0], v[c0], v[a1], v[b1], v[c1]);
        }
        else if (show0)
            triangle(n, a0, b0, c0);
        else if (show1)
            triangle(n + 1, a1, b1, c1);
    }

    void draw(uint8_t prim, uint32_t count)
    {
        switch (prim)
        {
        case GFX_TRIANGLES:
            for (uint32_t i = 0; i + 2 < count; i += 3)
                triangle(i / 3, i, i + 1, i + 2);
            break;
        case GFX_TRIANGLESTRIP:
            // A strip of four vertices is a quad (a rectangle, often).
            if (count == 4)
            {
                pair(0, 0, 1, 2, 2, 1, 3);
                break;
            }
            for (uint32_t i = 0; i + 2 < count; ++i)
            {
                if (i & 1)
                    triangle(i, i + 1, i, i + 2);
                else
                    triangle(i, i, i + 1, i + 2);
            }
            break;
        case GFX_TRIANGLEFAN:
            if (count == 4)
            {
                pair(0, 0, 1, 2, 0, 2, 3);
                break;
            }
            for (uint32_t i = 1; i + 1 < count; ++i)
                triangle(i - 1, 0, i, i + 1);
            break;
        case GFX_QUADS:
            for (uint32_t i = 0; i + 3 < count; i += 4)
                pair(i / 2, i, i + 1, i + 2, i, i + 2, i + 3);
            break;
        case GFX_LINES:
            for (uint32_t i = 0; i + 1 < count; i += 2)
                rasterLine(v[i], v[i + 1]);
            break;
        case GFX_LINESTRIP:
            for (uint32_t i = 0; i + 1 < count; ++i)
                rasterLine(v[i], v[i + 1]);
            break;
        case GFX_POINTS:
            for (uint32_t i = 0; i < count; ++i)
                rasterPoint(v[i]);
            break;
        default: osFatal("gfx: invalid primitive 0x%02X", prim);
        }
    }
};

} // namespace

uint32_t drawPrimitive(uint8_t prim, uint32_t fmt, uint32_t count, const uint8_t* data, uint32_t avail, bool stateKept)
{
    // With no command since the last primitive the state is the one its
    // plans were made or checked against: the vertex plan of the same format
    // stands as it is (its refresh reads that state too), and the pixels'
    // plan needs only the texture epoch and the options checked.
    stateKept = stateKept && g_vertex.lastPrimitive.prepared;
    const VertexPlan& plan =
        stateKept && g_vertex.lastPrimitive.fmt == fmt && g_vertex.vertexPlan.valid ? g_vertex.vertexPlan.plan : vertexPlan(fmt);
    g_vertex.lastPrimitive.prepared = false;
    uint64_t need = uint64_t(plan.vertexBytes) * count;
    if (need > avail)
        osFatal("gfx: primitive of %u vertices needs %llu bytes, %u left", count, (unsigned long long)need, avail);
    if (g_discard.on)
        return uint32_t(need);
    preparePixels(stateKept);
    g_vertex.lastPrimitive.prepared = true;
    g_vertex.lastPrimitive.fmt = fmt;
    ++g_work.stats.primitives;
    g_work.stats.vertices += count;
    sizeClipBuffers(count);
    if (count)
        for (uint32_t k = 0; k < plan.steps; ++k)
            if (plan.step[k].input != GFX_DIRECT && plan.step[k].attr > GFX_VA_TEX7MTXIDX && !plan.step[k].base)
                osFatal("gfx: attribute %u is indexed but has no array", plan.step[k].attr);
    setUnsetFields(plan, stateKept);
    ColumnCache& columns = g_vertex.columns[0];
    columns.next();
    const bool triangles = prim == GFX_TRIANGLES || prim == GFX_TRIANGLESTRIP || prim == GFX_TRIANGLEFAN || prim == GFX_QUADS;
    // Every vertex is placed first, then lit as a triangle that may show
    // reads it.
    const bool spread = count >= kSpreadVertices && shadingThreads() > 1;
    const uint8_t* show = nullptr;
    if (spread)
        show = spreadVertices(plan, prim, count, data, triangles);
    else
        placeAllVertices(plan, count, data, columns);
    Assembly assembly{plan, data, columns, show};
    if (!triangles && !spread)
        for (uint32_t i = 0; i < count; ++i)
            assembly.shade(i);
    assembly.draw(prim, count);
    drawKeptTriangles();
    return uint32_t(need);
}

} // namespace gfxi

void gfxSetDrawsDiscarded(bool on)
{
    gfxi::g_discard.on = on;
}

bool gfxDrawsDiscarded()
{
    return gfxi::g_discard.on;
}

using namespace gfxi;

// ---------------------------------------------------------------------------
// Primitive stream

namespace
{
// Who sees the primitives drawn: set and cleared by tests, it lives as long
// as the program.
struct StreamTraceState
{
    gfxStreamTrace trace = nullptr;
};
StreamTraceState gStreamTrace;
} // namespace

gfxStreamTrace gfxSetStreamTrace(gfxStreamTrace trace)
{
    gfxStreamTrace old = gStreamTrace.trace;
    gStreamTrace.trace = trace;
    return old;
}

void gfxBegin(gfxPrimitive prim, uint32_t vtxFmt, uint32_t vertexCount)
{
    ++g_work.commandCount;
    if (g_work.stream.open)
        osFatal("gfxBegin: the previous primitive was not ended");
    if (vtxFmt >= GFX_MAX_VTXFMT || vertexCount > 0xFFFF)
        osFatal("gfxBegin: invalid vertex format %u or count %u", vtxFmt, vertexCount);
    switch (prim)
    {
    case GFX_QUADS:
    case GFX_TRIANGLES:
    case GFX_TRIANGLESTRIP:
    case GFX_TRIANGLEFAN:
    case GFX_LINES:
    case GFX_LINESTRIP:
    case GFX_POINTS: break;
    default: osFatal("gfxBegin: invalid primitive 0x%02X", unsigned(prim));
    }
    g_work.stream.open = true;
    g_work.stream.prim = prim;
    g_work.stream.fmt = uint8_t(vtxFmt);
    g_work.stream.count = vertexCount;
    g_work.stream.bytes.clear();
}

void gfxEnd()
{
    if (!g_work.stream.open)
        osFatal("gfxEnd without gfxBegin");
    g_work.stream.open = false;
    uint32_t need = g.dlRecording ? vertexSize(g.recDesc, g.recFmt, g_work.stream.fmt) * g_work.stream.count
                                  : vertexSize(g.vtxDesc, g.vtxFmt, g_work.stream.fmt) * g_work.stream.count;
    if (g_work.stream.bytes.size() != need)
        osFatal("gfxEnd: %u bytes of vertex data sent, the vertex format needs %u", uint32_t(g_work.stream.bytes.size()),
               need);
    if (g.dlRecording)
    {
        uint8_t head[3] = {uint8_t(g_work.stream.prim | g_work.stream.fmt)};
        putBE16(head + 1, uint16_t(g_work.stream.count));
        recordBytes(head, 3);
        if (need)
            recordBytes(g_work.stream.bytes.data(), need);
        return;
    }
    if (gStreamTrace.trace)
        gStreamTrace.trace(g_work.stream.prim, g_work.stream.fmt, g_work.stream.count, g_work.stream.bytes.data(), need);
    drawPrimitive(g_work.stream.prim, g_work.stream.fmt, g_work.stream.count, g_work.stream.bytes.data(), need);
}

void gfxMatrixIndex1x8(uint8_t index)
{
    appendStream(&index, 1);
}
void gfxPosition3f32(float x, float y, float z)
{
    appendF32(x), appendF32(y), appendF32(z);
}
void gfxPosition2f32(float x, float y)
{
    appendF32(x), appendF32(y);
}
void gfxPosition3s16(int16_t x, int16_t y, int16_t z)
{
    append16(uint16_t(x)), append16(uint16_t(y)), append16(uint16_t(z));
}
void gfxPosition3s8(int8_t x, int8_t y, int8_t z)
{
    uint8_t b[3] = {uint8_t(x), uint8_t(y), uint8_t(z)};
    appendStream(b, 3);
}
void gfxPosition3u16(uint16_t x, uint16_t y, uint16_t z)
{
    append16(x), append16(y), append16(z);
}
void gfxPosition3u8(uint8_t x, uint8_t y, uint8_t z)
{
    uint8_t b[3] = {x, y, z};
    appendStream(b, 3);
}
void gfxPosition2s16(int16_t x, int16_t y)
{
    append16(uint16_t(x)), append16(uint16_t(y));
}
void gfxPosition1x8(uint8_t index)
{
    appendStream(&index, 1);
}
void gfxPosition1x16(uint16_t index)
{
    append16(index);
}
void gfxNormal3f32(float x, float y, float z)
{
    appendF32(x), appendF32(y), appendF32(z);
}
void gfxNormal3s16(int16_t x, int16_t y, int16_t z)
{
    append16(uint16_t(x)), append16(uint16_t(y)), append16(uint16_t(z));
}
void gfxNormal3s8(int8_t x, int8_t y, int8_t z)
{
    uint8_t b[3] = {uint8_t(x), uint8_t(y), uint8_t(z)};
    appendStream(b, 3);
}
void gfxNormal1x8(uint8_t index)
{
    appendStream(&index, 1);
}
void gfxNormal1x16(uint16_t index)
{
    append16(index);
}
void gfxColor4u8(uint8_t r, uint8_t g_, uint8_t b, uint8_t a)
{
    uint8_t c[4] = {r, g_, b, a};
    appendStream(c, 4);
}
void gfxColor3u8(uint8_t r, uint8_t g_, uint8_t b)
{
    uint8_t c[3] = {r, g_, b};
    appendStream(c, 3);
}
void gfxColor1u32(uint32_t rgba)
{
    uint8_t c[4];
    gfxStoreBE32(c, rgba);
    appendStream(c, 4);
}
void gfxColor1u16(uint16_t packed)
{
    append16(packed);
}
void gfxColor1x8(uint8_t index)
{
    appendStream(&index, 1);
}
void gfxColor1x16(uint16_t index)
{
    append16(index);
}
void gfxTexCoord2f32(float s, float t)
{
    appendF32(s), appendF32(t);
}
void gfxTexCoord2s16(int16_t s, int16_t t)
{
    append16(uint16_t(s)), append16(uint16_t(t));
}
void gfxTexCoord2u16(uint16_t s, uint16_t t)
{
    append16(s), append16(t);
}
void gfxTexCoord2s8(int8_t s, int8_t t)
{
    uint8_t b[2] = {uint8_t(s), uint8_t(t)};
    appendStream(b, 2);
}
void gfxTexCoord2u8(uint8_t s, uint8_t t)
{
    uint8_t b[2] = {s, t};
    appendStream(b, 2);
}
void gfxTexCoord1x8(uint8_t index)
{
    appendStream(&index, 1);
}
void gfxTexCoord1x16(uint16_t index)
{
    append16(index);
}

// ---------------------------------------------------------------------------
// Display lists

void gfxBeginDisplayList(void* buffer, uint32_t size)
{
    if (g.dlRecording)
        osFatal("gfxBeginDisplayList: a display list is already being recorded");
    if (g_work.stream.open)
        osFatal("gfxBeginDisplayList inside gfxBegin/gfxEnd");
    if ((reinterpret_cast<uintptr_t>(buffer) & 31) || (size & 31) || !buffer)
        osFatal("gfxBeginDisplayList: the buffer must be 32-byte aligned and a multiple of 32 bytes");
    g.dlBuf = static_cast<uint8_t*>(buffer);
    g.dlSize = size;
    g.dlPos = 0;
    g.dlOverflow = false;
    g.dlRecording = true;
    memcpy(g.recDesc, g.vtxDesc, sizeof(g.recDesc));
    memcpy(g.recFmt, g.vtxFmt, sizeof(g.recFmt));
}

uint32_t gfxEndDisplayList()
{
    if (!g.dlRecording)
        osFatal("gfxEndDisplayList without gfxBeginDisplayList");
    if (g_work.stream.open)
        osFatal("gfxEndDisplayList inside gfxBegin/gfxEnd");
    g.dlRecording = false;
    while (!g.dlOverflow && (g.dlPos & 31))
    {
        if (g.dlPos >= g.dlSize)
            g.dlOverflow = true;
        else
            g.dlBuf[g.dlPos++] = 0;
    }
    uint32_t size = g.dlOverflow ? 0 : g.dlPos;
    g.dlBuf = nullptr;
    g.dlSize = g.dlPos = 0;
    return size;
}

bool gfxIsRecordingDisplayList()
{
    return g.dlRecording;
}

void gfxCallDisplayList(const void* list, uint32_t nbytes)
{
    ++g_work.commandCount;
    GFX_CHECK_NOT_RECORDING("gfxCallDisplayList");
    if (g_work.stream.open)
        osFatal("gfxCallDisplayList inside gfxBegin/gfxEnd");
    const uint8_t* p = static_cast<const uint8_t*>(list);
    uint32_t pos = 0;
    // A primitive right after another of the list (no state command between)
    // reads the state the other did.
    bool afterPrimitive = false;
    while (pos < nbytes)
    {
        uint8_t op = p[pos];
        if (op == 0x00)
        {
            ++pos;
            continue;
        }
        if (op == 0x08)
        {
            afterPrimitive = false;
            uint32_t n = replayStateCommand(p + pos + 1, nbytes - pos - 1);
            if (n == 0)
                osFatal("gfxCallDisplayList: bad state command at byte %u", pos);
            pos += 1 + n;
            continue;
        }
        uint8_t prim = op & 0xF8;
        if (op >= 0x80 && op <= 0xBF && prim != 0x88)
        {
            if (nbytes - pos < 3)
                osFatal("gfxCallDisplayList: primitive header cut short at byte %u", pos);
            uint32_t count = getBE16(p + pos + 1);
            pos += 3;
            pos += drawPrimitive(prim, op & 7, count, p + pos, nbytes - pos, afterPrimitive);
            afterPrimitive = true;
            continue;
        }
        osFatal("gfxCallDisplayList: unknown command 0x%02X at byte %u", op, pos);
    }
}
