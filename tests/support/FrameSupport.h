// Headless frames for the drawing tests: the graphics layer set up for a small
// 2-D frame, the frame's pixels, PNG files, and the comparison of a picture
// with a reference picture kept beside the tests.
#pragma once

#include "platform/gfx/gfx.h"

#include <cstdint>
#include <string>
#include <vector>

// A w x h viewport and scissor, pixel format RGB8/Z24 without dithering, an
// orthographic projection with (0, 0) at the top-left pixel corner, y down,
// and view z from -1 (far) to 1 (near); identity position and normal
// matrices; no culling; depth test off.
void setOrthoFrame(int w, int h);

// One unlit colour channel from the vertex colour; one combiner stage passing it.
void passVertexColour();

// The frame's top-left w x h pixels cleared to `clear` (depth far).
void clearFrame(int w, int h, gfxColor clear = {0, 0, 0, 255});

// gfxInit, setOrthoFrame, passVertexColour, clearFrame.
void beginUnlitFrame(int w, int h, gfxColor clear = {0, 0, 0, 255});

// The frame buffer's top-left w x h pixels, RGB.
std::vector<uint8_t> grabRgb(int w, int h);

// An 8-bit RGB picture from a PNG file (16-bit, grey, palette and alpha forms
// are converted); false when the file is missing or not a PNG.
bool readPng(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h);
bool writePng(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h);

// Compares a w x h RGB picture with the PNG file `reference`. On a mismatch or
// a missing reference the picture is written to `actual` (its folder made)
// and the returned text says what differs; an empty text means equal.
std::string compareRgb(const std::vector<uint8_t>& rgb, int w, int h, const std::string& reference,
                       const std::string& actual);
