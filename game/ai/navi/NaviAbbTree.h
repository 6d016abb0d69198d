// eNaviAbbTree: the box tree of one navigation mesh, for finding the
// triangles near a point without looking at all of them. The mesh's box is
// mapped onto 16-bit coordinates in x and y; every internal node holds the
// quantised rectangle of the triangles below it and two child codes (a node
// index, or 0x8000 + a triangle index for a leaf). A mesh of n triangles has
// exactly n - 1 nodes, node 0 the root; a single triangle has none.
#pragma once

#include "engine/core/Box.h"

#include <cstdint>

class eArchive;
class eNaviMesh;

// One node, 12 bytes in memory and in the cache file.
struct eNaviAbbNode
{
    uint16_t _minX;
    uint16_t _minY;
    uint16_t _maxX;
    uint16_t _maxY;
    uint16_t _first;
    uint16_t _second;
};
static_assert(sizeof(eNaviAbbNode) == 12, "a tree node is a 12-byte record");

class eNaviAbbTree
{
public:
    enum : int
    {
        E_MAX_NAVI_ABB_TREE_TRIS = 2048,
        LEAF = 0x8000
    };

    eNaviAbbTree();
    ~eNaviAbbTree();
    eNaviAbbTree(const eNaviAbbTree&) = delete;
    eNaviAbbTree& operator=(const eNaviAbbTree&) = delete;

    // Builds the box and the nodes from the mesh's triangles; fatal above
    // E_MAX_NAVI_ABB_TREE_TRIS triangles.
    void build(eNaviMesh* mesh);
    // The quantised (x, y) of p in q[0], q[1]; false when either falls
    // outside 0..65535 (the conversion truncates, so a point just left of
    // the box still gives 0).
    bool localize(unsigned short* q, const ePoint3& p) const;
    // The box's six floats, then numTris - 1 nodes (six u16 each).
    void serialize(eArchive& ar, int numTris);
    // Whether every child code names a node or triangle that exists and each
    // node is reached exactly once from the root; why names the first fault.
    bool isValid(int numTris, const char*& why) const;
    // Node records are little-endian like the host: nothing to turn.
    static void correctNaviTriEndianess(eNaviAbbNode*, int) {}

    eBox3 _box;
    eNaviAbbNode* _nodes;
};
