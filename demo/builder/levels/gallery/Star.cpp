/*
 * Builds a solid star as an indexed mesh and hangs it on a scripted proxy in the gallery. The mesh
 * is computed from two radii, a thickness and one colour: an outline of rim points is laid out
 * once, then used for both flat faces and for the sides joining them. Two small lambdas append
 * vertices and triangles through shared running counters, so the array sizes fixed beforehand must
 * match what the loops emit.
 */
#include "levels/gallery/Star.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"

#include <cmath>

namespace
{
// A five-pointed star standing upright and facing -y (the gallery's camera
// looks from there): front and back faces and the rim between them.
eGeoSet* starMesh(float outer, float inner, float thickness, eRGBAColor colour)
{
    const int points = 10; // the rim: tips and notches by turns
    ePoint3 rim[points];
    for (int k = 0; k < points; ++k)
    {
        // Starts at a quarter turn so that k = 0 is a tip pointing straight up; each step adds 36
        // degrees, and odd k falls on a notch.
        const float a = float(M_PI) * (0.5f + 0.2f * float(k));
        const float r = k % 2 ? inner : outer;
        rim[k] = ePoint3(r * std::cos(a), 0.0f, r * std::sin(a));
    }
    const ePoint3 front(0.0f, -0.5f * thickness, 0.0f), back(0.0f, 0.5f * thickness, 0.0f);
    // Each face takes a centre and ten rim points, each side four corners of its own, since a
    // vertex holds a single normal: 22 + 40 = 62.
    const int vertices = 2 * (points + 1) + 4 * points;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(vertices);
    // Ten triangles per face and two per side make 40, or 120 indices.
    eIndexArray* idx = new eIndexArray(3 * 4 * points);
    int v = 0, i = 0;
    auto vertex = [&](const ePoint3& p, const ePoint3& n) {
        g->pointArray->items[v] = p;
        g->normalArray->items[v] = n;
        g->colorArray->items[v] = colour;
        return v++;
    };
    // Each triangle turns counter-clockwise seen from outside.
    auto triangle = [&](int a, int b, int c, const ePoint3& n) {
        const ePoint3* p = g->pointArray->items;
        const ePoint3 e1 = p[b] - p[a], e2 = p[c] - p[a];
        const ePoint3 cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        // A negative dot product means the winding faces inward, so callers may pass corners in
        // either order.
        if (cross % n < 0.0f)
            std::swap(b, c);
        idx->items[i++] = (unsigned short)a;
        idx->items[i++] = (unsigned short)b;
        idx->items[i++] = (unsigned short)c;
    };
    for (const ePoint3& face : {front, back})
    {
        // Scales the half-thickness offset to unit length, so thickness must not be zero.
        const ePoint3 n = face * (2.0f / thickness);
        const int centre = vertex(face, n);
        for (int k = 0; k < points; ++k)
            vertex(face + rim[k], n);
        for (int k = 0; k < points; ++k)
            triangle(centre, centre + 1 + k, centre + 1 + (k + 1) % points, n);
    }
    for (int k = 0; k < points; ++k)
    {
        const ePoint3 a = rim[k], b = rim[(k + 1) % points];
        const ePoint3 e = b - a;
        // The rim runs from +x towards +z, which makes this perpendicular point outward.
        const ePoint3 n = ePoint3(e.z, 0.0f, -e.x).normalize();
        const int q = vertex(front + a, n);
        vertex(front + b, n);
        vertex(back + b, n);
        vertex(back + a, n);
        triangle(q, q + 1, q + 2, n);
        triangle(q, q + 2, q + 3, n);
    }
    g->indexArray = idx;
    return g;
}
} // namespace

void addDemoStar(eGroup* world)
{
    // At height 0.5 the lower tips, about 0.40 below the centre, stay just above zero.
    eProxy* proxy = addObjectProxy(world, "star", "scripts/demo/star.def", ePoint3(1.7f, -7.4f, 0.5f));
    eRecordedMesh* star = new eRecordedMesh("star", proxy, plain(1.0f, 1.0f, 1.0f));
    star->setGeoSet(starMesh(0.5f, 0.21f, 0.12f, eRGBAColor{250, 215, 40, 255}));
    star->setALBox(nullptr);
}
