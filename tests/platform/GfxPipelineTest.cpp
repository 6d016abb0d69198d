// Small scenes, one per feature of the graphics pipeline, compared pixel for
// pixel with reference pictures.
#include "GfxScene.h"

#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxStats.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

void cellQuadS16(int fmt, float x, float y)
{
    // Position as s16 with 4 fraction bits, colour as RGB565.
    gfxBegin(GFX_QUADS, fmt, 4);
    const float c[4][2] = {{x + 2, y + 2}, {x + 14, y + 2}, {x + 14, y + 14}, {x + 2, y + 14}};
    const uint16_t col[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int i = 0; i < 4; ++i)
    {
        gfxPosition3s16(int16_t(c[i][0] * 16), int16_t(c[i][1] * 16), 0);
        gfxColor1u16(col[i]);
    }
    gfxEnd();
}

std::vector<Rgba> gradientImage(int w, int h)
{
    std::vector<Rgba> img(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * w + x] = {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)),
                                      uint8_t(((x / 4 + y / 4) & 1) ? 200 : 40), uint8_t((x + y) * 255 / (w + h - 2))};
    return img;
}

struct Texture
{
    std::vector<uint8_t> bytes;
    gfxTexObj obj;
};

Texture makeRgba8(const std::vector<Rgba>& img, int w, int h, int wrap = GFX_REPEAT, int filter = GFX_NEAR)
{
    Texture t;
    t.bytes = encodeTexture(GFX_TF_RGBA8, img, w, h);
    gfxInitTexObj(&t.obj, t.bytes.data(), uint16_t(w), uint16_t(h), GFX_TF_RGBA8, wrap, wrap, false);
    gfxInitTexObjFilter(&t.obj, filter, filter);
    return t;
}

} // namespace

TEST(GfxPipeline, AttributeFormats)
{
    beginScene();
    // Cell 0: float positions, RGBA8 colours per vertex.
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    gfxPosition3f32(2, 2, 0), gfxColor4u8(255, 0, 0, 255);
    gfxPosition3f32(14, 2, 0), gfxColor4u8(0, 255, 0, 255);
    gfxPosition3f32(14, 14, 0), gfxColor4u8(0, 0, 255, 255);
    gfxPosition3f32(2, 14, 0), gfxColor4u8(255, 255, 255, 255);
    gfxEnd();

    // Cell 1: s16 positions with fraction bits, RGB565 colours (format 1).
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(1, GFX_VA_POS, GFX_POS_XYZ, GFX_S16, 4);
    gfxSetVtxAttrFmt(1, GFX_VA_CLR0, GFX_CLR_RGB, GFX_RGB565, 0);
    cellQuadS16(1, 16, 0);

    // Cell 2: s8 positions, RGBA4 colours (format 2).
    gfxSetVtxAttrFmt(2, GFX_VA_POS, GFX_POS_XYZ, GFX_S8, 0);
    gfxSetVtxAttrFmt(2, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA4, 0);
    gfxBegin(GFX_TRIANGLES, 2, 3);
    gfxPosition3s8(34, 2, 0), gfxColor1u16(0xF00F);
    gfxPosition3s8(46, 14, 0), gfxColor1u16(0x0F0F);
    gfxPosition3s8(34, 14, 0), gfxColor1u16(0x00FF);
    gfxEnd();

    // Cell 3: two-component positions, RGB8 colours (format 3).
    gfxSetVtxAttrFmt(3, GFX_VA_POS, GFX_POS_XY, GFX_F32, 0);
    gfxSetVtxAttrFmt(3, GFX_VA_CLR0, GFX_CLR_RGB, GFX_RGB8, 0);
    gfxBegin(GFX_TRIANGLESTRIP, 3, 4);
    gfxPosition2f32(50, 2), gfxColor3u8(255, 255, 0);
    gfxPosition2f32(62, 2), gfxColor3u8(0, 255, 255);
    gfxPosition2f32(50, 14), gfxColor3u8(255, 0, 255);
    gfxPosition2f32(62, 14), gfxColor3u8(64, 64, 64);
    gfxEnd();

    // Cell 4: 8-bit indices into big-endian s16 positions (2 fraction bits)
    // and RGBA8 colours.
    static uint8_t pos16[4 * 6];
    const int16_t p[4][3] = {{2 * 4, 18 * 4, 0}, {14 * 4, 18 * 4, 0}, {14 * 4, 30 * 4, 0}, {2 * 4, 30 * 4, 0}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            gfxStoreBE16(pos16 + 6 * i + 2 * k, uint16_t(p[i][k]));
    static const uint8_t colors[4 * 4] = {255, 128, 0, 255, 0, 128, 255, 255, 128, 255, 0, 255, 255, 255, 255, 255};
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX8);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_INDEX8);
    gfxSetVtxAttrFmt(4, GFX_VA_POS, GFX_POS_XYZ, GFX_S16, 2);
    gfxSetVtxAttrFmt(4, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetArray(GFX_VA_POS, pos16, 6, GFX_BE);
    gfxSetArray(GFX_VA_CLR0, colors, 4, GFX_BE);
    gfxBegin(GFX_QUADS, 4, 4);
    for (uint8_t i = 0; i < 4; ++i)
        gfxPosition1x8(i), gfxColor1x8(i);
    gfxEnd();

    // Cell 5: 16-bit indices into host-order floats with a stride, RGBA6
    // colours.
    static float posf[4][4] = {{18, 18, 0, 0}, {30, 18, 0, 0}, {30, 30, 0, 0}, {18, 30, 0, 0}};
    static uint8_t rgba6[4 * 3];
    const uint32_t c6[4] = {(63u << 18) | 63u, (63u << 12) | 63u, (63u << 6) | 63u, (32u << 18) | (32u << 12) | 63u};
    for (int i = 0; i < 4; ++i)
        rgba6[3 * i] = uint8_t(c6[i] >> 16), rgba6[3 * i + 1] = uint8_t(c6[i] >> 8), rgba6[3 * i + 2] = uint8_t(c6[i]);
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX16);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_INDEX16);
    gfxSetVtxAttrFmt(5, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(5, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA6, 0);
    gfxSetArray(GFX_VA_POS, posf, 16, GFX_HOST_ORDER);
    gfxSetArray(GFX_VA_CLR0, rgba6, 3, GFX_BE);
    gfxBegin(GFX_TRIANGLEFAN, 5, 4);
    for (uint16_t i = 0; i < 4; ++i)
        gfxPosition1x16(i), gfxColor1x16(i);
    gfxEnd();

    // Cell 6: unsigned 8-bit positions (1 fraction bit), unsigned 16-bit
    // positions (3 fraction bits) and RGBX8 colours.
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(6, GFX_VA_POS, GFX_POS_XYZ, GFX_U8, 1);
    gfxSetVtxAttrFmt(6, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBX8, 0);
    gfxBegin(GFX_TRIANGLES, 6, 3);
    gfxPosition3u8(68, 36, 0), gfxColor4u8(255, 64, 64, 0);
    gfxPosition3u8(92, 36, 0), gfxColor4u8(255, 64, 64, 0);
    gfxPosition3u8(68, 60, 0), gfxColor4u8(64, 64, 255, 0);
    gfxEnd();
    gfxSetVtxAttrFmt(7, GFX_VA_POS, GFX_POS_XYZ, GFX_U16, 3);
    gfxSetVtxAttrFmt(7, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBX8, 0);
    gfxBegin(GFX_TRIANGLES, 7, 3);
    gfxPosition3u16(46 * 8, 18 * 8, 0), gfxColor4u8(64, 255, 64, 0);
    gfxPosition3u16(46 * 8, 30 * 8, 0), gfxColor4u8(64, 255, 64, 0);
    gfxPosition3u16(34 * 8, 30 * 8, 0), gfxColor4u8(255, 255, 64, 0);
    gfxEnd();

    // Cells 7 and 8: per-vertex matrix indices pick one of two matrices.
    gfxMtx34 m;
    gfxMtxIdentity(m);
    m[0][3] = 48, m[1][3] = 16;
    gfxLoadPosMtx(m, GFX_PNMTX0 + 3);
    m[0][3] = 0, m[1][3] = 32;
    gfxLoadPosMtx(m, GFX_PNMTX0 + 6);
    useStdFormat(false);
    gfxSetVtxDesc(GFX_VA_PNMTXIDX, GFX_DIRECT);
    for (uint8_t id : {uint8_t(3), uint8_t(6)})
    {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxMatrixIndex1x8(id), gfxPosition3f32(2, 2, 0), gfxColor4u8(200, 100, 0, 255);
        gfxMatrixIndex1x8(id), gfxPosition3f32(14, 2, 0), gfxColor4u8(200, 100, 0, 255);
        gfxMatrixIndex1x8(id), gfxPosition3f32(14, 14, 0), gfxColor4u8(0, 100, 200, 255);
        gfxMatrixIndex1x8(id), gfxPosition3f32(2, 14, 0), gfxColor4u8(0, 100, 200, 255);
        gfxEnd();
    }

    // Cell 9: the current matrix.
    useStdFormat(false);
    m[0][3] = 16, m[1][3] = 32;
    gfxLoadPosMtx(m, GFX_PNMTX0 + 9);
    gfxSetCurrentMtx(GFX_PNMTX0 + 9);
    quad(2, 2, 14, 14, {90, 200, 90, 255});
    gfxSetCurrentMtx(GFX_PNMTX0);

    // Cells 10 and 11: a long strip over two cells with varying colours.
    gfxBegin(GFX_TRIANGLESTRIP, GFX_VTXFMT0, 6);
    for (int i = 0; i < 3; ++i)
    {
        uint8_t k = uint8_t(i * 120);
        gfxPosition3f32(34.0f + i * 14, 34, 0), gfxColor4u8(k, 255 - k, 128, 255);
        gfxPosition3f32(34.0f + i * 14, 46, 0), gfxColor4u8(255 - k, k, 0, 255);
    }
    gfxEnd();

    EXPECT_MATCHES_REFERENCE("attrformats");
}

// Instanced meshes send a matrix index and a texture matrix index per vertex
// and index their positions, colours and coordinates with 8-bit indices, in
// either byte order; those vertices must draw as the same data sent directly.
TEST(GfxPipeline, IndexedInstancesMatchDirectVertices)
{
    const float pos[4][3] = {{2, 2, 0}, {28, 3, 0}, {27, 27, 0}, {3, 26, 0}};
    const uint8_t col[4][4] = {{255, 200, 90, 255}, {120, 255, 60, 200}, {90, 140, 255, 255}, {255, 255, 255, 128}};
    const float tex[4][2] = {{0, 0}, {1.7f, 0.2f}, {1.5f, 1.9f}, {-0.3f, 1.2f}};
    // Two instances, each a matrix and a texture matrix of its own, and the
    // vertices of two triangles of each.
    const uint8_t pnIdx[2] = {GFX_PNMTX0 + 3, GFX_PNMTX0 + 6};
    const uint8_t texIdx[2] = {GFX_TEXMTX0 + 3, GFX_TEXMTX0 + 6};
    const uint8_t order[6] = {0, 1, 2, 0, 2, 3};
    Texture map = makeRgba8(gradientImage(8, 8), 8, 8, GFX_REPEAT, GFX_LINEAR);

    auto setUp = [&] {
        beginScene();
        gfxMtx34 m;
        gfxMtxIdentity(m);
        m[0][3] = 2, m[1][3] = 1;
        gfxLoadPosMtx(m, pnIdx[0]);
        m[0][0] = 0.8f, m[0][3] = 33, m[1][3] = 30;
        gfxLoadPosMtx(m, pnIdx[1]);
        gfxMtx34 t0 = {{1.0f / 32, 0, 0, 0.1f}, {0, 1.0f / 16, 0, 0}, {0, 0, 1, 0}};
        gfxLoadTexMtx(t0, texIdx[0], GFX_MTX3x4);
        gfxMtx34 t1 = {{0, 1.0f / 20, 0, 0}, {1.0f / 28, 0, 0, 0.3f}, {0, 0, 1, 0}};
        gfxLoadTexMtx(t1, texIdx[1], GFX_MTX3x4);
        gfxMtx34 post = {{1.5f, 0, 0, 0.25f}, {0, 1.25f, 0, 0}, {0, 0, 1, 0}};
        gfxLoadTexMtx(post, GFX_PTTEXMTX0, GFX_MTX3x4);
        gfxLoadTexObj(&map.obj, GFX_TEXMAP0);
        // Coordinate 0 from the vertex's own, coordinate 1 from its position
        // through the vertex's texture matrix and a post-transform.
        gfxSetNumTexGens(2);
        gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
        gfxSetTexCoordGen(GFX_TEXCOORD0 + 1, GFX_TG_MTX3x4, GFX_TG_POS, GFX_IDENTITY, false, GFX_PTTEXMTX0);
        gfxSetNumTevStages(2);
        gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
        gfxSetTevOp(0, GFX_MODULATE);
        gfxSetTevOrder(1, GFX_TEXCOORD0 + 1, GFX_TEXMAP0, GFX_COLOR0A0);
        gfxSetTevOp(1, GFX_MODULATE);
        gfxClearVtxDesc();
        gfxSetVtxDesc(GFX_VA_PNMTXIDX, GFX_DIRECT);
        gfxSetVtxDesc(GFX_VA_TEX1MTXIDX, GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    };

    // Sent directly.
    setUp();
    for (gfxAttr a : {GFX_VA_POS, GFX_VA_CLR0, GFX_VA_TEX0})
        gfxSetVtxDesc(a, GFX_DIRECT);
    for (int n = 0; n < 2; ++n)
    {
        gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 6);
        for (uint8_t i : order)
        {
            gfxMatrixIndex1x8(pnIdx[n]), gfxMatrixIndex1x8(texIdx[n]);
            gfxPosition3f32(pos[i][0], pos[i][1], pos[i][2]);
            gfxColor4u8(col[i][0], col[i][1], col[i][2], col[i][3]);
            gfxTexCoord2f32(tex[i][0], tex[i][1]);
        }
        gfxEnd();
    }
    const std::vector<uint8_t> direct = grabRgb(64, 64);
    ASSERT_NE(direct, std::vector<uint8_t>(direct.size(), 0));

    // The same by 8-bit index into arrays of each byte order, the arrays'
    // elements strided apart.
    for (gfxByteOrder bo : {GFX_BE, GFX_HOST_ORDER})
    {
        uint8_t posArr[4][16] = {}, texArr[4][12] = {};
        auto put = [bo](uint8_t* at, float f) {
            uint32_t v;
            memcpy(&v, &f, 4);
            if (bo == GFX_BE)
                gfxStoreBE32(at, v);
            else
                memcpy(at, &v, 4);
        };
        for (int i = 0; i < 4; ++i)
        {
            for (int k = 0; k < 3; ++k)
                put(posArr[i] + 4 * k, pos[i][k]);
            for (int k = 0; k < 2; ++k)
                put(texArr[i] + 4 * k, tex[i][k]);
        }
        setUp();
        for (gfxAttr a : {GFX_VA_POS, GFX_VA_CLR0, GFX_VA_TEX0})
            gfxSetVtxDesc(a, GFX_INDEX8);
        gfxSetArray(GFX_VA_POS, posArr, 16, bo);
        gfxSetArray(GFX_VA_CLR0, col, 4, bo);
        gfxSetArray(GFX_VA_TEX0, texArr, 12, bo);
        for (int n = 0; n < 2; ++n)
        {
            gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 6);
            for (uint8_t i : order)
                gfxMatrixIndex1x8(pnIdx[n]), gfxMatrixIndex1x8(texIdx[n]), gfxPosition1x8(i), gfxColor1x8(i),
                    gfxTexCoord1x8(i);
            gfxEnd();
        }
        EXPECT_EQ(grabRgb(64, 64), direct) << "byte order " << int(bo);
    }
}

TEST(GfxPipeline, LightingChannels)
{
    beginScene();
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);

    // A directional light from the upper left (a point far away), and a red
    // point light with distance attenuation near the lower right corner.
    gfxLightObj sun, lamp;
    gfxInitLightPos(&sun, -1e6f, -1e6f, 1e6f);
    gfxInitLightDir(&sun, 0, 0, -1);
    gfxInitLightColor(&sun, {200, 200, 180, 255});
    gfxInitLightSpot(&sun, 90, GFX_SP_OFF);
    gfxInitLightAttnK(&sun, 1, 0, 0);
    gfxLoadLightObj(&sun, GFX_LIGHT0);
    gfxInitLightPos(&lamp, 52, 52, 8);
    gfxInitLightDir(&lamp, 0, 0, -1);
    gfxInitLightColor(&lamp, {255, 40, 0, 255});
    gfxInitLightAttn(&lamp, 1, 0, 0, 0.2f, 0.0f, 0.004f);
    gfxLoadLightObj(&lamp, GFX_LIGHT0 << 1);
    gfxSetChanCtrl(GFX_COLOR0, true, GFX_SRC_REG, GFX_SRC_VTX, GFX_LIGHT0 | (GFX_LIGHT0 << 1), GFX_DF_CLAMP,
                   GFX_AF_SPOT);
    gfxSetChanAmbColor(GFX_COLOR0, {30, 30, 50, 255});
    gfxSetChanCtrl(GFX_ALPHA0, false, GFX_SRC_REG, GFX_SRC_REG, 0, GFX_DF_NONE, GFX_AF_NONE);
    gfxSetChanMatColor(GFX_ALPHA0, {0, 0, 0, 255});

    // A dome of 8x8 quads whose normals are those of a sphere, white material.
    const int n = 8;
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, n * n * 4);
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (auto& c : corner)
            {
                float x = float((i + c[0]) * 64 / n), y = float((j + c[1]) * 64 / n);
                float nx = (x - 32) / 36, ny = (y - 32) / 36;
                float nz2 = 1 - nx * nx - ny * ny;
                float nz = nz2 > 0 ? std::sqrt(nz2) : 0;
                gfxPosition3f32(x, y, 0);
                gfxNormal3f32(nx, ny, nz);
                gfxColor4u8(255, 255, 255, 255);
            }
        }
    }
    gfxEnd();
    EXPECT_MATCHES_REFERENCE("lighting");
}

// A channel without lights takes the ambient alone, which the vertex path
// lights without the clamp and the floor's range check: every byte of a
// vertex colour, as ambient or as material, gives what a channel with one
// black light (the general steps, adding nothing) gives.
TEST(GfxPipeline, LightFreeChannelsMatchABlackLight)
{
    struct Setup
    {
        int ambSrc, matSrc;
        bool alphaOn;
    };
    const Setup setups[] = {
        {GFX_SRC_VTX, GFX_SRC_REG, false},
        {GFX_SRC_REG, GFX_SRC_VTX, true},
        {GFX_SRC_VTX, GFX_SRC_VTX, false},
        {GFX_SRC_VTX, GFX_SRC_REG, true},
    };
    // Eight bits of colour, then six of each with alpha.
    const auto draw = [](const Setup& s, int format, bool blackLight) {
        beginScene();
        gfxSetPixelFormat(format, GFX_ZC_LINEAR);
        useStdFormat(false);
        gfxLightObj black;
        gfxInitLightPos(&black, 10, 20, 30);
        gfxInitLightDir(&black, 0, 0, -1);
        gfxInitLightColor(&black, {0, 0, 0, 0});
        gfxInitLightSpot(&black, 90, GFX_SP_OFF);
        gfxInitLightAttnK(&black, 1, 0, 0);
        gfxLoadLightObj(&black, GFX_LIGHT0);
        const uint32_t mask = blackLight ? GFX_LIGHT0 : GFX_LIGHT_NULL;
        gfxSetChanCtrl(GFX_COLOR0, true, s.ambSrc, s.matSrc, mask, GFX_DF_CLAMP, GFX_AF_NONE);
        gfxSetChanCtrl(GFX_ALPHA0, s.alphaOn, s.ambSrc, s.matSrc, mask, GFX_DF_CLAMP, GFX_AF_NONE);
        gfxSetChanAmbColor(GFX_COLOR0A0, {91, 173, 255, 7});
        gfxSetChanMatColor(GFX_COLOR0A0, {201, 255, 64, 133});
        // One 4 x 4 cell for each byte: its red, its complement in green and
        // scattered bytes in blue and alpha.
        std::vector<uint32_t> pixels;
        for (int k = 0; k < 256; ++k)
        {
            const float x = float(k % 16 * 4), y = float(k / 16 * 4);
            quad(x, y, x + 4, y + 4, Rgba{uint8_t(k), uint8_t(255 - k), uint8_t(k * 37), uint8_t(k * 101)});
        }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                pixels.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
            }
        return pixels;
    };
    for (const Setup& s : setups)
        for (int format : {GFX_PF_RGB8_Z24, GFX_PF_RGBA6_Z24})
        {
            const std::vector<uint32_t> free = draw(s, format, false), general = draw(s, format, true);
            ASSERT_EQ(free.size(), general.size());
            for (size_t i = 0; i < free.size(); ++i)
                ASSERT_EQ(free[i], general[i]) << "ambient source " << s.ambSrc << ", material source " << s.matSrc
                                               << ", format " << format << ", pixel " << i;
        }
}

// A light made where a stack slot held other bytes (here all bits set, a
// NaN in every float) starts in its defined state: the channels read its
// direction and attenuation even when the caller sets neither.
TEST(GfxPipeline, LightObjectsStartDefined)
{
    alignas(gfxLightObj) unsigned char storage[sizeof(gfxLightObj)];
    std::memset(storage, 0xFF, sizeof storage);
    const gfxLightObj* lt = new (storage) gfxLightObj;
    const float want[4][3] = {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}};
    const float* got[4] = {lt->pos, lt->dir, lt->a, lt->k};
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got[f][i], want[f][i]) << "field " << f << ", component " << i;
    EXPECT_EQ(lt->color.r + lt->color.g + lt->color.b, 0);
    EXPECT_EQ(lt->color.a, 255);
}

TEST(GfxPipeline, TextureCoordinateGeneration)
{
    beginScene();
    useStdFormat(true);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    Texture tex = makeRgba8(gradientImage(8, 8), 8, 8);
    gfxLoadTexObj(&tex.obj, GFX_TEXMAP0);
    gfxSetNumTexGens(1);
    gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_REPLACE);

    auto cell = [](float x, float y, bool normals) {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        const float c[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (auto& k : c)
        {
            gfxPosition3f32(x + 2 + 28 * k[0], y + 2 + 28 * k[1], 0);
            if (normals)
                gfxNormal3f32(k[0] * 2 - 1, k[1] * 2 - 1, 0.5f);
            else
                gfxNormal3f32(0, 0, 1);
            gfxColor4u8(uint8_t(255 * k[0]), uint8_t(255 * k[1]), 0, 255);
            gfxTexCoord2f32(k[0], k[1]);
        }
        gfxEnd();
    };

    // Top left: coordinate set 0 through a rotating, scaling texture matrix.
    gfxMtx34 m;
    gfxMtxIdentity(m);
    m[0][0] = 1.2f, m[0][1] = 0.6f, m[1][0] = -0.6f, m[1][1] = 1.2f, m[0][3] = 0.1f;
    gfxLoadTexMtx(m, GFX_TEXMTX0, GFX_MTX2x4);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_TEXMTX0, false, GFX_PTIDENTITY);
    cell(0, 0, false);

    // Top right: normals, normalised, through a post-transform to 0.5 +- 0.5.
    gfxMtxIdentity(m);
    gfxLoadTexMtx(m, GFX_TEXMTX0 + 3, GFX_MTX3x4);
    gfxMtx34 post = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0, 1}};
    gfxLoadTexMtx(post, GFX_PTTEXMTX0, GFX_MTX3x4);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX3x4, GFX_TG_NRM, GFX_TEXMTX0 + 3, true, GFX_PTTEXMTX0);
    cell(32, 0, true);

    // Bottom left: positions projected with a q that grows to the right.
    gfxMtx34 proj = {{1.0f / 32, 0, 0, 0}, {0, 1.0f / 32, 0, -1}, {1.0f / 32, 0, 0, 0.5f}};
    gfxLoadTexMtx(proj, GFX_TEXMTX0 + 6, GFX_MTX3x4);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX3x4, GFX_TG_POS, GFX_TEXMTX0 + 6, false, GFX_PTIDENTITY);
    cell(0, 32, false);

    // Bottom right: s and t from the red and green of the colour channel.
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_SRTG, GFX_TG_COLOR0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    cell(32, 32, false);

    EXPECT_MATCHES_REFERENCE("texgen");
}

TEST(GfxPipeline, CombinerStages)
{
    beginScene();
    useStdFormat(true);
    Texture tex = makeRgba8(gradientImage(16, 16), 16, 16, GFX_CLAMP);
    gfxLoadTexObj(&tex.obj, GFX_TEXMAP0);
    useTextureStage(GFX_REPLACE);
    gfxSetTevKColor(0, {64, 64, 64, 64});
    gfxSetTevKColor(1, {0, 200, 90, 30});
    gfxSetTevColor(GFX_TEVREG1, {255, 0, 128, 255});
    gfxSetTevColorS10(GFX_TEVREG2, {-200, 300, 0, 100});
    gfxSetTevSwapModeTable(1, GFX_CH_BLUE, GFX_CH_GREEN, GFX_CH_RED, GFX_CH_ALPHA);
    gfxSetTevSwapModeTable(2, GFX_CH_ALPHA, GFX_CH_ALPHA, GFX_CH_RED, GFX_CH_ALPHA);

    auto reset = [](uint32_t n) {
        gfxSetNumTevStages(n);
        for (uint32_t s = 0; s < n; ++s)
        {
            gfxSetTevOrder(s, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
            gfxSetTevOp(s, GFX_REPLACE);
            gfxSetTevSwapMode(s, 0, 0);
            gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0);
            gfxSetTevKAlphaSel(s, GFX_TEV_KSEL_K0_A);
        }
    };
    int cell = 0;
    auto draw = [&]() {
        float x = float((cell % 4) * 16), y = float((cell / 4) * 16);
        texQuad(x + 1, y + 1, x + 15, y + 15, 0, 0, 1, 1, {255, 160, 40, 200});
        ++cell;
    };

    reset(1), draw(); // replace
    reset(1), gfxSetTevOp(0, GFX_MODULATE), draw();
    reset(1), gfxSetTevOp(0, GFX_DECAL), draw();
    reset(1), gfxSetTevOp(0, GFX_BLEND), draw();
    // texture minus a constant
    reset(1), gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ONE, GFX_CC_KONST, GFX_CC_TEXC),
        gfxSetTevColorOp(0, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV), draw();
    // bias and scales
    reset(1), gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ADDHALF, GFX_CS_SCALE_1, true, GFX_TEVPREV), draw();
    reset(1), gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_2, true, GFX_TEVPREV), draw();
    reset(1), gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_SUBHALF, GFX_CS_SCALE_4, true, GFX_TEVPREV), draw();
    // unclamped negative result carried into a second stage that adds a half
    reset(2);
    gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_SUBHALF, GFX_CS_DIVIDE_2, false, GFX_TEVPREV);
    gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_CPREV);
    gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ADDHALF, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    draw();
    // texture and rasterised swap tables
    reset(1), gfxSetTevSwapMode(0, 0, 1), draw();
    reset(1), gfxSetTevOp(0, GFX_PASSCLR), gfxSetTevSwapMode(0, 2, 0), draw();
    // constant selections: K1's green in all channels, the ratio 3/8
    reset(1), gfxSetTevKColorSel(0, GFX_TEV_KSEL_K0_G + 1),
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, GFX_CC_ZERO), draw();
    reset(1), gfxSetTevKColorSel(0, GFX_TEV_KSEL_3_8), gfxSetTevColorIn(0, GFX_CC_KONST, GFX_CC_TEXC, GFX_CC_TEXA, GFX_CC_ZERO),
        draw();
    // registers: REG0 <- texture, then lerp(REG0, REG1, vertex alpha)
    reset(2);
    gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
    gfxSetTevColorIn(1, GFX_CC_C0, GFX_CC_C1, GFX_CC_RASA, GFX_CC_ZERO);
    draw();
    // a signed register as d, its low bits as a
    reset(1), gfxSetTevColorIn(0, GFX_CC_C2, GFX_CC_ZERO, GFX_CC_HALF, GFX_CC_C2), draw();
    // alpha inputs and operations: alpha = texture alpha - K1 alpha, shown as grey
    reset(2);
    gfxSetTevKAlphaSel(0, GFX_TEV_KSEL_K0_A + 1);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_KONST, GFX_CA_RASA, GFX_CA_TEXA);
    gfxSetTevAlphaOp(0, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_2, true, GFX_TEVPREV);
    gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_APREV);
    gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_APREV);
    draw();

    EXPECT_MATCHES_REFERENCE("tev");
}

// The engine's pipeline steps whose numbers the game relies on, through the
// combiner arithmetic: a grey conversion weighting red, green and blue by
// 77, 150 and 28 out of 255, and a bright pass subtracting 80.
TEST(GfxPipeline, CombinerArithmeticMatchesTheEngineNumbers)
{
    struct Case
    {
        Rgba texel;
        int grey;
        int bright;
    } cases[] = {
        {{255, 0, 0, 255}, 77, 175}, {{0, 255, 0, 255}, 150, 0}, {{0, 0, 255, 255}, 28, 0},
        {{255, 255, 255, 255}, 255, 175}, {{60, 90, 200, 255}, 18 + 53 + 22, 0},
    };
    for (const Case& c : cases)
    {
        beginScene(2, 1);
        useStdFormat(true);
        std::vector<Rgba> img(16, c.texel);
        Texture tex = makeRgba8(img, 4, 4);
        gfxLoadTexObj(&tex.obj, GFX_TEXMAP0);
        useTextureStage(GFX_REPLACE);
        // grey: K0 = 77, K3 = 150, REG0 = 28; table 3 puts green in alpha
        gfxSetTevKColor(0, {77, 77, 77, 255});
        gfxSetTevKColor(3, {150, 150, 150, 255});
        gfxSetTevColor(GFX_TEVREG0, {28, 28, 28, 255});
        gfxSetTevSwapModeTable(2, GFX_CH_BLUE, GFX_CH_BLUE, GFX_CH_BLUE, GFX_CH_ALPHA);
        gfxSetTevSwapModeTable(3, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_GREEN);
        gfxSetNumTevStages(3);
        for (int s = 0; s < 3; ++s)
            gfxSetTevOrder(uint32_t(s), GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
        gfxSetTevSwapMode(0, 0, 3), gfxSetTevKColorSel(0, GFX_TEV_KCSEL_K0);
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, GFX_CC_ZERO);
        gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, false, GFX_TEVPREV);
        gfxSetTevSwapMode(1, 0, 3), gfxSetTevKColorSel(1, GFX_TEV_KCSEL_K0 + 3);
        gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_TEXA, GFX_CC_KONST, GFX_CC_CPREV);
        gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, false, GFX_TEVPREV);
        gfxSetTevSwapMode(2, 0, 2);
        gfxSetTevColorIn(2, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_C0, GFX_CC_CPREV);
        gfxSetTevColorOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        texQuad(0, 0, 1, 1, 0, 0, 1, 1);
        // bright pass: texture - 80, clamped at 0
        gfxSetNumTevStages(1);
        gfxSetTevSwapMode(0, 0, 0);
        gfxSetTevKColor(0, {80, 80, 80, 40});
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ONE, GFX_CC_KONST, GFX_CC_TEXC);
        gfxSetTevColorOp(0, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        texQuad(1, 0, 2, 1, 0, 0, 1, 1);
        EXPECT_EQ(gfxPeekColor(0, 0).r, c.grey) << int(c.texel.r) << "," << int(c.texel.g) << "," << int(c.texel.b);
        EXPECT_EQ(gfxPeekColor(1, 0).r, c.bright) << int(c.texel.r);
    }
}

TEST(GfxPipeline, AlphaCompare)
{
    beginScene(64, 64, {40, 40, 90, 255});
    useStdFormat(false);
    struct
    {
        int c0, r0, op, c1, r1;
    } modes[4] = {{GFX_GREATER, 128, GFX_AOP_AND, GFX_ALWAYS, 0},
                  {GFX_LESS, 64, GFX_AOP_OR, GFX_GREATER, 192},
                  {GFX_GEQUAL, 100, GFX_AOP_AND, GFX_LEQUAL, 160},
                  {GFX_GREATER, 64, GFX_AOP_XOR, GFX_GREATER, 192}};
    for (int i = 0; i < 4; ++i)
    {
        gfxSetAlphaCompare(modes[i].c0, uint8_t(modes[i].r0), modes[i].op, modes[i].c1, uint8_t(modes[i].r1));
        float y = float(i * 16);
        // alpha grows from 0 at the left to 255 at the right
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(0, y + 2, 0), gfxColor4u8(255, 220, 0, 0);
        gfxPosition3f32(64, y + 2, 0), gfxColor4u8(255, 220, 0, 255);
        gfxPosition3f32(64, y + 14, 0), gfxColor4u8(255, 220, 0, 255);
        gfxPosition3f32(0, y + 14, 0), gfxColor4u8(255, 220, 0, 0);
        gfxEnd();
    }
    EXPECT_MATCHES_REFERENCE("alphacompare");
}

TEST(GfxPipeline, BlendModes)
{
    beginScene();
    useStdFormat(false);
    // Background: vertical bars of four colours.
    const Rgba bars[4] = {{255, 255, 255, 255}, {200, 40, 40, 255}, {40, 200, 40, 255}, {0, 0, 0, 255}};
    for (int i = 0; i < 4; ++i)
        quad(float(i * 16), 0, float(i * 16 + 16), 64, bars[i]);
    struct
    {
        int mode, src, dst;
    } modes[8] = {{GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA}, {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_ONE},
                  {GFX_BM_BLEND, GFX_BL_DSTCLR, GFX_BL_ZERO},          {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR},
                  {GFX_BM_BLEND, GFX_BL_INVDSTCLR, GFX_BL_SRCCLR},     {GFX_BM_BLEND, GFX_BL_DSTALPHA, GFX_BL_INVSRCALPHA},
                  {GFX_BM_SUBTRACT, GFX_BL_ONE, GFX_BL_ONE},            {GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO}};
    for (int i = 0; i < 8; ++i)
    {
        gfxSetBlendMode(modes[i].mode, modes[i].src, modes[i].dst, GFX_LO_COPY);
        float y = float(i * 8);
        quad(0, y + 1, 64, y + 7, {60, 120, 220, 128});
    }
    // Colour updates off leave the bars alone.
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    gfxSetColorUpdate(false);
    quad(4, 4, 60, 12, {255, 0, 255, 255});
    gfxSetColorUpdate(true);
    EXPECT_MATCHES_REFERENCE("blend");
}

// The two steps of the frame's glow: screen blending (ONE, INVSRCCLR: source
// plus destination times the source's inverse) over a ramp, and one quad
// summing eight offset taps of a texture in eight combiner stages, each
// weighed by the constant alpha.
TEST(GfxPipeline, ScreenBlendAndEightTapBlur)
{
    beginScene();
    useStdFormat(false);
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    gfxPosition3f32(0, 0, 0), gfxColor4u8(0, 0, 0, 255);
    gfxPosition3f32(64, 0, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(64, 24, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(0, 24, 0), gfxColor4u8(0, 0, 0, 255);
    gfxEnd();
    quad(0, 24, 64, 32, {200, 200, 200, 255});
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR, GFX_LO_COPY);
    const Rgba sources[4] = {{0, 0, 0, 255}, {128, 128, 128, 255}, {200, 60, 30, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        quad(float(i * 16 + 2), 4, float(i * 16 + 14), 30, sources[i]);
    // 128 over 200: 128 + (200 x (256 - 129) + 128) / 256.
    EXPECT_EQ(gfxPeekColor(24, 28).r, 227);
    // Black leaves the frame alone, white makes it white.
    EXPECT_EQ(gfxPeekColor(8, 28).g, 200);
    EXPECT_EQ(gfxPeekColor(56, 10).b, 255);
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);

    // An 8 x 8 texture, black with a white 4 x 4 centre, drawn 32 x 32 with
    // the eight taps one texel apart.
    std::vector<Rgba> img(64, Rgba{0, 0, 0, 255});
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            img[size_t(y) * 8 + size_t(x)] = {255, 255, 255, 255};
    Texture tex = makeRgba8(img, 8, 8, GFX_CLAMP, GFX_LINEAR);
    gfxLoadTexObj(&tex.obj, GFX_TEXMAP0);
    const float o = 1.0f / 8.0f;
    const float taps[8][2] = {{0, 0}, {-o, -o}, {-o, o}, {o, -o}, {o, o}, {-o, 0}, {o, 0}, {0, -o}};
    gfxSetTevKColor(GFX_KCOLOR0, gfxColor{0, 0, 0, 24});
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XY, GFX_F32, 0);
    gfxSetNumTevStages(8);
    gfxSetNumTexGens(8);
    for (uint32_t i = 0; i < 8; ++i)
    {
        gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0 + i), GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0 + i), GFX_TEX_ST, GFX_F32, 0);
        gfxSetTexCoordGen(i, GFX_TG_MTX2x4, GFX_TG_TEX0 + int(i), GFX_IDENTITY, false, GFX_PTIDENTITY);
        gfxSetTevOrder(i, i, GFX_TEXMAP0, GFX_COLOR_NULL);
        gfxSetTevKColorSel(i, GFX_TEV_KSEL_K0_A);
        gfxSetTevKAlphaSel(i, GFX_TEV_KSEL_K0_A);
        gfxSetTevColorIn(i, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, i == 0 ? GFX_CC_ZERO : GFX_CC_CPREV);
        gfxSetTevColorOp(i, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(i, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST);
        gfxSetTevAlphaOp(i, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    }
    const float px[4] = {16, 48, 48, 16}, py[4] = {32, 32, 64, 64}, s[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    for (int v = 0; v < 4; ++v)
    {
        gfxPosition2f32(px[v], py[v]);
        for (int i = 0; i < 8; ++i)
            gfxTexCoord2f32(s[v] + taps[i][0], t[v] + taps[i][1]);
    }
    gfxEnd();
    // Every tap at the centre reads white: 8 x (255 x 24 + 128) / 256.
    EXPECT_EQ(gfxPeekColor(32, 48).r, 192);
    EXPECT_EQ(gfxPeekColor(17, 63).r, 0);
    EXPECT_MATCHES_REFERENCE("screenblur");
}

TEST(GfxPipeline, LogicOperations)
{
    beginScene();
    useStdFormat(false);
    // Background: a horizontal ramp per channel.
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    gfxPosition3f32(0, 0, 0), gfxColor4u8(0, 0, 255, 255);
    gfxPosition3f32(64, 0, 0), gfxColor4u8(255, 128, 0, 255);
    gfxPosition3f32(64, 64, 0), gfxColor4u8(255, 128, 0, 255);
    gfxPosition3f32(0, 64, 0), gfxColor4u8(0, 0, 255, 255);
    gfxEnd();
    for (int op = 0; op < 16; ++op)
    {
        gfxSetBlendMode(GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, op);
        float x = float((op % 4) * 16), y = float((op / 4) * 16);
        quad(x + 2, y + 2, x + 14, y + 14, {0x5A, 0xC3, 0x0F, 255});
    }
    EXPECT_MATCHES_REFERENCE("logicop");
}

TEST(GfxPipeline, DepthModes)
{
    beginScene();
    useStdFormat(true);
    gfxSetZMode(true, GFX_ALWAYS, true);
    // A middle-depth backdrop over the whole picture.
    quad(0, 0, 64, 64, {60, 60, 60, 255}, 0.0f);
    const int funcs[8] = {GFX_NEVER, GFX_LESS, GFX_EQUAL, GFX_LEQUAL, GFX_GREATER, GFX_NEQUAL, GFX_GEQUAL, GFX_ALWAYS};
    for (int i = 0; i < 8; ++i)
    {
        gfxSetZMode(true, funcs[i], true);
        float x = float((i % 4) * 16), y = float((i / 4) * 16);
        // left half nearer than the backdrop, right half farther, the
        // middle column at the same depth
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(x + 1, y + 1, 0.5f), gfxColor4u8(255, 200, 0, 255), gfxTexCoord2f32(0, 0);
        gfxPosition3f32(x + 15, y + 1, -0.5f), gfxColor4u8(0, 200, 255, 255), gfxTexCoord2f32(1, 0);
        gfxPosition3f32(x + 15, y + 15, -0.5f), gfxColor4u8(0, 200, 255, 255), gfxTexCoord2f32(1, 1);
        gfxPosition3f32(x + 1, y + 15, 0.5f), gfxColor4u8(255, 200, 0, 255), gfxTexCoord2f32(0, 1);
        gfxEnd();
    }

    // Depth before and after texturing with an alpha-tested texture: holes
    // write depth only when the test runs before texturing.
    std::vector<Rgba> holes(64);
    for (int i = 0; i < 64; ++i)
        holes[size_t(i)] = ((i % 8) / 2 + (i / 8) / 2) % 2 ? Rgba{255, 255, 255, 255} : Rgba{255, 255, 255, 0};
    Texture tex = makeRgba8(holes, 8, 8);
    gfxLoadTexObj(&tex.obj, GFX_TEXMAP0);
    useTextureStage(GFX_MODULATE);
    gfxSetAlphaCompare(GFX_GREATER, 128, GFX_AOP_AND, GFX_ALWAYS, 0);
    for (int k = 0; k < 2; ++k)
    {
        float x = float(k * 32);
        gfxSetZCompLoc(k == 0);
        gfxSetZMode(true, GFX_LEQUAL, true);
        texQuad(x + 2, 34, x + 30, 62, 0, 0, 1, 1, {255, 80, 80, 255}, 0.6f);
        // a farther layer afterwards shows through the holes only where
        // they did not write depth
        gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
        gfxSetTevOp(0, GFX_PASSCLR);
        quad(x + 2, 34, x + 30, 62, {80, 255, 80, 255}, 0.4f);
        gfxSetTevOp(0, GFX_MODULATE);
        gfxSetAlphaCompare(GFX_GREATER, 128, GFX_AOP_AND, GFX_ALWAYS, 0);
    }
    EXPECT_MATCHES_REFERENCE("depth");
}

TEST(GfxPipeline, FogTypes)
{
    beginScene(64, 64, {0, 0, 0, 255});
    useStdFormat(false);
    gfxMtx44 p;
    gfxMtxPerspective(p, 60, 1, 1, 100);
    gfxSetProjection(p, GFX_PERSPECTIVE);
    // Rows of quads at growing distance, one column per fog type; each quad is
    // sized so that it covers its cell on the screen.
    const int types[5] = {GFX_FOG_LIN, GFX_FOG_EXP, GFX_FOG_EXP2, GFX_FOG_REVEXP, GFX_FOG_REVEXP2};
    for (int c = 0; c < 5; ++c)
    {
        gfxSetFog(types[c], 2, 40, 1, 100, {200, 220, 255, 255});
        for (int r = 0; r < 8; ++r)
        {
            float d = 2.0f + float(r) * 5.5f;
            auto viewX = [&](float sx) { return (sx / 32.0f - 1.0f) * d / p[0][0]; };
            auto viewY = [&](float sy) { return (1.0f - sy / 32.0f) * d / p[1][1]; };
            float x0 = float(c) * 12.8f + 1, x1 = float(c + 1) * 12.8f - 1, y0 = float(r * 8), y1 = float(r * 8 + 8);
            gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
            gfxPosition3f32(viewX(x0), viewY(y0), -d), gfxColor4u8(160, 60, 20, 255);
            gfxPosition3f32(viewX(x1), viewY(y0), -d), gfxColor4u8(160, 60, 20, 255);
            gfxPosition3f32(viewX(x1), viewY(y1), -d), gfxColor4u8(160, 60, 20, 255);
            gfxPosition3f32(viewX(x0), viewY(y1), -d), gfxColor4u8(160, 60, 20, 255);
            gfxEnd();
        }
    }
    EXPECT_MATCHES_REFERENCE("fog");
}

TEST(GfxPipeline, Culling)
{
    beginScene();
    useStdFormat(false);
    const int modes[4] = {GFX_CULL_NONE, GFX_CULL_FRONT, GFX_CULL_BACK, GFX_CULL_ALL};
    for (int i = 0; i < 4; ++i)
    {
        gfxSetCullMode(modes[i]);
        float x = float(i * 16);
        // clockwise on the screen (front) on top, counter-clockwise below
        gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 6);
        gfxPosition3f32(x + 2, 2, 0), gfxColor4u8(255, 80, 80, 255);
        gfxPosition3f32(x + 14, 2, 0), gfxColor4u8(255, 80, 80, 255);
        gfxPosition3f32(x + 2, 14, 0), gfxColor4u8(255, 80, 80, 255);
        gfxPosition3f32(x + 2, 18, 0), gfxColor4u8(80, 80, 255, 255);
        gfxPosition3f32(x + 2, 30, 0), gfxColor4u8(80, 80, 255, 255);
        gfxPosition3f32(x + 14, 18, 0), gfxColor4u8(80, 80, 255, 255);
        gfxEnd();
    }
    // Strips, fans and quads keep one winding for all their triangles: drawn
    // whole with back faces culled.
    gfxSetCullMode(GFX_CULL_BACK);
    gfxBegin(GFX_TRIANGLESTRIP, GFX_VTXFMT0, 6);
    for (int i = 0; i < 3; ++i)
    {
        gfxPosition3f32(2.0f + i * 14, 46, 0), gfxColor4u8(80, 160, 80, 255);
        gfxPosition3f32(2.0f + i * 14, 34, 0), gfxColor4u8(80, 255, 80, 255);
    }
    gfxEnd();
    gfxBegin(GFX_TRIANGLEFAN, GFX_VTXFMT0, 5);
    gfxPosition3f32(50, 56, 0), gfxColor4u8(255, 255, 80, 255);
    gfxPosition3f32(38, 50, 0), gfxColor4u8(255, 255, 80, 255);
    gfxPosition3f32(50, 44, 0), gfxColor4u8(255, 255, 80, 255);
    gfxPosition3f32(62, 50, 0), gfxColor4u8(255, 255, 80, 255);
    gfxPosition3f32(62, 62, 0), gfxColor4u8(255, 255, 80, 255);
    gfxEnd();
    quad(2, 50, 30, 62, {255, 120, 255, 255});
    EXPECT_MATCHES_REFERENCE("cull");
}

// Triangles of one primitive that are culled, clipped away or off the frame
// leave the colours of the vertices they share with drawn ones alone. Each
// primitive is of one colour, and one before each leaves another in the
// vertex buffers: every pixel drawn is of its primitive's colour, and the
// primitive gives the pixels its drawn triangles give sent on their own.
TEST(GfxPipeline, CulledTrianglesLeaveTheOthersColours)
{
    struct V
    {
        float x, y, z;
    };
    // The fan's second and last triangles face away. The strip's second
    // triangle faces away. The list's first triangle lies beyond the near
    // plane, its second off the frame.
    const V fan[6] = {{32, 32, 0}, {6, 6, 0}, {58, 6, 0}, {40, 2, 0}, {60, 44, 0}, {62, 30, 0}};
    const V strip[4] = {{4, 60, 0}, {4, 40, 0}, {28, 60, 0}, {2, 62, 0}};
    const V list[9] = {{0, 40, 5},   {30, 40, 5},  {0, 60, 5},  {100, 40, 0}, {130, 40, 0},
                       {100, 60, 0}, {34, 48, 0}, {62, 48, 0}, {34, 62, 0}};
    const uint32_t colours[3] = {0xFF4020, 0x20C060, 0x6040E0};
    const auto send = [](int prim, const V* v, std::initializer_list<int> order, uint32_t c) {
        gfxBegin(gfxPrimitive(prim), GFX_VTXFMT0, uint32_t(order.size()));
        for (int i : order)
            gfxPosition3f32(v[i].x, v[i].y, v[i].z), gfxColor4u8(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255);
        gfxEnd();
    };
    const auto draw = [&](bool whole) {
        beginScene();
        gfxSetCullMode(GFX_CULL_BACK);
        const auto stale = [] {
            gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 9);
            for (int i = 0; i < 9; ++i)
                gfxPosition3f32(70, 70, 0), gfxColor4u8(1, 2, 3, 4);
            gfxEnd();
        };
        stale();
        if (whole)
            send(GFX_TRIANGLEFAN, fan, {0, 1, 2, 3, 4, 5}, colours[0]);
        else
            send(GFX_TRIANGLES, fan, {0, 1, 2, 0, 3, 4}, colours[0]);
        stale();
        if (whole)
            send(GFX_TRIANGLESTRIP, strip, {0, 1, 2, 3}, colours[1]);
        else
            send(GFX_TRIANGLES, strip, {0, 1, 2}, colours[1]);
        stale();
        if (whole)
            send(GFX_TRIANGLES, list, {0, 1, 2, 3, 4, 5, 6, 7, 8}, colours[2]);
        else
            send(GFX_TRIANGLES, list, {6, 7, 8}, colours[2]);
        std::vector<uint32_t> px;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                px.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        return px;
    };
    const std::vector<uint32_t> whole = draw(true), drawn = draw(false);
    int count[3] = {};
    for (size_t i = 0; i < whole.size(); ++i)
    {
        ASSERT_EQ(whole[i], drawn[i]) << "pixel " << i % 64 << "," << i / 64;
        if (whole[i] == 0)
            continue;
        const uint32_t* c = std::find(colours, colours + 3, whole[i]);
        ASSERT_NE(c, colours + 3) << "pixel " << i % 64 << "," << i / 64 << " is " << std::hex << whole[i];
        ++count[c - colours];
    }
    EXPECT_GT(count[0], 900);
    EXPECT_GT(count[1], 200);
    EXPECT_GT(count[2], 150);
}

TEST(GfxPipeline, LinesAndPoints)
{
    beginScene();
    useStdFormat(false);
    gfxBegin(GFX_LINES, GFX_VTXFMT0, 8);
    gfxPosition3f32(2, 2, 0), gfxColor4u8(255, 0, 0, 255);
    gfxPosition3f32(62, 2, 0), gfxColor4u8(0, 0, 255, 255);
    gfxPosition3f32(2, 6, 0), gfxColor4u8(255, 255, 0, 255);
    gfxPosition3f32(62, 30, 0), gfxColor4u8(255, 255, 0, 255);
    gfxPosition3f32(4, 10, 0), gfxColor4u8(0, 255, 0, 255);
    gfxPosition3f32(20, 60, 0), gfxColor4u8(0, 255, 255, 255);
    gfxPosition3f32(62, 62, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(30, 40, 0), gfxColor4u8(255, 0, 255, 255);
    gfxEnd();
    // The safety-frame rectangle as a closed line strip.
    gfxBegin(GFX_LINESTRIP, GFX_VTXFMT0, 5);
    const float r[5][2] = {{24, 36}, {56, 36}, {56, 56}, {24, 56}, {24, 36}};
    for (auto& v : r)
        gfxPosition3f32(v[0], v[1], 0), gfxColor4u8(255, 255, 0, 255);
    gfxEnd();
    gfxBegin(GFX_POINTS, GFX_VTXFMT0, 4);
    gfxPosition3f32(40.5f, 46.5f, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(42.5f, 46.5f, 0), gfxColor4u8(255, 0, 0, 255);
    gfxPosition3f32(44.5f, 46.5f, 0), gfxColor4u8(0, 255, 0, 255);
    gfxPosition3f32(46.5f, 46.5f, 0), gfxColor4u8(0, 0, 255, 255);
    gfxEnd();
    EXPECT_MATCHES_REFERENCE("lines");
}

// Positions that are not numbers or lie behind the viewer draw nothing and
// leave the frame alone; a triangle crossing the near plane is cut there.
TEST(GfxPipeline, DegenerateAndClippedGeometry)
{
    beginScene(16, 16);
    useStdFormat(false);
    const float nan = std::nanf(""), inf = 1.0f / 0.0f;
    gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 9);
    gfxPosition3f32(nan, 0, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(16, 0, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(0, 16, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(0, 0, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(inf, 0, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(0, 16, 0), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(0, 0, 5), gfxColor4u8(255, 255, 255, 255); // all beyond the near plane
    gfxPosition3f32(16, 0, 5), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(0, 16, 5), gfxColor4u8(255, 255, 255, 255);
    gfxEnd();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(gfxPeekColor(x, y).r, 0) << x << "," << y;
    // Half of this one lies beyond the near plane (z > 1): only the rest draws.
    gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3);
    gfxPosition3f32(0, 0, 3), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(16, 0, -1), gfxColor4u8(255, 255, 255, 255);
    gfxPosition3f32(0, 16, -1), gfxColor4u8(255, 255, 255, 255);
    gfxEnd();
    EXPECT_EQ(gfxPeekColor(1, 1).r, 0);
    EXPECT_EQ(gfxPeekColor(8, 4).r, 255);
}

// Rules of the vertex stream and of the pipeline's set-up calls.
// A mesh of triangles with shared edges, added up: every pixel whose centre
// lies in the mesh is drawn exactly once, whichever way the shared edges run
// (through pixel centres, on the exact half, steep or flat) and whichever way
// the triangles wind; none outside is touched.
TEST(GfxPipeline, SharedEdgesCoverEachPixelOnce)
{
    beginScene(64, 64, {0, 0, 0, 255});
    useStdFormat(false);
    gfxSetCullMode(GFX_CULL_NONE);
    gfxSetZMode(false, GFX_ALWAYS, false);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY);
    // Grid vertices over 4..60; inner ones moved by offsets that land on
    // pixel centres, halves and arbitrary fractions.
    const int n = 7;
    const float offsets[] = {0.0f, 0.5f, -0.5f, 0.25f, 1.5f, -2.5f, 0.375f, -1.0f, 2.0f, -0.0625f};
    float vx[n][n], vy[n][n];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const bool inner = i > 0 && i < n - 1 && j > 0 && j < n - 1;
            vx[j][i] = 4.0f + float(i) * 56.0f / float(n - 1) + (inner ? offsets[(i * 3 + j) % 10] : 0.0f);
            vy[j][i] = 4.0f + float(j) * 56.0f / float(n - 1) + (inner ? offsets[(i + j * 7) % 10] : 0.0f);
        }
    const uint8_t one = 16;
    auto vertex = [&](int i, int j) { gfxPosition3f32(vx[j][i], vy[j][i], 0), gfxColor4u8(one, one, one, 255); };
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 6);
            if ((i + j) & 1)
            {
                // One diagonal, the triangles wound opposite ways.
                vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1);
                vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1);
            }
            else
            {
                vertex(i + 1, j), vertex(i, j + 1), vertex(i, j);
                vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1);
            }
            gfxEnd();
        }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool inside = x >= 4 && x < 60 && y >= 4 && y < 60;
            ASSERT_EQ(gfxPeekColor(x, y).r, inside ? one : 0) << "pixel " << x << "," << y;
        }
}

// Flat rectangles fill whole rows four pixels at a time; pixels one by one
// go through the pixel writer. A wide rectangle and the same rectangle drawn
// as one-pixel columns leave the same frame buffer, under every blend kind,
// frame-buffer format, dither, update switch and depth test, over a
// background whose colour, alpha and depth vary from pixel to pixel.
TEST(GfxPipeline, FlatRectanglesMatchThePixelWriter)
{
    struct Blend
    {
        int mode, src, dst, op;
    };
    const Blend blends[] = {
        {GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVDSTALPHA, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_DSTCLR, GFX_BL_SRCCLR, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_INVDSTCLR, GFX_BL_DSTALPHA, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR, GFX_LO_COPY},
        {GFX_BM_SUBTRACT, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY},
        {GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_AND},
        {GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_XOR},
        {GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_INVOR},
    };
    const int formats[] = {GFX_PF_RGBA6_Z24, GFX_PF_RGB565_Z16, GFX_PF_RGB8_Z24};
    struct Switches
    {
        bool dither, color, alpha, dstAlpha;
        int zFunc;
        bool zUpdate;
    };
    const Switches switches[] = {
        {false, true, true, false, GFX_ALWAYS, false}, {true, true, true, false, GFX_LEQUAL, true},
        {true, false, true, false, GFX_GREATER, false}, {false, true, false, true, GFX_LESS, true},
        {true, true, true, true, GFX_EQUAL, true},
    };
    const int w = 64, h = 24;
    auto draw = [&](int pf, const Blend& b, const Switches& sw, bool columns) {
        beginScene(w, h, {10, 20, 30, 40});
        gfxSetPixelFormat(pf, GFX_ZC_LINEAR);
        gfxSetDither(sw.dither);
        gfxSetCullMode(GFX_CULL_NONE);
        gfxSetZMode(true, GFX_ALWAYS, true);
        // Background: colour and alpha ramps, depth sloping across.
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(0, 0, -0.9f), gfxColor4u8(250, 0, 120, 0);
        gfxPosition3f32(float(w), 0, -0.1f), gfxColor4u8(0, 250, 30, 255);
        gfxPosition3f32(float(w), float(h), -0.2f), gfxColor4u8(90, 40, 250, 128);
        gfxPosition3f32(0, float(h), -0.8f), gfxColor4u8(30, 200, 0, 60);
        gfxEnd();
        gfxSetBlendMode(b.mode, b.src, b.dst, b.op);
        gfxSetColorUpdate(sw.color);
        gfxSetAlphaUpdate(sw.alpha);
        gfxSetDstAlpha(sw.dstAlpha, 77);
        gfxSetZMode(true, sw.zFunc, sw.zUpdate);
        const Rgba c = {200, 90, 30, 150};
        const float x0 = 3.0f, x1 = 61.0f, y0 = 2.0f, y1 = 22.0f, z = -0.5f;
        if (!columns)
            quad(x0, y0, x1, y1, c, z);
        else
            for (float x = x0; x < x1; x += 1.0f)
                quad(x, y0, x + 1.0f, y1, c, z);
        std::vector<uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const gfxColor p = gfxPeekColor(x, y);
                out.push_back(uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(p.a) << 24);
                out.push_back(gfxPeekZ(x, y));
            }
        return out;
    };
    for (int pf : formats)
        for (const Blend& b : blends)
            for (const Switches& sw : switches)
            {
                const std::vector<uint32_t> rows = draw(pf, b, sw, false), cols = draw(pf, b, sw, true);
                ASSERT_EQ(rows.size(), cols.size());
                for (size_t i = 0; i < rows.size(); ++i)
                    ASSERT_EQ(rows[i], cols[i]) << "format " << pf << " blend " << b.mode << "/" << b.src << "/"
                                                << b.dst << "/" << b.op << " dither " << sw.dither << " z func "
                                                << sw.zFunc << ", pixel " << (i / 2) % w << "," << (i / 2) / w
                                                << (i % 2 ? " depth" : " colour");
            }
}

// Triangles shade their covered pixels in spans of four; the pair-at-a-time
// path is the reference. Both leave the same colour, depth and counts for
// textured and shaded triangles (bilinear and nearest maps, wrapping and
// clamped, two stages with a swap table, a projected coordinate, a
// perspective triangle, narrow triangles whose rows are one to three pixels
// long, a triangle cut by the frame's right edge, three stages where a
// register read as loaded is overwritten later), under every blend kind,
// frame-buffer format, dither, update switch, alpha compare and depth test.
TEST(GfxPipeline, SpansOfFourMatchPixelPairs)
{
    struct Blend
    {
        int mode, src, dst, op;
    };
    const Blend blends[] = {
        {GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVDSTALPHA, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_DSTCLR, GFX_BL_SRCCLR, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_INVSRCCLR, GFX_BL_DSTALPHA, GFX_LO_COPY},
        {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR, GFX_LO_COPY},
        {GFX_BM_SUBTRACT, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY},
        {GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_XOR},
        {GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_INVOR},
    };
    const int formats[] = {GFX_PF_RGBA6_Z24, GFX_PF_RGB565_Z16, GFX_PF_RGB8_Z24};
    struct Switches
    {
        bool dither, color, alpha, dstAlpha;
        int zFunc;
        bool zUpdate, zBeforeTex;
        int alphaComp;
    };
    const Switches switches[] = {
        {false, true, true, false, GFX_ALWAYS, false, true, GFX_ALWAYS},
        {true, true, true, false, GFX_LEQUAL, true, false, GFX_GREATER},
        {true, false, true, false, GFX_GREATER, false, true, GFX_ALWAYS},
        {false, true, false, true, GFX_LESS, true, true, GFX_LESS},
        {true, true, true, true, GFX_EQUAL, true, false, GFX_ALWAYS},
    };
    const int w = 64, h = 40;
    const std::vector<Rgba> img = gradientImage(16, 16);
    Texture wrapLinear = makeRgba8(img, 16, 16, GFX_REPEAT, GFX_LINEAR);
    Texture clampNear = makeRgba8(img, 16, 16, GFX_CLAMP, GFX_NEAR);
    Texture clampLinear = makeRgba8(img, 16, 16, GFX_CLAMP, GFX_LINEAR);
    auto tri = [](const float (*v)[6]) {
        // x, y, z, s, t, colour shade
        gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3);
        for (int i = 0; i < 3; ++i)
        {
            const uint8_t c = uint8_t(v[i][5]);
            gfxPosition3f32(v[i][0], v[i][1], v[i][2]), gfxColor4u8(c, uint8_t(255 - c), 90, uint8_t(c / 2 + 60));
            gfxTexCoord2f32(v[i][3], v[i][4]);
        }
        gfxEnd();
    };
    struct Result
    {
        std::vector<uint32_t> pixels;
        gfxStats stats;
        int blade[5]; // whether the blade set alpha bounds, and them
    };
    auto draw = [&](int pf, const Blend& b, const Switches& sw, bool spans, bool wide) {
        Result res = {};
        const bool was = gfxi::setSpanShading(spans);
        const bool wasWide = gfxi::setWideKernels(wide);
        beginScene(w, h, {10, 20, 30, 40});
        gfxSetPixelFormat(pf, GFX_ZC_LINEAR);
        gfxSetDither(sw.dither);
        gfxSetZMode(true, GFX_ALWAYS, true);
        // Background: colour and alpha ramps, depth sloping across.
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(0, 0, -0.9f), gfxColor4u8(250, 0, 120, 0);
        gfxPosition3f32(float(w), 0, -0.1f), gfxColor4u8(0, 250, 30, 255);
        gfxPosition3f32(float(w), float(h), -0.2f), gfxColor4u8(90, 40, 250, 128);
        gfxPosition3f32(0, float(h), -0.8f), gfxColor4u8(30, 200, 0, 60);
        gfxEnd();

        gfxStats before, after;
        gfxGetStats(&before);
        useStdFormat(true);
        gfxLoadTexObj(&wrapLinear.obj, GFX_TEXMAP0);
        gfxLoadTexObj(&clampNear.obj, GFX_TEXMAP0 + 1);
        useTextureStage(GFX_MODULATE);
        gfxSetBlendMode(b.mode, b.src, b.dst, b.op);
        gfxSetColorUpdate(sw.color);
        gfxSetAlphaUpdate(sw.alpha);
        gfxSetDstAlpha(sw.dstAlpha, 77);
        gfxSetZMode(true, sw.zFunc, sw.zUpdate);
        gfxSetZCompLoc(sw.zBeforeTex);
        gfxSetAlphaCompare(sw.alphaComp, 100, GFX_AOP_AND, GFX_ALWAYS, 0);

        // One stage: a wrapping bilinear map times the shaded colour.
        const float big[3][6] = {{1.3f, 0.6f, -0.5f, -0.4f, 0.2f, 250}, {62.7f, 5.2f, -0.3f, 2.6f, -0.3f, 10},
                                 {20.1f, 38.9f, -0.6f, 0.7f, 1.9f, 128}};
        tri(big);
        const float thin[3][6] = {{40.2f, 1.1f, -0.4f, 0, 0, 30}, {43.1f, 39.3f, -0.4f, 1, 3, 220},
                                  {41.0f, 39.0f, -0.45f, 0.5f, 2, 90}};
        tri(thin);
        const float edge[3][6] = {{50.5f, 10.5f, -0.2f, 0, 0, 200}, {80.0f, 20.0f, -0.2f, 3, 1, 20},
                                  {55.0f, 35.0f, -0.2f, 1, 2, 100}};
        tri(edge);

        // Two stages: a clamped nearest map through a swap table, then the
        // wrapping one added, through a projected coordinate.
        gfxSetNumTevStages(2);
        gfxSetNumTexGens(2);
        gfxSetTevSwapModeTable(GFX_TEV_SWAP0 + 1, GFX_CH_GREEN, GFX_CH_BLUE, GFX_CH_RED, GFX_CH_ALPHA);
        gfxSetTevSwapMode(0, GFX_TEV_SWAP0, GFX_TEV_SWAP0 + 1);
        gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0 + 1, GFX_COLOR0A0);
        gfxSetTevOp(0, GFX_MODULATE);
        gfxMtx34 proj = {{1.0f, 0, 0, 0}, {0, 1.0f, 0, 0}, {0.7f, 0.4f, 0, 0.6f}};
        gfxLoadTexMtx(proj, GFX_TEXMTX0, GFX_MTX3x4);
        gfxSetTexCoordGen(GFX_TEXCOORD0 + 1, GFX_TG_MTX3x4, GFX_TG_TEX0, GFX_TEXMTX0, false, GFX_PTIDENTITY);
        gfxSetTevOrder(1, GFX_TEXCOORD0 + 1, GFX_TEXMAP0, GFX_COLOR0A0);
        gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_HALF, GFX_CC_CPREV);
        gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_TEXA, GFX_CA_RASA, GFX_CA_APREV);
        gfxSetTevAlphaOp(1, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_2, true, GFX_TEVPREV);
        const float two[3][6] = {{3.0f, 22.0f, -0.35f, -0.5f, -0.5f, 60}, {33.0f, 20.5f, -0.35f, 1.5f, 0.2f, 240},
                                 {11.0f, 39.5f, -0.35f, 0.3f, 1.4f, 150}};
        tri(two);
        // Three stages: the first reads a register as loaded that the second
        // then overwrites with the sample; each pixel must see it as loaded.
        gfxSetNumTevStages(3);
        gfxSetTevColor(GFX_TEVREG0, {40, 90, 160, 200});
        gfxSetTevSwapMode(0, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
        gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_RASC, GFX_CC_HALF, GFX_CC_C0);
        gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_RASA, GFX_CA_A0, GFX_CA_ZERO);
        gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevOrder(1, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
        gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
        gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
        gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
        gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
        gfxSetTevOrder(2, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR_NULL);
        gfxSetTevColorIn(2, GFX_CC_CPREV, GFX_CC_C0, GFX_CC_HALF, GFX_CC_ZERO);
        gfxSetTevColorOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(2, GFX_CA_APREV, GFX_CA_A0, GFX_CA_RASA, GFX_CA_ZERO);
        gfxSetTevAlphaOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        const float three[3][6] = {{34.0f, 2.0f, -0.25f, 0.1f, 0.0f, 30}, {63.0f, 12.0f, -0.25f, 2.2f, 0.4f, 200},
                                   {36.0f, 30.0f, -0.25f, 0.4f, 1.8f, 120}};
        tri(three);
        // Three stages, two bilinear maps (the terrain's program): the first
        // map kept in a register, constants blended by the second map, the
        // register times that blend, doubled. Then with a negative register
        // as a constant, a subtracting, biased middle stage and both maps on
        // one coordinate.
        gfxLoadTexObj(&clampLinear.obj, GFX_TEXMAP0 + 2);
        gfxSetTevColor(GFX_TEVREG1, {200, 30, 120, 90});
        gfxSetTevKColor(GFX_KCOLOR0, {70, 180, 20, 140});
        gfxSetTevKColorSel(1, GFX_TEV_KCSEL_K0);
        gfxSetTevKAlphaSel(1, GFX_TEV_KSEL_K0_A);
        gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
        gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
        gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
        gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
        gfxSetTevOrder(1, GFX_TEXCOORD0 + 1, GFX_TEXMAP0 + 2, GFX_COLOR_NULL);
        gfxSetTevColorIn(1, GFX_CC_KONST, GFX_CC_C1, GFX_CC_TEXC, GFX_CC_ZERO);
        gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST);
        gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevColorIn(2, GFX_CC_ZERO, GFX_CC_C0, GFX_CC_CPREV, GFX_CC_ZERO);
        gfxSetTevColorOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_2, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(2, GFX_CA_ZERO, GFX_CA_A0, GFX_CA_APREV, GFX_CA_ZERO);
        gfxSetTevAlphaOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_2, true, GFX_TEVPREV);
        const float twoMaps[3][6] = {{2.0f, 1.0f, -0.15f, -0.6f, 0.1f, 0}, {30.0f, 3.0f, -0.15f, 1.7f, -0.2f, 0},
                                     {12.0f, 21.0f, -0.15f, 0.2f, 1.6f, 0}};
        tri(twoMaps);
        gfxSetTevColorS10(GFX_TEVREG1, {-300, 700, 1000, -20});
        gfxSetTevOrder(1, GFX_TEXCOORD0, GFX_TEXMAP0 + 2, GFX_COLOR_NULL);
        gfxSetTevColorIn(1, GFX_CC_C1, GFX_CC_KONST, GFX_CC_TEXC, GFX_CC_HALF);
        gfxSetTevColorOp(1, GFX_TEV_SUB, GFX_TB_ADDHALF, GFX_CS_DIVIDE_2, false, GFX_TEVREG2);
        gfxSetTevAlphaIn(1, GFX_CA_KONST, GFX_CA_A1, GFX_CA_KONST, GFX_CA_A1);
        gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_SUBHALF, GFX_CS_SCALE_4, false, GFX_TEVREG2);
        gfxSetTevColorIn(2, GFX_CC_ZERO, GFX_CC_C0, GFX_CC_C2, GFX_CC_HALF);
        gfxSetTevColorOp(2, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(2, GFX_CA_ZERO, GFX_CA_A0, GFX_CA_A2, GFX_CA_KONST);
        gfxSetTevAlphaOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, false, GFX_TEVPREV);
        const float sameCoord[3][6] = {{4.0f, 24.0f, -0.15f, 1.2f, -0.4f, 0}, {31.0f, 38.0f, -0.15f, -0.3f, 1.1f, 0},
                                       {6.0f, 39.0f, -0.15f, 2.4f, 2.0f, 0}};
        tri(sameCoord);
        gfxSetTevColorS10(GFX_TEVREG1, {0, 0, 0, 0});
        gfxSetTevColor(GFX_TEVREG0, {0, 0, 0, 0});
        gfxSetNumTevStages(2);
        gfxSetTevSwapMode(0, GFX_TEV_SWAP0, GFX_TEV_SWAP0 + 1);
        gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0 + 1, GFX_COLOR0A0);
        gfxSetTevOp(0, GFX_MODULATE);
        gfxSetTevOrder(1, GFX_TEXCOORD0 + 1, GFX_TEXMAP0, GFX_COLOR0A0);
        gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_HALF, GFX_CC_CPREV);
        gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_TEXA, GFX_CA_RASA, GFX_CA_APREV);
        gfxSetTevAlphaOp(1, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_2, true, GFX_TEVPREV);
        // Narrow: rows of one to three pixels.
        const float sliver[3][6] = {{26.2f, 3.0f, -0.3f, 0, 0, 0}, {28.9f, 36.0f, -0.3f, 1, 2, 255},
                                    {26.0f, 36.0f, -0.3f, 0, 2, 128}};
        tri(sliver);

        // Three stages, the lit material: a map's colour (or the shaded
        // colour), ambient plus the rest of the way to white by the shaded
        // colour, the two multiplied. Then with an unclamped, doubling,
        // subtracting first stage and a last stage whose alpha blends R0's
        // alpha by a constant, on the clamped map.
        gfxSetNumTevStages(3);
        gfxSetNumTexGens(1);
        gfxSetTevColor(GFX_TEVREG2, {60, 90, 30, 200});
        gfxSetTevKColor(GFX_KCOLOR0 + 1, {255, 255, 255, 170});
        gfxSetTevSwapMode(0, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
        gfxSetTevSwapMode(1, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
        gfxSetTevSwapMode(2, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
        gfxSetTevKAlphaSel(2, GFX_TEV_KSEL_K0_A + 1);
        auto litStages = [&](int input, int map, int firstOp, int firstScale, bool firstClamp, int lastAlphaC) {
            gfxSetTevOrder(0, map == GFX_TEXMAP_NULL ? GFX_TEXCOORD_NULL : GFX_TEXCOORD0, map,
                           map == GFX_TEXMAP_NULL ? GFX_COLOR0A0 : GFX_COLOR_NULL);
            gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, input);
            gfxSetTevColorOp(0, firstOp, GFX_TB_ZERO, firstScale, firstClamp, GFX_TEVPREV);
            gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, input == GFX_CC_TEXC ? GFX_CA_TEXA : GFX_CA_RASA);
            gfxSetTevAlphaOp(0, firstOp, GFX_TB_ZERO, firstScale, firstClamp, GFX_TEVPREV);
            gfxSetTevOrder(1, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
            gfxSetTevColorIn(1, GFX_CC_C2, GFX_CC_ONE, GFX_CC_RASC, GFX_CC_ZERO);
            gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
            gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_RASA, GFX_CA_A2, GFX_CA_ZERO);
            gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
            gfxSetTevOrder(2, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR_NULL);
            gfxSetTevColorIn(2, GFX_CC_ZERO, GFX_CC_C0, GFX_CC_CPREV, GFX_CC_ZERO);
            gfxSetTevColorOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
            gfxSetTevAlphaIn(2, GFX_CA_ZERO, lastAlphaC == GFX_CA_KONST ? GFX_CA_APREV : GFX_CA_A0, lastAlphaC,
                             GFX_CA_ZERO);
            gfxSetTevAlphaOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        };
        const float lit[3][6] = {{40.0f, 22.0f, -0.3f, -0.3f, 0.4f, 240}, {63.0f, 30.0f, -0.3f, 1.9f, 1.1f, 20},
                                 {44.0f, 39.0f, -0.3f, 0.6f, 2.3f, 130}};
        litStages(GFX_CC_TEXC, GFX_TEXMAP0, GFX_TEV_ADD, GFX_CS_SCALE_1, true, GFX_CA_APREV);
        tri(lit);
        const float litShaded[3][6] = {{14.0f, 2.0f, -0.3f, 0, 0, 10}, {37.0f, 9.0f, -0.3f, 0, 0, 250},
                                       {20.0f, 19.0f, -0.3f, 0, 0, 140}};
        litStages(GFX_CC_RASC, GFX_TEXMAP_NULL, GFX_TEV_ADD, GFX_CS_SCALE_1, true, GFX_CA_APREV);
        tri(litShaded);
        // The shaded colour alone through an unclamped, doubling,
        // subtracting first stage: every shade of a component looked up.
        const float litShadedOdd[3][6] = {{2.0f, 26.0f, -0.3f, 0, 0, 0}, {24.0f, 24.0f, -0.3f, 0, 0, 255},
                                          {9.0f, 39.0f, -0.3f, 0, 0, 128}};
        litStages(GFX_CC_RASC, GFX_TEXMAP_NULL, GFX_TEV_SUB, GFX_CS_SCALE_2, false, GFX_CA_KONST);
        tri(litShadedOdd);
        const float litOdd[3][6] = {{20.0f, 25.0f, -0.3f, 1.5f, -0.2f, 60}, {45.0f, 38.0f, -0.3f, -0.4f, 0.9f, 200},
                                    {18.0f, 39.5f, -0.3f, 0.8f, 1.6f, 250}};
        litStages(GFX_CC_TEXC, GFX_TEXMAP0 + 2, GFX_TEV_SUB, GFX_CS_SCALE_2, false, GFX_CA_KONST);
        tri(litOdd);
        // Three stages, the masked plant: the shaded colour tinted towards
        // white by a map on the projected coordinate, a second map times
        // that, then the result with the second map's alpha. Then with a
        // subtracting, doubling first stage and a last stage sampling the
        // first map again through a swap table.
        auto grassStages = [&](int firstOp, int firstScale, bool firstClamp, int lastMap, int lastCoord, int lastSwap) {
            gfxSetNumTexGens(2);
            gfxSetTevSwapMode(0, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
            gfxSetTevOrder(0, GFX_TEXCOORD0 + 1, GFX_TEXMAP0, GFX_COLOR0A0);
            gfxSetTevColorIn(0, GFX_CC_RASC, GFX_CC_ONE, GFX_CC_TEXC, GFX_CC_ZERO);
            gfxSetTevColorOp(0, firstOp, GFX_TB_ZERO, firstScale, firstClamp, GFX_TEVREG0);
            gfxSetTevAlphaIn(0, GFX_CA_RASA, GFX_CA_KONST, GFX_CA_TEXA, GFX_CA_ZERO);
            gfxSetTevAlphaOp(0, firstOp, GFX_TB_ZERO, firstScale, firstClamp, GFX_TEVREG0);
            gfxSetTevOrder(1, GFX_TEXCOORD0, GFX_TEXMAP0 + 2, GFX_COLOR_NULL);
            gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_C0, GFX_CC_TEXC, GFX_CC_ZERO);
            gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
            gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO);
            gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
            gfxSetTevSwapMode(2, GFX_TEV_SWAP0, lastSwap);
            gfxSetTevOrder(2, lastCoord, lastMap, GFX_COLOR_NULL);
            gfxSetTevColorIn(2, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_CPREV);
            gfxSetTevColorOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
            gfxSetTevAlphaIn(2, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_A0, GFX_CA_TEXA);
            gfxSetTevAlphaOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        };
        const float grass[3][6] = {{3.0f, 3.0f, -0.28f, -0.2f, 0.3f, 200}, {30.0f, 8.0f, -0.28f, 1.8f, -0.1f, 40},
                                   {10.0f, 37.0f, -0.28f, 0.5f, 2.1f, 120}};
        grassStages(GFX_TEV_ADD, GFX_CS_SCALE_1, true, GFX_TEXMAP0 + 2, GFX_TEXCOORD0, GFX_TEV_SWAP0);
        tri(grass);
        const float grassOdd[3][6] = {{33.0f, 14.0f, -0.28f, 1.1f, 0.2f, 90}, {62.0f, 25.0f, -0.28f, -0.6f, 1.3f, 250},
                                      {37.0f, 39.0f, -0.28f, 0.9f, 0.4f, 15}};
        grassStages(GFX_TEV_SUB, GFX_CS_SCALE_2, false, GFX_TEXMAP0, GFX_TEXCOORD0 + 1, GFX_TEV_SWAP0 + 1);
        tri(grassOdd);
        // A blade whose box is under eight pixels wide: its rows' covered
        // pixels are found eight columns at a time.
        const float blade[3][6] = {{52.3f, 1.2f, -0.27f, 0.1f, 0.2f, 220}, {57.6f, 38.7f, -0.27f, 1.3f, 2.2f, 30},
                                   {55.1f, 30.2f, -0.27f, 0.7f, 1.1f, 140}};
        // Its alpha bounds on their own: its rows found together must
        // bound it as row by row.
        gfxResetAlphaBounds();
        tri(blade);
        res.blade[0] = gfxGetAlphaBounds(&res.blade[1], &res.blade[2], &res.blade[3], &res.blade[4]);
        gfxSetTevSwapMode(2, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
        gfxSetNumTexGens(1);
        litStages(GFX_CC_TEXC, GFX_TEXMAP0 + 2, GFX_TEV_SUB, GFX_CS_SCALE_2, false, GFX_CA_KONST);
        gfxSetTevColor(GFX_TEVREG2, {0, 0, 0, 0});

        // Perspective: 1/w, the shaded colour and the coordinates vary.
        gfxSetNumTevStages(1);
        gfxSetNumTexGens(1);
        gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
        gfxSetTevSwapMode(0, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
        gfxMtx44 p;
        gfxMtxPerspective(p, 60.0f, float(w) / float(h), 0.5f, 20.0f);
        gfxSetProjection(p, GFX_PERSPECTIVE);
        const float far[3][6] = {{-1.5f, 1.0f, -2.0f, 0, 0, 20}, {2.5f, 0.5f, -6.0f, 2, 0, 240},
                                 {0.0f, -1.2f, -3.0f, 1, 2, 130}};
        tri(far);
        gfxGetStats(&after);

        res.stats = {after.primitives - before.primitives, after.vertices - before.vertices,
                     after.rasterised - before.rasterised, after.shaded - before.shaded, after.written - before.written};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                res.pixels.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
                res.pixels.push_back(gfxPeekZ(x, y));
            }
        gfxi::setSpanShading(was);
        gfxi::setWideKernels(wasWide);
        return res;
    };
    for (int pf : formats)
        for (const Blend& b : blends)
            for (const Switches& sw : switches)
            {
                // Spans with the processor's widest kernels and with the
                // baseline ones, each against pixel pairs.
                const Result pairs = draw(pf, b, sw, false, true);
                for (bool wide : {true, false})
                {
                    const Result spans = draw(pf, b, sw, true, wide);
                    SCOPED_TRACE(testing::Message() << "format " << pf << " blend " << b.mode << "/" << b.src << "/"
                                                    << b.dst << "/" << b.op << " dither " << sw.dither << " z func "
                                                    << sw.zFunc << " alpha " << sw.alphaComp << " wide " << wide);
                    EXPECT_GT(spans.stats.written, 0u);
                    EXPECT_EQ(spans.stats.rasterised, pairs.stats.rasterised);
                    EXPECT_EQ(spans.stats.shaded, pairs.stats.shaded);
                    EXPECT_EQ(spans.stats.written, pairs.stats.written);
                    for (int k = 0; k < 5; ++k)
                        EXPECT_EQ(spans.blade[k], pairs.blade[k]) << "blade alpha bounds " << k;
                    ASSERT_EQ(spans.pixels.size(), pairs.pixels.size());
                    for (size_t i = 0; i < spans.pixels.size(); ++i)
                        ASSERT_EQ(spans.pixels[i], pairs.pixels[i])
                            << "pixel " << (i / 2) % w << "," << (i / 2) / w << (i % 2 ? " depth" : " colour");
                }
            }
}

// Runs that end at the frame buffer's last column, where a span cannot read
// the pixels after the run (nor write them back: the next row starts
// there): the lit material (a fixed program's kernel, over a map or over the
// rasterised colour) over a depth and alpha test, replacing the pixels or
// blended over them by its alpha, spans against pixel pairs, in the formats
// whose spans go eight pixels a step.
TEST(GfxPipeline, SpansAtTheRowEndMatchPixelPairs)
{
    const int w = 640, h = 12;
    const std::vector<Rgba> img = gradientImage(16, 16);
    Texture map = makeRgba8(img, 16, 16, GFX_REPEAT, GFX_LINEAR);
    // mapped: the first stage reads the map, else the rasterised colour
    // (the program's results looked up per component).
    auto draw = [&](int pf, bool blended, bool mapped, bool spans) {
        const bool was = gfxi::setSpanShading(spans);
        const bool wasWide = gfxi::setWideKernels(true);
        beginScene(w, h, {10, 20, 30, 40});
        gfxSetPixelFormat(pf, GFX_ZC_LINEAR);
        gfxSetDither(true);
        gfxSetZMode(true, GFX_ALWAYS, true);
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(560, 0, -0.1f), gfxColor4u8(250, 0, 120, 0);
        gfxPosition3f32(float(w), 0, -0.6f), gfxColor4u8(0, 250, 30, 255);
        gfxPosition3f32(float(w), float(h), -0.2f), gfxColor4u8(90, 40, 250, 128);
        gfxPosition3f32(560, float(h), -0.5f), gfxColor4u8(30, 200, 0, 60);
        gfxEnd();
        gfxSetZMode(true, GFX_LEQUAL, true);
        gfxSetAlphaCompare(GFX_GREATER, 100, GFX_AOP_AND, GFX_ALWAYS, 0);
        useStdFormat(true);
        gfxLoadTexObj(&map.obj, GFX_TEXMAP0);
        gfxSetNumTexGens(1);
        gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
        gfxSetNumTevStages(3);
        gfxSetTevColor(GFX_TEVREG2, {60, 90, 30, 200});
        if (blended)
            gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
        if (mapped)
            gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
        else
            gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, mapped ? GFX_CC_TEXC : GFX_CC_RASC);
        gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, mapped ? GFX_CA_TEXA : GFX_CA_RASA);
        gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevOrder(1, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
        gfxSetTevColorIn(1, GFX_CC_C2, GFX_CC_ONE, GFX_CC_RASC, GFX_CC_ZERO);
        gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
        gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_RASA, GFX_CA_A2, GFX_CA_ZERO);
        gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
        gfxSetTevOrder(2, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR_NULL);
        gfxSetTevColorIn(2, GFX_CC_ZERO, GFX_CC_C0, GFX_CC_CPREV, GFX_CC_ZERO);
        gfxSetTevColorOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(2, GFX_CA_ZERO, GFX_CA_A0, GFX_CA_APREV, GFX_CA_ZERO);
        gfxSetTevAlphaOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        // Rows starting at every column of the last sixteen and more, each
        // cut by the right edge.
        const float v[3][6] = {{586.0f, 0.2f, -0.3f, -0.3f, 0.4f, 240}, {700.0f, 1.0f, -0.4f, 3.9f, 1.1f, 20},
                               {639.5f, 11.8f, -0.35f, 0.6f, 2.3f, 130}};
        gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3);
        for (int i = 0; i < 3; ++i)
        {
            const uint8_t c = uint8_t(v[i][5]);
            gfxPosition3f32(v[i][0], v[i][1], v[i][2]), gfxColor4u8(c, uint8_t(255 - c), 90, uint8_t(c / 2 + 60));
            gfxTexCoord2f32(v[i][3], v[i][4]);
        }
        gfxEnd();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                pixels.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
                pixels.push_back(gfxPeekZ(x, y));
            }
        gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
        gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
        gfxi::setSpanShading(was);
        gfxi::setWideKernels(wasWide);
        return pixels;
    };
    for (int pf : {GFX_PF_RGBA6_Z24, GFX_PF_RGB8_Z24})
        for (bool blended : {false, true})
            for (bool mapped : {true, false})
            {
                const std::vector<uint32_t> spans = draw(pf, blended, mapped, true);
                const std::vector<uint32_t> pairs = draw(pf, blended, mapped, false);
                ASSERT_EQ(spans.size(), pairs.size());
                for (size_t i = 0; i < spans.size(); ++i)
                    ASSERT_EQ(spans[i], pairs[i]) << "format " << pf << (blended ? ", blended" : "")
                                                  << (mapped ? ", mapped" : "") << ", pixel " << (i / 2) % w << ","
                                                  << (i / 2) / w << (i % 2 ? " depth" : " colour");
            }
}

// A small wrapping map stretched so that its last texel is read only where
// a pixel's two texels wrap round (the last, then the first): the rows and
// columns path blends that texel down too, rather than reading what an
// earlier picture of another map left there.
TEST(GfxPipeline, WrappedStretchedMapsReadTheirLastTexel)
{
    const int w = 64, h = 8;
    const std::vector<Rgba> first = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255}, {250, 250, 20, 255}};
    const std::vector<Rgba> other = {{0, 0, 0, 255}, {90, 90, 90, 255}, {40, 40, 40, 255}, {0, 120, 255, 255}};
    std::vector<Rgba> img, earlier;
    for (int row = 0; row < 4; ++row)
    {
        img.insert(img.end(), first.begin(), first.end());
        earlier.insert(earlier.end(), other.begin(), other.end());
    }
    auto draw = [&](bool spans) {
        const bool was = gfxi::setSpanShading(spans);
        beginScene(w, h);
        gfxSetZMode(false, GFX_ALWAYS, false);
        useStdFormat(true);
        useTextureStage(GFX_REPLACE);
        Texture before = makeRgba8(earlier, 4, 4, GFX_REPEAT, GFX_LINEAR);
        Texture map = makeRgba8(img, 4, 4, GFX_REPEAT, GFX_LINEAR);
        gfxLoadTexObj(&before.obj, GFX_TEXMAP0);
        texQuad(0, 0, float(w), float(h), 0, 0, 1, 1);
        gfxLoadTexObj(&map.obj, GFX_TEXMAP0);
        texQuad(0, 0, float(w), float(h), -0.1f, 0, 0.5f, 1);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                pixels.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16);
            }
        gfxi::setSpanShading(was);
        return pixels;
    };
    const std::vector<uint32_t> rows = draw(true), pairs = draw(false);
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], pairs[i]) << "pixel " << i % w << "," << i / w;
}

// Pictures whose programs are read as tables, taking turns with more
// programs than the path keeps tables of (each tint its own tables: the
// vertex colour is the same at every corner), some coming back while theirs
// are kept, others after theirs made way: each strip has the bytes pixel
// pairs give it.
TEST(GfxPipeline, StretchedPicturesTakingTurnsKeepTheirOwnTables)
{
    const int strip = 8, h = 32;
    const int order[] = {0, 1, 0, 2, 3, 4, 5, 0, 1, 5, 2, 4, 4, 6, 3};
    const int n = int(sizeof(order) / sizeof(order[0])), w = n * strip;
    const std::vector<Rgba> img = gradientImage(16, 12);
    auto draw = [&](bool spans) {
        const bool was = gfxi::setSpanShading(spans);
        beginScene(w, h, {10, 20, 30, 40});
        gfxSetZMode(false, GFX_ALWAYS, false);
        useStdFormat(true);
        useTextureStage(GFX_MODULATE);
        gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
        Texture map = makeRgba8(img, 16, 12, GFX_CLAMP, GFX_LINEAR);
        gfxLoadTexObj(&map.obj, GFX_TEXMAP0);
        for (int i = 0; i < n; ++i)
        {
            const int t = order[i];
            const Rgba tint = {uint8_t(255 - 30 * t), uint8_t(40 + 35 * t), uint8_t(90 + 20 * t), uint8_t(255 - 25 * t)};
            texQuad(float(i * strip), 0, float((i + 1) * strip), float(h), 0.1f, 0.05f, 0.9f, 0.95f, tint);
        }
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                pixels.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
            }
        gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
        gfxi::setSpanShading(was);
        return pixels;
    };
    const std::vector<uint32_t> rows = draw(true), pairs = draw(false);
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], pairs[i]) << "strip " << (i % w) / strip << ", pixel " << i % w << "," << i / w;
}

// Textures stretched over screen-aligned quads and triangles (s along the
// rows, t down the columns: the 2-D passes of a frame's post-process and the
// screens' pictures) are sampled along rows and columns; the bytes and counts
// are those of pixel pairs for every kind of map, programs read as tables or
// not, eight taps, pictures tinted by a vertex colour the same at every
// corner (or not), under a depth test that always passes, each blend kind
// the passes use and the frame formats; maps with a clear band across them
// too, blended by alpha.
TEST(GfxPipeline, StretchedTexturesMatchPixelPairs)
{
    const int w = 64, h = 48;
    const std::vector<Rgba> img = gradientImage(16, 12);
    struct Map
    {
        int wrap, filter;
    };
    const Map maps[] = {{GFX_CLAMP, GFX_LINEAR}, {GFX_REPEAT, GFX_LINEAR}, {GFX_CLAMP, GFX_NEAR}, {GFX_REPEAT, GFX_NEAR}};
    enum Program
    {
        Copy, // the sample, its alpha: tables that are the sample itself
        Bright, // the sample less a constant, alpha zero: a table per component
        AlphaAsColour, // the sample's alpha read as colour: stage by stage
        EightTaps, // the sum of eight weighed taps
        // Three stages (the map; the lighting, ambient plus the rest times
        // the vertex colour; the two multiplied), the vertex colour the same
        // at every corner: tables over the whole program.
        Lit,
        // The map's alpha times the vertex colour, the same at every corner:
        // stage by stage, the colour loaded once.
        AlphaTint,
        // The map times a vertex colour that differs at the corners: not
        // sampled along rows and columns.
        Shaded,
        // The sample's colour, its alpha raised by a constant: a table
        // whose alpha for a clear texel is not zero.
        Raised,
    };
    struct Blend
    {
        int mode, src, dst;
    };
    const Blend blends[] = {{GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO},
                            {GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR},
                            {GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA}};
    // What else the write does (a picture of alpha zero blended by it leaves
    // the frame as it was only where nothing else changes a pixel).
    enum Write
    {
        Plain,
        ConstantAlpha, // a constant destination alpha
        AlphaTest, // alpha must be above zero
        Pixels565, // the 16-bit format, over pixels drawn in the 8-bit one
    };
    // The same map with a clear band across it (colour kept, alpha 0): the
    // rows that read only clear texels, blended by alpha, leave the frame
    // as it was where nothing else changes a pixel.
    std::vector<Rgba> banded = img;
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            banded[size_t(y) * 16 + x].a = 0;
    auto draw = [&](const Map& m, Program prog, const Blend& b, int pf, bool dither, Write wr, bool band,
                    bool spans) {
        const bool was = gfxi::setSpanShading(spans);
        beginScene(w, h, {10, 20, 30, 40});
        gfxSetPixelFormat(pf, GFX_ZC_LINEAR);
        gfxSetDither(dither);
        // A background with every component varying.
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(0, 0, 0), gfxColor4u8(250, 0, 120, 0);
        gfxPosition3f32(float(w), 0, 0), gfxColor4u8(0, 250, 30, 255);
        gfxPosition3f32(float(w), float(h), 0), gfxColor4u8(90, 40, 250, 128);
        gfxPosition3f32(0, float(h), 0), gfxColor4u8(30, 200, 0, 60);
        gfxEnd();
        if (wr == Pixels565)
            gfxSetPixelFormat(GFX_PF_RGB565_Z16, GFX_ZC_LINEAR);
        gfxSetDstAlpha(wr == ConstantAlpha, 77);
        if (wr == AlphaTest)
            gfxSetAlphaCompare(GFX_GREATER, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
        Texture tex = makeRgba8(band ? banded : img, 16, 12, m.wrap, m.filter);
        gfxLoadTexObj(&tex.obj, GFX_TEXMAP0);
        const bool tinted = prog == Lit || prog == AlphaTint || prog == Shaded;
        // The pictures draw under a depth test that always passes.
        gfxSetZMode(tinted, GFX_ALWAYS, false);
        gfxSetAlphaUpdate(true);
        gfxSetBlendMode(b.mode, b.src, b.dst, GFX_LO_COPY);
        gfxSetTevKColor(GFX_KCOLOR0, gfxColor{80, 60, 40, 40});
        const int taps = prog == EightTaps ? 8 : 1;
        gfxSetNumTevStages(uint32_t(prog == Lit ? 3 : taps));
        gfxSetNumTexGens(uint32_t(taps));
        for (int i = 0; i < taps; ++i)
        {
            const uint32_t st = uint32_t(i);
            gfxSetTexCoordGen(st, GFX_TG_MTX2x4, GFX_TG_TEX0 + i, GFX_IDENTITY, false, GFX_PTIDENTITY);
            gfxSetTevOrder(st, st, GFX_TEXMAP0, GFX_COLOR_NULL);
            gfxSetTevSwapMode(st, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
            gfxSetTevKColorSel(st, prog == EightTaps ? GFX_TEV_KSEL_K0_A : GFX_TEV_KCSEL_K0);
            gfxSetTevKAlphaSel(st, GFX_TEV_KSEL_K0_A);
            gfxSetTevColorOp(st, prog == Bright ? GFX_TEV_SUB : GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true,
                             GFX_TEVPREV);
            gfxSetTevAlphaOp(st, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
            switch (prog)
            {
            case Copy:
                gfxSetTevColorIn(st, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
                gfxSetTevAlphaIn(st, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
                break;
            case Bright:
                gfxSetTevColorIn(st, GFX_CC_ZERO, GFX_CC_ONE, GFX_CC_KONST, GFX_CC_TEXC);
                gfxSetTevAlphaIn(st, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO);
                break;
            case AlphaAsColour:
                gfxSetTevColorIn(st, GFX_CC_TEXC, GFX_CC_KONST, GFX_CC_TEXA, GFX_CC_ZERO);
                gfxSetTevAlphaIn(st, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST);
                break;
            case EightTaps:
                gfxSetTevColorIn(st, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, i == 0 ? GFX_CC_ZERO : GFX_CC_CPREV);
                gfxSetTevAlphaIn(st, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST);
                break;
            case Lit:
                gfxSetTevOrder(st, st, GFX_TEXMAP0, GFX_COLOR_NULL);
                gfxSetTevColorIn(st, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
                gfxSetTevAlphaIn(st, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
                gfxSetTevColorOp(st, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
                gfxSetTevAlphaOp(st, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG0);
                // The lighting: ambient (the constant) + (1 - ambient) x the
                // vertex colour, into register 1.
                gfxSetTevOrder(1, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
                gfxSetTevKColorSel(1, GFX_TEV_KCSEL_K0);
                gfxSetTevKAlphaSel(1, GFX_TEV_KSEL_K0_A);
                gfxSetTevColorIn(1, GFX_CC_KONST, GFX_CC_ONE, GFX_CC_RASC, GFX_CC_ZERO);
                gfxSetTevAlphaIn(1, GFX_CA_KONST, GFX_CA_ZERO, GFX_CA_RASA, GFX_CA_ZERO);
                gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG1);
                gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVREG1);
                // Register 1 times register 0.
                gfxSetTevOrder(2, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR_NULL);
                gfxSetTevColorIn(2, GFX_CC_ZERO, GFX_CC_C1, GFX_CC_C0, GFX_CC_ZERO);
                gfxSetTevAlphaIn(2, GFX_CA_ZERO, GFX_CA_A1, GFX_CA_A0, GFX_CA_ZERO);
                gfxSetTevColorOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
                gfxSetTevAlphaOp(2, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
                break;
            case Raised:
                gfxSetTevColorIn(st, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
                gfxSetTevAlphaIn(st, GFX_CA_KONST, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
                break;
            case AlphaTint:
            case Shaded:
                gfxSetTevOrder(st, st, GFX_TEXMAP0, GFX_COLOR0A0);
                gfxSetTevColorIn(st, GFX_CC_ZERO, prog == AlphaTint ? GFX_CC_TEXA : GFX_CC_TEXC, GFX_CC_RASC,
                                 GFX_CC_ZERO);
                gfxSetTevAlphaIn(st, GFX_CA_ZERO, GFX_CA_TEXA, GFX_CA_RASA, GFX_CA_ZERO);
                break;
            }
        }
        gfxClearVtxDesc();
        gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XY, GFX_F32, 0);
        if (tinted)
        {
            gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
            gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
        }
        for (int i = 0; i < taps; ++i)
        {
            gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0 + i), GFX_DIRECT);
            gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0 + i), GFX_TEX_ST, GFX_F32, 0);
        }
        // The vertex colour at corner v, where the program reads one; a
        // second quad's differs from the first's, the program staying the
        // same.
        const auto colour = [&](int v, bool second) {
            if (!tinted)
                return;
            if (prog == Shaded)
                gfxColor4u8(uint8_t(200 - 40 * v), uint8_t(150 + 30 * v), 90, uint8_t(180 - 20 * v));
            else if (second)
                gfxColor4u8(90, 230, 40, 120);
            else
                gfxColor4u8(200, 150, 90, 180);
        };
        gfxStats before, after;
        gfxGetStats(&before);
        gfxResetAlphaBounds();
        // A quad off the pixel grid, its coordinates past the map's edges
        // (a tinted picture: a second one of another colour over it), then a
        // triangle over it whose s and t still follow x and y alone.
        const float qx[4] = {3.3f, 60.7f, 60.7f, 3.3f}, qy[4] = {2.6f, 2.6f, 45.2f, 45.2f};
        const float qs[4] = {-0.3f, 1.4f, 1.4f, -0.3f}, qt[4] = {-0.2f, -0.2f, 1.1f, 1.1f};
        for (int n = 0; n < (tinted ? 2 : 1); ++n)
        {
            gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
            for (int v = 0; v < 4; ++v)
            {
                const float scale = n ? 0.5f : 1.0f;
                gfxPosition2f32(qx[v] * scale + 8.0f * float(n), qy[v] * scale + 9.0f * float(n));
                colour(v, n == 1);
                for (int i = 0; i < taps; ++i)
                    gfxTexCoord2f32(qs[v] + 0.03f * float(i), qt[v] - 0.02f * float(i));
            }
            gfxEnd();
        }
        const float tx[3] = {10.5f, 58.0f, 20.0f}, ty[3] = {5.0f, 30.0f, 44.0f};
        gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3);
        for (int v = 0; v < 3; ++v)
        {
            gfxPosition2f32(tx[v], ty[v]);
            colour(v, true);
            for (int i = 0; i < taps; ++i)
                gfxTexCoord2f32(tx[v] / 40.0f, ty[v] / 30.0f - 0.5f);
        }
        gfxEnd();
        gfxGetStats(&after);
        int bounds[4] = {};
        const bool anyBounds = gfxGetAlphaBounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
        gfxi::setSpanShading(was);
        // Read back in the 8-bit format, where bits a 16-bit write drops show.
        if (wr == Pixels565)
            gfxSetPixelFormat(GFX_PF_RGB8_Z24, GFX_ZC_LINEAR);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                pixels.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
            }
        pixels.push_back(uint32_t(after.rasterised - before.rasterised));
        pixels.push_back(uint32_t(after.shaded - before.shaded));
        pixels.push_back(uint32_t(anyBounds));
        for (int b : bounds)
            pixels.push_back(uint32_t(b));
        pixels.push_back(uint32_t(after.rasterised - before.rasterised));
        pixels.push_back(uint32_t(after.shaded - before.shaded));
        pixels.push_back(uint32_t(after.written - before.written));
        return pixels;
    };
    auto compare = [&](const Map& m, Program prog, const Blend& b, int pf, bool dither, Write wr, bool band = false) {
        SCOPED_TRACE(testing::Message() << "wrap " << m.wrap << " filter " << m.filter << " program " << prog
                                        << " blend " << b.src << "/" << b.dst << " format " << pf << " dither "
                                        << dither << " write " << wr << (band ? " banded" : ""));
        const std::vector<uint32_t> spans = draw(m, prog, b, pf, dither, wr, band, true);
        const std::vector<uint32_t> pairs = draw(m, prog, b, pf, dither, wr, band, false);
        ASSERT_EQ(spans.size(), pairs.size());
        // Something written (where alpha is tested, something covered).
        EXPECT_GT(wr == AlphaTest ? spans[spans.size() - 3] : spans.back(), 0u);
        for (size_t i = 0; i < spans.size(); ++i)
            ASSERT_EQ(spans[i], pairs[i]) << (i < size_t(w * h) ? "pixel " : "count ") << i % w << "," << i / w;
    };
    const Blend& byAlpha = blends[2];
    for (const Map& m : maps)
        for (Program prog : {Copy, Bright, AlphaAsColour, EightTaps, Lit, AlphaTint, Shaded, Raised})
        {
            // Blends over 6-bit colour both dithered and not (the bloom's
            // screen pass is not).
            for (const Blend& b : blends)
                for (int pf : {GFX_PF_RGBA6_Z24, GFX_PF_RGB8_Z24})
                    for (bool dither : {true, false})
                        if (!dither || (pf == GFX_PF_RGBA6_Z24 && b.mode == GFX_BM_BLEND))
                            compare(m, prog, b, pf, dither, Plain);
            for (bool band : {false, true})
            {
                compare(m, prog, byAlpha, GFX_PF_RGBA6_Z24, false, ConstantAlpha, band);
                compare(m, prog, byAlpha, GFX_PF_RGBA6_Z24, false, AlphaTest, band);
                compare(m, prog, byAlpha, GFX_PF_RGB8_Z24, false, Pixels565, band);
            }
            for (int pf : {GFX_PF_RGBA6_Z24, GFX_PF_RGB8_Z24})
                for (bool dither : {true, false})
                    if (!dither || pf == GFX_PF_RGBA6_Z24)
                        compare(m, prog, byAlpha, pf, dither, Plain, true);
        }
}

// A flat rectangle sent as a quad, a four-vertex strip or fan is drawn as one
// rectangle; sent as a list of two triangles it is drawn triangle by
// triangle. Both cover the same pixels (corners on, between and off pixel
// centres, either winding, partly outside the scissor), with the same
// counts and alpha bounds; a quad that is not an axis-aligned rectangle, or
// whose colour varies, is drawn as its triangles.
TEST(GfxPipeline, RectanglesCoverWhatTheirTrianglesCover)
{
    struct Rect
    {
        float x0, y0, x1, y1;
    };
    const Rect rects[] = {
        {3, 2, 61, 22}, {3.5f, 2.5f, 60.5f, 21.5f}, {3.3f, 1.7f, 60.8f, 22.2f}, {60.9f, 21.9f, 3.1f, 2.05f},
        {-5, -3, 20, 30}, {10.25f, 4, 10.75f, 9}, {0, 0, 64, 24},
    };
    const int w = 64, h = 24;
    struct Result
    {
        std::vector<uint32_t> pixels;
        gfxStats stats;
        int bounds[4];
        bool any;
    };
    // kind 0: a list of two triangles; 1 quad; 2 strip; 3 fan.
    auto draw = [&](const Rect& r, int kind, bool skew, bool shade) {
        beginScene(w, h, {10, 20, 30, 0});
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
        gfxSetCullMode(GFX_CULL_NONE);
        gfxSetScissor(1, 1, 62, 22);
        gfxSetAlphaUpdate(true);
        gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
        gfxResetAlphaBounds();
        gfxStats before, after;
        gfxGetStats(&before);
        const float dx = skew ? 0.75f : 0.0f;
        const float corner[4][2] = {{r.x0, r.y0}, {r.x1 + dx, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
        const uint8_t red[4] = {200, 200, shade ? uint8_t(90) : uint8_t(200), 200};
        auto vertex = [&](int i) {
            gfxPosition3f32(corner[i][0], corner[i][1], 0), gfxColor4u8(red[i], 90, 30, 150);
        };
        static const int kOrder[4][6] = {{0, 1, 2, 0, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 1, 2, 3}};
        static const gfxPrimitive kPrim[4] = {GFX_TRIANGLES, GFX_QUADS, GFX_TRIANGLESTRIP, GFX_TRIANGLEFAN};
        const int n = kind == 0 ? 6 : 4;
        gfxBegin(kPrim[kind], GFX_VTXFMT0, uint32_t(n));
        for (int i = 0; i < n; ++i)
            vertex(kOrder[kind][i]);
        gfxEnd();
        gfxGetStats(&after);
        Result res;
        res.stats = {after.primitives - before.primitives, after.vertices - before.vertices,
                     after.rasterised - before.rasterised, after.shaded - before.shaded, after.written - before.written};
        res.any = gfxGetAlphaBounds(&res.bounds[0], &res.bounds[1], &res.bounds[2], &res.bounds[3]);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const gfxColor p = gfxPeekColor(x, y);
                res.pixels.push_back(uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(p.a) << 24);
            }
        return res;
    };
    for (const Rect& r : rects)
        for (int variant = 0; variant < 3; ++variant)
        {
            const bool skew = variant == 1, shade = variant == 2;
            const Result tris = draw(r, 0, skew, shade);
            EXPECT_GT(tris.stats.rasterised, 0u);
            for (int kind = 1; kind < 4; ++kind)
            {
                // The strip splits along the other diagonal: the same pixels,
                // but shading that varies is interpolated otherwise.
                if (kind == 2 && shade)
                    continue;
                const Result one = draw(r, kind, skew, shade);
                SCOPED_TRACE(testing::Message() << "rectangle " << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1
                                                << " kind " << kind << " variant " << variant);
                EXPECT_EQ(one.pixels, tris.pixels);
                EXPECT_EQ(one.stats.rasterised, tris.stats.rasterised);
                EXPECT_EQ(one.stats.shaded, tris.stats.shaded);
                EXPECT_EQ(one.stats.written, tris.stats.written);
                ASSERT_EQ(one.any, tris.any);
                for (int k = 0; k < 4 && one.any; ++k)
                    EXPECT_EQ(one.bounds[k], tris.bounds[k]);
            }
        }
}

TEST(GfxPipeline, StreamErrorsAreFatal)
{
    beginScene();
    useStdFormat(false);
    EXPECT_FATAL(
        {
            gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3);
            gfxPosition3f32(0, 0, 0);
            gfxEnd();
        },
        "gfxEnd: 12 bytes of vertex data sent, the vertex format needs 48");
    EXPECT_FATAL(gfxBegin(gfxPrimitive(0x88), GFX_VTXFMT0, 3), "gfxBegin: invalid primitive 0x88");
    EXPECT_FATAL(gfxSetNumTevStages(0), "gfxSetNumTevStages: invalid count 0");
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX8);
    gfxSetArray(GFX_VA_POS, nullptr, 12, GFX_BE);
    EXPECT_FATAL(
        {
            gfxBegin(GFX_POINTS, GFX_VTXFMT0, 1);
            gfxPosition1x8(0);
            gfxEnd();
        },
        "gfx: attribute 9 is indexed but has no array");
}

// The fatal-error screen's drawing, step by step on this layer: a 1024x16
// RGBA8 font texture, a dark blue clear, an orthographic projection in pixel
// units, one stage taking colour and alpha from the texture, alpha blending
// and glyph quads twice the font's size.
TEST(GfxPipeline, PanicScreenFrame)
{
    extern const unsigned char font8x16x128[128 * 16];
    beginScene(640, 480, {0, 0, 127, 255});
    // The frame buffer keeps its bits across a format change: clear again.
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxCopyDisp(nullptr, true);
    std::vector<Rgba> img(1024 * 16);
    for (int gl = 0; gl < 128; ++gl)
        for (int r = 0; r < 16; ++r)
            for (int b = 0; b < 8; ++b)
                img[size_t(r) * 1024 + gl * 8 + b] =
                    (font8x16x128[16 * gl + r] & (0x80 >> b)) ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    std::vector<uint8_t> font = encodeTexture(GFX_TF_RGBA8, img, 1024, 16);
    gfxTexObj obj;
    gfxInitTexObj(&obj, font.data(), 1024, 16, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxLoadTexObj(&obj, GFX_TEXMAP0);
    gfxMtx44 p;
    gfxMtxOrtho(p, -0.5f, 479.5f, -0.5f, 639.5f, -1, 1);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
    gfxSetFog(GFX_FOG_NONE, 0, 1, 0.1f, 1, {0, 0, 0, 0});
    gfxSetCullMode(GFX_CULL_NONE);
    useStdFormat(true);
    gfxSetNumTexGens(1);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
    gfxSetTevOp(0, GFX_REPLACE);
    auto text = [](const char* s, int col, int row) {
        for (; *s; ++s)
        {
            unsigned char ch = static_cast<unsigned char>(*s);
            if (ch == '\n')
            {
                col = 0, ++row;
                continue;
            }
            if (col > 33)
                col = 0, ++row;
            if (ch >= 0x21 && ch <= 0x7F)
            {
                float x0 = float(16 * (col + 3)), y0 = float(32 * row);
                float u0 = float(ch) / 128.0f, u1 = float(ch + 1) / 128.0f;
                gfxBegin(GFX_TRIANGLESTRIP, GFX_VTXFMT0, 4);
                gfxPosition3f32(x0, y0, 0), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(u0, 0);
                gfxPosition3f32(x0 + 16, y0, 0), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(u1, 0);
                gfxPosition3f32(x0, y0 + 32, 0), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(u0, 1);
                gfxPosition3f32(x0 + 16, y0 + 32, 0), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(u1, 1);
                gfxEnd();
            }
            ++col;
        }
    };
    text("panic...", 8, 2);
    text("Error opening \"levels/x.ar\": file not found.\nAt 0x1F, 42 items (a-z, 0-9).", 0, 5);
    EXPECT_MATCHES_REFERENCE("panic", 640, 288);
}

namespace {

// Whether clip position p is not finite or lies outside some clipping
// plane, each plane's distance worked out and compared with zero as the
// clipper does.
bool outsideByDistances(const float p[4])
{
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(p[k]))
            return true;
    const float G = 4.0f;
    const float d[7] = {p[2] + p[3], -p[2], G * p[3] - p[0], G * p[3] + p[0], G * p[3] - p[1], G * p[3] + p[1],
                        p[3] - 1e-6f};
    for (float x : d)
        if (x < 0.0f)
            return true;
    return false;
}

} // namespace

// A vertex's place (inside every clipping plane or not) compares the terms
// of each distance where the clipper works the distance out: the two agree
// on and around every plane, with signed zeros, subnormals, a guard band
// that overflows and corners past the largest float.
TEST(GfxPipeline, VertexPlacesAgreeWithThePlaneDistances)
{
    const float big = 3.0e38f, tiny = 1.0e-44f, eps = 1.0e-6f;
    const float w[] = {1.0f, 0.5f, 2.0f, 1e-6f, std::nextafter(1e-6f, 0.0f), std::nextafter(1e-6f, 1.0f), 0.0f, -0.0f,
                       -1.0f, big, -big, tiny, 1.0e-30f, 3.0f};
    std::vector<float> edge;
    for (float ww : w)
        for (float k : {4.0f, -4.0f, 1.0f, -1.0f})
        {
            const float b = k * ww;
            edge.insert(edge.end(), {b, std::nextafter(b, big), std::nextafter(b, -big)});
        }
    edge.insert(edge.end(), {0.0f, -0.0f, tiny, -tiny, eps, -eps, big, -big, 123.25f, -7.5f});
    uint32_t seed = 7;
    const auto pick = [&](const std::vector<float>& from) {
        seed = seed * 1664525u + 1013904223u;
        return from[(seed >> 8) % from.size()];
    };
    const std::vector<float> ws(std::begin(w), std::end(w));
    int checked = 0, inside = 0;
    for (int n = 0; n < 200000; ++n)
    {
        gfxi::ClipVertex v = {};
        v.pos[3] = pick(ws);
        v.pos[0] = pick(edge), v.pos[1] = pick(edge);
        // z on the near and far planes' edges too: -w and 0.
        const float zs[] = {-v.pos[3], std::nextafter(-v.pos[3], big), std::nextafter(-v.pos[3], -big), 0.0f, -0.0f,
                            tiny, -tiny, pick(edge)};
        v.pos[2] = zs[(seed >> 3) % 8];
        gfxi::VertexPlace place;
        gfxi::placeVertex(v, place);
        const bool expected = outsideByDistances(v.pos);
        ASSERT_EQ(place.outside != 0, expected)
            << v.pos[0] << " " << v.pos[1] << " " << v.pos[2] << " " << v.pos[3];
        ++checked;
        inside += !expected;
    }
    // Both answers came up often.
    EXPECT_GT(inside, checked / 50);
    EXPECT_GT(checked - inside, checked / 50);
}
