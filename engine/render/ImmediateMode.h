// Immediate-mode drawing: a begin / vertex / end interface in the style of a
// classic fixed-function library over the graphics layer. A caller opens a
// primitive with glBegin (a gfxPrimitive), sets a current colour and texture
// coordinate, adds vertices, and glEnd sends them in one primitive with
// position, normal (always 0), colour and texture coordinate each vertex. The
// caller binds the material it wants beforehand; glEnd leaves the matrices
// alone. Sprites, fonts, message boxes, screen effects and debug plots draw
// through it.
//
// One primitive holds at most 256 vertices; further ones are dropped with a
// warning.
#pragma once

#include "platform/gfx/gfx.h"

#include <cstdint>

class ePoint4;

enum
{
    IMMEDIATE_MAX_VERTICES = 256
};

void glBegin(int prim);
void glEnd();
void glColor4f(float r, float g, float b, float a);
void glColor4fv(const float* rgba);
void glColor3f(float r, float g, float b);
void glColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// The current colour as one word, red in the top byte.
uint32_t getCurrentColor();
void glTexCoord2f(float s, float t);
void glVertex3f(float x, float y, float z);
void glVertex3fv(const float* xyz);
void glVertex2f(float x, float y);

// Depth-buffer control; the depth test stays on. Both keep the draw
// context's record of the depth state current.
void glDepthMask(int on);
void glDepthFunc(int fn);

// Each component clamped to [0, 1], times 255, truncated.
gfxColor toGXColor01(const ePoint4& c);
// Each component times 255, truncated, without clamping (only the low eight
// bits of an out-of-range component are kept).
gfxColor toGXColor(const ePoint4& c);

// Vertices buffered since the last glBegin.
int immediateVertexCount();

// Sees every primitive that glEnd sends (null: none). For tests of the
// drawing code built on the immediate mode.
typedef void (*eImmediateTrace)(int prim, int n, const float (*xyz)[3], const float (*st)[2], const gfxColor* rgba);
eImmediateTrace setImmediateTrace(eImmediateTrace trace);
