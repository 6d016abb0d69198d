// The stages of navigation generation that work on the world's source
// triangles outside eNaviWorld's own members: the slope fix that splits
// outline vertices where the walkable surface bends, and the boundary
// records of a mesh being made. Shared by the NaviGen*.cpp files only.
#pragma once

#include "engine/core/Array.h"

#include "game/ai/navi/NaviMesh.h"

#include <vector>

class e3fXArray;

// Inserts thin triangles at reflex outline corners over a bend, so that
// shrinking moves the two sides apart; tris, count, verts and origin grow.
// Prints "%i xst" with the number of triangles added.
void fixSlopeForNaviMeshShrinking(std::vector<eNaviTri>& tris, int& count, e3fXArray* verts,
                                  eArray<unsigned char>& origin);

// Makes the boundary records of a mesh just copied from the source
// triangles (srcOf: source index of each mesh triangle; newOf: mesh index of
// each source triangle of this mesh) and links them into closed loops.
void bindMeshBoundaries(eNaviMesh* mesh, const std::vector<eNaviTri>& src, const std::vector<int>& srcOf);

inline float dot(const ePoint3& a, const ePoint3& b)
{
    return a % b;
}
