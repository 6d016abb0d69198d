/*
 * Exercises the bitmap format conversions and the scaler on small pictures whose right answers can
 * be worked out by hand. Pictures are built in memory, changed in place by convertTo or scale,
 * then read back through getPixel or straight from the image and palette bytes. The block packer
 * is instead held to the bytes libsquish gives for the same picture. Dithering is a static switch
 * of the quantiser, shared by the whole process, so tests that set it hold a guard that puts it
 * back.
 */
#include "engine/core/Cloner.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Dxt1.h"
#include "engine/render/Quantizer.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <squish.h>
#include <vector>

namespace {
// px must hold at least w * h texels, row by row without padding, because the copy takes w * h * 4
// bytes in one go.
eRef<eBitmap> rgba(int w, int h, const eColor4ub* px)
{
    eRef<eBitmap> b = new eBitmap(w, h, eBitmap::RGBA8);
    std::memcpy(b->image, px, size_t(w) * size_t(h) * 4);
    return b;
}

eColor4ub texel(const eBitmap* b, int x, int y)
{
    return b->getPixel(x, y, false, false);
}

// Saves the switch when built and restores it when destroyed, so even a failed ASSERT, which
// returns early, leaves later tests the old setting.
struct DitherGuard
{
    bool old = eQuantizer::DisableDithering;
    ~DitherGuard() { eQuantizer::DisableDithering = old; }
};
} // namespace

TEST(BitmapConvert, AlphaFillsAndTable)
{
    eColor4ub px[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    eRef<eBitmap> b = rgba(2, 2, px);
    // RGBX8 carries no alpha, so the way back to RGBA8 has to fill it: the last texel's 16 comes
    // back as 255.
    b->convertTo(eBitmap::RGBX8);
    b->convertTo(eBitmap::RGBA8);
    EXPECT_EQ(texel(b, 1, 1), (eColor4ub{13, 14, 15, 255}));
    b->convertTo(eBitmap::RGB8);
    EXPECT_EQ(b->getImageSize(), 12);
    EXPECT_EQ(texel(b, 1, 0), (eColor4ub{5, 6, 7, 255}));
    b->convertTo(eBitmap::RGBX8);
    EXPECT_EQ(texel(b, 0, 1), (eColor4ub{9, 10, 11, 255}));

    // The numbers in the message are the source and target formats. b is RGBX8 by now, hence 4,
    // while the fresh c below is still RGBA8, hence 0.
    EXPECT_FATAL(b->convertTo(eBitmap::PAL8_RGBA8_IDTEX8), "eBitmap::convertTo: unknown combination (4 -> 5)");
    eRef<eBitmap> c = rgba(2, 2, px);
    EXPECT_FATAL(c->convertTo(eBitmap::PAL8_RGBA8_IDTEX8), "eBitmap::convertTo: unknown combination (0 -> 5)");
    eRef<eBitmap> id = new eBitmap(2, 2, eBitmap::PAL8_RGBA8_IDTEX8);
    unsigned char* image = id->image;
    id->convertTo(eBitmap::PAL8_RGBA8);
    EXPECT_EQ(id->format, eBitmap::PAL8_RGBA8);
    // The same pointer shows that this conversion only relabels the format and neither reallocates
    // nor rewrites the indices.
    EXPECT_EQ(id->image, image);
}

TEST(BitmapConvert, QuantiserOnExactPalettes)
{
    DitherGuard guard;
    // C is translucent, so the palette has to carry alpha as well as colour.
    const eColor4ub A = {200, 10, 10, 255}, B = {10, 200, 10, 255}, C = {10, 10, 200, 128};
    eColor4ub px[16];
    for (int i = 0; i < 16; ++i)
        px[i] = i % 3 == 0 ? A : i % 3 == 1 ? B : C;
    for (bool dither : {false, true})
    {
        eQuantizer::DisableDithering = !dither;
        eRef<eBitmap> b = rgba(4, 4, px);
        b->convertTo(eBitmap::PAL8_RGBA8);
        // A set, because the order of the palette entries is left open. Each entry is packed as R,
        // G, B, A from the top byte: 200, 10, 10, 255 becomes 0xC80A0AFF.
        std::set<unsigned> firstThree;
        for (int i = 0; i < 3; ++i)
            firstThree.insert(unsigned(b->palette[4 * i]) << 24 | b->palette[4 * i + 1] << 16 | b->palette[4 * i + 2] << 8 |
                              b->palette[4 * i + 3]);
        EXPECT_EQ(firstThree, (std::set<unsigned>{0xC80A0AFFu, 0x0AC80AFFu, 0x0A0AC880u}));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(texel(b, i % 4, i / 4), px[i]) << "pixel " << i;
    }
    // One colour: one box, every index 0.
    eColor4ub one[4] = {A, A, A, A};
    eRef<eBitmap> b = rgba(2, 2, one);
    b->convertTo(eBitmap::PAL8_RGBX8);
    EXPECT_EQ(std::memcmp(b->palette, &A, 4), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b->image[i], 0);
}

TEST(BitmapConvert, DitheringOfAGreyRamp)
{
    DitherGuard guard;
    // More distinct colours than a palette holds.
    eRef<eBitmap> src = new eBitmap(320, 4, eBitmap::RGBA8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 320; ++x)
        {
            unsigned char g = static_cast<unsigned char>(x * 255 / 319);
            // The rows get alphas 255, 215, 175 and 135. With 256 greys in each that makes 1024
            // distinct colours for 256 palette entries, so the quantiser must merge some.
            src->setPixel(x, y, eColor4ub{g, g, g, static_cast<unsigned char>(255 - 40 * y)});
        }
    eCloner c1, c2;
    eQuantizer::DisableDithering = true;
    // Converting a clone keeps src untouched as the reference for the error check and as the
    // source of the dithered copy.
    eRef<eBitmap> plain = new eBitmap(*src, c1);
    plain->convertTo(eBitmap::PAL8_RGBA8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 320; ++x)
        {
            eColor4ub want = texel(src, x, y), got = texel(plain, x, y);
            for (int k = 0; k < 4; ++k)
                ASSERT_LE(std::abs((&want.r)[k] - (&got.r)[k]), 6) << x << "," << y;
        }
    eQuantizer::DisableDithering = false;
    eRef<eBitmap> dithered = new eBitmap(*src, c2);
    dithered->convertTo(eBitmap::PAL8_RGBA8);
    // Only the indices are compared, one byte per texel. It proves that the switch has an effect,
    // not how good the dithering is.
    EXPECT_NE(std::memcmp(dithered->image, plain->image, 320 * 4), 0);
}

TEST(BitmapConvert, Dxt1ThroughSquish)
{
    // Four greys on one line between two exact RGB565 colours survive.
    const unsigned char greys[4] = {0, 85, 170, 255};
    eColor4ub px[16];
    for (int i = 0; i < 16; ++i)
        px[i] = eColor4ub{greys[i % 4], greys[i % 4], greys[i % 4], 255};
    eRef<eBitmap> b = rgba(4, 4, px);
    b->convertTo(eBitmap::DXT1);
    EXPECT_EQ(b->format, eBitmap::DXT1);
    // Read twice: here getPixel decodes the packed block, and after the conversion below it reads
    // plain RGBA8, so both ways of unpacking are checked.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texel(b, i % 4, i / 4), px[i]) << i;
    b->convertTo(eBitmap::RGBA8);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texel(b, i % 4, i / 4), px[i]) << i;
}

TEST(BitmapConvert, Dxt1PacksAsTheLibrarysWholeImageCall)
{
    // Packed block by block on the caller's thread: the bytes of libsquish's
    // whole-image call, for sides off the 4-pixel grid (the edge blocks'
    // masks) and for pictures with cut-out texels. Pictures tiled from one
    // block repeat blocks within a call and across calls; with the tile's
    // right half clear, a full block and an edge block hold the same bytes
    // and differ by their masks alone.
    struct Case
    {
        int w, h;
        bool holes;
        bool tiled;
    };
    const Case cases[] = {{4, 4, false, false}, {1, 1, false, false}, {5, 3, false, false}, {13, 9, true, false},
                          {64, 8, false, false}, {30, 31, true, false}, {10, 6, false, true}, {10, 6, false, true},
                          {64, 64, true, true},   {30, 31, true, false}};
    // Only the library call takes these weights as an argument, so they must agree with what
    // compressRgbaToDXT1 uses or the bytes may differ.
    float metric[3] = {0.2126f, 0.7152f, 0.0722f};
    for (const Case& c : cases)
    {
        std::vector<unsigned char> img(size_t(c.w * c.h * 4));
        // The seed restarts for each case, so cases with equal fields get the same picture, and
        // the packer meets its blocks again in a later call.
        unsigned seed = 7;
        for (size_t i = 0; i < img.size(); ++i)
        {
            seed = seed * 1103515245u + 12345u;
            // Alpha is either 0 or 255, never between; with holes about one texel in three is
            // cleared.
            img[i] = (unsigned char)(i % 4 == 3 ? (c.holes && (seed >> 20) % 3 == 0 ? 0 : 255) : (seed >> 16));
        }
        // Tiling in place works because the source columns 0 and 1 of the first four rows are
        // rewritten with their own values. In a picture 10 wide the last block column covers x = 8
        // and 9 only, the tile's left half.
        if (c.tiled)
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        img[size_t(4 * (y * c.w + x) + ch)] =
                            x % 4 >= 2 ? 0 : img[size_t(4 * ((y % 4) * c.w + x % 4) + ch)];
        const size_t bytes = size_t(squish::GetStorageRequirements(c.w, c.h, squish::kDxt1));
        // The two buffers start with different fills, so a byte that neither packer writes shows
        // up as a mismatch.
        std::vector<unsigned char> ours(bytes, 0xAA), theirs(bytes, 0x55);
        compressRgbaToDXT1(img.data(), c.w, c.h, ours.data());
        squish::CompressImage(img.data(), c.w, c.h, theirs.data(), squish::kDxt1 | squish::kColourRangeFit, metric);
        EXPECT_EQ(ours, theirs) << c.w << " x " << c.h;
    }
    // Flat blocks of 700 colours, met again in ever other orders: with that
    // many, some share a place in what the packer keeps, put each other out
    // and come back.
    const int side = 512;
    std::vector<unsigned char> flat(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // The index depends on the block, not the texel, which keeps each 4x4 block flat.
            // Block (100, 0) gives 700 % 700 = 0, the colour of block (0, 0). The odd multiplier
            // keeps different indices different in the low 24 bits used below.
            const unsigned colour = unsigned((x / 4) * 7 + (y / 4) * 13) % 700u * 2654435761u;
            unsigned char* t = flat.data() + 4 * (size_t(y) * side + x);
            t[0] = (unsigned char)colour, t[1] = (unsigned char)(colour >> 8), t[2] = (unsigned char)(colour >> 16);
            t[3] = 255;
        }
    const size_t bytes = size_t(squish::GetStorageRequirements(side, side, squish::kDxt1));
    std::vector<unsigned char> ours(bytes, 0xAA), theirs(bytes, 0x55);
    compressRgbaToDXT1(flat.data(), side, side, ours.data());
    squish::CompressImage(flat.data(), side, side, theirs.data(), squish::kDxt1 | squish::kColourRangeFit, metric);
    EXPECT_EQ(ours, theirs);
}

TEST(BitmapConvert, MipLevelsThroughConversions)
{
    // A count of 3 means three levels below the base, so the data ends after level 3. mipDataSize
    // leaves out the base image.
    auto mipped = [] {
        eRef<eBitmap> b = new eBitmap(32, 32, eBitmap::RGBA8);
        b->mipLevelCount = 3;
        long long end = b->getLevelOffset(3) + b->getLevelSize(3);
        b->mipDataSize = int(end - b->getImageSize());
        unsigned char* img = eBitmap::allocBuffer(end);
        for (long long i = 0; i < end; ++i)
            img[i] = i % 4 == 3 ? 255 : 90; // opaque: DXT1 keeps no translucent texel
        b->setImage(img);
        return b;
    };
    eRef<eBitmap> a = mipped();
    // RGB8 drops the mip chain, while DXT1 and RGBX8 below keep it.
    a->convertTo(eBitmap::RGB8);
    EXPECT_EQ(a->mipLevelCount, 0);
    EXPECT_EQ(a->mipDataSize, 0);

    eRef<eBitmap> d = mipped();
    d->convertTo(eBitmap::DXT1);
    EXPECT_EQ(d->mipLevelCount, 3);
    // 32x32, 16x16, 8x8 and 4x4 levels of 512, 128, 32 and 8 (32) bytes.
    EXPECT_EQ(d->getImageSize(), 512);
    EXPECT_EQ(d->mipDataSize, 128 + 32 + 32);
    EXPECT_EQ(d->usableMipCount(), 3);
    // Red 90 is exact in five bits, as 11 expands to 88 + 2. Six-bit green has only 89 or 93
    // nearby, so it is not compared.
    EXPECT_EQ(d->getPixel(3, 3, false, false).r, 90);

    eRef<eBitmap> four = mipped();
    four->convertTo(eBitmap::RGBX8);
    EXPECT_EQ(four->mipLevelCount, 3);
}

TEST(BitmapConvert, Scaling)
{
    eRef<eBitmap> b = new eBitmap(256, 256, eBitmap::RGBA8);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            b->setPixel(x, y, eColor4ub{(unsigned char)(x & 1 ? 10 : 20), (unsigned char)(y & 1 ? 0 : 3), 7, 255});
    b->mipLevelCount = 4;
    b->scale(128, 128, nullptr);
    EXPECT_EQ(b->width, 128);
    EXPECT_EQ(b->storedWidth, 128);
    EXPECT_EQ(b->mipLevelCount, 0);
    // Each result is the mean of a 2x2 block: columns of 20 and 10 give 15, rows of 3 and 0 give
    // 1.5, cut to 1.
    EXPECT_EQ(texel(b, 5, 9), (eColor4ub{15, 1, 7, 255}));

    eRef<eBitmap> p = new eBitmap(4, 4, eBitmap::PAL8_RGBA8);
    for (int i = 0; i < 16; ++i)
        p->image[i] = static_cast<unsigned char>(i);
    // Indices are picked, not averaged, since a mean of two indices would name an unrelated
    // colour. The kept texels are 0, 2, 8 and 10.
    p->scale(2, 2, nullptr);
    EXPECT_EQ(p->image[0], 0);
    EXPECT_EQ(p->image[1], 2);
    EXPECT_EQ(p->image[3], 10);
    p->scale(8, 8, nullptr);
    // Index 9 is texel (1, 1) of the 8x8 picture, which still falls in the first source texel.
    EXPECT_EQ(p->image[9], 0);

    // A scratch buffer that cannot hold the result is not used.
    unsigned char scratch[16];
    eRef<eBitmap> s = new eBitmap(2, 2, eBitmap::RGBA8);
    s->scale(4, 4, scratch);
    EXPECT_EQ(s->getImageSize(), 64);

    // A size of zero empties the bitmap, and the palette has to go along with the image.
    p->scale(0, 0, nullptr);
    EXPECT_EQ(p->image, nullptr);
    EXPECT_EQ(p->palette, nullptr);
}
