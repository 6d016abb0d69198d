// Reshaping geo sets at load time: sizing their arrays, de-indexing, tangent
// frames, merging and baking a transform. Arrays that other geo sets share
// (reference count 2 or more) are copied before they change.
#include "engine/scene/GeoSet.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/scene/SRP.h"

#include <cmath>
#include <cstring>

namespace {

// Gives r its own copy when it is shared.
template <class A>
void unshare(eRef<A>& r)
{
    if (r && r->getRefCount() >= 2)
    {
        eCloner cloner;
        r = cloner.clone(r);
    }
}

// Resizes r to n elements, copying a shared array first.
template <class A>
void resizeArray(eRef<A>& r, int n)
{
    if (r->count == n)
        return;
    unshare(r);
    r->resize(n);
}

// Creates r with n elements when missing, else resizes it.
template <class A>
void sizeArray(eRef<A>& r, int n)
{
    if (!r)
        r = new A(n);
    else
        resizeArray(r, n);
}

// Rebuilds r as the gather of its elements through the indices.
template <class A>
void gather(eRef<A>& r, const eIndexArray* idx)
{
    if (!r || r->count <= 0 || idx->count <= 0)
        return;
    A* fresh = new A(idx->count);
    const auto* src = r->items;
    int limit = r->count;
    for (int k = 0; k < idx->count; ++k)
    {
        int i = idx->items[k];
        if (i < limit) // always so for loaded geo sets; hand-built ones keep zero
            fresh->items[k] = src[i];
    }
    r = fresh; // other holders keep the old array
}

// Appends n elements to r (copied from src when given, else zero), copying a
// shared array or the very array appended first.
template <class A>
void appendArray(eRef<A>& r, const A* src, int n)
{
    if (!r || n <= 0)
        return;
    eRef<A> hold(const_cast<A*>(src)); // src may be the array that is replaced below
    if (r->getRefCount() >= 2 || r.get() == src)
    {
        eCloner cloner;
        r = cloner.clone(r);
    }
    int old = r->count;
    r->resize(old + n);
    if (src)
    {
        int take = src->count < n ? src->count : n;
        std::memcpy(r->items + old, src->items, size_t(take) * sizeof(r->items[0]));
    }
}

ePoint3 xformPoint(const eMatrix4& m, const ePoint3& p)
{
    return ePoint3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                   p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

// A direction through the matrix, normalised over its four components.
ePoint3 xformNormal(const eMatrix4& m, const ePoint3& n)
{
    float x = n.x * m[0] + n.y * m[4] + n.z * m[8];
    float y = n.x * m[1] + n.y * m[5] + n.z * m[9];
    float z = n.x * m[2] + n.y * m[6] + n.z * m[10];
    float w = n.x * m[3] + n.y * m[7] + n.z * m[11];
    float sq = x * x + y * y + z * z + w * w;
    if (sq != 0.0f)
    {
        float inv = 1.0f / std::sqrt(sq);
        x *= inv, y *= inv, z *= inv;
    }
    return ePoint3(x, y, z);
}

// The triangles of a geo set as index triples.
struct CollectTris : eTriAction
{
    eArray<unsigned short> out;
    void process(eGeoSet*, int a, int b, int c) override
    {
        out.add((unsigned short)a);
        out.add((unsigned short)b);
        out.add((unsigned short)c);
    }
};

// The most vertices that 16-bit indices reach.
const int kMaxIndexedVerts = 65536;

} // namespace

// ---------------------------------------------------------------------------

void eGeoSet::beginEdit(unsigned int editFlags)
{
    flags |= editFlags;
    setVertexCount(numVerts);
}

void eGeoSet::endEdit()
{
    if ((flags & WANTS_AB_TREE) || abArray)
        buildAB();
}

void eGeoSet::setVertexCount(int n)
{
    numVerts = n;
    if (flags & HAS_NORMALS)
        sizeArray(normalArray, n);
    if (flags & HAS_POINTS)
        sizeArray(pointArray, n);
    if (flags & HAS_COLORS)
        sizeArray(colorArray, n);
    if (flags & HAS_TEXCOORDS)
        for (int i = 0; i < numTexCoordArrays && i < MAX_TEX_COORD_ARRAYS; ++i)
            sizeArray(texCoordArray[i], n);
    // Never created here; copied like the others when shared, so that the
    // geo sets sharing them keep arrays of their own length.
    if (tangentArray)
        resizeArray(tangentArray, n);
    if (binormalArray)
        resizeArray(binormalArray, n);
}

void eGeoSet::setTriangleCount(int n)
{
    sizeArray(indexArray, 3 * n);
}

void eGeoSet::deindex()
{
    if (!indexArray)
        return;
    setVertexCount(numVerts);
    eRef<eIndexArray> idx = indexArray;
    // Every array that is there follows the indices, whatever the flags say:
    // an array left behind would no longer match the vertex count.
    gather(pointArray, idx);
    gather(normalArray, idx);
    gather(colorArray, idx);
    gather(tangentArray, idx);
    gather(binormalArray, idx);
    for (int i = 0; i < numTexCoordArrays && i < MAX_TEX_COORD_ARRAYS; ++i)
        gather(texCoordArray[i], idx);
    gather(assignArray, idx);
    gather(bindPosePointArray, idx);
    gather(bindPoseNormalArray, idx);
    numVerts = idx->count;
    indexArray = nullptr;
    if ((flags & WANTS_AB_TREE) || abArray)
        buildAB();
}

bool eGeoSet::orthonormalizeTangentsAndBinormals()
{
    if (!texCoordArray[0] || !normalArray || !tangentArray)
        return false;
    int points = pointArray ? pointArray->count : 0;
    bool hadBinormals = binormalArray != nullptr;
    // Changed in place (this runs while loading, where the archive's own
    // count makes every array look shared).
    if (!hadBinormals)
        binormalArray = new eGeoArray<ePoint3>(points);
    int n = points;
    if (normalArray->count < n)
        n = normalArray->count;
    if (tangentArray->count < n)
        n = tangentArray->count;
    if (binormalArray->count < n)
        n = binormalArray->count;
    for (int i = 0; i < n; ++i)
    {
        const ePoint3& N = normalArray->items[i];
        ePoint3 T = tangentArray->items[i];
        T = T - N * (N % T);
        if (T.x != 0.0f || T.y != 0.0f || T.z != 0.0f)
            T = T.normalize();
        tangentArray->items[i] = T;
        ePoint3 B(N.y * T.z - N.z * T.y, N.z * T.x - N.x * T.z, N.x * T.y - N.y * T.x);
        if (hadBinormals && (binormalArray->items[i] % B) < 0.0f)
            B = -B;
        if (B.x != 0.0f || B.y != 0.0f || B.z != 0.0f)
            B = B.normalize();
        binormalArray->items[i] = B;
    }
    return true;
}

void eGeoSet::add(eGeoSet* other)
{
    if (!other || other->numVerts < 0)
        return;
    beginEdit(0);
    int base = numVerts;
    int extra = other->numVerts;
    bool sameKind = (stripLength != nullptr) == (other->stripLength != nullptr) &&
                    (indexArray != nullptr) == (other->indexArray != nullptr);
    // Geo sets of different kinds meet as indexed geometry: this one takes
    // identity indices, and the other's triangles come in one by one.
    if (!sameKind && !indexArray && base + extra <= kMaxIndexedVerts)
    {
        eIndexArray* identity = new eIndexArray(numVertexNumbers());
        for (int i = 0; i < identity->count; ++i)
            identity->items[i] = (unsigned short)i;
        indexArray = identity;
    }
    if (indexArray && base + extra > kMaxIndexedVerts)
        errorf("geo set merge: %i vertices are more than 16-bit indices reach.", base + extra);
    if (indexArray)
    {
        if (sameKind)
        {
            unshare(indexArray);
            indexArray->add(other->indexArray, (unsigned short)base);
            if (stripLength)
                appendArray(stripLength, other->stripLength.get(), other->stripLength->count);
        }
        else
        {
            CollectTris tris;
            other->processTriAction(&tris);
            int n = tris.out.count;
            unshare(indexArray);
            int old = indexArray->count;
            indexArray->resize(old + n);
            for (int i = 0; i < n; ++i)
                indexArray->items[old + i] = (unsigned short)(tris.out[i] + base);
            if (stripLength)
            {
                // Each incoming triangle becomes a strip of three.
                int oldStrips = stripLength->count;
                appendArray(stripLength, static_cast<eIndexArray*>(nullptr), n / 3);
                for (int i = 0; i < n / 3; ++i)
                    stripLength->items[oldStrips + i] = 3;
            }
        }
    }
    else if (stripLength && other->stripLength)
    {
        appendArray(stripLength, other->stripLength.get(), other->stripLength->count);
    }
    numVerts = base + extra;
    // Per-vertex arrays grow by the other's vertex count; what the other lacks
    // comes in as zeros, so every array keeps the vertex count.
    appendArray(normalArray, other->normalArray.get(), extra);
    appendArray(pointArray, other->pointArray.get(), extra);
    appendArray(colorArray, other->colorArray.get(), extra);
    appendArray(tangentArray, other->tangentArray.get(), extra);
    appendArray(binormalArray, other->binormalArray.get(), extra);
    for (int i = 0; i < numTexCoordArrays && i < MAX_TEX_COORD_ARRAYS; ++i)
    {
        const eTexCoordArray* src = i < other->numTexCoordArrays ? other->texCoordArray[i].get() : nullptr;
        appendArray(texCoordArray[i], src, extra);
    }
    endEdit();
}

void eGeoSet::resetXform(const eSRP& srp)
{
    eMatrix4 m = srp.toMatrix4();
    beginEdit(0);
    eCloner cloner;
    pointArray = cloner.clone(pointArray);
    normalArray = cloner.clone(normalArray);
    if (pointArray)
    {
        int n = numVerts < pointArray->count ? numVerts : pointArray->count;
        for (int i = 0; i < n; ++i)
            pointArray->items[i] = xformPoint(m, pointArray->items[i]);
    }
    if (normalArray)
    {
        int n = numVerts < normalArray->count ? numVerts : normalArray->count;
        for (int i = 0; i < n; ++i)
            normalArray->items[i] = xformNormal(m, normalArray->items[i]);
    }
    // A mirroring transform turns the triangles inside out: reverse them.
    if (srp.scale < 0.0f)
        flip();
    endEdit();
}
