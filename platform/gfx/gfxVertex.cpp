// Vertex input of the host graphics processor: the primitive stream, display
// lists, vertex decoding, transform, lighting, texture-coordinate generation
// and primitive assembly.
#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxDiscard.h"
#include "platform/gfx/gfxStats.h"

#include "platform/os/os.h"

#include <cmath>
#include <cstring>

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
    return order == GFX_BE ? (uint32_t(p[0]) << 8) | p[1] : (uint32_t(p[1]) << 8) | p[0];
}

uint32_t read32(const uint8_t* p, uint8_t order)
{
    if (order == GFX_BE)
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void readComponents(const uint8_t* p, uint8_t order, const AttrFmt& f, uint32_t n, float* out)
{
    float scale = 1.0f;
    if (f.type != GFX_F32)
        scale = 1.0f / float(1u << f.frac);
    for (uint32_t i = 0; i < n; ++i)
    {
        switch (f.type)
        {
        case GFX_U8: out[i] = float(p[i]) * scale; break;
        case GFX_S8: out[i] = float(int8_t(p[i])) * scale; break;
        case GFX_U16: out[i] = float(read16(p + 2 * i, order)) * scale; break;
        case GFX_S16: out[i] = float(int16_t(read16(p + 2 * i, order))) * scale; break;
        default:
        {
            uint32_t v = read32(p + 4 * i, order);
            memcpy(&out[i], &v, 4);
        }
        }
    }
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

// The attributes a vertex of the current description carries, in order:
// found once per primitive, so that each vertex walks only those.
struct PresentAttrs
{
    uint8_t n = 0;
    uint8_t attr[GFX_VA_COUNT];

    PresentAttrs()
    {
        for (uint32_t a = 0; a < GFX_VA_COUNT; ++a)
            if (g.vtxDesc[a] != GFX_NONE)
                attr[n++] = uint8_t(a);
    }
};

// Decodes one vertex at p; returns the bytes it took.
uint32_t decodeVertex(const uint8_t* p, uint32_t fmt, const PresentAttrs& present, RawVertex& v)
{
    const uint8_t* start = p;
    v.pnIdx = uint8_t(g.currentMtx);
    for (int i = 0; i < 8; ++i)
        v.hasTexIdx[i] = false;
    v.pos[0] = v.pos[1] = v.pos[2] = 0.0f;
    v.nrm[0] = v.nrm[1] = v.nrm[2] = 0.0f;
    v.hasClr[0] = v.hasClr[1] = false;
    for (int i = 0; i < 8; ++i)
        v.tex[i][0] = v.tex[i][1] = 0.0f;

    for (uint32_t k = 0; k < present.n; ++k)
    {
        const uint32_t attr = present.attr[k];
        const uint8_t type = g.vtxDesc[attr];
        if (attr == GFX_VA_PNMTXIDX)
        {
            v.pnIdx = *p++;
            continue;
        }
        if (attr <= GFX_VA_TEX7MTXIDX)
        {
            v.texIdx[attr - 1] = *p++;
            v.hasTexIdx[attr - 1] = true;
            continue;
        }
        const AttrFmt& f = g.vtxFmt[fmt][attr];
        const uint8_t* src;
        uint8_t order = GFX_BE;
        if (type == GFX_DIRECT)
        {
            src = p;
            p += attrDataSize(attr, f);
        }
        else
        {
            uint32_t index;
            if (type == GFX_INDEX8)
                index = *p++;
            else
            {
                index = (uint32_t(p[0]) << 8) | p[1];
                p += 2;
            }
            const Array& a = g.arrays[attr];
            if (!a.base)
                osFatal("gfx: attribute %u is indexed but has no array", attr);
            src = a.base + size_t(index) * a.stride;
            order = a.order;
        }
        if (attr == GFX_VA_POS)
            readComponents(src, order, f, compCount(attr, f), v.pos);
        else if (attr == GFX_VA_NRM)
            readComponents(src, order, f, 3, v.nrm);
        else if (attr == GFX_VA_CLR0 || attr == GFX_VA_CLR1)
        {
            int c = attr - GFX_VA_CLR0;
            readColor(src, order, f.type, v.clr[c]);
            v.hasClr[c] = true;
        }
        else
            readComponents(src, order, f, compCount(attr, f), v.tex[attr - GFX_VA_TEX0]);
    }
    return uint32_t(p - start);
}

void mulRow(const float* row, const float* v, float w, float& out)
{
    out = row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * w;
}

// Lit value of components [first, first + n) of a channel (colour components
// 0..2 for COLOR0/1, component 3 for ALPHA0/1), rounded to 0..255.
void lightChannel(const Chan& c, int first, int n, const uint8_t vtx[4], bool hasVtx, const float view[3],
                  const float nrm[3], float* out)
{
    float lit[4] = {0, 0, 0, 0};
    for (int k = first; k < first + n; ++k)
    {
        float mat = c.matSrc == GFX_SRC_VTX ? (hasVtx ? float(vtx[k]) : 255.0f) : float((&c.mat.r)[k]);
        out[k] = mat;
        if (c.enable)
            lit[k] = (c.ambSrc == GFX_SRC_VTX ? (hasVtx ? float(vtx[k]) : 255.0f) : float((&c.amb.r)[k])) / 255.0f;
    }
    if (!c.enable)
        return;
    for (int i = 0; i < 8; ++i)
    {
        if (!(c.lightMask & (1 << i)))
            continue;
        const gfxLightObj& lt = g.lights[i];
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
        float f = diff * attn;
        for (int k = first; k < first + n; ++k)
            lit[k] += float((&lt.color.r)[k]) / 255.0f * f;
    }
    for (int k = first; k < first + n; ++k)
    {
        float l = lit[k] < 0.0f ? 0.0f : (lit[k] > 1.0f ? 1.0f : lit[k]);
        // At least 0.5 here: below 2^23 truncating is the floor, and far
        // cheaper than the library's floor without SSE4.1 (NaN takes it).
        const float x = out[k] * l + 0.5f;
        out[k] = x >= 0.0f && x < 8388608.0f ? float(int32_t(x)) : std::floor(x);
    }
}

void transformVertex(const RawVertex& v, ClipVertex& out)
{
    const uint32_t pnIdx = v.pnIdx > 61 ? 61 : v.pnIdx;
    const float* m0 = g.xfMem[pnIdx];
    float view[3];
    mulRow(m0, v.pos, 1.0f, view[0]);
    mulRow(g.xfMem[pnIdx + 1], v.pos, 1.0f, view[1]);
    mulRow(g.xfMem[pnIdx + 2], v.pos, 1.0f, view[2]);
    // The normal in view space, for lit channels only.
    float nrm[3] = {0.0f, 0.0f, 0.0f};
    bool lit = false;
    for (uint32_t c = 0; c < 2 && c < g.numChans; ++c)
        lit = lit || g.chans[c].enable || g.chans[2 + c].enable;
    if (lit)
    {
        const float(*n)[3] = g.nrmMem[pnIdx];
        for (int r = 0; r < 3; ++r)
            nrm[r] = n[r][0] * v.nrm[0] + n[r][1] * v.nrm[1] + n[r][2] * v.nrm[2];
    }

    const float* p = g.proj;
    if (g.projType == GFX_PERSPECTIVE)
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

    // Lighting channels: colour from COLOR0/1, alpha from ALPHA0/1.
    for (int c = 0; c < 2; ++c)
    {
        if (uint32_t(c) >= g.numChans)
        {
            out.col[c][0] = out.col[c][1] = out.col[c][2] = out.col[c][3] = 0.0f;
            continue;
        }
        lightChannel(g.chans[c], 0, 3, v.clr[c], v.hasClr[c], view, nrm, out.col[c]);
        lightChannel(g.chans[2 + c], 3, 1, v.clr[c], v.hasClr[c], view, nrm, out.col[c]);
    }

    // Texture coordinates.
    for (uint32_t i = 0; i < GFX_MAX_TEXCOORD; ++i)
    {
        float* t = out.tex[i];
        t[0] = t[1] = 0.0f;
        t[2] = 1.0f;
        if (i >= g.numTexGens)
            continue;
        const TexGen& tg = g.texGens[i];
        if (tg.type == GFX_TG_SRTG)
        {
            int c = tg.src == GFX_TG_COLOR1 ? 1 : 0;
            t[0] = out.col[c][0] / 255.0f;
            t[1] = out.col[c][1] / 255.0f;
            continue;
        }
        float in[3];
        if (tg.src == GFX_TG_POS)
            in[0] = v.pos[0], in[1] = v.pos[1], in[2] = v.pos[2];
        else if (tg.src == GFX_TG_NRM)
            in[0] = v.nrm[0], in[1] = v.nrm[1], in[2] = v.nrm[2];
        else if (tg.src >= GFX_TG_TEX0 && tg.src < GFX_TG_TEX0 + 8)
            in[0] = v.tex[tg.src - GFX_TG_TEX0][0], in[1] = v.tex[tg.src - GFX_TG_TEX0][1], in[2] = 1.0f;
        else
        {
            int c = tg.src == GFX_TG_COLOR1 ? 1 : 0;
            in[0] = out.col[c][0] / 255.0f, in[1] = out.col[c][1] / 255.0f, in[2] = 1.0f;
        }
        uint32_t mtx = v.hasTexIdx[i] ? v.texIdx[i] : tg.mtx;
        if (mtx > 61)
            mtx = GFX_IDENTITY;
        float r[3];
        mulRow(g.xfMem[mtx], in, 1.0f, r[0]);
        mulRow(g.xfMem[mtx + 1], in, 1.0f, r[1]);
        if (tg.type == GFX_TG_MTX3x4)
        {
            mulRow(g.xfMem[mtx + 2], in, 1.0f, r[2]);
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
        if (tg.postMtx != GFX_PTIDENTITY)
        {
            uint32_t row = tg.postMtx - GFX_PTTEXMTX0;
            mulRow(g.postMem[row], r, 1.0f, t[0]);
            mulRow(g.postMem[row + 1], r, 1.0f, t[1]);
            mulRow(g.postMem[row + 2], r, 1.0f, t[2]);
        }
        else
        {
            t[0] = r[0], t[1] = r[1], t[2] = r[2];
        }
    }
}

// The clipper's vertices of the primitive being drawn, kept between
// primitives so that the buffer is not allocated again.
struct ClipState
{
    std::vector<ClipVertex> verts;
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

uint32_t drawPrimitive(uint8_t prim, uint32_t fmt, uint32_t count, const uint8_t* data, uint32_t avail)
{
    uint32_t vsize = vertexSize(g.vtxDesc, g.vtxFmt, fmt);
    uint64_t need = uint64_t(vsize) * count;
    if (need > avail)
        osFatal("gfx: primitive of %u vertices needs %llu bytes, %u left", count, (unsigned long long)need, avail);
    if (g_discard.on)
        return uint32_t(need);
    preparePixels();
    ++g_work.stats.primitives;
    g_work.stats.vertices += count;
    g_clip.verts.resize(count);
    RawVertex raw;
    const PresentAttrs present;
    const uint8_t* p = data;
    for (uint32_t i = 0; i < count; ++i)
    {
        p += decodeVertex(p, fmt, present, raw);
        transformVertex(raw, g_clip.verts[i]);
    }
    const ClipVertex* v = g_clip.verts.data();
    switch (prim)
    {
    case GFX_TRIANGLES:
        for (uint32_t i = 0; i + 2 < count; i += 3)
            rasterTriangle(v[i], v[i + 1], v[i + 2]);
        break;
    case GFX_TRIANGLESTRIP:
        // A strip of four vertices is a quad (a rectangle, often).
        if (count == 4)
        {
            rasterTrianglePair(v[0], v[1], v[2], v[2], v[1], v[3]);
            break;
        }
        for (uint32_t i = 0; i + 2 < count; ++i)
        {
            if (i & 1)
                rasterTriangle(v[i + 1], v[i], v[i + 2]);
            else
                rasterTriangle(v[i], v[i + 1], v[i + 2]);
        }
        break;
    case GFX_TRIANGLEFAN:
        if (count == 4)
        {
            rasterTrianglePair(v[0], v[1], v[2], v[0], v[2], v[3]);
            break;
        }
        for (uint32_t i = 1; i + 1 < count; ++i)
            rasterTriangle(v[0], v[i], v[i + 1]);
        break;
    case GFX_QUADS:
        for (uint32_t i = 0; i + 3 < count; i += 4)
            rasterTrianglePair(v[i], v[i + 1], v[i + 2], v[i], v[i + 2], v[i + 3]);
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
        uint8_t head[3] = {uint8_t(g_work.stream.prim | g_work.stream.fmt), uint8_t(g_work.stream.count >> 8), uint8_t(g_work.stream.count)};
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
            uint32_t count = (uint32_t(p[pos + 1]) << 8) | p[pos + 2];
            pos += 3;
            pos += drawPrimitive(prim, op & 7, count, p + pos, nbytes - pos);
            continue;
        }
        osFatal("gfxCallDisplayList: unknown command 0x%02X at byte %u", op, pos);
    }
}
