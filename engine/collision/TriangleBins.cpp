#include "engine/collision/TriangleBins.h"

#include "engine/collision/IsectAction.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const unsigned int kLeaf = 0x80000000u;
const int kMaxSide = 256;

bool holds(const eABB& n, const eBox3& b)
{
    for (int a = 0; a < 3; ++a)
        if (!(n.min[a] <= b.min[a] && b.max[a] <= n.max[a]))
            return false;
    return true;
}

eBox3 boxOf(const eABB& n)
{
    return eBox3(ePoint3(n.min[0], n.min[1], n.min[2]), ePoint3(n.max[0], n.max[1], n.max[2]));
}

// The leaves in the order the tree walk reaches them (first child's subtree
// first), with the walk's rule for children: a node child must lie after its
// parent. False when a node's box does not hold a child's box.
bool collectLeaves(const eGeoSet* g, const eGeoArray<eABB>* tree, std::vector<unsigned int>& out)
{
    const int nodes = tree ? tree->count : 0;
    if (nodes <= 0)
    {
        // The walk of a mesh without a tree considers the first triangle.
        out.push_back(0u);
        return true;
    }
    std::vector<unsigned int> stack{0u};
    while (!stack.empty())
    {
        const unsigned int ref = stack.back();
        stack.pop_back();
        if (ref & kLeaf)
        {
            out.push_back(ref & ~kLeaf);
            continue;
        }
        if (int(ref) >= nodes)
            continue;
        const eABB& n = tree->items[ref];
        const unsigned int c[2] = {n.child0, n.child1};
        for (unsigned int child : c)
        {
            if (child & kLeaf)
            {
                eBox3 b;
                if (eGeoSet_triBox(g, child & ~kLeaf, b) && !holds(n, b))
                    return false;
            }
            else if (child > ref && int(child) < nodes && !holds(n, boxOf(tree->items[child])))
                return false;
        }
        auto valid = [ref, nodes](unsigned int child) { return (child & kLeaf) || (child > ref && int(child) < nodes); };
        if (valid(n.child1))
            stack.push_back(n.child1);
        if (valid(n.child0))
            stack.push_back(n.child0);
    }
    return true;
}
} // namespace

eTriangleBins::eTriangleBins(eTriMesh* mesh) : mesh_(mesh)
{
    eGeoSet* g = mesh ? mesh->getGeoSet() : nullptr;
    if (!g || !g->getPointArray())
        return;
    geoSet_ = g;
    points_ = g->getPointArray();
    tree_ = g->getABArray();
    nodes_ = tree_ ? tree_->count : 0;
    std::vector<unsigned int> leaves;
    if (!collectLeaves(g, tree_, leaves))
        return;
    // Leaves whose triangle lies outside the geo set are never tested.
    std::vector<unsigned int> kept;
    std::vector<eBox3> boxes;
    std::vector<Entry> tris;
    for (unsigned int p : leaves)
    {
        eBox3 b;
        int v[3];
        if (eGeoSet_triBox(g, p, b) && std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) &&
            std::isfinite(b.max.y) && eGeoSet_triVertices(g, p, v))
        {
            Entry e;
            e.ref = p;
            e.box = b;
            e.a = g->pointArray->items[v[0]];
            e.b = g->pointArray->items[v[1]];
            e.c = g->pointArray->items[v[2]];
            for (int i = 0; i < 3; ++i)
                e.v[i] = v[i];
            e.flat = ePlane_create(e.plane, e.a, e.b, e.c);
            kept.push_back(p);
            boxes.push_back(b);
            tris.push_back(e);
        }
    }
    triangles_ = int(kept.size());
    side_ = 1;
    if (!kept.empty())
    {
        minX_ = boxes[0].min.x, minY_ = boxes[0].min.y;
        float maxX = boxes[0].max.x, maxY = boxes[0].max.y;
        for (const eBox3& b : boxes)
        {
            minX_ = std::min(minX_, b.min.x);
            minY_ = std::min(minY_, b.min.y);
            maxX = std::max(maxX, b.max.x);
            maxY = std::max(maxY, b.max.y);
        }
        // Cells smaller than the triangles of an even terrain, so that a
        // cell holds few more than the triangles over its point.
        side_ = std::clamp(int(2.0 * std::sqrt(double(kept.size()))), 1, kMaxSide);
        scaleX_ = maxX > minX_ ? float(side_) / (maxX - minX_) : 0.0f;
        scaleY_ = maxY > minY_ ? float(side_) / (maxY - minY_) : 0.0f;
    }
    // A triangle goes into every cell its box reaches. The cell of a
    // coordinate never decreases as the coordinate grows, so a point strictly
    // inside a box falls into one of the box's cells.
    start_.assign(size_t(side_ * side_ + 1), 0);
    for (const eBox3& b : boxes)
        for (int y = index(b.min.y, minY_, scaleY_); y <= index(b.max.y, minY_, scaleY_); ++y)
            for (int x = index(b.min.x, minX_, scaleX_); x <= index(b.max.x, minX_, scaleX_); ++x)
                ++start_[size_t(y * side_ + x + 1)];
    for (size_t i = 1; i < start_.size(); ++i)
        start_[i] += start_[i - 1];
    entries_.resize(size_t(start_.back()));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (size_t k = 0; k < kept.size(); ++k)
    {
        const eBox3& b = boxes[k];
        for (int y = index(b.min.y, minY_, scaleY_); y <= index(b.max.y, minY_, scaleY_); ++y)
            for (int x = index(b.min.x, minX_, scaleX_); x <= index(b.max.x, minX_, scaleX_); ++x)
                entries_[size_t(fill[size_t(y * side_ + x)]++)] = tris[k];
    }
    usable_ = true;
}

bool eTriangleBins::fitsGeoSet() const
{
    const eGeoSet* g = mesh_->getGeoSet();
    return g == geoSet_ && g->getPointArray() == points_ && g->getABArray() == tree_ &&
           (tree_ ? tree_->count : 0) == nodes_;
}

const eMatrix4& eTriangleBins::inverseOf(const eSRP& t) const
{
    // The bytes, not the values, name the transform: a zero of the other
    // sign makes a matrix of other bits.
    if (!hasInverse_ || std::memcmp(inverseOf_, &t, sizeof t) != 0)
    {
        t.toInverseMatrix4(inverse_);
        std::memcpy(inverseOf_, &t, sizeof t);
        hasInverse_ = true;
    }
    return inverse_;
}
