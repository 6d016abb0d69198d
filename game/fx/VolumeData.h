// Volume data of a mesh for its shadow volume: the mesh's duplicated corners
// (split along texture, normal and colour seams by the art pipeline) are
// welded in place, then every triangle learns the three triangles that share
// its edges. The records feed the renderer's shadow-volume builder.
#pragma once

#include "engine/core/Array.h"

class e3fXArray;
class eGeoSet;
class eModifier;
struct eSVTri;

// The volume data of the geo set, one record per triangle, allocated with new[]
// (the caller frees it with delete[]). The geo set becomes a plain indexed
// list with its duplicate vertices welded (positions within 1.0, skin data
// equal). A geo set without an index array is fatal.
// More than kMaxVolumeElements triangles or vertices (before welding) is
// fatal too: the records number them in 16 signed bits.
eSVTri* buildVolumeData(eGeoSet* g, eModifier* modifier, const char* name);
constexpr int kMaxVolumeElements = 32767;

// Welds the geo set in place: each index entry goes to the lowest earlier
// vertex that canWeldVerts accepts; unreferenced vertices are dropped and
// the rest keep their order. attributes: compare normals, tangents,
// binormals, colours and texture coordinates too.
void weldVertices(eGeoSet* g, eModifier* modifier, float tolerance, bool attributes);

// Whether vertex i may stand for vertex j: positions (taken from points)
// within the tolerance per axis, equal bone assignments, and with attributes
// the other arrays within their small tolerances.
bool canWeldVerts(const e3fXArray* points, eGeoSet* g, int i, int j, float tolerance, bool attributes);
