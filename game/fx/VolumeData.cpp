#include "game/fx/VolumeData.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/render/ShadowVolume.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/BoneReorder.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const float kAttributeTolerance = 0.001f;
const float kTexCoordTolerance = 0.0001f;

bool near3(const ePoint3& a, const ePoint3& b, float t)
{
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) <= t;
}

template <class A>
bool arrayNear3(const A* arr, int i, int j, float t)
{
    if (!arr || i >= arr->count || j >= arr->count)
        return true;
    return near3(arr->items[i], arr->items[j], t);
}

// The skinning modifier of the mesh, when it has one.
ePhyTriMesh* skinOf(eModifier* m)
{
    return m && m->instanceOf(&ePhyTriMesh::_TypeInfo) ? static_cast<ePhyTriMesh*>(m) : nullptr;
}

// A new array whose entry n is the source's entry newToOld[n]; none without a
// source.
template <class A>
A* gather(const A* source, const std::vector<int>& newToOld)
{
    if (!source)
        return nullptr;
    A* out = new A(int(newToOld.size()));
    for (size_t n = 0; n < newToOld.size(); ++n)
        if (newToOld[n] < source->count)
            out->items[n] = source->items[newToOld[n]];
    return out;
}
} // namespace

bool canWeldVerts(const e3fXArray* points, eGeoSet* g, int i, int j, float tolerance, bool attributes)
{
    if (points && i < points->count && j < points->count && !near3(points->items[i], points->items[j], tolerance))
        return false;
    if (const eGeoArray<ePhyVertex>* skin = g->assignArray.get(); skin && i < skin->count && j < skin->count)
    {
        const ePhyVertex &a = skin->items[i], &b = skin->items[j];
        if (a.numBones != b.numBones)
            return false;
        for (int k = 0; k < 3; ++k)
            if (a.bones[k] != b.bones[k] || std::fabs(a.weights[k] - b.weights[k]) > kAttributeTolerance)
                return false;
    }
    if (!attributes)
        return true;
    if (!arrayNear3(g->normalArray.get(), i, j, kAttributeTolerance) ||
        !arrayNear3(g->tangentArray.get(), i, j, kAttributeTolerance) ||
        !arrayNear3(g->binormalArray.get(), i, j, kAttributeTolerance))
        return false;
    if (const eColorArray* c = g->colorArray.get(); c && i < c->count && j < c->count)
    {
        const eRGBAColor &a = c->items[i], &b = c->items[j];
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a)
            return false;
    }
    for (int s = 0; s < g->numTexCoordArrays; ++s)
        if (const eTexCoordArray* t = g->texCoordArray[s].get(); t && i < t->count && j < t->count)
            if (std::fabs(t->items[i].x - t->items[j].x) > kTexCoordTolerance ||
                std::fabs(t->items[i].y - t->items[j].y) > kTexCoordTolerance)
                return false;
    return true;
}

void weldVertices(eGeoSet* g, eModifier* modifier, float tolerance, bool attributes)
{
    if (!g->indexArray)
        return;
    // Index arrays may be shared with other geo sets: weld a copy.
    {
        eCloner cloner;
        g->indexArray = cloner.clone(g->indexArray);
    }
    ePhyTriMesh* skin = skinOf(modifier);
    if (skin && skin->preModifier)
        return; // the chained modifier's output is not known here
    // A skinned set without bind-pose points is skinned from its points (as
    // the skinning input is built); without either nothing could be told
    // apart and every corner would weld.
    const e3fXArray* points = skin && g->bindPosePointArray ? g->bindPosePointArray.get() : g->pointArray.get();
    eIndexArray* idx = g->indexArray.get();
    const int numVerts = g->numVerts;
    const int entries = 3 * g->computeNumTris() <= idx->count ? 3 * g->computeNumTris() : idx->count;

    // Each entry goes to the lowest compatible vertex of its own; the
    // comparisons read the unwelded data, so the merge is not transitive.
    for (int e = 0; e < entries; ++e)
    {
        const int v = idx->items[e];
        if (v >= numVerts)
            errorf("Shadow mesh index %i names vertex %i (the mesh has %i).", e, v, numVerts);
        for (int k = 0; k < v; ++k)
            if (canWeldVerts(points, g, k, v, tolerance, attributes))
            {
                idx->items[e] = (unsigned short)k;
                break;
            }
    }

    std::vector<char> used(size_t(numVerts), 0);
    for (int e = 0; e < entries; ++e)
        used[idx->items[e]] = 1;
    std::vector<int> oldToNew(size_t(numVerts), -1), newToOld;
    for (int v = 0; v < numVerts; ++v)
        if (used[size_t(v)])
        {
            oldToNew[size_t(v)] = int(newToOld.size());
            newToOld.push_back(v);
        }
    for (int e = 0; e < entries; ++e)
        idx->items[e] = (unsigned short)oldToNew[idx->items[e]];

    if (skin)
    {
        g->assignArray = gather(g->assignArray.get(), newToOld);
        g->bindPosePointArray = gather(g->bindPosePointArray.get(), newToOld);
        g->bindPoseNormalArray = gather(g->bindPoseNormalArray.get(), newToOld);
        g->updateBonesCount();
    }
    // Every per-vertex array follows the new numbering, a skinned set's
    // current points too: they may be its skinning source.
    g->setPointArray(gather(g->pointArray.get(), newToOld));
    g->setNormalArray(gather(g->normalArray.get(), newToOld));
    g->setColorArray(gather(g->colorArray.get(), newToOld));
    for (int s = 0; s < g->numTexCoordArrays; ++s)
        g->setTexCoordArray(s, gather(g->texCoordArray[s].get(), newToOld));
    g->setBinormalArray(gather(g->binormalArray.get(), newToOld));
    g->setTangentArray(gather(g->tangentArray.get(), newToOld));
    g->numVerts = int(newToOld.size());
    if (g->assignArray)
        reorderBones(g);
}

eSVTri* buildVolumeData(eGeoSet* g, eModifier* modifier, const char* name)
{
    const int n = g->computeNumTris();
    // The records keep vertex and triangle numbers in 16 signed bits. The
    // vertices are counted before welding, which only lowers their count.
    if (n > kMaxVolumeElements || g->getNumVerts() > kMaxVolumeElements)
        errorfAt("buildVolumeData", 0, "'%s': %i vertices, %i triangles; a volume takes at most %i of each.",
                 name ? name : "", g->getNumVerts(), n, kMaxVolumeElements);
    eSVTri* tris = new eSVTri[size_t(n > 0 ? n : 1)];
    std::memset(tris, 0, sizeof(eSVTri) * size_t(n > 0 ? n : 1));
    g->destripify();
    if (!g->indexArray)
    {
        delete[] tris;
        errorfAt("buildVolumeData", 0, "Only indexed meshes are supported.");
    }
    weldVertices(g, modifier, 1.0f, false);
    const eIndexArray* idx = g->indexArray.get();
    for (int t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const int e = 3 * t + k;
            tris[t].v[k] = int16_t(e < idx->count ? idx->items[e] : 0);
            tris[t].neighbour[k] = int16_t(t);
        }
    // Only edges walked in opposite directions pair up; a later match
    // overwrites an earlier one.
    for (int c = 0; c < n; ++c)
        for (int b = c + 1; b < n; ++b)
        {
            eSVTri &tc = tris[c], &tb = tris[b];
            for (int k = 0; k < 3; ++k)
            {
                const int a = tc.v[k], a2 = tc.v[(k + 1) % 3];
                if (a == tb.v[1] && a2 == tb.v[0])
                {
                    tc.neighbour[k] = int16_t(b);
                    tb.neighbour[0] = int16_t(c);
                }
                if (a == tb.v[2] && a2 == tb.v[1])
                {
                    tc.neighbour[k] = int16_t(b);
                    tb.neighbour[1] = int16_t(c);
                }
                if (a == tb.v[0] && a2 == tb.v[2])
                {
                    tc.neighbour[k] = int16_t(b);
                    tb.neighbour[2] = int16_t(c);
                }
            }
        }
    return tris;
}
