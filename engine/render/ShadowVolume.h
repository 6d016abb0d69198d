// Shadow volumes of small meshes, built every frame on the main processor:
// each vertex's ray away from the light is clipped to the view frustum,
// giving a near and a far point; triangles facing the light give a near and
// a far cap, and the silhouette edges give quads joining near and far
// points. The result is a display list of 16-bit indexed quads and triangles
// over a position array where index 2i is vertex i's near point and 2i + 1
// its far point. The shadow nodes own the meshes and draw the list.
#pragma once

#include "engine/core/Point.h"

#include <cstdint>

class eGeoSet;
class eMatrix4;

enum
{
    SHADOW_MAX_VERTS = 250,
    SHADOW_MAX_TRIS = 500
};

// An input triangle: vertex indices, the neighbours across edges (a, b),
// (b, c) and (c, a) (the triangle's own index marks an open edge), and four
// bytes the volume does not read.
struct eSVTri
{
    int16_t v[3];
    int16_t neighbour[3];
    uint8_t extra[4];
};

struct eVertAccept
{
    ePoint3 p; // view space
    int32_t accepted;
};

struct eNearFarData
{
    ePoint3 nearPoint;
    ePoint3 farPoint;
};

struct eShadowVolumeList
{
    void* list; // in this frame's buffer
    int size;   // bytes, a multiple of 32
};

// The light position in view space, set by the shadow nodes.
extern ePoint3 theViewLightPos;

// Packs the triangles with their neighbours, 8 bytes each; too many vertices
// or triangles, or a vertex index outside the mesh, is fatal.
void* buildWiiShadowVolume(eGeoSet* g, const eSVTri* tris);
void freeWiiShadowVolume(void* packed);
// This frame's volume of g, whose vertices m takes into view space; the
// position array is set to the near and far points.
eShadowVolumeList processWiiShadowVolume(eGeoSet* g, void* packed, const eMatrix4& m);

// Per vertex: the view-space position, and its ray clipped to the frustum.
// fixedPoint: vertices are three s16 with 4 fraction bits, else three floats.
void clipAllEdges(eVertAccept* accept, eNearFarData* nearFar, const void* vertices, int stride, int count,
                  const eMatrix4& m, bool fixedPoint);
// 1 when the ray from the light through p, beyond p, meets the frustum.
int clipEdge(ePoint3& nearPoint, ePoint3& farPoint, const ePoint3& p, const ePoint3& light);
