// How geo sets reach the graphics layer: the vertex layout each geo set
// declares, the screen environment mapping of texture coordinates, and the
// indexed triangles sent while a tri-set is compiled.
#pragma once

class eGeoSet;
class eDrawContext;

// Statistics counters of a draw-context block that meshes advance.
enum
{
    STAT_MESHES = 0,
    STAT_TRIANGLES = 1,
    STAT_VERTICES = 2,
    STAT_INDICES = 3
};

// eGeoSet::draw without the vertex-count test and the transform sync.
void drawGeoSet(eDrawContext* dc, eGeoSet* g, int texSet);
// Declares the vertex descriptors and formats (vertex format 0) and the
// arrays of the geo set's layout; instanced adds direct matrix indices.
void setGeosetArrays(bool colourClipFix, eGeoSet* g, int unused, bool instanced);
// Texture coordinate 0 generated from the normals, following the view.
void gcn_enableScreenEnv(eDrawContext* dc);
// The triangles as indexed GX triangles (runs of at most 65,535 vertices).
// In an instanced body every vertex also carries the body's position and
// texture matrix index, as the instanced layout declares them.
void endc_drawIndices(eGeoSet* g, int mtxIndex = 0, bool instanced = false);
