/*
 * Turns a small mesh into drawable shadow geometry in two stages. buildWiiShadowVolume packs
 * triangles and their neighbours into a table, and processWiiShadowVolume reads that table back
 * while clipAllEdges and clipEdge fill the per-vertex results its cap and quad steps use. The near
 * and far points and the finished list come from skinning_allocBytes, so both last only until that
 * buffer is rewound. A pending skinned buffer in g_triSet takes the place of the mesh's own
 * points.
 */
#include "engine/render/ShadowVolume.h"

#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/core/Memory.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Skinning.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoSet.h"
#include "platform/os/ByteOrder.h"

#include <cstring>
#include <vector>

// Read by both the ray clipping and the facing test, so it must be set first and lie in the space
// that the matrix given to processWiiShadowVolume maps into.
ePoint3 theViewLightPos(0, 0, 0);

namespace
{
int packedCount(eGeoSet* g)
{
    return g->computeNumTris();
}

ePoint3 cross(const ePoint3& a, const ePoint3& b)
{
    return ePoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Stores the high byte first and keeps the low 16 bits. Position indices fit easily: vertex 249
// has far index 499.
void appendBE16(std::vector<unsigned char>& out, int v)
{
    unsigned char b[2];
    putBE16(b, uint16_t(v));
    out.insert(out.end(), b, b + 2);
}

struct Quad
{
    int i[4];
};
} // namespace

void* buildWiiShadowVolume(eGeoSet* g, const eSVTri* tris)
{
    const int n = g->getNumVerts();
    const int t = packedCount(g);
    // These limits keep the packed form valid: below 251 vertices an index fits one byte, and
    // below 501 triangles a neighbour fits ten bits.
    if (n >= SHADOW_MAX_VERTS + 1)
        errorfAt("processWiiShadowVolume", 251, "Too many verts in shadow volume (got %i, max %i).", n, int(SHADOW_MAX_VERTS));
    if (t >= SHADOW_MAX_TRIS + 1)
        errorfAt("processWiiShadowVolume", 252, "Too many tris in shadow volume (got %i, max %i).", t, int(SHADOW_MAX_TRIS));
    unsigned char* packed = static_cast<unsigned char*>(OSMemFastAlloc(size_t(16) * size_t(t > 0 ? t : 1)));
    std::memset(packed, 0, size_t(16) * size_t(t > 0 ? t : 1));
    for (int k = 0; k < t; ++k)
    {
        const eSVTri& s = tris[k];
        unsigned char* o = packed + 8 * k;
        for (int j = 0; j < 3; ++j)
        {
            // The near and far points of vertex i are array entries 2i and
            // 2i + 1: an index outside the mesh would draw from past them.
            if (s.v[j] < 0 || s.v[j] >= n)
            {
                OSMemFastFree(packed); // the report never returns
                errorf("Shadow volume triangle %i uses vertex %i (the mesh has %i).", k, int(s.v[j]), n);
            }
            o[j] = (unsigned char)s.v[j];
        }
        o[3] = 0;
        // Three ten-bit neighbours sit above two unused low bits. Neighbours 5, 6 and 7 are stored
        // as 5 << 22, 6 << 12 and 7 << 2, and processWiiShadowVolume undoes the same shifts.
        const uint32_t word = (uint32_t(s.neighbour[0] & 0x3FF) << 22) | (uint32_t(s.neighbour[1] & 0x3FF) << 12) |
                              (uint32_t(s.neighbour[2] & 0x3FF) << 2);
        putBE32(o + 4, word);
    }
    return packed;
}

void freeWiiShadowVolume(void* packed)
{
    OSMemFastFree(packed);
}

int clipEdge(ePoint3& nearPoint, ePoint3& farPoint, const ePoint3& p, const ePoint3& light)
{
    // Points on the ray are p + d * s, so s = 0 is the vertex and s grows away from the light. The
    // planes narrow the span sMin to sMax, and a return of 0 means the span is empty.
    const ePoint3 d = p - light;
    nearPoint = p;
    // This far point stands only if no plane cuts the ray's far end; the first exit found replaces
    // it, since sMax starts near the largest float.
    farPoint = p + d * 4.0f;
    float sMin = 0.0f, sMax = 3.37e38f;
    const eDrawContext* dc = eDrawContext::_Current;
    if (!dc)
        return 1;
    for (const ePoint4& pl : dc->frustumPlanes)
    {
        const ePoint3 nrm(pl.x, pl.y, pl.z);
        const float D = nrm % p + pl.w;
        const float R = nrm % d;
        if (D < 0.0f)
        {
            // The vertex is outside this plane and the ray runs parallel to it or further out, so
            // it can't enter.
            if (R <= 0.0f)
                return 0;
            // Entry point: with D = -2 and R = 4 the ray crosses inside at s = 0.5. Only the
            // latest entry counts, so a smaller s changes nothing.
            const float s = -D / R;
            if (s > sMin)
            {
                nearPoint = p + d * s;
                sMin = s;
                if (sMax <= s)
                    return 0;
            }
        }
        else if (R < 0.0f)
        {
            // Exit point: with D = 3 and R = -1 the ray leaves at s = 3. The earliest exit wins,
            // and one at or before the latest entry empties the span.
            const float s = -D / R;
            if (s < sMax)
            {
                farPoint = p + d * s;
                sMax = s;
                if (sMin >= s)
                    return 0;
            }
        }
    }
    return 1;
}

void clipAllEdges(eVertAccept* accept, eNearFarData* nearFar, const void* vertices, int stride, int count,
                  const eMatrix4& m, bool fixedPoint)
{
    const unsigned char* base = static_cast<const unsigned char*>(vertices);
    for (int i = 0; i < count; ++i)
    {
        const unsigned char* src = base + size_t(i) * size_t(stride);
        ePoint3 v;
        if (fixedPoint)
        {
            // Only the leading position is read, and the rest of the stride is skipped. A raw
            // value of 24 becomes 1.5.
            int16_t s[3];
            std::memcpy(s, src, 6);
            v = ePoint3(s[0] / 16.0f, s[1] / 16.0f, s[2] / 16.0f);
        }
        else
            std::memcpy(&v.x, src, 12);
        ePoint3 p;
        m.xform43(p, v);
        accept[i].p = p;
        accept[i].accepted = clipEdge(nearFar[i].nearPoint, nearFar[i].farPoint, p, theViewLightPos);
    }
}

eShadowVolumeList processWiiShadowVolume(eGeoSet* g, void* packedTable, const eMatrix4& m)
{
    const int n = g->getNumVerts();
    const int t = packedCount(g);
    const unsigned char* packed = static_cast<const unsigned char*>(packedTable);
    // Each vertex takes 24 bytes, two points of three floats, rounded up to 32: five vertices need
    // 120 and get 128.
    auto* nearFar = static_cast<eNearFarData*>(skinning_allocBytes((24 * n + 31) & ~31));

    // A pending skinned output is the mesh's current shape; it stays pending
    // for the mesh's own draw.
    eVertAccept accept[SHADOW_MAX_VERTS];
    // Clamping keeps writes inside the fixed accept array; table entries at or past this count are
    // skipped below.
    const int count = n < SHADOW_MAX_VERTS ? n : SHADOW_MAX_VERTS;
    if (g_triSet.skinnedVertsActiveBuffer)
        clipAllEdges(accept, nearFar, g_triSet.skinnedVertsActiveBuffer, 12, count, m, true);
    else if (g->pointArray && g->pointArray->count >= count)
        clipAllEdges(accept, nearFar, g->pointArray->items, 12, count, m, false);
    else
    {
        // No shape at all: nothing is accepted, and the positions the facing
        // test and the draw read are defined (at the origin).
        for (int i = 0; i < count; ++i)
        {
            accept[i].p = ePoint3(0.0f);
            accept[i].accepted = 0;
            nearFar[i].nearPoint = nearFar[i].farPoint = ePoint3(0.0f);
        }
    }

    std::vector<unsigned char> facing(size_t(t > 0 ? t : 1), 0);
    std::vector<Quad> quads; // in the order made; the list holds them last first
    std::vector<int> caps;
    for (int k = 0; k < t; ++k)
    {
        const unsigned char* tri = packed + 8 * k;
        const int a = tri[0], b = tri[1], c = tri[2];
        if (a >= count || b >= count || c >= count)
            continue; // the table was built for another mesh
        const uint32_t word = getBE32(tri + 4);
        const int nb[3] = {int(word >> 22) & 0x3FF, int(word >> 12) & 0x3FF, int(word >> 2) & 0x3FF};
        const ePoint3 &pa = accept[a].p, &pb = accept[b].p, &pc = accept[c].p;
        const ePoint3 centre = (pa + pb + pc) / 3.0f;
        const ePoint3 N = cross(pb - pa, pc - pa);
        // 0 means the light is on the side the normal points to. A degenerate triangle has a zero
        // normal, fails the test and counts as facing away.
        facing[size_t(k)] = ((theViewLightPos - centre) % N > 0.0f) ? 0 : 1;
        // The facing is stored before this test because later neighbours look it up even when this
        // triangle itself adds no geometry.
        if (!accept[a].accepted || !accept[b].accepted || !accept[c].accepted)
            continue;
        const int e[3][2] = {{a, b}, {b, c}, {c, a}};
        if (facing[size_t(k)] == 0)
        {
            // The near cap reverses the winding and the far cap keeps it, so both have the same
            // winding when seen from outside the volume.
            caps.insert(caps.end(), {2 * c, 2 * b, 2 * a});
            for (int j = 0; j < 3; ++j)
            {
                const int o = nb[j];
                // Only lower-numbered neighbours have a known facing. An edge shared with a higher
                // one is left until that triangle's turn, so a silhouette edge isn't emitted
                // twice.
                if (o == k || (o < k && facing[size_t(o)] == 1))
                {
                    const int u = e[j][0], w = e[j][1];
                    quads.push_back({{2 * u + 1, 2 * u, 2 * w, 2 * w + 1}});
                }
            }
            caps.insert(caps.end(), {2 * a + 1, 2 * b + 1, 2 * c + 1});
        }
        else
        {
            for (int j = 0; j < 3; ++j)
            {
                const int o = nb[j];
                if (o < k && facing[size_t(o)] == 0)
                {
                    const int u = e[j][0], w = e[j][1];
                    // The lit neighbour runs along this edge in the opposite direction, so the
                    // ends are swapped to give the same winding as a quad made from the lit side.
                    quads.push_back({{2 * w + 1, 2 * w, 2 * u, 2 * u + 1}});
                }
            }
        }
    }

    // The quads end where the caps' header begins, on a 32-byte boundary,
    // so the list starts with no-operations up to the quad header.
    const int quadBytes = 4 + 8 * int(quads.size());
    std::vector<unsigned char> list(size_t((32 - quadBytes % 32) % 32), 0);
    list.push_back(0x00);
    list.push_back(GFX_QUADS);
    appendBE16(list, 4 * int(quads.size()));
    for (auto q = quads.rbegin(); q != quads.rend(); ++q)
        for (int i : q->i)
            appendBE16(list, i);
    list.push_back(0x00);
    list.push_back(GFX_TRIANGLES);
    appendBE16(list, int(caps.size()));
    for (int i : caps)
        appendBE16(list, i);
    // Zero bytes are no-operations, so the tail can be filled up to a multiple of 32 without
    // drawing anything.
    list.resize((list.size() + 31) & ~size_t(31), 0);

    void* out = skinning_allocBytes(int(list.size()));
    std::memcpy(out, list.data(), list.size());
    // The 12-byte stride makes the near and far points of each vertex consecutive entries, which
    // is what the 2i and 2i + 1 indices in the list rely on.
    gfxSetArray(GFX_VA_POS, nearFar, 12, GFX_HOST_ORDER);
    return {out, int(list.size())};
}
