// Image files built byte by byte (little-endian fields), independent of the
// readers they feed: the image tests and the fuzz seed corpus use them.
#pragma once

#include "engine/render/Bitmap.h"

#include <cstdint>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// A picture of w x h RGBA pixels, row-major from the top-left.
struct Picture
{
    int w, h;
    std::vector<eColor4ub> px;
    eColor4ub at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};
Picture testPicture(int w, int h);

// A true-colour (16, 24 or 32 bits), greyscale (8 bits, imageType 3) or
// colour-mapped (8 bits with a 24- or 32-bit map) TGA of the picture, with the
// rows stored in the order the descriptor's origin bits say.
Bytes tgaTrueColour(const Picture& p, int bpp, int alphaBits, int origin);
Bytes tgaGrey(const Picture& p, int origin);
// Pixels are the indexes (the red byte of the picture); the map is palette.
Bytes tgaMapped(const Picture& p, const std::vector<eColor4ub>& palette, int first, int entryBits, int origin);
Bytes bmp(const Picture& p, int bpp, int coloursUsed = 0, const std::vector<eColor4ub>* palette = nullptr);
// A DDS file of the console's order: width, flags and code as big-endian words.
Bytes dds(uint32_t width, uint32_t flags, uint32_t code, const Bytes& data);
