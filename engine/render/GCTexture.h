// The uploaded form of a bitmap and the tile orders of the graphics
// processor's texture formats.
//
// Tile orders (levels of a mipmapped texture follow one another, each a whole
// number of tiles; texels outside the picture in a partial tile are zero):
// - RGBA8: 4x4 texels in 64 bytes, the 16 (A, R) byte pairs then the 16
//   (G, B) pairs, both in row-major texel order.
// - C8 (8-bit palette index): 8x4 texels in 32 bytes, four rows of 8 bytes.
// - CMPR (DXT1): 8x8 texels in 32 bytes: the 2x2 DXT1 blocks top-left,
//   top-right, bottom-left, bottom-right; in each block the two colours are
//   big-endian and the four 2-bit codes of each code byte are reversed.
// - 16-bit texels: 4x4 texels in 32 bytes.
// Tiles run left to right in bands of one tile height, top to bottom.
//
// The converters work one band at a time through a band buffer sized from
// the width, so a buffer can be converted in place when width and height are
// multiples of the tile size (the tiled and linear forms then have the same
// size); otherwise source and destination must be different buffers and the
// destination must hold the tiled size (gcnTiledSize).
#pragma once

#include "platform/gfx/gfx.h"

#include <cstdint>

class eBitmap;

struct eGCNativeTexture
{
    unsigned char* gxImage;      // the texels in tile order
    unsigned char* gxAlphaImage; // the alpha sub-bitmap's tiled texels, or null
    gfxTlutObj tlut[2];          // palette formats
    gfxTexObj texObj[2];         // 1: the alpha sub-bitmap's, or the second palette half
    uint8_t tlutData[2][512];    // 256 big-endian IA8 entries each

    // Host bookkeeping.
    long long gxImageSize;      // bytes of gxImage
    bool separateImage;         // gxImage is a buffer of its own (not the bitmap's image)
    int levels;                 // mip levels below the top that were tiled
    int numTexObjs;
    // Given at upload, one more for each texture object made: a key that the
    // same uploaded texture keeps and that does not depend on addresses (the
    // world-space batching sorts by it).
    unsigned int serial;
};

// The serial of the next texture object made.
unsigned int gcnNextTextureSerial();

// Bytes of the tiled form of one w x h level in a graphics texture format.
long long gcnTiledSize(int gxFormat, int width, int height);

void gcnSwizzleInsituRGBxTexture(unsigned char* dst, const unsigned char* src, int width, int height);
void gcnUnSwizzleRGBA8(unsigned char* dst, const unsigned char* src, int width, int height);
void gcnSwizzlePAL8_RGBA8(unsigned char* dst, const unsigned char* src, int width, int height);
void gcnUnSwizzlePAL8_RGBA8(unsigned char* dst, const unsigned char* src, int width, int height);
// One 32-byte CMPR tile from four standard-order DXT1 blocks (any may be
// null: a zero block).
void pack32ByteTile(unsigned char* dst, const unsigned char* b0, const unsigned char* b1, const unsigned char* b2,
                    const unsigned char* b3);
void gcnSwizzleS3Texture(unsigned char* dst, const unsigned char* src, int width, int height);
void gcnSwizzleInsituS3Texture(unsigned char* dst, const unsigned char* src, int width, int height);
void gcnUnSwizzleS3Texture(unsigned char* dst, const unsigned char* src, int width, int height);
// Turns one 8-byte block between standard and tile order (the change is its
// own inverse).
void gcnUntileCMPRBlock(unsigned char* block);
void gcnSwizzle16(unsigned char* dst, const unsigned char* src, int width, int height);
// Tiles the index image into native->gxImage and builds the two IA8 palettes
// from the 256 RGBA palette entries (format PAL8_RGBX8 first sets the alpha
// of its own palette to 255). size is the tiled image's size in bytes.
void gcnUploadPal8RGBA8(eGCNativeTexture* native, unsigned char* palette, const unsigned char* image, long long size,
                        int width, int height, int format);
