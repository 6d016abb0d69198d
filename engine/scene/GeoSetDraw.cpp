#include "engine/scene/GeoSetDraw.h"

#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TevRegisters.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The layouts read some attributes from arrays that have no data for them (a
// missing texture-coordinate set reads the point array with a 16-byte stride,
// past its end). The console fetched whatever lay there; here such attributes
// read zeros, from a block large enough for any 16-bit index.
const unsigned char* zeroBlock()
{
    static unsigned char* zeros = static_cast<unsigned char*>(std::calloc(65536 * 16 + 16, 1));
    return zeros;
}

void declare(gfxAttr attr, gfxAttrType type, uint32_t comps, uint32_t compType, uint32_t frac)
{
    gfxSetVtxAttrFmt(GFX_VTXFMT0, attr, comps, compType, frac);
    gfxSetVtxDesc(attr, type);
}

struct ArraySet
{
    gfxAttr attr;
    const void* base;
    uint32_t stride;
};

// Counts the triangles the walk visits.
struct CountTris : eTriAction
{
    int n = 0;
    void process(eGeoSet*, int, int, int) override { ++n; }
};

// Sends the triangles as indexed vertices, in primitives of at most 65,535
// vertices.
struct DrawTriActionGCN : eTriAction
{
    int left = 0;    // triangles still to send
    int inRun = 0;   // triangles left in the open primitive
    int mtxIndex = 0;
    bool instanced = false;
    void process(eGeoSet* g, int i0, int i1, int i2) override
    {
        if (left <= 0)
            return;
        if (inRun == 0)
        {
            inRun = left < 21845 ? left : 21845;
            gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, uint32_t(3 * inRun));
        }
        kickIndexedVertex(g, i0, g->numTexCoordArrays, mtxIndex, instanced);
        kickIndexedVertex(g, i1, g->numTexCoordArrays, mtxIndex, instanced);
        kickIndexedVertex(g, i2, g->numTexCoordArrays, mtxIndex, instanced);
        --left;
        if (--inRun == 0)
            gfxEnd();
    }
};

void identity34(gfxMtx34 m)
{
    gfxMtxIdentity(m);
}

bool texTransformOn(const eDrawContext* dc)
{
    return dc && dc->texTransforms[0] != nullptr;
}

// Whether the layout sends colours of the geo set's own (the plain layout
// without a colour array sends the point array's bytes in their place).
bool carriesColours(const eGeoSet* g)
{
    const int f = g->getVertexDataFormat();
    return f == 1 || f == 3 || (f != 2 && g->getColorArray() != nullptr);
}

// Unlit geometry of the 2-D overlay carries its translucency in its vertex
// colours (a dark band over the picture), so its alpha reaches the combiner,
// where the opacity scales it. Everywhere else the alpha channel keeps its
// register's opaque alpha: lit and 3-D meshes may keep other data in their
// vertex alpha. A vertex alpha of 255 draws as the register does.
bool wantsVertexAlpha(const eDrawContext* dc, const eGeoSet* g)
{
    return eDrawContext::_Hooks.isInOrthoNode && eDrawContext::_Hooks.isInOrthoNode() && !(dc && dc->isA3DEnabled()) &&
           carriesColours(g);
}

} // namespace

void setGeosetArrays(bool colourClipFix, eGeoSet* g, int, bool instanced)
{
    gfxClearVtxDesc();
    if (instanced)
    {
        gfxSetVtxDesc(GFX_VA_PNMTXIDX, GFX_DIRECT);
        gfxSetVtxDesc(GFX_VA_TEX1MTXIDX, GFX_DIRECT);
    }
    gfxAttrType type = g->numVerts <= 255 ? GFX_INDEX8 : GFX_INDEX16;
    ArraySet arrays[8];
    int n = 0;
    const unsigned char* base = g->vertexData;
    // Packed layouts are kept in the host's byte order.
    gfxByteOrder packedOrder = GFX_HOST_ORDER;
    switch (g->vertexDataFormat)
    {
    case 1:
        declare(GFX_VA_POS, type, GFX_POS_XYZ, GFX_S16, g->positionFracBits);
        declare(GFX_VA_NRM, type, GFX_NRM_XYZ, GFX_S8, 6);
        declare(GFX_VA_TEX0, type, GFX_TEX_ST, GFX_S16, 10);
        declare(GFX_VA_CLR0, type, GFX_CLR_RGBA, GFX_RGBA8, 0);
        arrays[n++] = {GFX_VA_POS, base, 18};
        arrays[n++] = {GFX_VA_NRM, base + 6, 18};
        arrays[n++] = {GFX_VA_TEX0, base + 10, 18};
        arrays[n++] = {GFX_VA_CLR0, base + 14, 18};
        break;
    case 2:
        declare(GFX_VA_POS, type, GFX_POS_XYZ, GFX_S16, g->positionFracBits);
        declare(GFX_VA_NRM, type, GFX_NRM_XYZ, GFX_S8, 6);
        declare(GFX_VA_TEX0, type, GFX_TEX_ST, GFX_S16, 10);
        declare(gfxAttr(GFX_VA_TEX0 + 1), type, GFX_TEX_ST, GFX_S16, 10);
        arrays[n++] = {GFX_VA_POS, base, 18};
        arrays[n++] = {GFX_VA_NRM, base + 6, 18};
        arrays[n++] = {GFX_VA_TEX0, base + 10, 18};
        arrays[n++] = {gfxAttr(GFX_VA_TEX0 + 1), base + 14, 18};
        break;
    case 3:
        // Positions and normals come from the skinning's output at draw time.
        declare(GFX_VA_POS, type, GFX_POS_XYZ, GFX_S16, 4);
        declare(GFX_VA_NRM, type, GFX_NRM_XYZ, GFX_S16, 8);
        declare(GFX_VA_TEX0, type, GFX_TEX_ST, GFX_S16, 10);
        declare(GFX_VA_CLR0, type, GFX_CLR_RGBA, GFX_RGBA8, 0);
        arrays[n++] = {GFX_VA_TEX0, base, 8};
        arrays[n++] = {GFX_VA_CLR0, base + 4, 8};
        break;
    default:
    {
        const unsigned char* points = g->pointArray ? reinterpret_cast<const unsigned char*>(g->pointArray->items)
                                                    : zeroBlock();
        if (g->assignArray)
        {
            declare(GFX_VA_POS, type, GFX_POS_XYZ, GFX_S16, 4);
            arrays[n++] = {GFX_VA_POS, points, 12};
            if (g->normalArray)
            {
                declare(GFX_VA_NRM, type, GFX_NRM_XYZ, GFX_S16, 8);
                arrays[n++] = {GFX_VA_NRM, g->normalArray->items, 12};
            }
        }
        else
        {
            declare(GFX_VA_POS, type, GFX_POS_XYZ, GFX_F32, 0);
            arrays[n++] = {GFX_VA_POS, points, 12};
            if (g->normalArray)
            {
                declare(GFX_VA_NRM, type, GFX_NRM_XYZ, GFX_F32, 0);
                arrays[n++] = {GFX_VA_NRM, g->normalArray->items, 12};
            }
        }
        const unsigned char* colours =
            g->colorArray ? reinterpret_cast<const unsigned char*>(g->colorArray->items) : points;
        declare(GFX_VA_CLR0, type, GFX_CLR_RGBA, GFX_RGBA8, 0);
        arrays[n++] = {GFX_VA_CLR0, colours, 4};
        if (colourClipFix)
        {
            // Two bytes on: the last vertex reads into the array block's
            // zeroed slack.
            declare(GFX_VA_CLR1, type, GFX_CLR_RGBA, GFX_RGBA8, 0);
            arrays[n++] = {GFX_VA_CLR1, colours + 2, 4};
        }
        int sets = g->numTexCoordArrays;
        if (sets > eGeoSet::MAX_TEX_COORD_ARRAYS)
            sets = eGeoSet::MAX_TEX_COORD_ARRAYS;
        for (int i = 0; i < sets; ++i)
        {
            gfxAttr attr = gfxAttr(GFX_VA_TEX0 + i);
            declare(attr, type, GFX_TEX_ST, GFX_F32, 0);
            if (g->texCoordArray[i])
                arrays[n++] = {attr, g->texCoordArray[i]->items, 8};
            else
                arrays[n++] = {attr, zeroBlock(), 16};
        }
        packedOrder = GFX_HOST_ORDER;
    }
    }
    for (int i = 0; i < n; ++i)
        gfxSetArray(arrays[i].attr, arrays[i].base, arrays[i].stride, packedOrder);
}

void gcn_enableScreenEnv(eDrawContext* dc)
{
    const eMatrix4& m = dc->modelview.getTop();
    auto M = [&m](int r, int c) { return m[4 * r + c]; };
    float len = std::sqrt(M(0, 0) * M(0, 0) + M(0, 1) * M(0, 1) + M(0, 2) * M(0, 2));
    float s = 0.49f / len;
    gfxMtx34 t = {{s * M(0, 0), s * M(1, 0), s * M(2, 0), 0.5f},
                  {s * M(0, 1), s * M(1, 1), s * M(2, 1), 0.5f},
                  {0.0f, 0.0f, 0.0f, 1.0f}};
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX3x4, GFX_TG_NRM, GFX_TEXMTX0, false, GFX_PTIDENTITY);
    if (texTransformOn(dc))
    {
        gfxMtx34 out;
        gfxMtxConcat(g_drawState.lastTexTransform[0], t, out);
        std::memcpy(t, out, sizeof(t));
    }
    gfxLoadTexMtx(t, GFX_TEXMTX0, GFX_MTX3x4);
}

void endc_drawIndices(eGeoSet* g, int mtxIndex, bool instanced)
{
    CountTris count;
    g->processTriAction(&count);
    DrawTriActionGCN draw;
    draw.left = count.n;
    draw.mtxIndex = mtxIndex;
    draw.instanced = instanced;
    g->processTriAction(&draw);
}

void drawGeoSet(eDrawContext* dc, eGeoSet* g, int texSet)
{
    bool screenEnv = texSet >= 0 && texSet < eGeoSet::MAX_TEX_COORD_ARRAYS && g->texGenMode[texSet] == 1;
    if (screenEnv)
        gcn_enableScreenEnv(dc);
    // Switched on for this geo set only, and off again unless a caller had it
    // on already.
    const bool vertexAlpha = !g_tevRegisters.vtxAlpha && wantsVertexAlpha(dc, g);
    if (vertexAlpha)
        ets_setVtxAlphaMode(true);
    if (g->listID)
    {
        exdc_drawTriSet(g->listID);
    }
    else
    {
        // Not compiled: the same calls run immediately.
        setGeosetArrays((g->flags & eGeoSet::COLOR_CLIP_FIX) != 0, g, texSet, false);
        drawGeosetToDL(g, 0, false);
    }
    if (vertexAlpha)
        ets_setVtxAlphaMode(false);
    if (screenEnv)
    {
        gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_TEXMTX0, false, GFX_PTIDENTITY);
        gfxMtx34 m;
        if (texTransformOn(dc))
            std::memcpy(m, g_drawState.lastTexTransform[0], sizeof(m));
        else
            identity34(m);
        gfxLoadTexMtx(m, GFX_TEXMTX0, GFX_MTX2x4);
    }
}

// ---------------------------------------------------------------------------
// eGeoSet

void eGeoSet::draw(eDrawContext* dc, int texSet)
{
    if (numVerts == 0)
        return;
    dc->syncTransform();
    drawGeoSet(dc, this, texSet);
}

void eGeoSet::compileDList(eTriMesh* mesh, eModifier* modifier)
{
    if (listID)
        return;
    // Without a mesh the geo set compiles with no material and no box.
    eMaterial* material = nullptr;
    if (mesh)
    {
        mesh->refreshBoxBound();
        material = mesh->getMaterial();
    }
    listID = exdc_compileTriSet(this, modifier, material, (flags & MULTI_SHADER) != 0);
}

void eGeoSet::deleteDList()
{
    if (listID)
    {
        exdc_deleteTriSet(listID);
        listID = 0;
    }
}
