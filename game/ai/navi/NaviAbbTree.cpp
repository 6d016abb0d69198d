/*
 * Sorts a mesh's triangles into a binary tree of rectangles by splitting them at the middle of
 * their common box, and moves the result to and from an archive. build and serialize (when
 * loading) replace _box and _nodes, which this object owns, and one of them has to run before
 * localize, which scales a point by _box. The node count is derived from the triangle count, so
 * callers pass serialize and isValid the count the nodes were made for. serialize takes child
 * codes as they come; isValid is the separate walk that tests them.
 */
#include "game/ai/navi/NaviAbbTree.h"

#include "game/ai/navi/NaviMesh.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"

#include <cmath>
#include <vector>

eNaviAbbTree::eNaviAbbTree() : _box(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f, 0.0f, 0.0f)), _nodes(nullptr) {}

eNaviAbbTree::~eNaviAbbTree()
{
    delete[] _nodes;
}

namespace
{
struct Rect
{
    int minX, minY, maxX, maxY;
};

struct Builder
{
    std::vector<Rect> leaves;
    std::vector<int> list;
    eNaviAbbNode* nodes;
    int next = 0;

    static int centre(const Rect& r, bool xAxis) { return xAxis ? (r.minX + r.maxX + 1) >> 1 : (r.minY + r.maxY + 1) >> 1; }

    // Builds the subtree for list[first..last], both ends included, and returns its code. A range
    // of one becomes a leaf, so triangle 5 gives 0x8005. A longer range takes its node index
    // before recursing, which puts the root at 0 and parents before children.
    uint16_t build(int first, int last)
    {
        if (first == last)
            return uint16_t(eNaviAbbTree::LEAF | list[size_t(first)]);
        const int index = next++;
        Rect box = leaves[size_t(list[size_t(first)])];
        for (int i = first + 1; i <= last; ++i)
        {
            const Rect& r = leaves[size_t(list[size_t(i)])];
            box.minX = std::min(box.minX, r.minX);
            box.minY = std::min(box.minY, r.minY);
            box.maxX = std::max(box.maxX, r.maxX);
            box.maxY = std::max(box.maxY, r.maxY);
        }
        const bool xAxis = box.maxX - box.minX >= box.maxY - box.minY;
        const int threshold = xAxis ? (box.minX + box.maxX + 1) >> 1 : (box.minY + box.maxY + 1) >> 1;
        int i = first, j = last;
        while (i <= j)
        {
            if (centre(leaves[size_t(list[size_t(i)])], xAxis) < threshold)
                ++i;
            else
            {
                std::swap(list[size_t(i)], list[size_t(j)]);
                --j;
            }
        }
        // Entries with a centre below the threshold now lie in first..j. If one side is empty the
        // range is halved instead, so that the recursion ends: two triangles with equal centres at
        // 0 and 1 leave j at -1, and split becomes 0, one leaf each.
        const int split = (j >= first && j < last) ? j : (first + last) / 2;
        eNaviAbbNode& n = nodes[index];
        n._minX = uint16_t(box.minX);
        n._minY = uint16_t(box.minY);
        n._maxX = uint16_t(box.maxX);
        n._maxY = uint16_t(box.maxY);
        const uint16_t a = build(first, split);
        const uint16_t b = build(split + 1, last);
        nodes[index]._first = a;
        nodes[index]._second = b;
        return uint16_t(index);
    }
};
} // namespace

void eNaviAbbTree::build(eNaviMesh* mesh)
{
    const int n = mesh->_numTris;
    if (n > E_MAX_NAVI_ABB_TREE_TRIS)
        errorf("Too many tris (%i) in NaviAbbTree; (E_MAX_NAVI_ABB_TREE_TRIS = %i).", n, int(E_MAX_NAVI_ABB_TREE_TRIS));
    eBox3 box(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f, 0.0f, 0.0f));
    std::vector<eBox3> boxes(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
    {
        mesh->getTriangleBndBox(boxes[size_t(i)], i);
        box.extendBy(boxes[size_t(i)]);
    }
    // The margin of 8 units keeps width and height above zero even for a flat mesh, because the
    // scales below divide by them.
    box.min.x = std::floor(box.min.x - 8.0f);
    box.min.y = std::floor(box.min.y - 8.0f);
    box.max.x = std::ceil(box.max.x + 8.0f);
    box.max.y = std::ceil(box.max.y + 8.0f);
    _box = box;

    delete[] _nodes;
    _nodes = nullptr;
    if (n <= 1)
        return;
    Builder b;
    const float sx = 65535.0f / (box.max.x - box.min.x);
    const float sy = 65535.0f / (box.max.y - box.min.y);
    b.leaves.resize(size_t(n));
    b.list.resize(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        const eBox3& t = boxes[size_t(i)];
        // Lower edges round down and upper edges round up, so that quantising does not cut into a
        // triangle's box. With a box 100 wide from 0, an extent of 10 to 30 becomes 6553 to 19661.
        b.leaves[size_t(i)] = Rect{eFloatToInt(std::floor(sx * (t.min.x - box.min.x))) & 0xFFFF,
                                   eFloatToInt(std::floor(sy * (t.min.y - box.min.y))) & 0xFFFF,
                                   eFloatToInt(std::ceil(sx * (t.max.x - box.min.x))) & 0xFFFF,
                                   eFloatToInt(std::ceil(sy * (t.max.y - box.min.y))) & 0xFFFF};
        b.list[size_t(i)] = i;
    }
    _nodes = new eNaviAbbNode[size_t(n - 1)]();
    b.nodes = _nodes;
    b.build(0, n - 1);
}

bool eNaviAbbTree::localize(unsigned short* q, const ePoint3& p) const
{
    const int32_t qx = eFloatToInt(65535.0f * (p.x - _box.min.x) / (_box.max.x - _box.min.x));
    const int32_t qy = eFloatToInt(65535.0f * (p.y - _box.min.y) / (_box.max.y - _box.min.y));
    q[0] = uint16_t(qx);
    q[1] = uint16_t(qy);
    // A negative value or one above 65535 sets bits in the upper half, so one test covers both
    // axes. q is written either way; on false it is not a usable position (65536 leaves 0).
    return ((uint32_t(qx) | uint32_t(qy)) & 0xFFFF0000u) == 0;
}

void eNaviAbbTree::serialize(eArchive& ar, int numTris)
{
    ar << _box.min.x << _box.min.y << _box.min.z << _box.max.x << _box.max.y << _box.max.z;
    const int count = numTris > 1 ? numTris - 1 : 0;
    if (ar.isLoading())
    {
        delete[] _nodes;
        _nodes = nullptr;
        if (count == 0)
            return;
        ar.checkCount(count, sizeof(eNaviAbbNode));
        _nodes = new eNaviAbbNode[size_t(count)]();
    }
    for (int i = 0; i < count; ++i)
    {
        eNaviAbbNode& n = _nodes[i];
        ar << n._minX << n._minY << n._maxX << n._maxY << n._first << n._second;
    }
    correctNaviTriEndianess(_nodes, count);
}

bool eNaviAbbTree::isValid(int numTris, const char*& why) const
{
    if (numTris <= 1)
        return true;
    const int count = numTris - 1;
    std::vector<bool> seen(size_t(count), false);
    std::vector<uint16_t> todo{0};
    int leaves = 0;
    while (!todo.empty())
    {
        const uint16_t code = todo.back();
        todo.pop_back();
        if (code & LEAF)
        {
            if (int(code & ~LEAF) >= numTris)
            {
                why = "a tree leaf names a triangle that does not exist";
                return false;
            }
            ++leaves;
            continue;
        }
        if (code >= count)
        {
            why = "a tree child names a node that does not exist";
            return false;
        }
        // Marking nodes on arrival also bounds the walk: a node is expanded at most once, whatever
        // the codes say.
        if (seen[code])
        {
            why = "the tree's nodes form a cycle";
            return false;
        }
        seen[code] = true;
        todo.push_back(_nodes[code]._second);
        todo.push_back(_nodes[code]._first);
    }
    (void)leaves;
    return true;
}
