#include "engine/render/Bitmap.h"
#include "engine/render/GCTexture.h"
#include "support/TestSupport.h"

#include <cstring>
#include <vector>

namespace {
eRef<eBitmap> pattern(int w, int h, eBitmap::BitmapFormat f)
{
    eRef<eBitmap> b = new eBitmap(w, h, f);
    for (long long i = 0; i < b->getImageSize(); ++i)
        b->image[i] = static_cast<unsigned char>(i * 13 + (i >> 8));
    if (b->palette)
        for (int i = 0; i < 1024; ++i)
            b->palette[i] = static_cast<unsigned char>(i * 3);
    return b;
}

uint16_t be16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
} // namespace

TEST(TextureUpload, Rgba8TilesRoundTrip)
{
    eRef<eBitmap> b = pattern(256, 256, eBitmap::RGBA8);
    std::vector<unsigned char> linear(b->image, b->image + 256 * 256 * 4);
    gcnSwizzleInsituRGBxTexture(b->image, b->image, 256, 256);
    // The first tile: the (A, R) pairs of the top-left 4x4 texels, then (G, B).
    for (int i = 0; i < 16; ++i)
    {
        const unsigned char* p = linear.data() + ((i / 4) * 256 + i % 4) * 4;
        EXPECT_EQ(b->image[2 * i], p[3]);
        EXPECT_EQ(b->image[2 * i + 1], p[0]);
        EXPECT_EQ(b->image[32 + 2 * i], p[1]);
        EXPECT_EQ(b->image[33 + 2 * i], p[2]);
    }
    gcnUnSwizzleRGBA8(b->image, b->image, 256, 256);
    EXPECT_EQ(std::memcmp(b->image, linear.data(), linear.size()), 0);

    // Every texel of whole and cut tiles, every byte value: the tiled form
    // puts texel (x, y) at its tile's (A, R) and (G, B) pairs, and a cut
    // tile's texels past the edge are zeros.
    const int sizes[][2] = {{256, 256}, {12, 8}, {6, 5}, {1, 1}, {4, 4}, {9, 12}, {20, 8}, {8, 12}};
    for (const auto& size : sizes)
    {
        const int w = size[0], h = size[1], tilesX = (w + 3) / 4, tilesY = (h + 3) / 4;
        std::vector<unsigned char> texels(size_t(w) * h * 4), tiles(size_t(tilesX) * tilesY * 64, 0xAA);
        for (size_t k = 0; k < texels.size(); ++k)
            texels[k] = static_cast<unsigned char>(k * 97 + k / 251);
        gcnSwizzleInsituRGBxTexture(tiles.data(), texels.data(), w, h);
        std::vector<unsigned char> expected(tiles.size(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const unsigned char* p = texels.data() + (size_t(y) * w + x) * 4;
                unsigned char* t = expected.data() + (size_t(y / 4) * tilesX + x / 4) * 64 + 2 * ((y % 4) * 4 + x % 4);
                t[0] = p[3], t[1] = p[0], t[32] = p[1], t[33] = p[2];
            }
        EXPECT_EQ(tiles, expected) << w << "x" << h;
        // Whole tiles also go in place, an odd number of them a row too.
        if (w % 4 == 0 && h % 4 == 0)
        {
            gcnSwizzleInsituRGBxTexture(texels.data(), texels.data(), w, h);
            EXPECT_EQ(texels, expected) << w << "x" << h << " in place";
        }
    }

    // Index and block tiles come back too; a width of 2048 stays inside the
    // buffers.
    std::vector<unsigned char> c8(2048 * 8), tiled(2048 * 8), back(2048 * 8);
    for (size_t i = 0; i < c8.size(); ++i)
        c8[i] = static_cast<unsigned char>(i * 31);
    gcnSwizzlePAL8_RGBA8(tiled.data(), c8.data(), 2048, 8);
    EXPECT_EQ(tiled[8], c8[2048]); // tile row 1 is image row 1
    gcnUnSwizzlePAL8_RGBA8(back.data(), tiled.data(), 2048, 8);
    EXPECT_EQ(back, c8);
    std::vector<unsigned char> s3(16 * 16 / 2), s3t(s3.size()), s3b(s3.size());
    for (size_t i = 0; i < s3.size(); ++i)
        s3[i] = static_cast<unsigned char>(i * 5 + 1);
    gcnSwizzleS3Texture(s3t.data(), s3.data(), 16, 16);
    // Block (1, 0) is the second of the first tile; in every block both
    // colours are byte-swapped and each index byte has its codes reversed.
    EXPECT_EQ(s3t[16], s3[33]); // block (0, 1) from the second block row
    for (int tile = 0; tile < 4; ++tile)
        for (int k = 0; k < 4; ++k)
        {
            const int bx = 2 * (tile % 2) + k % 2, by = 2 * (tile / 2) + k / 2;
            const unsigned char* from = s3.data() + (by * 4 + bx) * 8;
            const unsigned char* to = s3t.data() + tile * 32 + k * 8;
            EXPECT_EQ(to[0], from[1]);
            EXPECT_EQ(to[1], from[0]);
            EXPECT_EQ(to[2], from[3]);
            EXPECT_EQ(to[3], from[2]);
            for (int i = 4; i < 8; ++i)
            {
                const unsigned char code = from[i];
                EXPECT_EQ(to[i], (code & 3) << 6 | (code & 0xC) << 2 | (code & 0x30) >> 2 | (code & 0xC0) >> 6);
            }
        }
    gcnUnSwizzleS3Texture(s3b.data(), s3t.data(), 16, 16);
    EXPECT_EQ(s3b, s3);
}

TEST(TextureUpload, PaletteSplitAndReload)
{
    gfxInit();
    eRef<eBitmap> b = pattern(8, 4, eBitmap::PAL8_RGBA8);
    unsigned char entry[4] = {10, 20, 30, 40};
    std::memcpy(b->palette, entry, 4);
    std::vector<unsigned char> indices(b->image, b->image + 32);
    std::vector<unsigned char> pal(b->palette, b->palette + 1024);
    b->upload();
    ASSERT_TRUE(b->uploaded);
    eGCNativeTexture* n = b->nativeTexture;
    EXPECT_EQ(be16(n->tlutData[0]), 0x140A);
    EXPECT_EQ(be16(n->tlutData[1]), 0x281E);
    EXPECT_EQ(b->palette, nullptr);
    EXPECT_EQ(b->image, n->gxImage);
    // The graphics layer reads the two halves back.
    gfxLoadTlut(&n->tlut[0], 0);
    gfxLoadTlut(&n->tlut[1], 1);
    for (int i = 0; i < 32; ++i)
    {
        gfxColor lo = gfxDecodeTexel(&n->texObj[0], i % 8, i / 8);
        gfxColor hi = gfxDecodeTexel(&n->texObj[1], i % 8, i / 8);
        const unsigned char* e = pal.data() + 4 * indices[size_t(i)];
        EXPECT_EQ(lo.r, e[0]);
        EXPECT_EQ(lo.a, e[1]);
        EXPECT_EQ(hi.r, e[2]);
        EXPECT_EQ(hi.a, e[3]);
    }
    b->unload();
    EXPECT_FALSE(b->uploaded);
    EXPECT_EQ(std::vector<unsigned char>(b->palette, b->palette + 1024), pal);
    EXPECT_EQ(std::vector<unsigned char>(b->image, b->image + 32), indices);

    // Format PAL8_RGBX8 forces the palette's alpha to 255 first.
    eRef<eBitmap> x = pattern(8, 4, eBitmap::PAL8_RGBX8);
    std::memcpy(x->palette, entry, 4);
    x->upload();
    EXPECT_EQ(be16(x->nativeTexture->tlutData[1]), 0xFF1E);
}

TEST(TextureUpload, MinimumSizesAndFormats)
{
    gfxInit();
    eRef<eBitmap> small = pattern(2, 2, eBitmap::RGBA8);
    small->upload();
    EXPECT_EQ(small->width, 4);
    EXPECT_EQ(small->nativeTexture->texObj[0].width, 4);
    eRef<eBitmap> pal = pattern(4, 2, eBitmap::PAL8_RGBA8);
    pal->upload();
    EXPECT_EQ(pal->width, 8);
    EXPECT_EQ(pal->height, 4);
    eRef<eBitmap> dxt = new eBitmap(4, 4, eBitmap::DXT1);
    dxt->name = "x";
    EXPECT_FATAL(dxt->upload(), "x: at least 8x8 required (got 4x4)");

    eRef<eBitmap> rgb = pattern(4, 4, eBitmap::RGB8);
    rgb->upload();
    EXPECT_EQ(rgb->format, eBitmap::RGBX8);
    rgb->unload();
    EXPECT_EQ(rgb->format, eBitmap::RGBX8);
    // An RGBX8 picture is sampled opaque whatever its alpha bytes held, to
    // the last texel (25 of them: the groups of four and one more).
    eRef<eBitmap> rgbx = pattern(5, 5, eBitmap::RGBX8);
    const std::vector<unsigned char> texels(rgbx->image, rgbx->image + 100);
    rgbx->upload();
    for (int i = 0; i < 25; ++i)
    {
        const gfxColor c = gfxDecodeTexel(&rgbx->nativeTexture->texObj[0], i % 5, i / 5);
        EXPECT_TRUE(c.r == texels[4 * i] && c.g == texels[4 * i + 1] && c.b == texels[4 * i + 2] && c.a == 255) << i;
    }

    // A picture wider than a texture can be is resampled, not overrun.
    eRef<eBitmap> wide = pattern(2048, 4, eBitmap::RGBA8);
    wide->upload();
    EXPECT_EQ(wide->nativeTexture->texObj[0].width, 1024);

    // Archived sizes larger than the image are refused.
    eRef<eBitmap> lie = pattern(8, 8, eBitmap::RGBA8);
    lie->width = 64;
    lie->name = "lie";
    EXPECT_FATAL(lie->upload(), "lie: invalid texture size (64x8)");

    // A size of zero over stored pixels: resampling up to the smallest
    // texture has nothing to sample, so the sizes stay and are refused
    // (moved on, they would have the upload read past the pixels).
    for (eBitmap::BitmapFormat f : {eBitmap::RGBA8, eBitmap::PAL8_RGBA8})
    {
        eRef<eBitmap> none = pattern(4, 2, f);
        none->width = 0;
        none->name = "none";
        EXPECT_FATAL(none->upload(), "none: invalid texture size (0x2)");
        EXPECT_EQ(none->storedWidth, 4);
    }
}

TEST(TextureUpload, RgbaAndDxt1DrawAndComeBack)
{
    gfxInit();
    eRef<eBitmap> b = pattern(8, 8, eBitmap::RGBA8);
    // Mip levels: 8x8 then 4x4 (at byte 256).
    b->mipLevelCount = 1;
    b->mipDataSize = 64;
    unsigned char* img = eBitmap::allocBuffer(320);
    std::memcpy(img, b->image, 256);
    for (int i = 256; i < 320; ++i)
        img[i] = static_cast<unsigned char>(i);
    b->setImage(img);
    std::vector<unsigned char> linear(img, img + 320);
    b->upload();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            gfxColor c = gfxDecodeTexel(&b->nativeTexture->texObj[0], x, y);
            const unsigned char* p = linear.data() + (y * 8 + x) * 4;
            ASSERT_TRUE(c.r == p[0] && c.g == p[1] && c.b == p[2] && c.a == p[3]) << x << "," << y;
        }
    b->unload();
    EXPECT_EQ(std::vector<unsigned char>(b->image, b->image + 320), linear);
    EXPECT_EQ(b->mipLevelCount, 1);

    // DXT1: texels read the same before, during and after the upload, and a
    // second upload works on linear blocks again.
    eRef<eBitmap> d = new eBitmap(16, 8, eBitmap::DXT1);
    for (int i = 0; i < 64; ++i)
        d->image[i] = static_cast<unsigned char>(i * 37 + 11);
    std::vector<eColor4ub> before;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            before.push_back(d->getPixel(x, y, false, false));
    for (int round = 0; round < 2; ++round)
    {
        d->upload();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                eColor4ub want = before[size_t(y * 16 + x)];
                ASSERT_EQ(d->getPixel(x, y, false, false), want);
                gfxColor g = gfxDecodeTexel(&d->nativeTexture->texObj[0], x, y);
                ASSERT_TRUE(g.r == want.r && g.g == want.g && g.b == want.b) << x << "," << y;
            }
        d->unload();
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(d->getPixel(x, y, false, false), before[size_t(y * 16 + x)]);
}

TEST(TextureUpload, DynamicBitmapsShowTheirEdits)
{
    gfxInit();
    eRef<eBitmap> b = pattern(8, 8, eBitmap::RGBA8);
    b->enableDynamicUsage();
    b->upload();
    ASSERT_NE(b->nativeTexture->gxImage, b->image);
    b->beginEdit();
    b->setPixel(3, 5, eColor4ub{1, 2, 3, 4});
    b->endEdit();
    gfxColor c = gfxDecodeTexel(&b->nativeTexture->texObj[0], 3, 5);
    EXPECT_TRUE(c.r == 1 && c.g == 2 && c.b == 3 && c.a == 4);
    EXPECT_EQ(b->getPixel(3, 5, false, false), (eColor4ub{1, 2, 3, 4}));
    EXPECT_FALSE(b->editing);
}
