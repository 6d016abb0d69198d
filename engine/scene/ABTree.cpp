// Triangle box trees of geo sets: a binary tree of boxes over the triangles,
// built top-down by splitting at the middle of the longest side, so that
// intersection queries reach only the triangles whose boxes they touch.
//
// A node's child is a node index, or a leaf (bit 31) holding a triangle
// reference: the position of the triangle's first vertex number in the
// geo set's index stream (vertex stream when not indexed); bit 30 marks a
// triangle at an odd place of a strip, whose vertices are position,
// position + 2, position + 1. A geo set of n >= 2 triangles has n - 1 nodes,
// node 0 the root, each node numbered before its subtrees.
#include "engine/scene/GeoSet.h"

#include <vector>

namespace {

const unsigned kLeaf = 0x80000000u;
const unsigned kOddInStrip = 0x40000000u;

struct TreeBuilder
{
    eGeoSet* g;
    eABB* nodes;
    int counter = 0;
    // The box of each triangle of the list, moved with it: made once, as
    // every level of the build reads them.
    std::vector<eBox3> boxes;

    ePoint3 vertex(int number) const
    {
        const eIndexArray* idx = g->indexArray;
        int v = idx ? int(idx->items[number]) : number;
        return g->pointArray->items[v];
    }

    // The triangle's box, widened by 1 on every side.
    eBox3 triBox(unsigned ref) const
    {
        int pos = int(ref & ~(kLeaf | kOddInStrip));
        eBox3 b(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
        for (int k = 0; k < 3; ++k)
            b.extendBy(vertex(pos + k));
        b.min -= ePoint3(1.0f);
        b.max += ePoint3(1.0f);
        return b;
    }

    static int longestAxis(const eBox3& b)
    {
        float hx = 0.5f * (b.max.x - b.min.x), hy = 0.5f * (b.max.y - b.min.y), hz = 0.5f * (b.max.z - b.min.z);
        if (hz > hx && hz > hy)
            return 2;
        if (hy > hx)
            return 1;
        return 0;
    }

    int classify(std::vector<unsigned>& list, int lo, int hi, const eBox3& box)
    {
        int a = longestAxis(box);
        float split = 0.5f * (box.min[a] + box.max[a]);
        int i = hi, j = lo, positives = 0, negatives = 0;
        while (j <= i)
        {
            const eBox3& tb = boxes[size_t(j)];
            float centre = 0.5f * (tb.min[a] + tb.max[a]);
            if (centre > split)
            {
                std::swap(list[size_t(j)], list[size_t(i)]);
                std::swap(boxes[size_t(j)], boxes[size_t(i)]);
                --i;
                ++positives;
            }
            else
            {
                ++j;
                ++negatives;
            }
        }
        if (positives && negatives)
            return i;
        return (lo + hi) / 2;
    }

    unsigned build(std::vector<unsigned>& list, int lo, int hi)
    {
        if (lo == hi)
            return list[size_t(lo)] | kLeaf;
        eBox3 box = boxes[size_t(lo)];
        for (int k = lo + 1; k <= hi; ++k)
            box.extendBy(boxes[size_t(k)]);
        int c = counter++;
        eABB& n = nodes[c];
        for (int k = 0; k < 3; ++k)
        {
            n.min[k] = box.min[k] - 1.0f;
            n.max[k] = box.max[k] + 1.0f;
        }
        int mid = classify(list, lo, hi, box);
        unsigned c0 = build(list, lo, mid);
        unsigned c1 = build(list, mid + 1, hi);
        nodes[c].child0 = c0;
        nodes[c].child1 = c1;
        return unsigned(c);
    }
};

} // namespace

void eGeoSet::buildAB()
{
    std::vector<unsigned> list;
    if (stripLength)
    {
        int s = 0;
        int total = numVertexNumbers();
        for (int k = 0; k < stripLength->count; ++k)
        {
            int len = stripLength->items[k];
            if (len > total - s)
                len = total - s;
            for (int b = 2; b < len; ++b)
                list.push_back(unsigned(s + b - 2) | ((b & 1) ? kOddInStrip : 0u));
            s += stripLength->items[k];
            if (s >= total)
                break;
        }
    }
    else
    {
        for (int v = 0; v + 2 < numVertexNumbers(); v += 3)
            list.push_back(unsigned(v));
    }
    int n = int(list.size());
    if (n < 2 || !pointArray)
    {
        abArray = nullptr;
        return;
    }
    eGeoArray<eABB>* tree = new eGeoArray<eABB>(n - 1);
    abArray = tree;
    TreeBuilder b{this, tree->items, 0, {}};
    b.boxes.reserve(list.size());
    for (unsigned ref : list)
        b.boxes.push_back(b.triBox(ref));
    b.build(list, 0, n - 1);
}
