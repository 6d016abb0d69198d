// Helpers for the graphics tests: a small standard scene, texture encoders
// that write the tiled formats from linear images, and the comparison with
// reference pictures kept in tests/platform/gfx_ref.
#pragma once

#include "support/FrameSupport.h"

#include <cstdint>
#include <string>
#include <vector>

struct Rgba
{
    uint8_t r, g, b, a;
};

// beginUnlitFrame (support/FrameSupport.h), then the standard vertex format
// without texture coordinates.
void beginScene(int w = 64, int h = 64, gfxColor clear = {0, 0, 0, 255});

// Vertex format 0: position (three floats) and colour (RGBA8), both direct,
// and, with tex, texture coordinate 0 (two floats).
void useStdFormat(bool tex);

// A quad of the standard format (corners clockwise from the top-left) at depth z.
void quad(float x0, float y0, float x1, float y1, Rgba c, float z = 0.0f);
void texQuad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, Rgba c = {255, 255, 255, 255},
             float z = 0.0f);

// Every pixel of the top-left w x h its own colour and alpha, scattered
// over all their bits (one row of 1 x 1 quads a primitive; the standard
// format, without texture).
void noiseQuads(int w, int h);

// One texture stage: texture map 0 through coordinate 0 (generated from the
// vertex coordinate set 0) modulated by the vertex colour.
void useTextureStage(int mode);

// Texture encoders: a linear image of w x h texels (row-major, RGBA) to the
// tiled bytes of a format; intensity formats take the red channel. Palette
// formats take an index image; palettes are written by encodeTlut.
std::vector<uint8_t> encodeTexture(int format, const std::vector<Rgba>& img, int w, int h);
std::vector<uint8_t> encodeIndexTexture(int format, const std::vector<uint8_t>& idx, int w, int h);
std::vector<uint8_t> encodeTlut(int format, const std::vector<Rgba>& pal);

// Compares the top-left w x h pixels with gfx_ref/<name>.png. On a mismatch or
// a missing reference the picture is written to <build>/gfx_actual/<name>.png
// and the returned text says what differs; an empty text means equal.
std::string compareWithReference(const char* name, int w = 64, int h = 64);

#define EXPECT_MATCHES_REFERENCE(...) EXPECT_EQ(compareWithReference(__VA_ARGS__), "")
