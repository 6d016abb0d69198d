// eTriangleBins: the triangles of one mesh sorted into a grid over its local
// x and y, for many vertical traces against the same ground (placing
// thousands of plants on a terrain, sampling its colours). A vertical
// segment in the mesh's frame meets only the triangles whose boxes cover its
// x and y, so a trace reads one cell instead of walking the box tree.
//
// Each cell lists its triangles in the order the tree walk reaches them, so
// a binned trace reports the same hits in the same order as the tree walk
// and every result (ties included) is the same. A tree whose node boxes do
// not hold their children's boxes (a damaged file) cannot promise that: such
// a mesh is not binned and its traces walk the tree.
#pragma once

#include "engine/core/Box.h"
#include "engine/core/Matrix.h"
#include "engine/core/Plane.h"
#include "engine/core/SRP.h"

#include <vector>

class eGeoSet;
class eTriMesh;
template <class T> class eGeoArray;
struct eABB;

class eTriangleBins
{
public:
    // Bins the mesh's triangles as they are now.
    explicit eTriangleBins(eTriMesh* mesh);

    // True while the mesh has the geo set, points and tree the bins were
    // built from, and the tree could be binned.
    bool fits(const eTriMesh* mesh) const
    {
        return usable_ && mesh == mesh_ && fitsGeoSet();
    }
    // A triangle of a cell: its reference (a tree leaf without the leaf
    // bit), its box as the tree walk's leaf test computes it, its corners in
    // mesh order, their vertices and, unless it is degenerate, its plane.
    struct Entry
    {
        unsigned int ref;
        bool flat; // has a plane
        eBox3 box;
        ePoint3 a, b, c;
        ePlane plane;
        int v[3]; // the corners' vertex indices
    };
    // The triangles that a vertical segment at local (x, y) may cross, in
    // walk order.
    void cell(float x, float y, const Entry*& entries, int& count) const
    {
        const int c = index(y, minY_, scaleY_) * side_ + index(x, minX_, scaleX_);
        entries = entries_.data() + start_[size_t(c)];
        count = start_[size_t(c) + 1] - start_[size_t(c)];
    }

    // The inverse matrix of a transform, kept for the last one asked: every
    // trace of a run meets the mesh in the same frame.
    const eMatrix4& inverseOf(const eSRP& t) const;

    int side() const { return side_; }
    int triangles() const { return triangles_; }

private:
    int index(float c, float min, float scale) const
    {
        const float f = (c - min) * scale;
        if (!(f > 0.0f)) // below, or NaN
            return 0;
        return f >= float(side_ - 1) ? side_ - 1 : int(f);
    }
    bool fitsGeoSet() const;

    const eTriMesh* mesh_ = nullptr;
    const eGeoSet* geoSet_ = nullptr;
    const void* points_ = nullptr;
    const eGeoArray<eABB>* tree_ = nullptr;
    int nodes_ = 0;
    bool usable_ = false;
    int side_ = 1, triangles_ = 0;
    float minX_ = 0.0f, minY_ = 0.0f, scaleX_ = 0.0f, scaleY_ = 0.0f;
    std::vector<int> start_; // side * side + 1 offsets into refs_
    std::vector<Entry> entries_;
    mutable bool hasInverse_ = false;
    mutable unsigned char inverseOf_[sizeof(eSRP)] = {};
    mutable eMatrix4 inverse_;
};
