// The host graphics layer's measures of its own work, and the read-backs
// that passes limiting themselves to what was drawn need.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Pixel work: what the pipeline did, counted deterministically (the same
// drawing gives the same counts on every host). A frame ends at each display
// copy: gfxGetFrameStats gives the counts of the frame the last display copy
// ended, gfxGetStats the totals since the program started.

struct gfxStats
{
    uint64_t primitives; // primitives drawn (immediate or from a list)
    uint64_t vertices; // vertices transformed
    uint64_t rasterised; // pixels covered inside the scissor
    uint64_t shaded; // covered pixels that went through the combiner (early depth passed)
    uint64_t written; // shaded pixels that reached the frame buffer (alpha and depth passed)
};
void gfxGetStats(gfxStats* out);
void gfxGetFrameStats(gfxStats* out);

// The rectangle, in scissor coordinates (right and bottom exclusive), of the
// pixels that primitives drawn with alpha updates on (and a frame buffer
// with alpha) have covered since the last gfxResetAlphaBounds; false when
// there were none. Passes that read back what such drawing left in alpha
// limit themselves to it.
void gfxResetAlphaBounds();
bool gfxGetAlphaBounds(int* left, int* top, int* right, int* bottom);

// Sees the vertex data of every primitive drawn between gfxBegin and gfxEnd
// (not those recorded into or run from display lists), in the stream's form:
// each vertex's attributes in attribute order, big-endian. For tests of code
// that writes vertices itself; null: none. Returns the one it replaces.
typedef void (*gfxStreamTrace)(uint32_t prim, uint32_t vtxFmt, uint32_t count, const uint8_t* bytes, uint32_t size);
gfxStreamTrace gfxSetStreamTrace(gfxStreamTrace trace);

// The scissor rectangle as gfxSetScissor set it.
void gfxGetScissor(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height);
