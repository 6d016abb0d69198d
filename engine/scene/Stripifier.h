// eTriStripifier: the greedy search that turns an indexed triangle list into
// triangle strips, a working object that lives for one eGeoSet::stripify.
//
// From every triangle not yet covered, in ascending order, it grows a strip
// forwards and backwards from each of the triangle's three rotations and keeps
// the longest (the first of equals). Strip triangle k uses the strip's
// vertices (s_k, s_k+1, s_k+2) when k is even and (s_k+1, s_k, s_k+2) when k
// is odd, so every triangle keeps its winding. A strip holds at most 200
// vertices.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <vector>

class eTriStripifier
{
public:
    enum
    {
        MAX_STRIP_VERTS = 200,
        MAX_STRIP_TRIS = 198
    };

    struct TriInfo
    {
        unsigned char used = 0;

        bool isFree() const { return used == 0; }
        void setUsed() { used = 1; }
    };

    class Strip : public eRefCounter
    {
    public:
        int vertexCount = 0;
        int prepended = 0;
        // Logical vertex j at (j - prepended + 200) mod 200.
        unsigned short vertices[MAX_STRIP_VERTS];
        int triangleCount = 0;
        int triangles[MAX_STRIP_TRIS];

        unsigned short vertex(int j) const { return vertices[(j - prepended + MAX_STRIP_VERTS) % MAX_STRIP_VERTS]; }
        void append(unsigned short v)
        {
            vertices[(vertexCount - prepended + MAX_STRIP_VERTS) % MAX_STRIP_VERTS] = v;
            ++vertexCount;
        }
        void prepend(unsigned short v)
        {
            ++prepended;
            ++vertexCount;
            vertices[(MAX_STRIP_VERTS - prepended) % MAX_STRIP_VERTS] = v;
        }
        // True when other is null or this strip has strictly more triangles.
        bool isBeterThan(const Strip* other) const { return !other || triangleCount > other->triangleCount; }
    };

    // Triangle t uses indices[3t], [3t + 1] and [3t + 2].
    eTriStripifier(const unsigned short* indices, int triangleCount, int vertexCount);

    void buildAdjacency();
    eRef<Strip> findTriStrip(int triangle, int edge);
    eRef<Strip> getStrip(int i) const { return strips[i]; }
    int numStrips() const { return strips.count; }
    // Chooses the strips of every triangle; returns their total vertex count.
    int run();

    const unsigned short* indices;
    int triangleCount;
    eArray<TriInfo> triangles;
    // Triangle t's neighbours, the triangles sharing a vertex with it in
    // ascending order: neighbourList[neighbourStart[t]] up to
    // neighbourList[neighbourStart[t + 1]].
    std::vector<int> neighbourStart;
    std::vector<int> neighbourList;
    int vertexCount;
    eArray<eRef<Strip>> strips;

private:
    int idx(int t, int r) const { return indices[3 * t + r % 3]; }
    // findTriStrip's work, into s (whatever it held before).
    void growStrip(Strip& s, int triangle, int edge);
};
