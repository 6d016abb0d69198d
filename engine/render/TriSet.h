// Compiled tri-sets: a geo set's vertex set-up and triangles recorded once
// into display lists of the graphics layer, drawn later with one or two
// calls.
//
// A tri-set is a header list (vertex descriptors, formats and array pointers)
// followed by one body (the triangles as indexed vertices), or by 20 bodies
// for an instanced geo set, body i taking position and texture matrix index
// 3 i. A handle is the address of the tri-set's record; 0 is none.
//
// For a skinned geo set the compiler also builds the skinning input: 20 bytes
// a vertex (position x 16 and normal x 256 as signed 16-bit values in the
// host's byte order, three weights x 128 summing to 128, a spare byte, three
// bone indices and a run length), consecutive vertices with the same bones
// forming runs of at most 255.
#pragma once

#include <cstdint>

class eGeoSet;
class eModifier;
class eMaterial;

typedef intptr_t eTriSetHandle;

struct eNNativeTriSet
{
    unsigned char* displayList;
    int instanceSize;
    int headerSize;
    bool secondColour;
    eGeoSet* geoset;          // not counted
    unsigned char* skinInput; // the built input, or the geo set's own, or null
    bool ownsSkinInput;
    int bodies; // 1, or 20 for an instanced geo set
};

enum
{
    TRISET_TMP_SIZE = 262144, // the temporary list space of one compilation
    TRISET_INSTANCES = 20
};

eTriSetHandle exdc_compileTriSet(eGeoSet* g, eModifier* mod, eMaterial* mat, bool instanced);
// Header and one body.
void exdc_drawTriSet(eTriSetHandle handle);
// Header and count bodies (first is not used).
void exdc_drawTriSet(eTriSetHandle handle, int first, int count);
void exdc_drawInstancedTriSet(eTriSetHandle handle, int count);
// Frees the lists, the built skinning input and the record; 0 does nothing.
void exdc_deleteTriSet(eTriSetHandle handle);
const unsigned char* exdc_getSkinningInputBufferPNA(eTriSetHandle handle);

// The vertex emitters used while compiling: the whole geo set, and one vertex
// as indices in the layout setGeosetArrays declares.
void drawGeosetToDL(eGeoSet* g, int mtxIndex, bool instanced);
void kickIndexedVertex(eGeoSet* g, int index, int texSets, int mtxIndex, bool instanced);

// The tri-sets' counters and the skinned vertices handed to the next draw.
// The counters live as long as the program; the vertices from a skinning to
// the draw that consumes them.
struct TriSetState
{
    // Tri-sets compiled so far and their total list bytes.
    int dlTotalCount = 0;
    int dlTotalSize1 = 0;
    // Skinned output vertices waiting for the next tri-set draw: positions
    // and normals interleaved, 12 bytes a vertex (three s16 with 4 fraction
    // bits, then three s16 with 8, the scale of the input normals), host
    // byte order. The draw consumes and clears it.
    const void* skinnedVertsActiveBuffer = nullptr;
};
extern TriSetState g_triSet;
