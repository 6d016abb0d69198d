// Texture formats, palettes and mip levels: decoded texels and drawn scenes.
#include "GfxScene.h"

#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxThreads.h"
#include "support/TestSupport.h"

#include <algorithm>

namespace {

std::vector<Rgba> pattern(int w, int h)
{
    std::vector<Rgba> img(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * w + x] = {uint8_t(x * 17), uint8_t(y * 17), uint8_t(255 - x * 8 - y * 8),
                                      uint8_t(x < 4 ? 255 : (x + y) * 8)};
    return img;
}

// What a format keeps of a colour (the expected decode of an encoded texel).
Rgba quantise(int format, Rgba c)
{
    auto e4 = [](int v) { return (v >> 4) * 17; };
    auto e5 = [](int v) { return ((v >> 3) << 3) | (v >> 5); };
    auto e6 = [](int v) { return ((v >> 2) << 2) | (v >> 6); };
    auto e3 = [](int v) {
        int q = v >> 5;
        return (q << 5) | (q << 2) | (q >> 1);
    };
    switch (format)
    {
    case GFX_TF_I4: return {uint8_t(e4(c.r)), uint8_t(e4(c.r)), uint8_t(e4(c.r)), uint8_t(e4(c.r))};
    case GFX_TF_I8: return {c.r, c.r, c.r, c.r};
    case GFX_TF_IA4: return {uint8_t(e4(c.r)), uint8_t(e4(c.r)), uint8_t(e4(c.r)), uint8_t(e4(c.a))};
    case GFX_TF_IA8: return {c.r, c.r, c.r, c.a};
    case GFX_TF_RGB565: return {uint8_t(e5(c.r)), uint8_t(e6(c.g)), uint8_t(e5(c.b)), 255};
    case GFX_TF_RGB5A3:
        if (c.a >= 224)
            return {uint8_t(e5(c.r)), uint8_t(e5(c.g)), uint8_t(e5(c.b)), 255};
        return {uint8_t(e4(c.r)), uint8_t(e4(c.g)), uint8_t(e4(c.b)), uint8_t(e3(c.a))};
    default: return c;
    }
}

} // namespace

TEST(GfxTexture, DirectFormatsDecodeTheirTiles)
{
    gfxInit();
    const int w = 12, h = 10; // not a multiple of the tile sizes
    std::vector<Rgba> img = pattern(w, h);
    for (int format : {GFX_TF_I4, GFX_TF_I8, GFX_TF_IA4, GFX_TF_IA8, GFX_TF_RGB565, GFX_TF_RGB5A3, GFX_TF_RGBA8})
    {
        std::vector<uint8_t> bytes = encodeTexture(format, img, w, h);
        EXPECT_EQ(bytes.size(), gfxGetTexBufferSize(w, h, format, false, 0)) << format;
        gfxTexObj obj;
        gfxInitTexObj(&obj, bytes.data(), w, h, format, GFX_CLAMP, GFX_CLAMP, false);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                Rgba e = quantise(format, img[size_t(y) * w + x]);
                gfxColor got = gfxDecodeTexel(&obj, x, y);
                ASSERT_TRUE(got.r == e.r && got.g == e.g && got.b == e.b && got.a == e.a)
                    << "format " << format << " texel " << x << "," << y << ": got " << int(got.r) << " " << int(got.g)
                    << " " << int(got.b) << " " << int(got.a) << " want " << int(e.r) << " " << int(e.g) << " "
                    << int(e.b) << " " << int(e.a);
            }
        }
    }
}

TEST(GfxTexture, TileLayoutsByteForByte)
{
    gfxInit();
    // RGBA8: the first 32 bytes are the (A, R) pairs of the top-left 4x4
    // texels, the next 32 their (G, B) pairs.
    std::vector<uint8_t> rgba8(64 * 4, 0);
    rgba8[0] = 0x11, rgba8[1] = 0x22, rgba8[32] = 0x33, rgba8[33] = 0x44; // texel (0, 0)
    rgba8[2 * 5] = 0x55, rgba8[2 * 5 + 1] = 0x66; // texel (1, 1): A, R
    rgba8[64] = 0x77, rgba8[65] = 0x88; // second tile: texel (4, 0)
    gfxTexObj obj;
    gfxInitTexObj(&obj, rgba8.data(), 8, 8, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxColor c = gfxDecodeTexel(&obj, 0, 0);
    EXPECT_EQ((c.r << 24) | (c.g << 16) | (c.b << 8) | c.a, 0x22334411);
    EXPECT_EQ(gfxDecodeTexel(&obj, 1, 1).a, 0x55);
    EXPECT_EQ(gfxDecodeTexel(&obj, 1, 1).r, 0x66);
    EXPECT_EQ(gfxDecodeTexel(&obj, 4, 0).a, 0x77);

    // CMPR: four DXT1 blocks per 8x8 tile (top-left, top-right, bottom-left,
    // bottom-right), colours big-endian, the first texel of a row in the top
    // two bits of its code byte.
    std::vector<uint8_t> cmpr(32, 0);
    uint8_t* tr = cmpr.data() + 8; // top-right block
    gfxStoreBE16(tr, 0xF800); // red
    gfxStoreBE16(tr + 2, 0x001F); // blue
    tr[4] = 0x1B; // row 0: codes 0, 1, 2, 3
    gfxInitTexObj(&obj, cmpr.data(), 8, 8, GFX_TF_CMPR, GFX_CLAMP, GFX_CLAMP, false);
    EXPECT_EQ(gfxDecodeTexel(&obj, 4, 0).r, 255);
    EXPECT_EQ(gfxDecodeTexel(&obj, 5, 0).b, 255);
    gfxColor third = gfxDecodeTexel(&obj, 6, 0);
    EXPECT_EQ(third.r, 170);
    EXPECT_EQ(third.b, 85);
    EXPECT_EQ(gfxDecodeTexel(&obj, 7, 0).b, 170);
    // Colour 0 not above colour 1: three colours and transparent black.
    gfxStoreBE16(tr, 0x001F);
    gfxStoreBE16(tr + 2, 0xF800);
    gfxColor half = gfxDecodeTexel(&obj, 6, 0);
    EXPECT_EQ(half.r, 127);
    EXPECT_EQ(half.b, 127);
    gfxColor clear = gfxDecodeTexel(&obj, 7, 0);
    EXPECT_EQ(clear.a, 0);
    EXPECT_EQ(clear.r, 0);
}

// Palette textures: the index formats with each palette format, and the
// engine's split of a 32-bit palette into two IA8 palettes over one index
// image, put back together by two combiner stages.
TEST(GfxTexture, PalettesAndTheSplitPaletteRecipe)
{
    gfxInit();
    std::vector<Rgba> pal(256);
    for (int i = 0; i < 256; ++i)
        pal[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i < 128 ? 255 : i)};
    std::vector<uint8_t> idx(64);
    for (int i = 0; i < 64; ++i)
        idx[size_t(i)] = uint8_t(i * 5);
    for (int tl : {GFX_TL_IA8, GFX_TL_RGB565, GFX_TL_RGB5A3})
    {
        std::vector<uint8_t> tlutBytes = encodeTlut(tl, pal);
        gfxTlutObj tlut;
        gfxInitTlutObj(&tlut, tlutBytes.data(), tl, 256);
        gfxLoadTlut(&tlut, 3);
        for (int fmt : {GFX_TF_C8, GFX_TF_C4})
        {
            std::vector<uint8_t> tex = encodeIndexTexture(fmt, idx, 8, 8);
            gfxTexObj obj;
            gfxInitTexObjCI(&obj, tex.data(), 8, 8, fmt, GFX_CLAMP, GFX_CLAMP, false, 3);
            for (int i = 0; i < 64; ++i)
            {
                int index = fmt == GFX_TF_C4 ? (idx[size_t(i)] & 15) : idx[size_t(i)];
                Rgba p = pal[size_t(index)];
                Rgba e = tl == GFX_TL_IA8 ? Rgba{p.r, p.r, p.r, p.a} : quantise(tl == GFX_TL_RGB565 ? GFX_TF_RGB565 : GFX_TF_RGB5A3, p);
                gfxColor got = gfxDecodeTexel(&obj, i % 8, i / 8);
                ASSERT_TRUE(got.r == e.r && got.g == e.g && got.b == e.b && got.a == e.a)
                    << "palette " << tl << " format " << fmt << " texel " << i;
            }
        }
    }

    // The split: TLUT 0 holds (c1 << 8) | c0, TLUT 1 (c3 << 8) | c2.
    beginScene(8, 8);
    useStdFormat(true);
    std::vector<uint8_t> t0(512 + 32), t1(512 + 32);
    for (int i = 0; i < 256; ++i)
    {
        gfxStoreBE16(&t0[size_t(2 * i)], uint16_t((pal[size_t(i)].g << 8) | pal[size_t(i)].r));
        gfxStoreBE16(&t1[size_t(2 * i)], uint16_t((pal[size_t(i)].a << 8) | pal[size_t(i)].b));
    }
    gfxTlutObj tl0, tl1;
    gfxInitTlutObj(&tl0, t0.data(), GFX_TL_IA8, 256);
    gfxInitTlutObj(&tl1, t1.data(), GFX_TL_IA8, 256);
    gfxLoadTlut(&tl0, 0);
    gfxLoadTlut(&tl1, 1);
    std::vector<uint8_t> tex = encodeIndexTexture(GFX_TF_C8, idx, 8, 8);
    gfxTexObj o0, o1;
    gfxInitTexObjCI(&o0, tex.data(), 8, 8, GFX_TF_C8, GFX_CLAMP, GFX_CLAMP, false, 0);
    gfxInitTexObjCI(&o1, tex.data(), 8, 8, GFX_TF_C8, GFX_CLAMP, GFX_CLAMP, false, 1);
    gfxInitTexObjFilter(&o0, GFX_NEAR, GFX_NEAR);
    gfxInitTexObjFilter(&o1, GFX_NEAR, GFX_NEAR);
    gfxLoadTexObj(&o0, 0);
    gfxLoadTexObj(&o1, 1);
    gfxSetTevKColor(2, {255, 255, 0, 0});
    gfxSetTevKColor(1, {0, 0, 255, 255});
    gfxSetTevSwapModeTable(1, GFX_CH_RED, GFX_CH_ALPHA, GFX_CH_ALPHA, GFX_CH_ALPHA);
    gfxSetTevSwapModeTable(2, GFX_CH_BLUE, GFX_CH_BLUE, GFX_CH_BLUE, GFX_CH_ALPHA);
    gfxSetNumTexGens(1);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetNumTevStages(2);
    gfxSetTevOrder(0, GFX_TEXCOORD0, 0, GFX_COLOR_NULL);
    gfxSetTevSwapMode(0, 0, 1);
    gfxSetTevKColorSel(0, GFX_TEV_KCSEL_K0 + 2);
    gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, GFX_CC_ZERO);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
    gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevOrder(1, GFX_TEXCOORD0, 1, GFX_COLOR_NULL);
    gfxSetTevSwapMode(1, 0, 2);
    gfxSetTevKColorSel(1, GFX_TEV_KCSEL_K0 + 1);
    gfxSetTevColorIn(1, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, GFX_CC_CPREV);
    gfxSetTevAlphaIn(1, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
    gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevAlphaOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    texQuad(0, 0, 8, 8, 0, 0, 1, 1);
    for (int i = 0; i < 64; ++i)
    {
        Rgba p = pal[idx[size_t(i)]];
        gfxColor c = gfxPeekColor(i % 8, i / 8);
        // RGBA6 keeps the top six bits of each component.
        EXPECT_EQ(c.r >> 2, p.r >> 2) << i;
        EXPECT_EQ(c.g >> 2, p.g >> 2) << i;
        EXPECT_EQ(c.b >> 2, p.b >> 2) << i;
        EXPECT_EQ(c.a >> 2, p.a >> 2) << i;
    }
}

TEST(GfxTexture, EveryFormatDrawn)
{
    beginScene(64, 48);
    useStdFormat(true);
    // A checkerboard behind shows the texture alpha through blending.
    for (int y = 0; y < 48; y += 4)
        for (int x = 0; x < 64; x += 4)
            quad(float(x), float(y), float(x + 4), float(y + 4),
                 ((x + y) / 4) % 2 ? Rgba{90, 90, 90, 255} : Rgba{170, 170, 170, 255});
    useTextureStage(GFX_REPLACE);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
    std::vector<Rgba> img = pattern(16, 16);
    std::vector<Rgba> pal(256);
    for (int i = 0; i < 256; ++i)
        pal[size_t(i)] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 9), uint8_t(i < 8 ? 255 : 96)};
    std::vector<uint8_t> idx(256);
    for (int i = 0; i < 256; ++i)
        idx[size_t(i)] = uint8_t(((i % 16) / 2 + (i / 16) / 4) & 15);

    struct Entry
    {
        int format, tlutFmt;
    } entries[12] = {{GFX_TF_I4, -1},     {GFX_TF_I8, -1},     {GFX_TF_IA4, -1},    {GFX_TF_IA8, -1},
                     {GFX_TF_RGB565, -1}, {GFX_TF_RGB5A3, -1}, {GFX_TF_RGBA8, -1},  {GFX_TF_CMPR, -1},
                     {GFX_TF_C4, GFX_TL_IA8}, {GFX_TF_C8, GFX_TL_RGB565}, {GFX_TF_C8, GFX_TL_RGB5A3}, {GFX_TF_C4, GFX_TL_RGB5A3}};
    for (int i = 0; i < 12; ++i)
    {
        std::vector<uint8_t> bytes, tlutBytes;
        gfxTexObj obj;
        if (entries[i].tlutFmt < 0)
        {
            bytes = encodeTexture(entries[i].format, img, 16, 16);
            gfxInitTexObj(&obj, bytes.data(), 16, 16, entries[i].format, GFX_CLAMP, GFX_CLAMP, false);
        }
        else
        {
            bytes = encodeIndexTexture(entries[i].format, idx, 16, 16);
            tlutBytes = encodeTlut(entries[i].tlutFmt, pal);
            gfxTlutObj tlut;
            gfxInitTlutObj(&tlut, tlutBytes.data(), entries[i].tlutFmt, 256);
            gfxLoadTlut(&tlut, 2);
            gfxInitTexObjCI(&obj, bytes.data(), 16, 16, entries[i].format, GFX_CLAMP, GFX_CLAMP, false, 2);
        }
        gfxInitTexObjFilter(&obj, GFX_NEAR, GFX_NEAR);
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        float x = float((i % 4) * 16), y = float((i / 4) * 16);
        texQuad(x, y, x + 16, y + 16, 0, 0, 1, 1);
    }
    EXPECT_MATCHES_REFERENCE("texformats", 64, 48);
}

TEST(GfxTexture, WrapModesAndBilinearFiltering)
{
    beginScene();
    useStdFormat(true);
    useTextureStage(GFX_REPLACE);
    std::vector<Rgba> img(16);
    const Rgba cols[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 16; ++i)
        img[size_t(i)] = cols[((i % 4) / 2) + 2 * ((i / 4) / 2)];
    std::vector<uint8_t> bytes = encodeTexture(GFX_TF_RGBA8, img, 4, 4);
    const int wraps[3] = {GFX_CLAMP, GFX_REPEAT, GFX_MIRROR};
    for (int i = 0; i < 3; ++i)
    {
        gfxTexObj obj;
        gfxInitTexObj(&obj, bytes.data(), 4, 4, GFX_TF_RGBA8, wraps[i], wraps[i], false);
        gfxInitTexObjFilter(&obj, GFX_NEAR, GFX_NEAR);
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        texQuad(float(i) * 21, 0, float(i) * 21 + 20, 30, -1, -1, 2, 2);
        gfxInitTexObjFilter(&obj, GFX_LINEAR, GFX_LINEAR);
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        texQuad(float(i) * 21, 32, float(i) * 21 + 20, 64, -0.25f, -0.25f, 1.25f, 1.25f);
    }
    EXPECT_MATCHES_REFERENCE("wrapfilter");
}

TEST(GfxTexture, MipLevelsInPerspective)
{
    beginScene();
    useStdFormat(true);
    useTextureStage(GFX_REPLACE);
    // A 64x64 texture whose levels are solid colours, drawn on a floor that
    // recedes into the distance: bands of level colour, blended between levels
    // on the right half (trilinear), switched on the left half.
    const Rgba levels[7] = {{255, 0, 0, 255},   {255, 160, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255},
                            {0, 255, 255, 255}, {0, 0, 255, 255},   {255, 0, 255, 255}};
    std::vector<uint8_t> all;
    for (int l = 0, size = 64; size >= 1; ++l, size /= 2)
    {
        std::vector<Rgba> img(size_t(size) * size, levels[l]);
        std::vector<uint8_t> bytes = encodeTexture(GFX_TF_RGBA8, img, size, size);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(all.size(), gfxGetTexBufferSize(64, 64, GFX_TF_RGBA8, true, 6));
    gfxMtx44 p;
    gfxMtxPerspective(p, 60, 1, 0.5f, 200);
    gfxSetProjection(p, GFX_PERSPECTIVE);
    for (int half = 0; half < 2; ++half)
    {
        gfxTexObj obj;
        gfxInitTexObj(&obj, all.data(), 64, 64, GFX_TF_RGBA8, GFX_REPEAT, GFX_REPEAT, true);
        gfxInitTexObjLOD(&obj, half ? GFX_LIN_MIP_LIN : GFX_LIN_MIP_NEAR, GFX_LINEAR, 0, 6, 0, false, false,
                         GFX_ANISO_1);
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        gfxSetScissor(uint32_t(half * 32), 0, 32, 64);
        // floor: y = -1, from z = -1 to z = -120, 16 repeats of the texture
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(-4, -1, -1), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(0, 0);
        gfxPosition3f32(4, -1, -1), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(4, 0);
        gfxPosition3f32(4, -1, -120), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(4, 60);
        gfxPosition3f32(-4, -1, -120), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(0, 60);
        gfxEnd();
    }
    EXPECT_MATCHES_REFERENCE("mipmaps");
}

TEST(GfxTexture, InvalidObjectsAreFatal)
{
    gfxInit();
    gfxTexObj obj;
    uint8_t buf[64] = {};
    EXPECT_FATAL(gfxInitTexObj(&obj, buf, 4, 4, 7, GFX_CLAMP, GFX_CLAMP, false), "gfxInitTexObj: invalid texture format 7");
    EXPECT_FATAL(gfxInitTexObj(&obj, buf, 2048, 4, GFX_TF_I8, GFX_CLAMP, GFX_CLAMP, false),
                 "gfxInitTexObj: invalid texture size 2048x4");
    EXPECT_FATAL(gfxInitTexObjCI(&obj, buf, 8, 8, GFX_TF_C8, GFX_CLAMP, GFX_CLAMP, false, 16),
                 "gfxInitTexObjCI: invalid palette slot 16");
    gfxTlutObj tlut;
    EXPECT_FATAL(gfxInitTlutObj(&tlut, buf, GFX_TL_IA8, 300), "gfxInitTlutObj: invalid palette format 0 or count 300");
}

// Textures are drawn from their texels decoded once, like the processor's
// texture cache: rewritten texel memory shows after an invalidation, a new
// palette and a copy into the texture show at once.
TEST(GfxTexture, DecodedTexelsLastUntilInvalidated)
{
    beginScene(8, 8);
    useStdFormat(true);
    useTextureStage(GFX_REPLACE);
    auto drawn = [](const gfxTexObj& obj) {
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        texQuad(0, 0, 8, 8, 0, 0, 1, 1);
        gfxColor c = gfxPeekColor(4, 4);
        return Rgba{c.r, c.g, c.b, c.a};
    };
    auto same = [](Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; };

    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    std::vector<uint8_t> tex = encodeTexture(GFX_TF_RGBA8, std::vector<Rgba>(64, red), 8, 8);
    gfxTexObj obj;
    gfxInitTexObj(&obj, tex.data(), 8, 8, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxInitTexObjFilter(&obj, GFX_NEAR, GFX_NEAR);
    EXPECT_TRUE(same(drawn(obj), red));
    const std::vector<uint8_t> greenTex = encodeTexture(GFX_TF_RGBA8, std::vector<Rgba>(64, green), 8, 8);
    std::copy(greenTex.begin(), greenTex.end(), tex.begin());
    EXPECT_TRUE(same(drawn(obj), red)) << "the cached texels until the cache is invalidated";
    gfxInvalidateTexAll();
    EXPECT_TRUE(same(drawn(obj), green));
    // Invalidations that find texel memory unchanged keep the texels; one
    // texel rewritten at the far end of a larger texture still shows.
    std::vector<uint8_t> big = encodeTexture(GFX_TF_RGB5A3, std::vector<Rgba>(32 * 32, green), 32, 32);
    gfxTexObj bigObj;
    gfxInitTexObj(&bigObj, big.data(), 32, 32, GFX_TF_RGB5A3, GFX_CLAMP, GFX_CLAMP, false);
    gfxInitTexObjFilter(&bigObj, GFX_NEAR, GFX_NEAR);
    auto corner = [&] {
        gfxLoadTexObj(&bigObj, GFX_TEXMAP0);
        texQuad(0, 0, 8, 8, 31.5f / 32, 31.5f / 32, 31.5f / 32, 31.5f / 32);
        gfxColor c = gfxPeekColor(4, 4);
        return Rgba{c.r, c.g, c.b, c.a};
    };
    for (int frame = 0; frame < 3; ++frame)
    {
        gfxInvalidateTexAll();
        EXPECT_TRUE(same(corner(), green));
    }
    std::vector<Rgba> img(32 * 32, green);
    img.back() = blue;
    const std::vector<uint8_t> changed = encodeTexture(GFX_TF_RGB5A3, img, 32, 32);
    ASSERT_EQ(changed.size(), big.size());
    ASSERT_TRUE(std::equal(changed.begin(), changed.end() - 2, big.begin())) << "only the last texel differs";
    big = changed;
    EXPECT_TRUE(same(corner(), green)) << "not yet invalidated";
    gfxInvalidateTexAll();
    EXPECT_TRUE(same(corner(), blue));

    // A palette loaded into the texture's slot.
    std::vector<uint8_t> idx(64, 1);
    std::vector<uint8_t> ci = encodeIndexTexture(GFX_TF_C8, idx, 8, 8);
    gfxTexObj pobj;
    gfxInitTexObjCI(&pobj, ci.data(), 8, 8, GFX_TF_C8, GFX_CLAMP, GFX_CLAMP, false, 2);
    gfxInitTexObjFilter(&pobj, GFX_NEAR, GFX_NEAR);
    std::vector<uint8_t> palA = encodeTlut(GFX_TL_RGB565, {red, blue}), palB = encodeTlut(GFX_TL_RGB565, {blue, red});
    gfxTlutObj tlut;
    gfxInitTlutObj(&tlut, palA.data(), GFX_TL_RGB565, 2);
    gfxLoadTlut(&tlut, 2);
    EXPECT_TRUE(same(drawn(pobj), blue));
    gfxInitTlutObj(&tlut, palB.data(), GFX_TL_RGB565, 2);
    gfxLoadTlut(&tlut, 2);
    EXPECT_TRUE(same(drawn(pobj), red));
    // The same palette loaded again, then one whose second entry alone differs.
    gfxLoadTlut(&tlut, 2);
    EXPECT_TRUE(same(drawn(pobj), red));
    std::vector<uint8_t> palC = encodeTlut(GFX_TL_RGB565, {blue, green});
    gfxInitTlutObj(&tlut, palC.data(), GFX_TL_RGB565, 2);
    gfxLoadTlut(&tlut, 2);
    EXPECT_TRUE(same(drawn(pobj), green));
    gfxInitTlutObj(&tlut, palB.data(), GFX_TL_RGB565, 2);
    gfxLoadTlut(&tlut, 2);
    EXPECT_TRUE(same(drawn(pobj), red));

    // A copy of the frame (now red) into the first texture's memory (green).
    gfxSetTexCopySrc(0, 0, 8, 8);
    gfxSetTexCopyDst(8, 8, GFX_TF_RGBA8, false);
    gfxCopyTex(tex.data(), false);
    EXPECT_TRUE(same(drawn(obj), red));

    // A copy marks the textures whose memory it overlaps, wherever they start
    // within it, and leaves the others decoded: one just past the copied
    // bytes keeps its texels until an invalidation.
    std::vector<uint8_t> block(512);
    const std::vector<uint8_t> green4 = encodeTexture(GFX_TF_RGBA8, std::vector<Rgba>(16, green), 4, 4);
    const std::vector<uint8_t> blue4 = encodeTexture(GFX_TF_RGBA8, std::vector<Rgba>(16, blue), 4, 4);
    ASSERT_EQ(green4.size(), 64u);
    std::copy(green4.begin(), green4.end(), block.begin() + 192);
    std::copy(green4.begin(), green4.end(), block.begin() + 256);
    gfxTexObj inside, past;
    gfxInitTexObj(&inside, block.data() + 192, 4, 4, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxInitTexObj(&past, block.data() + 256, 4, 4, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxInitTexObjFilter(&inside, GFX_NEAR, GFX_NEAR);
    gfxInitTexObjFilter(&past, GFX_NEAR, GFX_NEAR);
    EXPECT_TRUE(same(drawn(inside), green));
    EXPECT_TRUE(same(drawn(past), green));
    std::copy(blue4.begin(), blue4.end(), block.begin() + 256);
    EXPECT_TRUE(same(drawn(obj), red));
    gfxCopyTex(block.data(), false); // 256 bytes of red
    EXPECT_TRUE(same(drawn(inside), red));
    EXPECT_TRUE(same(drawn(past), green)) << "not written by the copy, not invalidated";
    gfxInvalidateTexAll();
    EXPECT_TRUE(same(drawn(past), blue));
}

// A map whose every texel has alpha 255 is known as opaque from its decoded
// texels, and stays known right as the texels change: rewritten and
// invalidated, copied into, a new palette, decoded in bands on several
// threads. A picture blended by its alpha takes the replacing path only
// while that holds: drawn over a background it matches the pixel-pair
// path, which never asks.
TEST(GfxTexture, OpaqueMapsFollowTheirTexels)
{
    const int w = 18, h = 10; // edge tiles only partly inside the map
    auto opaque = [](const gfxTexObj& obj) {
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        gfxi::TexSampler s;
        gfxi::prepareSampler(GFX_TEXMAP0, s);
        return s.level[0].opaque;
    };
    // The map stretched over a varying background, blended by its alpha
    // (a palette map's palette loaded again: the scene starts afresh).
    auto blended = [&](const gfxTexObj& obj, bool spans, const gfxTlutObj* tlut) {
        const bool was = gfxi::setSpanShading(spans);
        beginScene(40, 32, {10, 20, 30, 40});
        if (tlut)
            gfxLoadTlut(tlut, obj.tlut);
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
        gfxSetZMode(false, GFX_ALWAYS, false);
        gfxSetAlphaUpdate(true);
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(0, 0, 0), gfxColor4u8(250, 0, 120, 0);
        gfxPosition3f32(40, 0, 0), gfxColor4u8(0, 250, 30, 255);
        gfxPosition3f32(40, 32, 0), gfxColor4u8(90, 40, 250, 128);
        gfxPosition3f32(0, 32, 0), gfxColor4u8(30, 200, 0, 60);
        gfxEnd();
        useStdFormat(true);
        useTextureStage(GFX_REPLACE);
        gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        texQuad(2, 1, 38, 31, 0, 0, 1, 1);
        gfxi::setSpanShading(was);
        std::vector<uint32_t> px;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const gfxColor c = gfxPeekColor(x, y);
                px.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
            }
        return px;
    };
    auto check = [&](const gfxTexObj& obj, bool expect, const char* what, const gfxTlutObj* tlut = nullptr) {
        SCOPED_TRACE(what);
        EXPECT_EQ(opaque(obj), expect);
        EXPECT_EQ(blended(obj, true, tlut), blended(obj, false, tlut));
    };

    beginScene(8, 8);
    std::vector<Rgba> img = pattern(w, h);
    for (Rgba& c : img)
        c.a = 255;
    std::vector<uint8_t> tex = encodeTexture(GFX_TF_RGBA8, img, w, h);
    gfxTexObj obj;
    for (int filter : {GFX_NEAR, GFX_LINEAR})
    {
        gfxInitTexObj(&obj, tex.data(), w, h, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
        gfxInitTexObjFilter(&obj, filter, filter);
        check(obj, true, "every alpha 255");
    }
    // One texel rewritten, in a whole tile or in an edge tile: seen at the
    // invalidation; then opaque again.
    struct Texel
    {
        size_t at;
        uint8_t alpha;
    };
    for (const Texel t : {Texel{0, 100}, Texel{img.size() - 1, 254}})
    {
        std::vector<Rgba> changed = img;
        changed[t.at].a = t.alpha;
        const std::vector<uint8_t> bytes = encodeTexture(GFX_TF_RGBA8, changed, w, h);
        std::copy(bytes.begin(), bytes.end(), tex.begin());
        EXPECT_TRUE(opaque(obj)) << "the texels drawn are still the old ones";
        gfxInvalidateTexAll();
        check(obj, false, "one texel's alpha below 255");
        const std::vector<uint8_t> again = encodeTexture(GFX_TF_RGBA8, img, w, h);
        std::copy(again.begin(), again.end(), tex.begin());
        gfxInvalidateTexAll();
        check(obj, true, "opaque again");
    }

    // A frame whose alpha is not all 255 copied into the map's memory.
    beginScene(w, h);
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetAlphaUpdate(true);
    quad(0, 0, float(w), float(h), {200, 100, 50, 128});
    gfxSetTexCopySrc(0, 0, uint16_t(w), uint16_t(h));
    gfxSetTexCopyDst(uint16_t(w), uint16_t(h), GFX_TF_RGBA8, false);
    gfxCopyTex(tex.data(), false);
    check(obj, false, "a translucent frame copied in");

    // A palette map: the palette decides.
    std::vector<uint8_t> idx(size_t(w) * h);
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = uint8_t(i % 3);
    const std::vector<uint8_t> ci = encodeIndexTexture(GFX_TF_C8, idx, w, h);
    gfxTexObj pobj;
    gfxInitTexObjCI(&pobj, ci.data(), w, h, GFX_TF_C8, GFX_CLAMP, GFX_CLAMP, false, 3);
    gfxInitTexObjFilter(&pobj, GFX_NEAR, GFX_NEAR);
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, veiled{0, 255, 0, 96};
    const std::vector<uint8_t> solid = encodeTlut(GFX_TL_RGB5A3, {red, blue, red});
    const std::vector<uint8_t> veil = encodeTlut(GFX_TL_RGB5A3, {red, blue, veiled});
    gfxTlutObj tlut;
    gfxInitTlutObj(&tlut, solid.data(), GFX_TL_RGB5A3, 3);
    gfxLoadTlut(&tlut, 3);
    check(pobj, true, "an opaque palette", &tlut);
    gfxInitTlutObj(&tlut, veil.data(), GFX_TL_RGB5A3, 3);
    gfxLoadTlut(&tlut, 3);
    check(pobj, false, "a palette entry with alpha", &tlut);

    // A tall map decoded in bands on four threads: one translucent texel,
    // wherever it is, is seen.
    const int tw = 8, th = 200;
    gfxSetThreads(4);
    for (int row : {-1, 0, 3, 63, 64, 101, 199})
    {
        std::vector<Rgba> tall(size_t(tw) * th, Rgba{30, 60, 90, 255});
        if (row >= 0)
            tall[size_t(row) * tw + tw - 1].a = 0;
        const std::vector<uint8_t> bytes = encodeTexture(GFX_TF_RGBA8, tall, tw, th);
        // A new map may land where the last one lay: say its memory changed,
        // as a game must, or the cached texels of the last one are drawn.
        gfxInvalidateTexAll();
        gfxTexObj t;
        gfxInitTexObj(&t, bytes.data(), tw, th, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
        SCOPED_TRACE(row);
        EXPECT_EQ(opaque(t), row < 0);
    }
    gfxSetThreads(0);
}

// RGBA8 levels decoded two tiles a step (the wide kernels) are the levels
// decoded tile by tile, texel for texel and in opacity: sizes with an odd
// tile at the end of a row, cut tiles on the right and at the bottom, levels
// of a single tile, one thread or four. Memory rewritten after a decode
// shows at the next invalidation, whichever way it was decoded.
TEST(GfxTexture, Rgba8DecodesTheSameTwoTilesAStep)
{
    const struct
    {
        int w, h;
    } sizes[] = {{4, 4}, {8, 4}, {12, 8}, {16, 16}, {13, 9}, {10, 7}, {3, 2}, {40, 21}, {64, 36}, {24, 180}};
    auto pack = [](gfxColor c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; };
    uint32_t seed = 12345;
    auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
    for (const auto& size : sizes)
        for (bool opaqueBytes : {false, true})
        {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << (opaqueBytes ? " opaque" : ""));
            std::vector<uint8_t> tex(gfxGetTexBufferSize(uint16_t(size.w), uint16_t(size.h), GFX_TF_RGBA8, true, 10));
            gfxTexObj obj;
            gfxInitTexObj(&obj, tex.data(), uint16_t(size.w), uint16_t(size.h), GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP,
                          true);
            for (int threads : {1, 4})
                for (bool wide : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << threads << " threads" << (wide ? ", wide" : ""));
                    gfxSetThreads(threads);
                    const bool was = gfxi::setWideKernels(wide);
                    // New bytes each round: every level decodes again. The
                    // alpha-red pairs of a tile are its first 32 bytes.
                    for (int rewrite = 0; rewrite < 2; ++rewrite)
                    {
                        for (size_t i = 0; i < tex.size(); ++i)
                            tex[i] = opaqueBytes && i % 64 < 32 && i % 2 == 0 ? 255 : next();
                        gfxInvalidateTexAll();
                        gfxLoadTexObj(&obj, GFX_TEXMAP0);
                        gfxi::TexSampler s;
                        gfxi::prepareSampler(GFX_TEXMAP0, s);
                        ASSERT_GT(s.levels, 1);
                        for (int l = 0; l < s.levels; ++l)
                        {
                            SCOPED_TRACE(testing::Message() << "level " << l);
                            const int lw = std::max(1, size.w >> l), lh = std::max(1, size.h >> l);
                            ASSERT_EQ(s.level[l].w, lw);
                            ASSERT_EQ(s.level[l].h, lh);
                            bool all = true;
                            for (int y = 0; y < lh; ++y)
                                for (int x = 0; x < lw; ++x)
                                {
                                    const uint32_t want = pack(gfxi::decodeTexel(obj, l, x, y));
                                    all = all && want >> 24 == 255;
                                    ASSERT_EQ(s.level[l].texels[size_t(y) * lw + x], want) << x << "," << y;
                                }
                            EXPECT_EQ(s.level[l].opaque, all);
                        }
                    }
                    gfxi::setWideKernels(was);
                }
        }
    gfxSetThreads(0);
}

// A copy into the memory of a texture the cache holds decoded decodes the
// texels as it writes them. Sampled, they are what decoding the copy's bytes
// gives, opacity included, and the bytes are the baseline's (one thread, no
// wide steps): in each frame-buffer format, box-filtered or not, copy sizes
// that end inside a tile or are narrower than the texture, the copy formats
// the copy cannot decode, one thread or four, wide steps or not. Texel memory
// written after the copy is still seen at the next use, and a texture of
// another size at the same memory decodes what the copy left.
TEST(GfxTexture, CopiesDecodeWhatTheyWrite)
{
    const int fw = 58, fh = 150;
    struct Case
    {
        int left, top, sw, sh, w, h;
        bool box;
        int format;
    } cases[] = {
        {0, 0, 58, 150, 29, 75, true, GFX_TF_RGBA8},  {3, 1, 45, 140, 45, 140, false, GFX_TF_RGBA8},
        {2, 0, 9, 5, 16, 8, false, GFX_TF_RGBA8},      {1, 2, 26, 18, 13, 9, true, GFX_TF_RGBA8},
        {3, 1, 45, 70, 45, 70, false, GFX_TF_RGB565}, {0, 0, 58, 140, 29, 70, true, GFX_TF_RGB5A3},
    };
    auto pack = [](gfxColor c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; };
    // The texels drawing would sample, and their opacity.
    auto sampled = [](const gfxTexObj& obj, bool& opaque) {
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        gfxi::TexSampler s;
        gfxi::prepareSampler(GFX_TEXMAP0, s);
        opaque = s.level[0].opaque;
        return std::vector<uint32_t>(s.level[0].texels, s.level[0].texels + size_t(obj.width) * obj.height);
    };
    // The texels decoded from memory one by one.
    auto decoded = [&](const gfxTexObj& obj, bool& opaque) {
        std::vector<uint32_t> v;
        for (int y = 0; y < obj.height; ++y)
            for (int x = 0; x < obj.width; ++x)
                v.push_back(pack(gfxDecodeTexel(&obj, x, y)));
        opaque = std::all_of(v.begin(), v.end(), [](uint32_t t) { return t >> 24 == 255; });
        return v;
    };
    for (int pf : {GFX_PF_RGB8_Z24, GFX_PF_RGBA6_Z24, GFX_PF_RGB565_Z16})
    {
        beginScene(fw, fh);
        gfxSetPixelFormat(pf, GFX_ZC_LINEAR);
        gfxSetDither(false);
        gfxSetAlphaUpdate(true);
        noiseQuads(fw, fh);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "frame format " << pf << ", copy " << c.w << "x" << c.h << " format "
                                            << c.format << (c.box ? " box" : ""));
            std::vector<uint8_t> tex(gfxGetTexBufferSize(uint16_t(c.w), uint16_t(c.h), c.format, false, 0));
            gfxTexObj obj, half;
            gfxInitTexObj(&obj, tex.data(), uint16_t(c.w), uint16_t(c.h), c.format, GFX_CLAMP, GFX_CLAMP, false);
            gfxInitTexObj(&half, tex.data(), uint16_t(c.w / 2), uint16_t(c.h / 2), c.format, GFX_CLAMP, GFX_CLAMP, false);
            std::vector<uint8_t> baseline;
            bool opaque = false, wantOpaque = true;
            for (int threads : {1, 4})
                for (bool wide : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << threads << " threads" << (wide ? ", wide" : ""));
                    // Both held decoded, from other bytes, before the copy
                    // (the smaller found first).
                    std::fill(tex.begin(), tex.end(), uint8_t(0x5A + threads + wide));
                    gfxInvalidateTexAll();
                    sampled(half, opaque);
                    sampled(obj, opaque);
                    gfxSetThreads(threads);
                    const bool was = gfxi::setWideKernels(wide);
                    gfxSetTexCopySrc(uint16_t(c.left), uint16_t(c.top), uint16_t(c.sw), uint16_t(c.sh));
                    gfxSetTexCopyDst(uint16_t(c.w), uint16_t(c.h), c.format, c.box);
                    gfxCopyTex(tex.data(), false);
                    gfxi::setWideKernels(was);
                    if (baseline.empty())
                        baseline = tex;
                    ASSERT_TRUE(tex == baseline);
                    ASSERT_EQ(sampled(obj, opaque), decoded(obj, wantOpaque));
                    EXPECT_EQ(opaque, wantOpaque);
                    ASSERT_EQ(sampled(half, opaque), decoded(half, wantOpaque));
                }
            // Texel 0 written after a copy, before the next use and without
            // an invalidation: its alpha below 255.
            gfxCopyTex(tex.data(), false);
            tex[0] = 7;
            tex[1] ^= 0xFF;
            ASSERT_EQ(sampled(obj, opaque), decoded(obj, wantOpaque));
            EXPECT_EQ(opaque, wantOpaque);
        }
    }
    gfxSetThreads(0);

    // An opaque frame with one translucent pixel, copied by the wide steps
    // or the rest (or none): the copy's texels are translucent.
    beginScene(fw, fh);
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetAlphaUpdate(true);
    const int w = 45, h = 20;
    std::vector<uint8_t> tex(gfxGetTexBufferSize(w, h, GFX_TF_RGBA8, false, 0));
    gfxTexObj obj;
    gfxInitTexObj(&obj, tex.data(), w, h, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxSetTexCopySrc(0, 0, w, h);
    gfxSetTexCopyDst(w, h, GFX_TF_RGBA8, false);
    for (bool wide : {false, true})
        for (int at : {-1, 3, 21, 44})
        {
            SCOPED_TRACE(testing::Message() << "translucent at " << at << (wide ? ", wide" : ""));
            quad(0, 0, w, h, {90, 60, 30, 255});
            if (at >= 0)
                quad(float(at), 7, float(at + 1), 8, {90, 60, 30, 200});
            bool opaque = false, wantOpaque = true;
            sampled(obj, opaque);
            const bool was = gfxi::setWideKernels(wide);
            gfxCopyTex(tex.data(), false);
            gfxi::setWideKernels(was);
            ASSERT_EQ(sampled(obj, opaque), decoded(obj, wantOpaque));
            EXPECT_EQ(wantOpaque, at < 0);
            EXPECT_EQ(opaque, wantOpaque);
        }
}

// An RGBA8 level keeps the bytes it was decoded from as it decodes them:
// an invalidation that finds the memory as it was keeps the decoded texels
// (a mark left in them stays), one byte changed anywhere (the last tile's
// included, edge tiles only partly inside the map, bands decoded on several
// threads) decodes the level again.
TEST(GfxTexture, DecodedRgba8LevelsKeepTheirSourceBytes)
{
    struct Case
    {
        int w, h, threads;
    };
    for (const Case& c : {Case{8, 8, 1}, Case{10, 7, 1}, Case{70, 97, 4}, Case{128, 64, 4}})
    {
        gfxSetThreads(c.threads);
        std::vector<Rgba> img = pattern(c.w, c.h);
        for (size_t i = 0; i < img.size(); ++i)
            img[i].a = uint8_t(i * 7);
        std::vector<uint8_t> tex = encodeTexture(GFX_TF_RGBA8, img, c.w, c.h);
        gfxInvalidateTexAll();
        gfxTexObj obj;
        gfxInitTexObj(&obj, tex.data(), uint16_t(c.w), uint16_t(c.h), GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
        auto texels = [&] {
            gfxLoadTexObj(&obj, GFX_TEXMAP0);
            gfxi::TexSampler s;
            gfxi::prepareSampler(GFX_TEXMAP0, s);
            return const_cast<uint32_t*>(s.level[0].texels);
        };
        auto texel = [&](size_t i) {
            return uint32_t(img[i].r) | uint32_t(img[i].g) << 8 | uint32_t(img[i].b) << 16 | uint32_t(img[i].a) << 24;
        };
        const size_t last = img.size() - 1;
        uint32_t* t = texels();
        ASSERT_EQ(t[0], texel(0)) << c.w << "x" << c.h;
        ASSERT_EQ(t[last], texel(last)) << c.w << "x" << c.h;
        // Marks where only a decode would undo them.
        t[0] ^= 0x00FFFFFFu;
        t[last] ^= 0x00FFFFFFu;
        gfxInvalidateTexAll();
        t = texels();
        EXPECT_EQ(t[0], texel(0) ^ 0x00FFFFFFu) << c.w << "x" << c.h << ": memory as it was, texels kept";
        EXPECT_EQ(t[last], texel(last) ^ 0x00FFFFFFu) << c.w << "x" << c.h;
        // Every byte of the level, the unused ones of edge tiles too, is
        // compared: each changed alone decodes again.
        for (size_t at : {size_t(0), tex.size() / 2 + 1, tex.size() - 1})
        {
            t[0] ^= 0x00FFFFFFu; // marked again
            tex[at] ^= 0x01;
            gfxInvalidateTexAll();
            t = texels();
            EXPECT_NE(t[0], texel(0) ^ 0x00FFFFFFu) << c.w << "x" << c.h << ": byte " << at << " changed";
            tex[at] ^= 0x01;
            gfxInvalidateTexAll();
            t = texels();
            EXPECT_EQ(t[0], texel(0)) << c.w << "x" << c.h;
        }
    }
    gfxSetThreads(0);
    gfxInvalidateTexAll();
}
