// DXT1 packing of RGBA pictures, as every DXT1 conversion of the engine
// does it: libsquish's range fit with the perceptual colour weights, so the
// bytes are the same on every run. The blocks come out in standard order
// (little-endian RGB565 end points, 4 x 4 blocks row by row); nothing here
// rearranges them for the graphics processor. The packing runs on the
// calling thread, which keeps the blocks it packed last (about 150 KB) so
// that a block met again is not packed again.
#pragma once

// Packs one w x h RGBA8 image (rows top to bottom) into DXT1 blocks at out
// (w * h / 2 bytes for sides that are multiples of 4).
void compressRgbaToDXT1(const unsigned char* rgba, int w, int h, unsigned char* out);
