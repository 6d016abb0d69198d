// Skinning on the main processor: each skinned geo set's compact input
// vertices (built when its tri-set is compiled) are transformed by up to
// three bone matrices and written as fixed-point positions and normals into
// the per-frame output buffer, which the next tri-set draw reads in place of
// the geo set's own arrays. Shadow volumes take their per-frame memory from
// the same buffer.
//
// Input vertex, 20 bytes: position 3 x s16 (x 16), normal 3 x s16 (x 256),
// weights 3 x u8 (x 128, summing to 128), a spare byte, bones 3 x u8 (matrix
// indices), run (vertices from here on with the same bones). Vertices come
// one-bone first, then two-bone, then three-bone.
//
// Output vertex, 12 bytes: position 3 x s16 (x 16), normal 3 x s16 (x 256,
// the input's scale), host byte order; values saturate to 16 bits.
#pragma once

#include <cstdint>

class eMatrix4;
class eGeoSet;

struct eWiiSkinningOutVertPN
{
    int16_t pos[3];
    int16_t nrm[3];
};

enum
{
    SKINNING_BUFFER_BYTES = 1200000,
    SKINNING_MAX_VERTS = 100000,
    SKINNING_CHUNK_VERTS = 96, // vertices transformed per streamed chunk
    SKINNING_INPUT_BYTES = 20,
    SKINNING_OUTPUT_BYTES = 12
};

// The per-frame output buffer and its fill cursor, and the streamed chunks
// counted for tests. The buffer lives as long as the program once allocated;
// the cursor goes back to its start every frame.
struct SkinningState
{
    unsigned char* outVertsBuffer = nullptr;
    unsigned char* outVertsCursor = nullptr;
    // Times lockedCacheSkinning processed a chunk (for tests of the streaming).
    int chunksProcessed = 0;
};
extern SkinningState g_skinning;

// Allocates the per-frame buffer once ("No memory for ..." when it cannot).
void skinning_init();
// Empties the per-frame buffer.
void skinning_startFrame();
// Reserves n bytes of this frame's buffer, the end rounded up to 32 bytes; a
// frame that asks for more than the buffer holds is fatal.
void* skinning_allocBytes(int n);

// Transforms n input vertices into out (n output vertices): the first
// oneBoneCount use one bone, the next twoBoneCount two, the rest three.
// Every bone index is checked against the m matrices.
void lockedCacheSkinning(void* out, const unsigned char* in, int n, int oneBoneCount, int twoBoneCount,
                         const eMatrix4* matrices, int m);

// The vertices of chunk [first, first + k) split by influence count.
struct eSkinChunkSplit
{
    int one, two, three;
};
eSkinChunkSplit skinning_splitChunk(int oneBoneCount, int twoBoneCount, int first, int k);

// Skins a geo set's compiled input with its bone matrices into this frame's
// buffer and leaves the result for the geo set's next tri-set draw.
void skinGeoSet(eGeoSet* g, const unsigned char* in, const eMatrix4* matrices, int m);

