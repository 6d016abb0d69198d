/*
 * Traces a segment through the colliders of a box and keeps the nearest hit, measured as a squared
 * distance in world space. Both kinds of query go through run, which stores the end points, sets
 * the best distance to the segment's own length and starts the traversal. Candidates arrive in
 * hit, which drops those that are not nearer and passes the rest to hitAccepted. The texture
 * tracer clears its results before a query and fills them in hitAccepted.
 */
#include "engine/collision/ClosestTracer.h"

#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstring>

namespace {
const unsigned int kWater = 0x10000000u;

eMaterial* materialOf(eGeometry* geo)
{
    return geo ? geo->material.get() : nullptr;
}

// Copies the bytes out, because an address inside a packed vertex stream need not be aligned for a
// short. The value is taken in the machine's own byte order.
short packedS16(const unsigned char* at)
{
    short v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
} // namespace

// ---------------------------------------------------------------------------
// Nearest hit

eClosestDistanceTracer::eClosestDistanceTracer(int mask) : bestDistSq(0.0f), lastMaterial(nullptr)
{
    setNoCollideMask(unsigned(mask));
    visitAll = 1;
}

void eClosestDistanceTracer::run(eALBox* box, const ePoint3& f, const ePoint3& t)
{
    from = f;
    to = t;
    // norm() is the squared length here, hence the root in perform. From (0,0,0) to (10,0,0) this
    // stores 100; a hit at x = 4 lowers it to 16 and perform returns 4.
    bestDistSq = (f - t).norm();
    iterateColliders(box);
}

float eClosestDistanceTracer::perform(eALBox* box, const ePoint3& f, const ePoint3& t)
{
    run(box, f, t);
    return std::sqrt(bestDistSq);
}

bool eClosestDistanceTracer::test(eALBox* box, const ePoint3& f, const ePoint3& t)
{
    run(box, f, t);
    // Exact comparison works because run stored the value of this same expression and hit replaces
    // it only with a smaller one.
    return bestDistSq == (f - t).norm();
}

int eClosestDistanceTracer::hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane)
{
    eMaterial* m = materialOf(geo);
    if (m && (m->physicProp.surface & kWater))
        return GO_ON;
    // Set before the distance check, so lastMaterial follows the latest hit that is not on water,
    // even one farther away than the best.
    lastMaterial = m;
    contact = 1;
    ePoint3 w;
    // The point comes in the collider's object space, while from is in world space.
    objectTransform.toMatrix4().xform43(w, point);
    const float d2 = (w - from).norm();
    // The negated form also rejects a NaN distance. On a tie the earlier hit stays, and a hit
    // exactly at the end point is not accepted.
    if (!(d2 < bestDistSq))
        return GO_ON;
    bestDistSq = d2;
    return hitAccepted(point, geo, tri, plane);
}

int eClosestDistanceTracer::hitAccepted(const ePoint3&, eGeometry*, int, ePlane&)
{
    return GO_ON;
}

// ---------------------------------------------------------------------------
// Texture coordinates

eTexCoordTracer::eTexCoordTracer(int mask) : eClosestDistanceTracer(mask)
{
    resetResults();
}

void eTexCoordTracer::resetResults()
{
    hitGeometry = nullptr;
    hitMaterial = nullptr;
    texCoordCount = 0;
    for (ePoint2& t : texCoords)
        t = ePoint2(0.0f, 0.0f);
    hitNormal = ePoint3(0.0f, 0.0f, 1.0f);
    hitPoint = ePoint3(0.0f, 0.0f, 1.0f);
}

// Hides the base method, which is not virtual: a call through a base reference would skip the
// reset and keep the previous query's results.
float eTexCoordTracer::perform(eALBox* box, const ePoint3& f, const ePoint3& t)
{
    resetResults();
    return eClosestDistanceTracer::perform(box, f, t);
}

bool eTexCoordTracer::test(eALBox* box, const ePoint3& f, const ePoint3& t)
{
    resetResults();
    return eClosestDistanceTracer::test(box, f, t);
}

int eTexCoordTracer::hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane)
{
    // Spheres and cylinders have no texture coordinates.
    if (tri < 0)
        return FINISHED;
    return eClosestDistanceTracer::hit(point, geo, tri, plane);
}

ePoint3 eTexCoordTracer::calculateBarycoord(const ePoint3& p, const ePoint3& a, const ePoint3& b, const ePoint3& c)
{
    // Solves w = alpha * e1 + beta * e2 by dot products. With a = (1,0,0), b = (0,1,0), c at the
    // origin and p = (0.25,0.5,0), det is 1 and the weights are (0.25, 0.5, 0.25).
    const ePoint3 e1 = a - c, e2 = b - c, w = p - c;
    const float d11 = e1 % e1, d12 = e1 % e2, d22 = e2 % e2;
    const float det = d11 * d22 - d12 * d12;
    // Collinear or coincident corners give zero, which must not reach the divisions below.
    if (det == 0.0f)
        return ePoint3(1.0f, 0.0f, 0.0f);
    const float alpha = (d22 * (e1 % w) - d12 * (e2 % w)) / det;
    const float beta = (d11 * (e2 % w) - d12 * (e1 % w)) / det;
    return ePoint3(alpha, beta, 1.0f - alpha - beta);
}

ePoint2 eTexCoordTracer::fromBarycoord2f(const ePoint3& w, const ePoint2& a, const ePoint2& b, const ePoint2& c)
{
    return ePoint2(w.x * a.x + w.y * b.x + w.z * c.x, w.x * a.y + w.y * b.y + w.z * c.y);
}

ePoint3 eTexCoordTracer::fromBarycoord3f(const ePoint3& w, const ePoint3& a, const ePoint3& b, const ePoint3& c)
{
    return a * w.x + b * w.y + c * w.z;
}

ePoint4 eTexCoordTracer::fromBarycoord4f(const ePoint3& w, const ePoint4& a, const ePoint4& b, const ePoint4& c)
{
    return ePoint4(w.x * a.x + w.y * b.x + w.z * c.x, w.x * a.y + w.y * b.y + w.z * c.y,
                   w.x * a.z + w.y * b.z + w.z * c.z, w.x * a.w + w.y * b.w + w.z * c.w);
}

int eTexCoordTracer::hitAccepted(const ePoint3& point, eGeometry* geo, int tri, ePlane&)
{
    hitGeometry = geo;
    hitMaterial = materialOf(geo);
    if (!hitMaterial || !hitMaterial->getMap(0))
    {
        // The nearest surface is untextured: nothing farther can be under it.
        texCoordCount = 0;
        texCoords[0] = ePoint2(0.0f, 0.0f);
        return STOP;
    }
    eGeoSet* g = geo && geo->getType()->isSpecializationOf(eTriMesh::getClassType())
                     ? static_cast<eTriMesh*>(geo)->getGeoSet()
                     : nullptr;
    int v[3];
    if (!g || !eGeoSet_triVertices(g, unsigned(tri), v))
        return GO_ON;
    const ePoint3 bary = calculateBarycoord(point, g->pointArray->items[v[0]], g->pointArray->items[v[1]],
                                            g->pointArray->items[v[2]]);

    // Packed streams: formats 1 and 2 hold the normal at byte 6 and texture
    // coordinates at 10 (and 14); format 3 holds one pair at 0.
    const unsigned char* packed = g->vertexData;
    const int stride = g->vertexDataStride, format = g->vertexDataFormat;
    const bool packedOk = packed && stride > 0 && v[0] < g->numVerts && v[1] < g->numVerts && v[2] < g->numVerts;
    const int packedSets = !packedOk ? 0 : format == 1 ? 1 : format == 2 ? 2 : format == 3 ? 1 : 0;
    const int packedTcAt = format == 3 ? 0 : 10;

    int sets = g->numTexCoordArrays;
    if (sets > MAX_SETS)
        sets = MAX_SETS;
    texCoordCount = 0;
    for (int s = 0; s < sets; ++s)
    {
        ePoint2 uv[3];
        eTexCoordArray* a = g->texCoordArray[s];
        // A set's separate array wins over the packed stream, but only if it reaches all three
        // corners.
        if (a && v[0] < a->count && v[1] < a->count && v[2] < a->count)
            for (int k = 0; k < 3; ++k)
                uv[k] = a->items[v[k]];
        else if (s < packedSets)
            for (int k = 0; k < 3; ++k)
            {
                // For vertex 3, stride 18 and the second set of format 2 this is byte 3 * 18 + 10
                // + 4 = 68. A stored 512 then reads as 0.5.
                const unsigned char* at = packed + size_t(v[k]) * stride + packedTcAt + 4 * s;
                uv[k] = ePoint2(packedS16(at) / 1024.0f, packedS16(at + 2) / 1024.0f);
            }
        else
            break;
        texCoords[s] = fromBarycoord2f(bary, uv[0], uv[1], uv[2]);
        // The loop stops at the first set without data, so the count covers an unbroken run from
        // set 0.
        texCoordCount = s + 1;
    }

    ePoint3 n[3];
    bool haveNormals = true;
    if (g->normalArray && v[0] < g->normalArray->count && v[1] < g->normalArray->count &&
        v[2] < g->normalArray->count)
        for (int k = 0; k < 3; ++k)
            n[k] = g->normalArray->items[v[k]];
    else if (packedOk && (format == 1 || format == 2))
        for (int k = 0; k < 3; ++k)
        {
            const signed char* at = reinterpret_cast<const signed char*>(packed + size_t(v[k]) * stride + 6);
            n[k] = ePoint3(at[0] / 64.0f, at[1] / 64.0f, at[2] / 64.0f);
        }
    else
        haveNormals = false;
    if (haveNormals)
    {
        for (ePoint3& x : n)
            x = objectTransform.rotation * x;
        hitNormal = fromBarycoord3f(bary, n[0], n[1], n[2]);
        // Blending unit normals shortens them, so the length is restored, except for a zero
        // vector, which has no direction.
        if (hitNormal.norm() != 0.0f)
            hitNormal = hitNormal.normalize();
    }
    hitPoint = objectTransform * point;
    return GO_ON;
}
