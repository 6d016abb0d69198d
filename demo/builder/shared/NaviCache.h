// The navigation cache writer of the demo builder and the tests: a small
// model of a level's navigation meshes (one shared vertex list, triangles
// by corners and surface, portals and springs set by hand) from which it
// works out what the data build would: neighbours, boundary loops with
// their corner bisectors, next-hop tables by breadth-first search and each
// mesh's box tree (through the engine's own tree build). The file is
// written byte by byte in the order the game reads it; the offsets where
// each record starts are kept, so tests can cut or patch the file there.
#pragma once

#include "game/ai/navi/NaviAbbTree.h"
#include "game/ai/navi/NaviMesh.h"

#include <cstdint>
#include <string>
#include <vector>

struct NaviCacheMesh
{
    struct Tri
    {
        int v[3];
        int surface = 0;
    };
    std::string name;
    std::vector<Tri> tris;
    std::vector<eNaviPortal> portals; // _toMesh, _toTri, _toEdge, _fromTri, _fromEdge set by hand
    std::vector<eNaviSpring> springs;

    // Worked out by NaviCacheModel::finish.
    std::vector<eNaviTri> out;
    std::vector<eNaviBoundary> boundaries;
    std::vector<std::vector<uint8_t>> tables;
    eBox3 box;
    std::vector<eNaviAbbNode> nodes;
    int firstNode = 0;
};

struct NaviCacheModel
{
    std::vector<ePoint3> vertices;
    std::vector<NaviCacheMesh> meshes;
    int tables = 1; // T: 1, 2, 4 or 8
    int archiveVersion = 177;
    int worldVersion = 12;

    // Neighbours, boundaries, tables and trees from the triangles.
    void finish();
    // The cache file; `records`, when given, receives the offset at which
    // each record begins (and the file's length last).
    std::vector<unsigned char> bytes(std::vector<size_t>* records = nullptr) const;
    // Whether a table should route through triangle `tri` of mesh m in
    // graph id g (its passage open).
    bool usable(int m, int tri, int g) const;
};
