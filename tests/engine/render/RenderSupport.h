// A small frame for the material tests: the graphics layer and the draw
// context's default state on a 64 x 64 viewport with a 2-D projection, and
// comparison with reference pictures under tests/engine/render/data.
#pragma once

#include "engine/core/Ref.h"
#include "support/FrameSupport.h"

#include <string>
#include <vector>

class eDrawContext;

const int kSceneW = 64, kSceneH = 64;

// gfxInit, drawInit, setOrthoFrame (support/FrameSupport.h) and the frame
// cleared to `clear`.
void beginMaterialScene(gfxColor clear = {0, 0, 0, 255});
inline void clearScene(gfxColor clear = {0, 0, 0, 255})
{
    clearFrame(kSceneW, kSceneH, clear);
}

// A quad (corners clockwise from the top-left) with a normal facing the
// viewer, one colour and texture coordinates 0..1 in all three sets.
void drawSceneQuad(float x0, float y0, float x1, float y1, gfxColor colour = {255, 255, 255, 255});
// The same with a colour per corner and, when `bulge` is set, normals that
// lean outwards at the corners.
void drawSceneQuad(float x0, float y0, float x1, float y1, const gfxColor corners[4], bool bulge);

// The frame's top-left w x h pixels, RGB.
inline std::vector<unsigned char> grabScene(int w = kSceneW, int h = kSceneH)
{
    return grabRgb(w, h);
}

// Compares the frame's top-left w x h pixels with data/<name>.png; on a
// mismatch or a missing reference the frame is written to
// <build>/render_actual/<name>.png and the text says so. Empty when equal.
std::string compareScene(const char* name, int w = kSceneW, int h = kSceneH);

// A new draw context in its frame, over the module state that draw contexts of
// earlier tests left behind (depth function and writes, opacity 1). The draw
// context it replaces as current is kept in `previous`; endSceneDrawContext
// ends the frame, releases the new one and makes `previous` current again, so
// that a draw context kept for the process stays reachable.
eRef<eDrawContext> beginSceneDrawContext(eDrawContext*& previous);
void endSceneDrawContext(eRef<eDrawContext>& dc, eDrawContext* previous);

#define EXPECT_SCENE(name) EXPECT_EQ(compareScene(name), "")
