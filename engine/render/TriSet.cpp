/*
 * Compiles a geo set by recording a header and its bodies back to back in a temporary buffer, then
 * copying the used bytes into a block owned by the handle's record. Drawing replays the header and
 * the first bodies in a single call. If skinned vertices are waiting in g_triSet, it instead
 * replays the header, points the arrays at those vertices and draws one body. The recorded indices
 * must match the layout set by setGeosetArrays in order and width.
 */
#include "engine/render/TriSet.h"

#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/MemoryTracker.h"
#include "platform/gfx/gfx.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/GeoSetDraw.h"

#include <cmath>
#include <cstring>

constinit TriSetState g_triSet;

namespace {

// Scales, truncates towards zero and saturates: 3000 x 16 = 48000 becomes 32767. NaN becomes 0, as
// its conversion to an integer is undefined.
int16_t quantize16(float v, float scale)
{
    float s = v * scale;
    if (!(s == s))
        return 0;
    if (s >= 32767.0f)
        return 32767;
    if (s <= -32768.0f)
        return -32768;
    return int16_t(s);
}

unsigned char quantizeU8(float v, float scale)
{
    float s = v * scale;
    // Written as a negated test so that NaN ends up at 0 along with zero and negative values.
    if (!(s > 0.0f))
        return 0;
    if (s >= 255.0f)
        return 255;
    return (unsigned char)s;
}

// Weights are left out on purpose: a run shares bones, while each vertex keeps its own weights.
bool bonesEquals(const ePhyVertex& a, const ePhyVertex& b)
{
    return a.bones[0] == b.bones[0] && a.bones[1] == b.bones[1] && a.bones[2] == b.bones[2] &&
           a.numBones == b.numBones;
}

// One 20-byte skinning input vertex per geo-set vertex, in runs of equal
// bones.
unsigned char* buildSkinningInput(eGeoSet* g)
{
    int n = g->numVerts;
    unsigned char* buf = static_cast<unsigned char*>(OSMemFastAlloc(size_t(n) * 20 + 64));
    // The clearing also covers spare byte 15 and the 64 bytes behind the last vertex.
    std::memset(buf, 0, size_t(n) * 20 + 64);
    // The bind pose is the input when there is one; otherwise the geo set's ordinary arrays stand
    // in.
    const e3fXArray* pos = g->bindPosePointArray ? g->bindPosePointArray.get() : g->pointArray.get();
    const e3fXArray* nrm = g->bindPoseNormalArray ? g->bindPoseNormalArray.get() : g->normalArray.get();
    const eGeoArray<ePhyVertex>* as = g->assignArray;
    for (int start = 0; start < n;)
    {
        int len = 1;
        // The run length is stored in one byte, so a run stops at 255 and the next vertex opens a
        // new one even with equal bones.
        while (start + len < n && len < 255 && bonesEquals(as->items[start + len], as->items[start]))
            ++len;
        for (int k = 0; k < len; ++k)
        {
            int v = start + k;
            unsigned char* o = buf + size_t(v) * 20;
            int16_t s[6] = {0, 0, 0, 0, 0, 0};
            // Vertices beyond a missing or shorter array keep zeros.
            if (pos && v < pos->count)
                for (int c = 0; c < 3; ++c)
                    s[c] = quantize16(pos->items[v][c], 16.0f);
            if (nrm && v < nrm->count)
                for (int c = 0; c < 3; ++c)
                    s[3 + c] = quantize16(nrm->items[v][c], 256.0f);
            std::memcpy(o, s, 12);
            const ePhyVertex& pv = as->items[v];
            unsigned char w1 = quantizeU8(pv.weights[1], 128.0f);
            unsigned char w2 = quantizeU8(pv.weights[2], 128.0f);
            // The first weight is the remainder, not the stored value, so truncation does not
            // disturb the sum: weights of 0.3 and 0.2 become 38 and 25, leaving 65 of 128. It is
            // held at 0 if the other two exceed 128.
            int w0 = 128 - w1 - w2;
            o[12] = (unsigned char)(w0 < 0 ? 0 : w0);
            o[13] = w1;
            o[14] = w2;
            o[16] = pv.bones[0];
            o[17] = pv.bones[1];
            o[18] = pv.bones[2];
            // The count runs down inside a run: three vertices store 3, 2, 1, each the number left
            // including itself.
            o[19] = (unsigned char)(len - k);
        }
        start += len;
    }
    return buf;
}

eNNativeTriSet* record(eTriSetHandle h)
{
    return reinterpret_cast<eNNativeTriSet*>(h);
}

void sendIndex(void (*f8)(uint8_t), void (*f16)(uint16_t), bool wide, int index)
{
    // The width must agree with the index size declared for the arrays, or the list is read out of
    // step.
    if (wide)
        f16(uint16_t(index));
    else
        f8(uint8_t(index));
}

} // namespace

eTriSetHandle exdc_compileTriSet(eGeoSet* g, eModifier*, eMaterial*, bool instanced)
{
    eNNativeTriSet* ts = new eNNativeTriSet();
    std::memset(ts, 0, sizeof(*ts));
    ts->secondColour = (g->flags & eGeoSet::COLOR_CLIP_FIX) != 0;
    ts->geoset = g;
    // The builder reads an assignment for each vertex without a bounds check, so the array has to
    // cover them all.
    if (g->assignArray && g->assignArray->count >= g->numVerts && g->numVerts > 0)
    {
        E_MEMORY_SCOPE("buildSkinningInVertPNA");
        ts->skinInput = buildSkinningInput(g);
        ts->ownsSkinInput = true;
    }
    else
    {
        // Borrowed from the geo set; ownsSkinInput stays false from the memset, so deletion leaves
        // it alone.
        ts->skinInput = g->skinData;
    }

    unsigned char* area = static_cast<unsigned char*>(OSMemFastAlloc(TRISET_TMP_SIZE));
    gfxBeginDisplayList(area, TRISET_TMP_SIZE);
    setGeosetArrays(ts->secondColour, g, 0, instanced);
    ts->headerSize = int(gfxEndDisplayList());
    if (ts->headerSize % 32)
        errorf("_dlHeaderSize= GXEndDisplayList(); is not aligned to 32 bytes / _dlHeaderSize= %d  need GX_NOP(%d)!!!!\n",
               ts->headerSize, ts->headerSize % 32);
    // The bodies are recorded against the layout the header declares: the
    // graphics layer records a list's vertices in the vertex format that is
    // current when the list begins.
    setGeosetArrays(ts->secondColour, g, 0, instanced);
    int used = ts->headerSize;
    int bodies = instanced ? TRISET_INSTANCES : 1;
    ts->bodies = bodies;
    // A list size of 0 from gfxEndDisplayList means that the recording failed.
    bool overflow = ts->headerSize == 0;
    for (int i = 0; i < bodies && !overflow; ++i)
    {
        int left = TRISET_TMP_SIZE - used;
        if (left < 32)
        {
            overflow = true;
            break;
        }
        // List space is handed over in whole multiples of 32 bytes, hence the rounding down.
        gfxBeginDisplayList(area + used, uint32_t(left & ~31));
        drawGeosetToDL(g, 3 * i, instanced);
        int size = int(gfxEndDisplayList());
        if (size == 0)
        {
            overflow = true;
            break;
        }
        if (size % 32)
            errorf("_dlInstanceSize = GXEndDisplayList(); is not aligned to 32 bytes / _dlInstanceSize = %d  need "
                   "GX_NOP(%d)!!!!\n",
                   size, size % 32);
        // One size stands for all bodies, since drawing computes their extent from it. This holds
        // because the bodies emit the same vertices and differ only in the matrix index value.
        ts->instanceSize = size;
        used += size;
        if (instanced && i + 1 < bodies && TRISET_TMP_SIZE - used < size)
            errorf("temp display list is too small. TMP_SIZE = %d   displayListLeft = %d   last compile size = \n",
                   int(TRISET_TMP_SIZE), TRISET_TMP_SIZE - used);
    }
    if (overflow || used == 0 || used > TRISET_TMP_SIZE)
    {
        OSMemFastFree(area);
        errorf("GXEndDisplayList() failed (TMP_SIZE=%i, _dlInstanceSize=%i, num tris=%i).", int(TRISET_TMP_SIZE),
               used, g->computeNumTris());
    }
    ts->displayList = static_cast<unsigned char*>(OSMem1Alloc(size_t(used)));
    std::memcpy(ts->displayList, area, size_t(used));
    OSMemFastFree(area);
    ++g_triSet.dlTotalCount;
    g_triSet.dlTotalSize1 += used;
    return reinterpret_cast<eTriSetHandle>(ts);
}

static void drawBodies(eNNativeTriSet* ts, int n)
{
    if (g_triSet.skinnedVertsActiveBuffer)
    {
        const unsigned char* out = static_cast<const unsigned char*>(g_triSet.skinnedVertsActiveBuffer);
        gfxCallDisplayList(ts->displayList, uint32_t(ts->headerSize));
        // These pointers must be set after the header, whose replay sets the arrays itself.
        // Normals start 6 bytes into each 12-byte vertex.
        gfxSetArray(GFX_VA_POS, out, 12, GFX_HOST_ORDER);
        gfxSetArray(GFX_VA_NRM, out + 6, 12, GFX_HOST_ORDER);
        gfxCallDisplayList(ts->displayList + ts->headerSize, uint32_t(ts->instanceSize));
        // Cleared so that the next tri-set does not draw with these vertices. This path draws one
        // body whatever n is.
        g_triSet.skinnedVertsActiveBuffer = nullptr;
        return;
    }
    // Bodies follow the header without gaps, so a longer prefix draws more of them: a header of 96
    // and bodies of 320 bytes give 1056 bytes for n = 3.
    gfxCallDisplayList(ts->displayList, uint32_t(ts->headerSize + n * ts->instanceSize));
}

void exdc_drawTriSet(eTriSetHandle handle)
{
    if (handle)
        drawBodies(record(handle), 1);
}

void exdc_drawTriSet(eTriSetHandle handle, int, int count)
{
    exdc_drawInstancedTriSet(handle, count);
}

void exdc_drawInstancedTriSet(eTriSetHandle handle, int count)
{
    if (!handle || count <= 0)
        return;
    eNNativeTriSet* ts = record(handle);
    // Never more bodies than the list holds.
    drawBodies(ts, count < ts->bodies ? count : ts->bodies);
}

void exdc_deleteTriSet(eTriSetHandle handle)
{
    if (!handle)
        return;
    eNNativeTriSet* ts = record(handle);
    OSMem1Free(ts->displayList);
    if (ts->ownsSkinInput)
        OSMemFastFree(ts->skinInput);
    delete ts;
}

const unsigned char* exdc_getSkinningInputBufferPNA(eTriSetHandle handle)
{
    return handle ? record(handle)->skinInput : nullptr;
}

void drawGeosetToDL(eGeoSet* g, int mtxIndex, bool instanced)
{
    // In instanced lists every vertex carries the body's matrix index.
    if (g->primType() != eGeoSet::PRIM_INDEXED_STRIPS)
    {
        endc_drawIndices(g, mtxIndex, instanced);
        return;
    }
    // Strips strip by strip.
    const unsigned short* idx = g->indexArray->items;
    int total = g->indexArray->count;
    int s = 0;
    for (int k = 0; k < g->stripLength->count && s < total; ++k)
    {
        int n = g->stripLength->items[k];
        // A strip that runs past the index array is cut to what is left: lengths 5, 2, 4 with 10
        // indices leave 3 for the last strip.
        if (n > total - s)
            n = total - s;
        // Fewer than three indices make no triangle, so nothing is emitted for them.
        if (n >= 3)
        {
            gfxBegin(GFX_TRIANGLESTRIP, GFX_VTXFMT0, uint32_t(n));
            for (int j = 0; j < n; ++j)
                kickIndexedVertex(g, idx[s + j], g->numTexCoordArrays, mtxIndex, instanced);
            gfxEnd();
        }
        // Advances by the stored length even for a skipped strip, so that the next one starts at
        // its own indices.
        s += g->stripLength->items[k];
    }
}

// Emits one vertex as indices in the fixed attribute order: matrices, position, normal, colours,
// texture coordinates. Any change here needs the same change in the layout of setGeosetArrays.
void kickIndexedVertex(eGeoSet* g, int index, int texSets, int mtxIndex, bool instanced)
{
    if (instanced)
    {
        // The first index selects the position matrix, the second the texture matrix.
        gfxMatrixIndex1x8(uint8_t(mtxIndex));
        gfxMatrixIndex1x8(uint8_t(mtxIndex));
    }
    // With 255 vertices the highest index is 254, so byte indices never reach 255; from 256
    // vertices on, 16 bits are used.
    bool wide = g->numVerts > 255;
    // Formats 1 to 3 are fixed layouts that ignore texSets, normalArray and the second colour.
    // Format 2 has no colour but sends two texture coordinates, both with the same index.
    switch (g->vertexDataFormat)
    {
    case 1:
    case 3:
        sendIndex(gfxPosition1x8, gfxPosition1x16, wide, index);
        sendIndex(gfxNormal1x8, gfxNormal1x16, wide, index);
        sendIndex(gfxColor1x8, gfxColor1x16, wide, index);
        sendIndex(gfxTexCoord1x8, gfxTexCoord1x16, wide, index);
        return;
    case 2:
        sendIndex(gfxPosition1x8, gfxPosition1x16, wide, index);
        sendIndex(gfxNormal1x8, gfxNormal1x16, wide, index);
        sendIndex(gfxTexCoord1x8, gfxTexCoord1x16, wide, index);
        sendIndex(gfxTexCoord1x8, gfxTexCoord1x16, wide, index);
        return;
    default: break;
    }
    sendIndex(gfxPosition1x8, gfxPosition1x16, wide, index);
    if (g->normalArray)
        sendIndex(gfxNormal1x8, gfxNormal1x16, wide, index);
    sendIndex(gfxColor1x8, gfxColor1x16, wide, index);
    // The second colour goes with every vertex whose layout declares it.
    if (g->flags & eGeoSet::COLOR_CLIP_FIX)
        sendIndex(gfxColor1x8, gfxColor1x16, wide, index);
    for (int i = 0; i < texSets; ++i)
        sendIndex(gfxTexCoord1x8, gfxTexCoord1x16, wide, index);
}
