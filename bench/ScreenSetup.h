// The screen the drawing benchmarks draw into: a 640 x 480 viewport with a
// top-left origin orthographic projection and no culling, so every primitive
// reaches the rasteriser whichever way it winds.
#pragma once

#include "platform/gfx/gfx.h"

inline void setUpBenchScreen()
{
    gfxInit();
    gfxSetViewport(0, 0, 640, 480, 0, 1);
    gfxMtx44 p;
    gfxMtxOrtho(p, 0, 480, 0, 640, -1, 1);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    gfxSetCullMode(GFX_CULL_NONE);
}
