/*
 * Bitmaps filled with known bytes are saved to archives, loaded again and compared, both as fields
 * and as bytes. Further tests clone them, read single pixels in several formats and check damaged
 * records. Named bitmaps are written in full or by name alone depending on the static
 * eBitmap::_ImageSerializationMode, so a test that changes it must put it back.
 */
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/render/Bitmap.h"
#include "engine/render/GCTexture.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cstring>
#include <vector>

namespace {
typedef std::vector<unsigned char> Bytes;

// Two bitmaps in one record, so that what follows a bitmap record is read too.
class eTestBitmapPair : public eRefCounter
{
    E_TYPE(eTestBitmapPair)
public:
    void serialize(eArchive& ar) override
    {
        // This one function serves saving and loading, so the order of the fields is the record
        // layout. With marker last, a bitmap that reads too few or too many bytes spoils its
        // value.
        ar << first << second << marker;
    }
    eRef<eBitmap> first, second;
    int marker = 0;
};
E_TYPE_IMPL(eTestBitmapPair, eRefCounter, 0x7E5B0001, TYPE_CLASS, &eObject::handler, nullptr, 0)

template <class T>
eRef<T> load(const Bytes& b)
{
    return loadRootAs<T>(b, 100, 177, "bmp.ar");
}

// A bitmap with distinct bytes everywhere, a palette when the format has one,
// and mip levels of the given count.
eRef<eBitmap> filled(int w, int h, eBitmap::BitmapFormat f, int mips)
{
    eRef<eBitmap> b = new eBitmap(w, h, f);
    long long size = b->getImageSize();
    if (mips > 0)
    {
        b->mipLevelCount = mips;
        // The buffer holds the base image first and the mip levels after it. The end of the last
        // level gives the full size, and mipDataSize counts only the part past the base image.
        long long end = b->getLevelOffset(mips) + b->getLevelSize(mips);
        b->mipDataSize = int(end - size);
        unsigned char* big = eBitmap::allocBuffer(end);
        // The base pixels are copied before setImage replaces the old buffer with the larger one.
        std::memcpy(big, b->image, size_t(size));
        b->setImage(big);
        size = end;
    }
    // Size now covers the mip levels too. The pattern runs 1, 8, 15 and so on, and since 7 is odd
    // it goes through 256 different values before repeating.
    for (long long i = 0; i < size; ++i)
        b->image[i] = static_cast<unsigned char>(i * 7 + 1);
    if (b->palette)
        for (int i = 0; i < 1024; ++i)
            b->palette[i] = static_cast<unsigned char>(255 - i);
    return b;
}

// Restores the static mode when the scope ends, including when a failed ASSERT leaves the test
// early.
struct ImageModeGuard
{
    unsigned char old = eBitmap::_ImageSerializationMode;
    ~ImageModeGuard() { eBitmap::_ImageSerializationMode = old; }
};
} // namespace

TEST(Bitmap, FullRecordsRoundTripAtEachVersion)
{
    ImageModeGuard guard;
    eBitmap::_ImageSerializationMode = 1; // named bitmaps keep their pixels
    struct Case
    {
        int version;
        eBitmap::BitmapFormat format;
        int mips;
        bool alpha;
    } cases[] = {
        {106, eBitmap::PAL8_RGBX8, 0, false},
        {107, eBitmap::RGBA8, 0, false},
        {156, eBitmap::RGBX8, 2, false},
        {160, eBitmap::DXT1, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        eRef<eBitmap> b = filled(16, 8, c.format, c.mips);
        b->name = "tex/a.tga";
        b->mipmapsDisabled = c.mips > 1;
        if (c.alpha)
            b->alphaSubBitmap = filled(16, 8, eBitmap::DXT1, 0);
        Bytes first = saveRoot(b.get(), c.version);
        eRef<eBitmap> back = load<eBitmap>(first);
        // Saving the loaded copy at the same version must give the same bytes. This also covers
        // what the checks below leave out, such as the contents of the mip levels.
        EXPECT_EQ(saveRoot(back.get(), c.version), first);
        EXPECT_EQ(back->width, 16);
        EXPECT_EQ(back->storedHeight, 8);
        EXPECT_EQ(back->format, c.format);
        EXPECT_EQ(back->name, eString("tex/a.tga"));
        EXPECT_EQ(back->mipLevelCount, c.version >= 156 ? c.mips : 0);
        EXPECT_EQ(std::memcmp(back->image, b->image, size_t(b->getImageSize())), 0);
        EXPECT_EQ(back->palette != nullptr, b->hasPalette());
        EXPECT_EQ(back->alphaSubBitmap != nullptr, c.alpha);
    }
    // Version 107 carries the stored dimensions, 106 does not.
    eRef<eBitmap> b = filled(4, 4, eBitmap::RGBA8, 0);
    // The extra 8 bytes are the two stored dimensions, 4 bytes each.
    EXPECT_EQ(saveRoot(b.get(), 107).size(), saveRoot(b.get(), 106).size() + 8);
}

TEST(Bitmap, NamedBitmapsAreWrittenByName)
{
    // The run with two levels shows that the mip fields, too, come back empty when only the name
    // is written.
    for (int mips : {0, 2})
    {
        SCOPED_TRACE(mips);
        eRef<eTestBitmapPair> pair = new eTestBitmapPair();
        pair->first = filled(8, 8, eBitmap::RGBA8, mips);
        pair->first->name = "levels/a.tga";
        pair->second = filled(4, 4, eBitmap::PAL8_RGBA8, 0); // unnamed: full record
        pair->marker = 0x1234567;
        Bytes b = saveRoot(pair.get(), 177);
        eRef<eTestBitmapPair> back = load<eTestBitmapPair>(b);
        // Only the name and format survive for the first bitmap. Its size is zero and it has no
        // pixels.
        EXPECT_EQ(back->first->width, 0);
        EXPECT_EQ(back->first->height, 0);
        EXPECT_EQ(back->first->format, eBitmap::RGBA8);
        EXPECT_EQ(back->first->image, nullptr);
        EXPECT_EQ(back->first->mipDataSize, 0);
        EXPECT_EQ(back->first->name, eString("levels/a.tga"));
        ASSERT_NE(back->second, nullptr);
        EXPECT_EQ(back->second->width, 4);
        EXPECT_EQ(std::memcmp(back->second->palette, pair->second->palette, 1024), 0);
        EXPECT_EQ(back->marker, 0x1234567);
    }
}

TEST(Bitmap, CorruptRecordsAreRefused)
{
    eRef<eBitmap> b = filled(8, 8, eBitmap::RGBA8, 0);
    Bytes good = saveRoot(b.get(), 177);
    // Header (12 bytes), reference tag, class id: then width at 20.
    for (int at : {20, 24, 28, 32})
    {
        Bytes bad = good;
        // The highest byte of a little-endian integer: 0x80 there sets the sign bit. The offsets
        // cover four consecutive 4-byte fields.
        bad[size_t(at) + 3] = 0x80; // negative
        EXPECT_FATAL(load<eBitmap>(bad), "archive bmp.ar failed to read.");
    }
    Bytes huge = good;
    // Byte 30 is the third byte of the field at 28, so 0x40 adds 64 * 65536 = 4194304 to it.
    huge[30] = 0x40; // a stored width of millions: more pixels than the archive holds
    EXPECT_FATAL(load<eBitmap>(huge), "archive bmp.ar failed to read.");
    // The pixels alone take 8 * 8 * 4 = 256 bytes, so a cut at 100 falls short of them.
    Bytes cut(good.begin(), good.begin() + 100);
    EXPECT_FATAL(load<eBitmap>(cut), "archive bmp.ar failed to read.");
}

TEST(Bitmap, CloneAndCopyFrom)
{
    eRef<eBitmap> b = filled(8, 8, eBitmap::PAL8_RGBA8, 2);
    b->alphaSubBitmap = new eBitmap(8, 8, eBitmap::DXT1);
    b->name = "n";
    eCloner cloner;
    eRef<eBitmap> c = static_cast<eBitmap*>(cloner.cloneObject(b.get()));
    EXPECT_EQ(c->name, eString("n"));
    // One byte per pixel in this palette format, so 64 bytes are the whole base image. A clone
    // takes the image, palette and name but leaves out the mip levels and the alpha sub-bitmap.
    EXPECT_EQ(std::memcmp(c->image, b->image, 64), 0);
    EXPECT_EQ(std::memcmp(c->palette, b->palette, 1024), 0);
    EXPECT_EQ(c->mipLevelCount, 0);
    EXPECT_EQ(c->mipDataSize, 0);
    EXPECT_EQ(c->alphaSubBitmap, nullptr);

    // copyFrom takes the whole buffer with its mip fields, so that a save
    // reads no byte past it.
    eRef<eBitmap> d = new eBitmap(2, 2, eBitmap::RGBA8);
    // Stale values that copyFrom must overwrite: if they stayed, a save would take 4096 mip bytes
    // from a buffer that has fewer.
    d->mipLevelCount = 5;
    d->mipDataSize = 4096;
    d->copyFrom(b.get());
    EXPECT_EQ(d->mipLevelCount, 2);
    EXPECT_EQ(d->mipDataSize, b->mipDataSize);
    EXPECT_EQ(std::memcmp(d->image, b->image, size_t(b->getImageSize() + b->mipDataSize)), 0);
    EXPECT_FALSE(saveRoot(d.get(), 177).empty());
}

TEST(Bitmap, PixelAccess)
{
    eRef<eBitmap> b = new eBitmap(8, 8, eBitmap::RGBA8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b->setPixel(x, y, eColor4ub{(unsigned char)x, (unsigned char)y, 0, 255});
    struct
    {
        int x, y;
        bool wrap;
        int ex, ey;
    } cases[] = {{-3, 7, false, 0, 7}, {9, 7, true, 1, 7}, {9, -1, false, 7, 0}, {-1, -1, true, 7, 7}};
    for (auto& c : cases)
    {
        eColor4ub p = b->getPixel(c.x, c.y, c.wrap, c.wrap);
        EXPECT_EQ(p.r, c.ex);
        EXPECT_EQ(p.g, c.ey);
    }
    // The float overload takes fractions of the size: 0.99 * 8 = 7.92, which falls in column 7.
    EXPECT_EQ(b->getPixel(0.99f, 0.5f, false, false).r, 7);

    const eColor4ub white = {255, 255, 255, 255};
    for (eBitmap::BitmapFormat f : {eBitmap::RGBA8_SWIZZLED, eBitmap::RGBX8_SWIZZLED, eBitmap::PAL8_46, eBitmap::PAL8_47})
    {
        eRef<eBitmap> o = new eBitmap(4, 4, f);
        // All bytes are zero, so the white answer cannot have come from the pixels: these formats
        // are not decoded by getPixel.
        std::memset(o->image, 0, size_t(o->getImageSize()));
        EXPECT_EQ(o->getPixel(1, 1, false, false), white);
    }

    // DXT1: colour 0 not above colour 1 makes code 3 transparent black.
    eRef<eBitmap> d = new eBitmap(8, 8, eBitmap::DXT1);
    // An 8 by 8 DXT1 image has four blocks of 8 bytes, 32 in all.
    std::memset(d->image, 0, 32);
    // The codes are read from the lowest bits up: 0xE4 is 11 10 01 00 in binary, so each row has
    // codes 0, 1, 2, 3 from left to right. Code 2 is the average of the two colours, (0 + 255) / 2
    // = 127 in blue.
    unsigned char block[8] = {0x00, 0x00, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}; // c0 black, c1 blue
    std::memcpy(d->image + 8, block, 8); // the block right of the first
    EXPECT_EQ(d->getPixel(4, 0, false, false), (eColor4ub{0, 0, 0, 255}));
    EXPECT_EQ(d->getPixel(5, 0, false, false), (eColor4ub{0, 0, 255, 255}));
    EXPECT_EQ(d->getPixel(6, 0, false, false), (eColor4ub{0, 0, 127, 255}));
    EXPECT_EQ(d->getPixel(7, 0, false, false), (eColor4ub{0, 0, 0, 0}));
}

TEST(Bitmap, DdsFileTexels)
{
    eRef<eBitmap> b = new eBitmap();
    b->setDimensions(8, 8);
    b->format = eBitmap::DDS_FILE;
    // Room for the 128-byte header and two blocks of 8 bytes, the upper half of an image that
    // needs four.
    unsigned char* file = eBitmap::allocBuffer(128 + 16);
    std::memset(file, 0, 144);
    file[83] = 4;                                    // flags, big-endian
    file[84] = 0x31, file[85] = 0x54, file[86] = 0x58, file[87] = 0x44;
    file[128 + 8] = 0xFF, file[128 + 9] = 0xFF;      // second block: colour 0 white
    b->setFileBuffer(file, 144);
    // Column 4 is in the second block, whose codes are all zero, so it shows that block's colour
    // 0.
    EXPECT_EQ(b->getPixel(4, 0, false, false), (eColor4ub{255, 255, 255, 255}));
    EXPECT_EQ(b->getPixel(0, 0, false, false), (eColor4ub{0, 0, 0, 255}));
    // The file ends before the blocks of the lower half: white, no overrun.
    EXPECT_EQ(b->getPixel(0, 6, false, false), (eColor4ub{255, 255, 255, 255}));
    // With one byte of the format code at 84 to 87 changed, the pixel that was black above now
    // reads as white.
    file[84] = 'D';
    EXPECT_EQ(b->getPixel(0, 0, false, false), (eColor4ub{255, 255, 255, 255}));
}

TEST(Bitmap, QueriesAndText)
{
    struct
    {
        int w, h;
        bool image, valid;
    } cases[] = {{640, 480, true, false}, {4096, 4, true, false}, {2048, 1, true, true}, {8, 8, false, false}};
    for (auto& c : cases)
    {
        eRef<eBitmap> b = new eBitmap();
        b->setDimensions(c.w, c.h);
        if (c.image)
            b->image = eBitmap::allocBuffer(32);
        EXPECT_EQ(b->isValid(), c.valid) << c.w << "x" << c.h;
    }
    eRef<eBitmap> b = new eBitmap(64, 32, eBitmap::DXT1);
    b->name = "x";
    EXPECT_EQ(b->toString(), eString(" 64x 32/ 8                              x - DXT1"));
    // DXT1 takes 8 bytes for each 4 by 4 block: 16 * 8 blocks make 1024.
    EXPECT_EQ(eBitmap::getImageSize(eBitmap::DXT1, 64, 32), 1024);
    EXPECT_EQ(eBitmap::getTypeNameOf(eBitmap::BitmapFormat(79)), std::string("unknown"));
    // Compared with a starting count because other bitmaps, such as b, are still alive.
    int before = eBitmap::_InstanceCount;
    {
        eRef<eBitmap> t = new eBitmap();
        EXPECT_EQ(eBitmap::_InstanceCount, before + 1);
    }
    EXPECT_EQ(eBitmap::_InstanceCount, before);
}

TEST(Bitmap, AlphaSubBitmapRingsAreCut)
{
    // A bitmap that is its own alpha sub-bitmap, and two that name each other.
    eRef<eBitmap> self = filled(8, 8, eBitmap::DXT1, 0);
    self->alphaSubBitmap = self;
    Bytes one = saveRoot(self.get(), 177);
    // References are counted, so a bitmap that holds itself would never be freed. The ring is
    // opened by hand once the bytes are saved, and the pair below is treated likewise.
    self->alphaSubBitmap = nullptr;
    eRef<eBitmap> a = filled(8, 8, eBitmap::DXT1, 0), b = filled(8, 8, eBitmap::DXT1, 0);
    a->alphaSubBitmap = b;
    b->alphaSubBitmap = a;
    Bytes two = saveRoot(a.get(), 177);
    b->alphaSubBitmap = nullptr;
    eRef<eBitmap> back = load<eBitmap>(one);
    // The link back to the bitmap being saved is written as null, so loading ends there.
    EXPECT_EQ(back->alphaSubBitmap, nullptr);
    eRef<eBitmap> backA = load<eBitmap>(two);
    ASSERT_NE(backA->alphaSubBitmap, nullptr);
    EXPECT_EQ(backA->alphaSubBitmap->alphaSubBitmap, nullptr); // the closing link
}
