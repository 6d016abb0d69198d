/*
 * Blends mesh vertices by up to three bones on the processor and hands out the per-frame memory
 * that holds the results. skinGeoSet reserves output, lockedCacheSkinning cuts the mesh into
 * chunks, and processBuffer transforms each one. skinning_startFrame rewinds the shared buffer, so
 * pointers from an earlier frame must not be used after it. Shadow volumes draw on the same buffer
 * and its limit.
 */
#include "engine/render/Skinning.h"

#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/core/Memory.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoSet.h"

#include <cmath>
#include <cstring>

// Holds the buffer, its cursor and the chunk counter. Constant initialisation makes it usable
// before any dynamic initialiser runs.
constinit SkinningState g_skinning;

namespace
{
int16_t loadS16(const unsigned char* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Saturating store of value x scale, as the quantised store does.
int16_t storeS16(float v, float scale)
{
    const float s = v * scale;
    // Converting NaN or an out-of-range float to an integer is undefined, so these cases are
    // settled before the cast. At scale 16, a value of 3000 becomes 48000 and is stored as 32767.
    if (std::isnan(s))
        return 0;
    if (s >= 32767.0f)
        return 32767;
    if (s <= -32768.0f)
        return -32768;
    return (int16_t)s;
}

struct Vec
{
    float x, y, z;
};

// Accumulates w x (M p) and w x (R v) with M in the stack's layout.
void addBone(Vec& pos, Vec& nrm, const eMatrix4& M, float w, const Vec& p, const Vec& v)
{
    // Translation sits in elements 12 to 14. It is added to positions only, since normals are
    // directions.
    const float* m = M.m;
    pos.x += w * (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]);
    pos.y += w * (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]);
    pos.z += w * (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    nrm.x += w * (m[0] * v.x + m[4] * v.y + m[8] * v.z);
    nrm.y += w * (m[1] * v.x + m[5] * v.y + m[9] * v.z);
    nrm.z += w * (m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

// Transforms vertices [first, first + k) of the mesh: one-bone, two-bone and
// three-bone parts, each in runs sharing their bones.
void processBuffer(unsigned char* out, const unsigned char* in, int oneBoneCount, int twoBoneCount, int first, int k,
                   const eMatrix4* matrices, int m)
{
    // The split needs first, the chunk's place in the whole mesh, because the bone counts are
    // mesh-wide while in and out already point at the chunk.
    const eSkinChunkSplit split = skinning_splitChunk(oneBoneCount, twoBoneCount, first, k);
    const int parts[3] = {split.one, split.two, split.three};
    int v = 0;
    for (int bones = 1; bones <= 3; ++bones)
    {
        int remaining = parts[bones - 1];
        while (remaining > 0)
        {
            const unsigned char* head = in + size_t(v) * SKINNING_INPUT_BYTES;
            // The first vertex of a run supplies the length and bone indices for all of it. Runs
            // are cut at part and chunk ends, so the vertex after a cut must carry valid values of
            // its own.
            int run = head[19];
            if (run < 1)
                run = 1; // a zero run would never advance
            if (run > remaining)
                run = remaining;
            const eMatrix4* M[3] = {nullptr, nullptr, nullptr};
            for (int b = 0; b < bones; ++b)
            {
                const int index = head[16 + b];
                if (index >= m)
                    errorf("Skinning: bone index %i out of range (%i matrices).", index, m);
                M[b] = &matrices[index];
            }
            for (int r = 0; r < run; ++r, ++v)
            {
                const unsigned char* src = in + size_t(v) * SKINNING_INPUT_BYTES;
                const Vec p = {loadS16(src) / 16.0f, loadS16(src + 2) / 16.0f, loadS16(src + 4) / 16.0f};
                const Vec nv = {loadS16(src + 6) / 256.0f, loadS16(src + 8) / 256.0f, loadS16(src + 10) / 256.0f};
                Vec pos = {0, 0, 0}, nrm = {0, 0, 0};
                // A single bone gets full weight and its weight byte is ignored. Otherwise 128
                // stands for 1.0, so weights 96 and 32 give 0.75 and 0.25; they are not normalised
                // here.
                if (bones == 1)
                    addBone(pos, nrm, *M[0], 1.0f, p, nv);
                else
                    for (int b = 0; b < bones; ++b)
                        addBone(pos, nrm, *M[b], src[12 + b] / 128.0f, p, nv);
                // The scales match those used on loading, so positions keep 4 fraction bits, as
                // clipAllEdges expects, and normals keep 8.
                int16_t o[6] = {storeS16(pos.x, 16.0f), storeS16(pos.y, 16.0f), storeS16(pos.z, 16.0f),
                                storeS16(nrm.x, 256.0f), storeS16(nrm.y, 256.0f), storeS16(nrm.z, 256.0f)};
                std::memcpy(out + size_t(v) * SKINNING_OUTPUT_BYTES, o, sizeof o);
            }
            remaining -= run;
        }
    }
    ++g_skinning.chunksProcessed;
}
} // namespace

void skinning_init()
{
    // Repeated calls keep the existing buffer and leave the cursor alone.
    if (g_skinning.outVertsBuffer)
        return;
    g_skinning.outVertsBuffer = static_cast<unsigned char*>(OSMemFastAlloc(SKINNING_BUFFER_BYTES));
    if (!g_skinning.outVertsBuffer)
        errorfAt("skinning_wii", 150, "No memory for _skinningOutVerts_buffer.");
    g_skinning.outVertsCursor = g_skinning.outVertsBuffer;
}

void skinning_startFrame()
{
    // Nothing is freed or cleared; later allocations overwrite last frame's data.
    g_skinning.outVertsCursor = g_skinning.outVertsBuffer;
}

void* skinning_allocBytes(int n)
{
    if (!g_skinning.outVertsBuffer)
        skinning_init();
    const long long used = g_skinning.outVertsCursor - g_skinning.outVertsBuffer;
    // Rounding the end keeps each block's offset a multiple of 32: with 32 bytes used, a request
    // for 100 ends at 160. A negative size counts as zero, and the 64-bit sum can't overflow.
    const long long end = (used + (n < 0 ? 0 : n) + 31) & ~31LL;
    if (end > SKINNING_BUFFER_BYTES)
        errorfAt("skinning_wii", 190, "Buffer overrun: too many skinned verts per frame.\ngot %i, max %i.", int(end / 12),
               int(SKINNING_MAX_VERTS));
    void* p = g_skinning.outVertsCursor;
    g_skinning.outVertsCursor = g_skinning.outVertsBuffer + end;
    return p;
}

eSkinChunkSplit skinning_splitChunk(int oneBoneCount, int twoBoneCount, int first, int k)
{
    auto clip = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    // Each part is clipped to what the chunk still has room for, so the three add up to k. With 10
    // one-bone and 20 two-bone vertices, a chunk of 32 starting at 8 splits into 2, 20 and 10.
    const int a = clip(oneBoneCount - first, k);
    const int b = clip(oneBoneCount + twoBoneCount - first - a, k - a);
    return {a, b, k - a - b};
}

void lockedCacheSkinning(void* out, const unsigned char* in, int n, int oneBoneCount, int twoBoneCount,
                         const eMatrix4* matrices, int m)
{
    unsigned char* o = static_cast<unsigned char*>(out);
    for (int done = 0; done < n; done += SKINNING_CHUNK_VERTS)
    {
        // The last chunk takes whatever is left.
        const int k = n - done < SKINNING_CHUNK_VERTS ? n - done : SKINNING_CHUNK_VERTS;
        processBuffer(o + size_t(done) * SKINNING_OUTPUT_BYTES, in + size_t(done) * SKINNING_INPUT_BYTES,
                      oneBoneCount, twoBoneCount, done, k, matrices, m);
    }
}

void skinGeoSet(eGeoSet* g, const unsigned char* in, const eMatrix4* matrices, int m)
{
    const int n = g->getNumVerts();
    // With nothing to skin, the active buffer stays as it was.
    if (!in || n <= 0)
        return;
    void* out = skinning_allocBytes(n * SKINNING_OUTPUT_BYTES);
    lockedCacheSkinning(out, in, n, g->bonesCount[0], g->bonesCount[1], matrices, m);
    // Published only once the vertices are complete; processWiiShadowVolume then reads them in
    // place of the mesh's own points.
    g_triSet.skinnedVertsActiveBuffer = out;
}
