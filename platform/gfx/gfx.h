// Host graphics processor: a deterministic software rasteriser with the
// fixed-function pipeline the engine draws through.
//
// The engine's draw context, shaders, fonts and effects program this layer
// exactly as they would program the console's graphics processor: vertex
// descriptors and formats, a shared matrix memory, two lighting channels,
// texture-coordinate generators, up to sixteen combiner (TEV) stages, alpha
// compare, depth, blending and logic operations, fog, tiled texture formats
// with palettes, display lists and copies out of the embedded frame buffer.
// One function stands for one operation; calls change state at once (there is
// no command FIFO outside display lists).
//
// Conventions
// - Matrices are row-major: gfxMtx34 m[r][c] transforms column vectors,
//   translation in column 3 (m[0][3], m[1][3], m[2][3]). A 4x4 projection is
//   row-major too.
// - Clip space: after the projection, a point is inside when -w <= x <= w,
//   -w <= y <= w and -w <= z <= 0 (z = -w on the near plane, 0 on the far
//   plane). gfxMtxPerspective and gfxMtxOrtho build matrices of that form.
// - Screen space: origin at the top-left corner of the embedded frame buffer,
//   x to the right, y downwards, one unit per pixel. Pixel (x, y) is sampled at
//   its centre (x + 0.5, y + 0.5). The viewport maps NDC x = -1 to its left
//   edge, NDC y = +1 to its top edge, NDC z = -1 to nearZ and 0 to farZ.
// - Winding: a triangle is front-facing when its vertices run clockwise on the
//   screen (x right, y down). GFX_CULL_FRONT removes those, GFX_CULL_BACK the
//   others. Strips keep one winding for all their triangles; quads are drawn
//   as the triangles (0, 1, 2) and (0, 2, 3).
// - Geometry is clipped against the near and far planes and a guard band four
//   viewports wide; the scissor box, not the viewport, limits the pixels drawn.
// - Coverage uses pixel centres with 1/16-pixel vertex positions and a
//   top-left fill rule, so triangles sharing an edge never both draw a pixel.
//   Lines are one pixel wide without their last pixel; a point is one pixel.
// - Vertex transform: position and normal go through the position/normal
//   matrix (per vertex when GFX_VA_PNMTXIDX is sent, else the current one) into
//   view space, where lighting happens; normals are not renormalised.
// - The embedded frame buffer is 640 x 528 pixels with 24 bits of colour and
//   24 bits of depth per pixel, interpreted through the pixel format
//   (gfxSetPixelFormat); changing the format reinterprets the stored bits.
// - Memory that the graphics processor reads (textures, palettes, display
//   lists, vertex arrays marked GFX_BE) is in the console's byte order:
//   big-endian. gfxStoreBE16/32 write it. Vertex arrays may instead be marked
//   GFX_HOST_ORDER (plain host floats and integers).
// - Colours are 8-bit per component. Arithmetic is integer where the hardware
//   is (combiner, blending, texture filtering) and single precision otherwise;
//   the project builds without contracted multiply-adds, no C library maths
//   function decides a pixel, and nothing runs on another thread, so the same
//   calls give the same pixels on every machine.
// - The state is one global context; one thread at a time may use it (the
//   engine hands it between the main and the loading-screen thread under its
//   loading lock).
#pragma once

#include "platform/os/ByteOrder.h"

#include <cstddef>
#include <cstdint>

typedef float gfxMtx34[3][4];
typedef float gfxMtx44[4][4];

struct gfxColor
{
    uint8_t r, g, b, a;
};

// Signed 10-bit combiner register value (-1024 .. 1023 per component).
struct gfxColorS10
{
    int16_t r, g, b, a;
};

// ---------------------------------------------------------------------------
// Constants

enum gfxPrimitive : uint8_t
{
    GFX_QUADS = 0x80,
    GFX_TRIANGLES = 0x90,
    GFX_TRIANGLESTRIP = 0x98,
    GFX_TRIANGLEFAN = 0xA0,
    GFX_LINES = 0xA8,
    GFX_LINESTRIP = 0xB0,
    GFX_POINTS = 0xB8,
};

// Vertex attributes, in the order their data follow one another in a vertex.
enum gfxAttr
{
    GFX_VA_PNMTXIDX = 0, // position/normal matrix index (u8, direct only)
    GFX_VA_TEX0MTXIDX = 1, // texture matrix index of texture coordinate n = 1 + n
    GFX_VA_TEX1MTXIDX = 2,
    GFX_VA_TEX2MTXIDX = 3,
    GFX_VA_TEX3MTXIDX = 4,
    GFX_VA_TEX4MTXIDX = 5,
    GFX_VA_TEX5MTXIDX = 6,
    GFX_VA_TEX6MTXIDX = 7,
    GFX_VA_TEX7MTXIDX = 8,
    GFX_VA_POS = 9,
    GFX_VA_NRM = 10,
    GFX_VA_CLR0 = 11,
    GFX_VA_CLR1 = 12,
    GFX_VA_TEX0 = 13, // GFX_VA_TEX0 + n for coordinate set n (0..7)
    GFX_VA_TEX7 = 20,
    GFX_VA_COUNT = 21,
};

enum gfxAttrType
{
    GFX_NONE = 0,
    GFX_DIRECT = 1,
    GFX_INDEX8 = 2,
    GFX_INDEX16 = 3,
};

// Component counts (gfxSetVtxAttrFmt).
enum
{
    GFX_POS_XY = 0,
    GFX_POS_XYZ = 1,
    GFX_NRM_XYZ = 0,
    GFX_CLR_RGB = 0,
    GFX_CLR_RGBA = 1,
    GFX_TEX_S = 0,
    GFX_TEX_ST = 1,
};

// Component types: the first five for positions, normals and texture
// coordinates, the others for colours.
enum
{
    GFX_U8 = 0,
    GFX_S8 = 1,
    GFX_U16 = 2,
    GFX_S16 = 3,
    GFX_F32 = 4,

    GFX_RGB565 = 0, // 2 bytes
    GFX_RGB8 = 1, // 3 bytes
    GFX_RGBX8 = 2, // 4 bytes, the fourth ignored
    GFX_RGBA4 = 3, // 2 bytes
    GFX_RGBA6 = 4, // 3 bytes
    GFX_RGBA8 = 5, // 4 bytes
};

enum gfxByteOrder
{
    GFX_BE = 0, // the console's memory order
    GFX_HOST_ORDER = 1,
};

enum
{
    GFX_VTXFMT0 = 0, // eight vertex formats, 0..7
    GFX_MAX_VTXFMT = 8,
};

// Matrix memory. Position, normal and texture matrices share one memory of 64
// rows of four floats; a matrix is named by its first row. Post-transform
// matrices have their own memory.
enum
{
    GFX_PNMTX0 = 0, // GFX_PNMTX0 + 3 * n for n = 0..9
    GFX_TEXMTX0 = 30, // GFX_TEXMTX0 + 3 * n for n = 0..9
    GFX_IDENTITY = 60,
    GFX_PTTEXMTX0 = 64, // GFX_PTTEXMTX0 + 3 * n for n = 0..19
    GFX_PTIDENTITY = 125,
};

enum gfxProjectionType
{
    GFX_PERSPECTIVE = 0,
    GFX_ORTHOGRAPHIC = 1,
};

enum gfxMtxType
{
    GFX_MTX3x4 = 0,
    GFX_MTX2x4 = 1,
};

// Texture-coordinate generation.
enum
{
    GFX_TEXCOORD0 = 0, // .. 7
    GFX_TEXCOORD_NULL = 0xFF,
    GFX_MAX_TEXCOORD = 8,

    GFX_TG_MTX3x4 = 0,
    GFX_TG_MTX2x4 = 1,
    GFX_TG_SRTG = 2, // s, t = red, green of the lit colour channel

    GFX_TG_POS = 0,
    GFX_TG_NRM = 1,
    GFX_TG_TEX0 = 4, // GFX_TG_TEX0 + n for coordinate set n
    GFX_TG_COLOR0 = 20,
    GFX_TG_COLOR1 = 21,
};

// Lighting channels.
enum
{
    GFX_COLOR0 = 0,
    GFX_COLOR1 = 1,
    GFX_ALPHA0 = 2,
    GFX_ALPHA1 = 3,
    GFX_COLOR0A0 = 4,
    GFX_COLOR1A1 = 5,
    GFX_COLOR_ZERO = 6,
    GFX_COLOR_NULL = 0xFF,

    GFX_SRC_REG = 0,
    GFX_SRC_VTX = 1,

    GFX_DF_NONE = 0, // diffuse term 1
    GFX_DF_SIGN = 1, // N.L
    GFX_DF_CLAMP = 2, // max(N.L, 0)

    GFX_AF_SPEC = 0, // accepted; treated as GFX_AF_NONE
    GFX_AF_SPOT = 1, // angle and distance attenuation
    GFX_AF_NONE = 2,

    GFX_LIGHT0 = 0x01, // light n has mask bit 1 << n, n = 0..7
    GFX_LIGHT_NULL = 0,

    GFX_SP_OFF = 0, // the only spot function: no angle attenuation
};

// Combiner.
enum
{
    GFX_TEVSTAGE0 = 0, // .. 15
    GFX_MAX_TEVSTAGE = 16,
    GFX_TEXMAP0 = 0, // .. 7
    GFX_TEXMAP_NULL = 0xFF,
    GFX_MAX_TEXMAP = 8,

    // colour inputs
    GFX_CC_CPREV = 0,
    GFX_CC_APREV,
    GFX_CC_C0,
    GFX_CC_A0,
    GFX_CC_C1,
    GFX_CC_A1,
    GFX_CC_C2,
    GFX_CC_A2,
    GFX_CC_TEXC,
    GFX_CC_TEXA,
    GFX_CC_RASC,
    GFX_CC_RASA,
    GFX_CC_ONE,
    GFX_CC_HALF,
    GFX_CC_KONST,
    GFX_CC_ZERO,

    // alpha inputs
    GFX_CA_APREV = 0,
    GFX_CA_A0,
    GFX_CA_A1,
    GFX_CA_A2,
    GFX_CA_TEXA,
    GFX_CA_RASA,
    GFX_CA_KONST,
    GFX_CA_ZERO,

    GFX_TEV_ADD = 0, // d + lerp(a, b, c)
    GFX_TEV_SUB = 1, // d - lerp(a, b, c)

    GFX_TB_ZERO = 0,
    GFX_TB_ADDHALF = 1,
    GFX_TB_SUBHALF = 2,

    GFX_CS_SCALE_1 = 0,
    GFX_CS_SCALE_2 = 1,
    GFX_CS_SCALE_4 = 2,
    GFX_CS_DIVIDE_2 = 3,

    GFX_TEVPREV = 0,
    GFX_TEVREG0 = 1,
    GFX_TEVREG1 = 2,
    GFX_TEVREG2 = 3,

    GFX_KCOLOR0 = 0, // .. 3

    // constant selections (colour and alpha share the numbering; for colour,
    // K0..K3 give the whole colour and K0_R.. one component in all three)
    GFX_TEV_KSEL_1 = 0,
    GFX_TEV_KSEL_7_8 = 1,
    GFX_TEV_KSEL_3_4 = 2,
    GFX_TEV_KSEL_5_8 = 3,
    GFX_TEV_KSEL_1_2 = 4,
    GFX_TEV_KSEL_3_8 = 5,
    GFX_TEV_KSEL_1_4 = 6,
    GFX_TEV_KSEL_1_8 = 7,
    GFX_TEV_KCSEL_K0 = 12, // + n for K0..K3 (colour only)
    GFX_TEV_KSEL_K0_R = 16, // + n
    GFX_TEV_KSEL_K0_G = 20, // + n
    GFX_TEV_KSEL_K0_B = 24, // + n
    GFX_TEV_KSEL_K0_A = 28, // + n

    GFX_TEV_SWAP0 = 0, // .. 3
    GFX_CH_RED = 0,
    GFX_CH_GREEN = 1,
    GFX_CH_BLUE = 2,
    GFX_CH_ALPHA = 3,

    // gfxSetTevOp shortcuts
    GFX_MODULATE = 0, // colour TEXC*RASC, alpha TEXA*RASA
    GFX_DECAL = 1, // colour lerp(RASC, TEXC, TEXA), alpha RASA
    GFX_BLEND = 2, // colour lerp(RASC, ONE, TEXC), alpha TEXA*RASA
    GFX_REPLACE = 3, // colour TEXC, alpha TEXA
    GFX_PASSCLR = 4, // colour RASC, alpha RASA
    // (in every mode, stages after the first read CPREV/APREV where stage 0
    // reads RASC/RASA)
};

// Pixel tests and blending.
enum
{
    GFX_NEVER = 0,
    GFX_LESS = 1,
    GFX_EQUAL = 2,
    GFX_LEQUAL = 3,
    GFX_GREATER = 4,
    GFX_NEQUAL = 5,
    GFX_GEQUAL = 6,
    GFX_ALWAYS = 7,

    GFX_AOP_AND = 0,
    GFX_AOP_OR = 1,
    GFX_AOP_XOR = 2,
    GFX_AOP_XNOR = 3,

    GFX_BM_NONE = 0, // destination = source
    GFX_BM_BLEND = 1, // source * srcFactor + destination * dstFactor
    GFX_BM_LOGIC = 2, // logic operation on the 8-bit components
    GFX_BM_SUBTRACT = 3, // destination - source

    GFX_BL_ZERO = 0,
    GFX_BL_ONE,
    GFX_BL_SRCCLR,
    GFX_BL_INVSRCCLR,
    GFX_BL_DSTCLR,
    GFX_BL_INVDSTCLR,
    GFX_BL_SRCALPHA,
    GFX_BL_INVSRCALPHA,
    GFX_BL_DSTALPHA,
    GFX_BL_INVDSTALPHA,

    GFX_LO_CLEAR = 0,
    GFX_LO_AND,
    GFX_LO_REVAND,
    GFX_LO_COPY,
    GFX_LO_INVAND,
    GFX_LO_NOOP,
    GFX_LO_XOR,
    GFX_LO_OR,
    GFX_LO_NOR,
    GFX_LO_EQUIV,
    GFX_LO_INV,
    GFX_LO_REVOR,
    GFX_LO_INVCOPY,
    GFX_LO_INVOR,
    GFX_LO_NAND,
    GFX_LO_SET,

    GFX_CULL_NONE = 0,
    GFX_CULL_FRONT = 1,
    GFX_CULL_BACK = 2,
    GFX_CULL_ALL = 3,

    GFX_FOG_NONE = 0,
    GFX_FOG_LIN = 1, // f = t
    GFX_FOG_EXP = 2, // f = 1 - 2^(-8t)
    GFX_FOG_EXP2 = 3, // f = 1 - 2^(-8t^2)
    GFX_FOG_REVEXP = 4, // f = 2^(-8(1-t))
    GFX_FOG_REVEXP2 = 5, // f = 2^(-8(1-t)^2)

    GFX_PF_RGB8_Z24 = 0,
    GFX_PF_RGBA6_Z24 = 1,
    GFX_PF_RGB565_Z16 = 2,
    GFX_ZC_LINEAR = 0,
};

// Texture formats (tile size in texels, bytes per tile).
enum gfxTexFmt
{
    GFX_TF_I4 = 0, // 8x8, 32
    GFX_TF_I8 = 1, // 8x4, 32
    GFX_TF_IA4 = 2, // 8x4, 32: alpha in the high nibble
    GFX_TF_IA8 = 3, // 4x4, 32: alpha byte, intensity byte
    GFX_TF_RGB565 = 4, // 4x4, 32
    GFX_TF_RGB5A3 = 5, // 4x4, 32
    GFX_TF_RGBA8 = 6, // 4x4, 64: 16 (A, R) pairs then 16 (G, B) pairs
    GFX_TF_C4 = 8, // 8x8, 32: palette indices
    GFX_TF_C8 = 9, // 8x4, 32
    GFX_TF_CMPR = 14, // 8x8, 32: four DXT1 blocks, big-endian colours
};

enum
{
    GFX_TL_IA8 = 0,
    GFX_TL_RGB565 = 1,
    GFX_TL_RGB5A3 = 2,
    GFX_MAX_TLUT = 16,

    GFX_CLAMP = 0,
    GFX_REPEAT = 1,
    GFX_MIRROR = 2,

    GFX_NEAR = 0,
    GFX_LINEAR = 1,
    GFX_NEAR_MIP_NEAR = 2,
    GFX_LIN_MIP_NEAR = 3,
    GFX_NEAR_MIP_LIN = 4,
    GFX_LIN_MIP_LIN = 5,

    GFX_ANISO_1 = 0,
};

// ---------------------------------------------------------------------------
// Set-up

// Allocates the embedded frame buffer (on the first call) and sets every piece
// of state to its default: one vertex format with nothing declared, identity
// matrices, projection identity (orthographic), viewport and scissor 640x480,
// cull back faces, depth test LEQUAL with updates, depth before texturing,
// alpha compare always passing, no blending, colour and alpha updates on,
// dithering on, pixel format RGBA6/Z24, no fog, one colour channel unlit from
// the vertex, one texture generator (coordinate set 0, identity), one combiner
// stage passing the rasterised colour, swap table 0 identity and tables 1..3
// (R,R,R,A), (G,G,G,A), (B,B,B,A), constant colours white, registers black.
void gfxInit();

// Waits for the processor to finish: no-ops here, where every call completes
// before it returns. Kept so that the engine's wait points stay visible.
void gfxDrawDone();
void gfxPixModeSync();
void gfxFlush();
void gfxInvalidateVtxCache();
// Textures are sampled from their texels decoded once and kept per texture
// (image, format, size, levels, palette slot), like the processor's texture
// cache: after writing texel memory of a loaded texture, invalidate. Loading a
// palette and copying into a texture invalidate by themselves.
void gfxInvalidateTexAll();

// ---------------------------------------------------------------------------
// Matrices (the library's own builders; results in the conventions above)

void gfxMtxIdentity(gfxMtx34 m);
void gfxMtxConcat(const gfxMtx34 a, const gfxMtx34 b, gfxMtx34 out); // out = a * b
// Inverse of the upper 3x3 transposed (the matrix that transforms normals);
// returns false and leaves out unchanged when the matrix is singular.
bool gfxMtxInverseTranspose(const gfxMtx34 m, gfxMtx34 out);
// Perspective projection with vertical field of view in degrees.
void gfxMtxPerspective(gfxMtx44 m, float fovYDeg, float aspect, float n, float f);
void gfxMtxOrtho(gfxMtx44 m, float top, float bottom, float left, float right, float n, float f);

// The projection. Only the elements that the projection type uses are read:
// perspective x' = m00 x + m02 z, y' = m11 y + m12 z, z' = m22 z + m23, w' = -z;
// orthographic x' = m00 x + m03, y' = m11 y + m13, z' = m22 z + m23, w' = 1.
void gfxSetProjection(const gfxMtx44 m, gfxProjectionType type);

// Loads a 3x4 matrix into matrix memory at the given id (first row).
void gfxLoadPosMtx(const gfxMtx34 m, uint32_t id);
// Loads the 3x3 part (normals) for the position matrix id.
void gfxLoadNrmMtx(const gfxMtx34 m, uint32_t id);
// Texture matrix: 3x4, or 2x4 (rows 0 and 1 of m). Ids below GFX_PTTEXMTX0
// share the position memory; ids from GFX_PTTEXMTX0 on are post-transform
// matrices (always 3x4).
void gfxLoadTexMtx(const gfxMtx34 m, uint32_t id, gfxMtxType type);
// The position/normal matrix used when vertices carry no matrix index.
void gfxSetCurrentMtx(uint32_t id);

// ---------------------------------------------------------------------------
// Viewport, scissor, pixel formats

// The embedded frame buffer's size in pixels.
enum
{
    GFX_EFB_WIDTH = 640,
    GFX_EFB_HEIGHT = 528,
};

void gfxSetViewport(float left, float top, float width, float height, float nearZ, float farZ);
// The same, shifted up half a line when field is 0 (field rendering).
void gfxSetViewportJitter(float left, float top, float width, float height, float nearZ, float farZ, uint32_t field);
void gfxSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
// Added to screen coordinates before the scissor test (even numbers).
void gfxSetScissorBoxOffset(int32_t xOffset, int32_t yOffset);
void gfxSetPixelFormat(int pixelFormat, int zFormat);
void gfxSetDither(bool on);
// For passes that must rewrite pixels they leave unchanged bit for bit.
bool gfxGetDither();

// ---------------------------------------------------------------------------
// Vertices

void gfxClearVtxDesc();
void gfxSetVtxDesc(gfxAttr attr, gfxAttrType type);
// Format of one attribute in a vertex format: component count, component type
// and fraction bits (fixed-point value = integer / 2^frac; ignored for floats
// and colours).
void gfxSetVtxAttrFmt(uint32_t vtxFmt, gfxAttr attr, uint32_t compCount, uint32_t compType, uint32_t frac);
// Array of an indexed attribute: element i starts at base + i * stride.
void gfxSetArray(gfxAttr attr, const void* base, uint32_t stride, gfxByteOrder order);

// A primitive of vertexCount vertices (at most 65535). Between gfxBegin and
// gfxEnd each vertex sends its attributes in attribute order through the calls
// below, each matching the declared descriptor and format: an index for an
// indexed attribute, the values for a direct one. gfxEnd draws (or records)
// the primitive; a mismatch between the data sent and the declaration is a
// fatal error.
void gfxBegin(gfxPrimitive prim, uint32_t vtxFmt, uint32_t vertexCount);
void gfxEnd();

void gfxMatrixIndex1x8(uint8_t index);
void gfxPosition3f32(float x, float y, float z);
void gfxPosition2f32(float x, float y);
void gfxPosition3s16(int16_t x, int16_t y, int16_t z);
void gfxPosition3s8(int8_t x, int8_t y, int8_t z);
void gfxPosition3u16(uint16_t x, uint16_t y, uint16_t z);
void gfxPosition3u8(uint8_t x, uint8_t y, uint8_t z);
void gfxPosition2s16(int16_t x, int16_t y);
void gfxPosition1x8(uint8_t index);
void gfxPosition1x16(uint16_t index);
void gfxNormal3f32(float x, float y, float z);
void gfxNormal3s16(int16_t x, int16_t y, int16_t z);
void gfxNormal3s8(int8_t x, int8_t y, int8_t z);
void gfxNormal1x8(uint8_t index);
void gfxNormal1x16(uint16_t index);
void gfxColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void gfxColor3u8(uint8_t r, uint8_t g, uint8_t b);
void gfxColor1u32(uint32_t rgba); // 0xRRGGBBAA
void gfxColor1u16(uint16_t packed); // RGB565 or RGBA4
void gfxColor1x8(uint8_t index);
void gfxColor1x16(uint16_t index);
void gfxTexCoord2f32(float s, float t);
void gfxTexCoord2s16(int16_t s, int16_t t);
void gfxTexCoord2u16(uint16_t s, uint16_t t);
void gfxTexCoord2s8(int8_t s, int8_t t);
void gfxTexCoord2u8(uint8_t s, uint8_t t);
void gfxTexCoord1x8(uint8_t index);
void gfxTexCoord1x16(uint16_t index);

// ---------------------------------------------------------------------------
// Display lists
//
// Between gfxBeginDisplayList and gfxEndDisplayList the vertex state calls
// (gfxClearVtxDesc, gfxSetVtxDesc, gfxSetVtxAttrFmt, gfxSetArray), the matrix
// loads and gfxSetCurrentMtx, and whole primitives are written into the buffer
// instead of being executed; any other call while recording is a fatal error.
// A list holds commands in the processor's stream form: 0x00 is a no-operation,
// a primitive is one byte (primitive | vertex format), the vertex count as a
// big-endian 16-bit number and the vertex data in the declared formats,
// big-endian. State commands are the byte 0x08, a command number and their
// arguments. gfxCallDisplayList runs such a list through the same path as
// immediate drawing, so a list draws exactly what its calls would have drawn.

// The buffer must be 32-byte aligned and its size a multiple of 32.
void gfxBeginDisplayList(void* buffer, uint32_t size);
// Pads the list with no-operations to a multiple of 32 bytes and returns its
// size, or 0 when it did not fit the buffer.
uint32_t gfxEndDisplayList();
bool gfxIsRecordingDisplayList();
// Runs nbytes of a list. A list may not call another; a malformed list (an
// unknown command, data running past nbytes) is a fatal error.
void gfxCallDisplayList(const void* list, uint32_t nbytes);

// ---------------------------------------------------------------------------
// Lighting

// A light starts in a defined state: a black light at the eye, pointing down
// the view axis, with no angle or distance attenuation. Every lighting
// channel reads every field, so none may be left unset.
struct gfxLightObj
{
    float pos[3] = {0.0f, 0.0f, 0.0f}; // eye space
    float dir[3] = {0.0f, 0.0f, -1.0f}; // spot direction, eye space
    float a[3] = {1.0f, 0.0f, 0.0f}; // angle attenuation a0 + a1 cos + a2 cos^2
    float k[3] = {1.0f, 0.0f, 0.0f}; // distance attenuation k0 + k1 d + k2 d^2
    gfxColor color = {0, 0, 0, 255};
};

void gfxInitLightPos(gfxLightObj* lt, float x, float y, float z);
void gfxInitLightDir(gfxLightObj* lt, float nx, float ny, float nz);
void gfxInitLightColor(gfxLightObj* lt, gfxColor c);
void gfxInitLightAttn(gfxLightObj* lt, float a0, float a1, float a2, float k0, float k1, float k2);
void gfxInitLightAttnA(gfxLightObj* lt, float a0, float a1, float a2);
void gfxInitLightAttnK(gfxLightObj* lt, float k0, float k1, float k2);
// Spot set-up; GFX_SP_OFF (the only function) switches angle attenuation off
// whatever the cutoff.
void gfxInitLightSpot(gfxLightObj* lt, float cutoffDeg, int spotFn);
// Copies the light into light slot n given by its mask bit (GFX_LIGHT0 << n).
void gfxLoadLightObj(const gfxLightObj* lt, uint32_t lightMaskBit);
// The light object last loaded into slot n (0..7); a zeroed light otherwise.
gfxLightObj gfxGetLightObj(int n);
// The three rows of the post-transform texture matrix last loaded at id
// (GFX_PTTEXMTX0 onwards); zeros for an id outside the post-transform memory.
void gfxGetPostTexMtx(uint32_t id, gfxMtx34 out);
// The three rows of the position matrix memory at id (0..61, as loaded by
// gfxLoadPosMtx); zeros for an id outside it.
void gfxGetPosMtx(uint32_t id, gfxMtx34 out);

void gfxSetNumChans(uint32_t n); // 0, 1 or 2 (the others give black)
// Lighting channel: colour = material * clamp(ambient + sum over the masked
// lights of colour * diffuse * attenuation) when enabled, material otherwise;
// material and ambient come from the register or the vertex colour (CLR0 for
// channel 0, CLR1 for channel 1; white when the vertex has none). Diffuse is
// N.L with L the unit vector to the light; spot attenuation is
// max(a0 + a1 cos + a2 cos^2, 0) / (k0 + k1 d + k2 d^2), cos taken against the
// light's direction, d the distance to the light. The result is rounded to
// 8 bits per vertex and interpolated. GFX_COLOR0A0 / GFX_COLOR1A1 set both the
// colour and the alpha half.
void gfxSetChanCtrl(int chan, bool enable, int ambSrc, int matSrc, uint32_t lightMask, int diffFn, int attnFn);
void gfxSetChanAmbColor(int chan, gfxColor c);
void gfxSetChanMatColor(int chan, gfxColor c);

// ---------------------------------------------------------------------------
// Texture-coordinate generation

// Coordinate dst = post * normalise?(mtx * src). The source is the vertex's
// own data before any matrix: position (x, y, z, 1), normal (x, y, z, 1) or a
// coordinate set (s, t, 1, 1). For GFX_TG_MTX2x4 the third component before the
// post-transform is 1; the final coordinate is (s/q, t/q) with q the third
// component after the post-transform, divided per pixel. When the vertex
// carries GFX_VA_TEXnMTXIDX for this coordinate, that index replaces mtx.
void gfxSetTexCoordGen(uint32_t dst, int type, int src, uint32_t mtx, bool normalize, uint32_t postMtx);
void gfxSetNumTexGens(uint32_t n);

// ---------------------------------------------------------------------------
// Textures
//
// A texture object describes texels in memory; gfxLoadTexObj copies it into a
// texture map. Texel memory is read when sampled, so the bytes in memory at
// drawing time are what is drawn. Levels of a mipmapped texture follow one
// another, each a whole number of tiles.

struct gfxTexObj
{
    const uint8_t* image;
    uint16_t width, height;
    uint8_t format;
    uint8_t wrapS, wrapT;
    uint8_t mipmap;
    uint8_t minFilter, magFilter;
    uint8_t tlut; // palette slot of C4/C8 textures
    uint8_t edgeLod, biasClamp, maxAniso;
    float minLod, maxLod, lodBias;
};

struct gfxTlutObj
{
    const uint8_t* data; // big-endian 16-bit entries
    uint8_t format;
    uint16_t count;
};

// Defaults: linear filtering (LIN_MIP_LIN when mipmapped), LOD 0..10, bias 0.
void gfxInitTexObj(gfxTexObj* obj, const void* image, uint16_t width, uint16_t height, int format, int wrapS,
                   int wrapT, bool mipmap);
void gfxInitTexObjCI(gfxTexObj* obj, const void* image, uint16_t width, uint16_t height, int format, int wrapS,
                     int wrapT, bool mipmap, uint32_t tlutSlot);
void gfxInitTexObjLOD(gfxTexObj* obj, int minFilter, int magFilter, float minLod, float maxLod, float lodBias,
                      bool biasClamp, bool edgeLod, int maxAniso);
void gfxInitTexObjWrapMode(gfxTexObj* obj, int wrapS, int wrapT);
void gfxInitTexObjFilter(gfxTexObj* obj, int minFilter, int magFilter);
void gfxLoadTexObj(const gfxTexObj* obj, uint32_t texMap);

void gfxInitTlutObj(gfxTlutObj* tlut, const void* data, int format, uint16_t count);
// Copies the palette entries into a palette slot (0..15), as the hardware
// copies them into its texture memory.
void gfxLoadTlut(const gfxTlutObj* tlut, uint32_t slot);

// Bytes that a texture of that size and format takes, with all its levels down
// to maxLod when mipmapped.
uint32_t gfxGetTexBufferSize(uint16_t width, uint16_t height, int format, bool mipmap, uint8_t maxLod);

// Decodes texel (x, y) of level 0 of a texture object to RGBA (palette
// textures use the palette loaded in the object's slot). For tools and tests.
gfxColor gfxDecodeTexel(const gfxTexObj* obj, int x, int y);

// Big-endian stores for memory the processor reads.
inline void gfxStoreBE16(void* p, uint16_t v)
{
    putBE16(static_cast<unsigned char*>(p), v);
}
inline void gfxStoreBE32(void* p, uint32_t v)
{
    putBE32(static_cast<unsigned char*>(p), v);
}

// ---------------------------------------------------------------------------
// Combiner (TEV)
//
// Each stage computes, per colour component and for alpha separately,
//   r = d (+ or -) lerp(a, b, c), lerp = (a (256 - c') + b c' + 128) >> 8,
// c' = c + (c >> 7), then adds the bias, applies the scale and clamps to
// 0..255 (or to -1024..1023 without clamping), and writes a register. a, b and
// c read the low 8 bits of their input, d the whole register. The last stage
// leaves the pixel colour in PREV.

void gfxSetNumTevStages(uint32_t n);
void gfxSetTevOrder(uint32_t stage, uint32_t texCoord, uint32_t texMap, int channel);
void gfxSetTevColorIn(uint32_t stage, int a, int b, int c, int d);
void gfxSetTevAlphaIn(uint32_t stage, int a, int b, int c, int d);
void gfxSetTevColorOp(uint32_t stage, int op, int bias, int scale, bool clamp, int outReg);
void gfxSetTevAlphaOp(uint32_t stage, int op, int bias, int scale, bool clamp, int outReg);
// Inputs and operations of a common combination (GFX_MODULATE ..); operation
// add, no bias, scale 1, clamped, into PREV.
void gfxSetTevOp(uint32_t stage, int mode);
void gfxSetTevColor(int reg, gfxColor c);
void gfxSetTevColorS10(int reg, gfxColorS10 c);
void gfxSetTevKColor(int kreg, gfxColor c);
void gfxSetTevKColorSel(uint32_t stage, int sel);
void gfxSetTevKAlphaSel(uint32_t stage, int sel);
// Swap tables used by the stage for its rasterised colour and its texel.
void gfxSetTevSwapMode(uint32_t stage, int rasSwap, int texSwap);
void gfxSetTevSwapModeTable(int table, int red, int green, int blue, int alpha);

// ---------------------------------------------------------------------------
// Pixel tests, blending, fog

void gfxSetCullMode(int mode);
void gfxSetZMode(bool compare, int func, bool update);
// true: depth test and update before texturing (the alpha compare cannot keep
// a pixel's depth from being written); false: after the alpha compare.
void gfxSetZCompLoc(bool beforeTex);
void gfxSetAlphaCompare(int comp0, uint8_t ref0, int op, int comp1, uint8_t ref1);
void gfxSetBlendMode(int mode, int srcFactor, int dstFactor, int logicOp);
void gfxSetColorUpdate(bool on);
void gfxSetAlphaUpdate(bool on);
// When on, every written pixel gets this alpha instead of the computed one.
void gfxSetDstAlpha(bool on, uint8_t alpha);
// Fog by eye distance z: t = (z - startZ) / (endZ - startZ) clamped to 0..1,
// factor f by type, colour = colour (1 - f) + fog f. nearZ and farZ are the
// projection's planes (used to find z under an orthographic projection).
void gfxSetFog(int type, float startZ, float endZ, float nearZ, float farZ, gfxColor color);

// ---------------------------------------------------------------------------
// Copies out of the embedded frame buffer

// Clear values used by copies with clear. A clear obeys the colour, alpha and
// depth update switches.
void gfxSetCopyClear(gfxColor color, uint32_t z24);

// Display copy: the source rectangle of the frame buffer into an external
// frame buffer of 8-bit RGB (3 bytes a pixel, rows of dstWidth pixels). The
// vertical filter (seven weights summing to 64, taken as three lines: the
// sums of weights 0-1, 2-4 and 5-6 for the lines above, at and below) runs when
// enabled; the Y scale stretches lines by nearest sampling.
void gfxSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void gfxSetDispCopyDst(uint16_t width, uint16_t height);
// Scale = destination lines / source lines; returns the destination lines.
uint32_t gfxSetDispCopyYScale(float scale);
float gfxGetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight);
void gfxSetCopyFilter(bool antiAlias, const uint8_t samplePattern[12][2], bool vFilter, const uint8_t vFilterCoef[7]);
// Only 1.0 is supported.
void gfxSetDispCopyGamma(float gamma);
void gfxCopyDisp(void* dest, bool clear);

// Texture copy: the source rectangle into texture memory in a tiled format
// (GFX_TF_RGBA8, GFX_TF_RGB565 or GFX_TF_RGB5A3). With boxFilter the copy
// averages 2x2 pixels (the source size must then be even) and the texture is
// half the size.
void gfxSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void gfxSetTexCopyDst(uint16_t width, uint16_t height, int format, bool boxFilter);
void gfxCopyTex(void* dest, bool clear);

// Reads one pixel of the embedded frame buffer as the current pixel format
// shows it (alpha 255 for formats without alpha), and its depth.
gfxColor gfxPeekColor(int x, int y);
uint32_t gfxPeekZ(int x, int y);

// ---------------------------------------------------------------------------
// Command count: every call that sets state, loads a matrix, texture or
// palette, declares vertices, begins a primitive or calls a list, counted
// since the program started (vertex data and the object and matrix builders
// are not commands). Tests and benchmarks compare two readings to see what
// reached the processor.

uint64_t gfxGetCommandCount();

// ---------------------------------------------------------------------------
// Performance counters: the host keeps none; every read gives 0.

void gfxSetGPMetric(int perf0, int perf1);
void gfxClearGPMetric();
void gfxReadGPMetric(uint32_t* cnt0, uint32_t* cnt1);
uint32_t gfxReadGP0Metric();
uint32_t gfxReadGP1Metric();
void gfxReadPixMetric(uint32_t* topIn, uint32_t* topOut, uint32_t* botIn, uint32_t* botOut, uint32_t* clrIn,
                      uint32_t* copyClks);
void gfxClearPixMetric();
void gfxReadMemMetric(uint32_t counters[10]);
void gfxClearMemMetric();
