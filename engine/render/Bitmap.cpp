/*
 * Owns the buffers behind a picture, gives access to its texels by coordinate, and writes the
 * whole to an archive record or reads it back. Much of it rests on getImageSize(), which turns the
 * format and the stored dimensions into a byte count: buffers are allocated by it, copies and
 * records take their length from it, and pixel access is checked against it. Format and dimensions
 * must therefore be set before a buffer is sized and must go on describing it. Copying over a
 * bitmap, loading it and destroying it call unload() first, because the native texture can point
 * at the same image buffer.
 */
#include "engine/render/Bitmap.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/TempArea.h"
#include "engine/render/GCTexture.h"
#include "engine/render/TexelIndex.h"
#include "platform/os/ByteOrder.h"

#include <climits>
#include <cstring>

E_TYPE_IMPL(eBitmap, eRefCounter, 0x1001, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eBitmap::_InstanceCount = 0;
unsigned char eBitmap::_ImageSerializationMode = 0;
bool g_isKillingBitmap = false;

// --- Buffers ---------------------------------------------------------------------

unsigned char* eBitmap::allocBuffer(long long n)
{
    // An empty picture gets a null buffer instead of an error, so users of a buffer test for null.
    if (n <= 0)
        return nullptr;
    // Tested on the 64-bit value, before the cast to size_t could shorten it on a 32-bit target.
    if (n > INT_MAX)
        errorf("eBitmap: image of %lld bytes is too large.", n);
    return static_cast<unsigned char*>(OSMem1Alloc(size_t(n)));
}

// Takes the pointer by reference and nulls it even when the block belongs to the temp area, so a
// second call on the same field does nothing.
void eBitmap::freeBuffer(unsigned char*& p)
{
    if (p && !tempArea_isPtrInside(p))
        OSMem1Free(p);
    p = nullptr;
}

void eBitmap::copyMemory(unsigned char*& dst, unsigned char* src, unsigned long n)
{
    // The old block goes before the copy, so src must not be the buffer dst holds. A null src or a
    // zero n leaves dst null.
    freeBuffer(dst);
    if (src && n > 0)
    {
        dst = allocBuffer((long long)n);
        std::memcpy(dst, src, n);
    }
}

// --- Construction ------------------------------------------------------------------

eBitmap::eBitmap()
    : width(0), height(0), storedWidth(0), storedHeight(0), nativeTexture(nullptr), image(nullptr), palette(nullptr),
      format(RGBA8), uploaded(false), dynamicUsage(false), dynamicReadWrite(true), dirtyFlags(0),
      mipmapsDisabled(false), mipLevelCount(0), mipDataSize(0), fileBuffer(nullptr), fileBufferSize(0),
      editing(false), readingAlpha(false)
{
    ++_InstanceCount;
}

eBitmap::eBitmap(int w, int h, BitmapFormat f) : eBitmap()
{
    width = storedWidth = w;
    height = storedHeight = h;
    // Has to come before the next lines: getImageSize() and hasPalette() both read the format.
    format = f;
    image = allocBuffer(getImageSize());
    if (hasPalette())
        palette = allocBuffer(PALETTE_SIZE);
}

// Nothing checks the length of data: it must hold at least getImageSize() bytes, the bound that
// later reads rely on.
eBitmap::eBitmap(int w, int h, unsigned char* data, BitmapFormat f) : eBitmap()
{
    width = storedWidth = w;
    height = storedHeight = h;
    format = f;
    image = data;
}

// The copy takes the top level only, so its mip fields start at zero instead of following the
// source, and it starts without a native texture.
eBitmap::eBitmap(eBitmap& source, eCloner& cloner)
    : eRefCounter(source, cloner), width(source.width), height(source.height), storedWidth(source.storedWidth),
      storedHeight(source.storedHeight), nativeTexture(nullptr), image(nullptr), palette(nullptr),
      format(source.format), name(source.name), uploaded(false), dynamicUsage(false), dynamicReadWrite(true),
      dirtyFlags(0), mipmapsDisabled(false), mipLevelCount(0), mipDataSize(0), fileBuffer(nullptr),
      fileBufferSize(0), editing(false), readingAlpha(false)
{
    // The other constructors delegate to eBitmap(), which counts them; this one does not, so it
    // counts itself to balance the destructor.
    ++_InstanceCount;
    if (source.image)
        copyMemory(image, source.image, (unsigned long)source.getImageSize());
    if (source.palette)
        copyMemory(palette, source.palette, PALETTE_SIZE);
}

eObject* eBitmap::clone(eCloner& cloner)
{
    return new eBitmap(*this, cloner);
}

eBitmap::~eBitmap()
{
    g_isKillingBitmap = true;
    // Comes before the buffers are freed, as the native texture may use image as its own pixel
    // data.
    eBitmap::unload();
    g_isKillingBitmap = false;
    freeBuffer(image);
    freeBuffer(palette);
    freeBuffer(fileBuffer);
    --_InstanceCount;
}

// --- Queries -------------------------------------------------------------------------

int eBitmap::getTexelSize(BitmapFormat f)
{
    switch (f)
    {
    case RGBA8:
    case RGBX8:
    case RGBA8_SWIZZLED:
    case RGBX8_SWIZZLED:
        return 4;
    case RGB8:
        return 3;
    case PAL8_RGBA8:
    case PAL8_RGBX8:
    case PAL8_RGBA8_IDTEX8:
    case PAL8_RGBX8_IDTEX8:
    case PAL8_46:
    case PAL8_47:
    // For DXT1 and DDS_FILE this is no true texel size; getImageSize() and getPixel() handle DXT1
    // before they use it.
    case DXT1:
    case DDS_FILE:
        return 1;
    }
    // An unknown format value, such as one read from a record, has size 0, which makes its image
    // size 0 and its pixels read as white.
    return 0;
}

long long eBitmap::getImageSize(BitmapFormat f, long long w, long long h)
{
    if (w <= 0 || h <= 0)
        return 0;
    // Sizes read from files can be absurd; they stay far from overflowing
    // and far above any buffer that can be allocated.
    const long long LIMIT = 1LL << 56;
    // Tests w * h > LIMIT without multiplying. Past this line w * h is at most 2^56, so four bytes
    // per texel give at most 2^58, and adding the mip data size still fits.
    if (w > LIMIT / h)
        return LIMIT;
    // Eight bytes per 16 texels: 64x64 takes 2048. If a side is no multiple of 4 this is less than
    // the blocks need: 6x6 gives 18 bytes, while its four blocks take 32.
    if (f == DXT1)
        return w * h / 2;
    return getTexelSize(f) * w * h;
}

long long eBitmap::getImageSize() const
{
    return getImageSize(format, storedWidth, storedHeight);
}

bool eBitmap::hasPalette(BitmapFormat f)
{
    switch (f)
    {
    case PAL8_RGBA8:
    case PAL8_RGBX8:
    case PAL8_RGBA8_IDTEX8:
    case PAL8_RGBX8_IDTEX8:
    case PAL8_46:
    case PAL8_47:
        return true;
    default:
        return false;
    }
}

const char* eBitmap::getTypeNameOf(BitmapFormat f)
{
    switch (f)
    {
    case RGBA8:
        return "RGBA8";
    case RGB8:
        return "RGB8";
    case PAL8_RGBA8:
        return "PAL8_RGBA8";
    case PAL8_RGBX8:
        return "PAL8_RGBX8";
    case RGBX8:
        return "RGBX8";
    case PAL8_RGBA8_IDTEX8:
        return "PAL8_RGBA8_IDTEX8";
    case PAL8_RGBX8_IDTEX8:
        return "PAL8_RGBX8_IDTEX8";
    case RGBA8_SWIZZLED:
        return "RGBA8_SWIZZLED";
    case RGBX8_SWIZZLED:
        return "RGBX8_SWIZZLED";
    case DXT1:
        return "DXT1";
    default:
        return "unknown";
    }
}

bool eBitmap::isValidExtend(int n)
{
    // n & (n - 1) clears the lowest set bit, which leaves zero only for a power of two: 64 & 63 is
    // 0, but 96 & 95 is 64.
    return n >= 1 && n <= MAX_EXTEND && (n & (n - 1)) == 0;
}

bool eBitmap::isValid()
{
    // A bitmap that keeps its data only in the file buffer has no image and so is not valid here.
    return isPow2() && image != nullptr;
}

void eBitmap::restart() {}

eBitmap* eBitmap::getSubBitmap(eDrawContext*)
{
    return this;
}

eString eBitmap::toString()
{
    eString s;
    s.printf("%3ix%3i/%2i %30s - %s", width, height, 8 * getTexelSize(), name.c_str(), getTypeNameOf(format));
    return s;
}

long long eBitmap::getLevelSize(int k) const
{
    // Sides are not held at 1: a 256x64 image has height 0 at level 7, so that level has size 0
    // and ends the count in usableMipCount().
    long long w = (long long)storedWidth >> k, h = (long long)storedHeight >> k;
    // Sides round up to whole blocks, so a 2x2 level still takes 8 bytes.
    if (format == DXT1)
        return (w <= 0 || h <= 0) ? 0 : ((w + 3) / 4) * ((h + 3) / 4) * 8;
    return getImageSize(format, w, h);
}

long long eBitmap::getLevelOffset(int k) const
{
    long long offset = 0;
    // Adds each level's size and rounds up to 32. For 16x16 RGBA8 the levels start at 0, 1024,
    // 1280 and 1344; level 3 is 16 bytes long, so level 4 starts at 1376, not 1360.
    for (int i = 0; i < k; ++i)
        offset = (offset + getLevelSize(i) + 31) & ~31LL;
    return k == 0 ? 0 : offset;
}

int eBitmap::usableMipCount() const
{
    if (mipLevelCount <= 0 || mipDataSize <= 0 || !image)
        return 0;
    long long total = getImageSize() + mipDataSize;
    int n = 0;
    long long offset = 0;
    long long size = getLevelSize(0);
    // Steps offset just as getLevelOffset() does and stops at the first level that does not fit.
    // 16x16 RGBA8 with 320 mip bytes has a total of 1344: level 2 ends exactly there, level 3
    // would pass it, so the result is 2.
    for (int k = 1; k <= mipLevelCount && k <= MAX_MIP_LEVELS; ++k)
    {
        offset = (offset + size + 31) & ~31LL;
        size = getLevelSize(k);
        if (size <= 0 || offset + size > total)
            break;
        n = k;
    }
    return n;
}

// --- Pixels --------------------------------------------------------------------------

namespace {
const eColor4ub WHITE = {255, 255, 255, 255};

int wrapOrClamp(int v, int size, bool wrap)
{
    // The mask equals a modulo only when size is a power of two; -1 with size 64 then gives 63.
    // For other positive sizes the result still stays within 0 to size - 1.
    if (wrap)
        return v & (size - 1);
    return v < 0 ? 0 : (v >= size ? size - 1 : v);
}
} // namespace

eColor4ub decodeDXT1Texel(const unsigned char* block, int x, int y)
{
    unsigned c0 = getLE16(block);
    unsigned c1 = getLE16(block + 2);
    // One byte per row, two bits per texel, lowest bits first: texel (6, 5) is column 2 of row 1,
    // so it reads block[5] >> 4.
    unsigned code = (block[4 + (y & 3)] >> (2 * (x & 3))) & 3;
    auto expand = [](unsigned c, int out[3]) {
        unsigned r5 = (c >> 11) & 31, g6 = (c >> 5) & 63, b5 = c & 31;
        // Repeating the top bits in the low ones stretches the range fully: 31 becomes 248 | 7 =
        // 255, and 0 stays 0.
        out[0] = int((r5 << 3) | (r5 >> 2));
        out[1] = int((g6 << 2) | (g6 >> 4));
        out[2] = int((b5 << 3) | (b5 >> 2));
    };
    int a[3], b[3];
    expand(c0, a);
    expand(c1, b);
    int o[3];
    switch (code)
    {
    case 0:
        return eColor4ub{(unsigned char)a[0], (unsigned char)a[1], (unsigned char)a[2], 255};
    case 1:
        return eColor4ub{(unsigned char)b[0], (unsigned char)b[1], (unsigned char)b[2], 255};
    case 2:
        // The order of the two raw colours selects the block's mode. With red 255 in a and 0 in b,
        // code 2 gives 170 when c0 > c1, and otherwise the midpoint 127.
        for (int i = 0; i < 3; ++i)
            o[i] = c0 > c1 ? (2 * a[i] + b[i]) / 3 : (a[i] + b[i]) / 2;
        return eColor4ub{(unsigned char)o[0], (unsigned char)o[1], (unsigned char)o[2], 255};
    default:
        // In the other mode code 3 is transparent black, the one case here with alpha 0.
        if (c0 <= c1)
            return eColor4ub{0, 0, 0, 0};
        for (int i = 0; i < 3; ++i)
            o[i] = (a[i] + 2 * b[i]) / 3;
        return eColor4ub{(unsigned char)o[0], (unsigned char)o[1], (unsigned char)o[2], 255};
    }
}

// Finds the block in the file buffer, in a tiled image or in a linear one, and returns white when
// the data does not reach that far. x and y must already lie inside the picture, as getPixel()
// ensures.
eColor4ub eBitmap::dxt1Texel(int x, int y) const
{
    unsigned char block[8];
    if (format == DDS_FILE)
    {
        if (!fileBuffer || fileBufferSize < 128)
            return WHITE;
        uint32_t flags = getBE32(fileBuffer + 80), code = getBE32(fileBuffer + 84);
        if (!(flags & 4) || code != 0x31545844u)
            return WHITE;
        // Blocks run row by row. At width 10 a row has 3 blocks, so texel (5, 9) is in block 1 + 2
        // * 3 = 7, at byte 128 + 56 = 184.
        long long index = x / 4 + (long long)(y / 4) * ((width + 3LL) / 4);
        long long at = 128 + index * 8;
        if (at + 8 > fileBufferSize)
            return WHITE; // the file ends before the block
        std::memcpy(block, fileBuffer + at, 8);
        return decodeDXT1Texel(block, x, y);
    }
    if (!image)
        return WHITE;
    // When the native texture shares this very buffer, the blocks are in the graphics processor's
    // order and need the tiled lookup.
    bool tiled = nativeTexture && nativeTexture->gxImage == image;
    long long at, limit;
    if (tiled)
    {
        long long tilesPerRow = (((width + 3LL) / 4) + 1) / 2;
        // Each 8x8 tile holds four blocks, two above two. At width 20 a row has 5 blocks and so 3
        // tiles; texel (13, 10) is in tile 3 + 1 = 4, right block of the upper pair: index 17,
        // byte 136.
        long long index = (tilesPerRow * (y / 8) + x / 8) * 4 + ((y / 4) % 2) * 2 + (x / 4) % 2;
        at = index * 8;
        limit = nativeTexture->gxImageSize;
    }
    else
    {
        long long index = x / 4 + (long long)(y / 4) * ((width + 3LL) / 4);
        at = index * 8;
        // The blocks of a picture with odd sides can run past getImageSize(), so the mip bytes
        // behind it count as readable too.
        limit = getImageSize() + (mipDataSize > 0 ? mipDataSize : 0);
    }
    if (at + 8 > limit)
        return WHITE;
    std::memcpy(block, image + at, 8);
    // Works on the local copy; the image itself stays in tiled order.
    if (tiled)
        gcnUntileCMPRBlock(block);
    return decodeDXT1Texel(block, x, y);
}

eColor4ub eBitmap::getPixel(int x, int y, bool wrapX, bool wrapY) const
{
    if (width <= 0 || height <= 0)
        return WHITE;
    x = wrapOrClamp(x, width, wrapX);
    y = wrapOrClamp(y, height, wrapY);
    // Must come before the index arithmetic below, which supposes whole bytes per texel.
    if (format == DXT1 || format == DDS_FILE)
        return dxt1Texel(x, y);
    int texel = getTexelSize();
    long long index = x + (long long)y * width;
    // The bound comes from the stored dimensions, so a width or height beyond them reads as white
    // instead of past the buffer.
    if (!image || texel == 0 || (index + 1) * texel > getImageSize())
        return WHITE;
    const unsigned char* p = image + index * texel;
    switch (format)
    {
    case RGBA8:
    case RGBX8:
        return eColor4ub{p[0], p[1], p[2], p[3]};
    case RGB8:
        return eColor4ub{p[0], p[1], p[2], 255};
    case PAL8_RGBA8:
    case PAL8_RGBX8:
    case PAL8_RGBA8_IDTEX8:
    case PAL8_RGBX8_IDTEX8:
    {
        if (!palette)
            return WHITE;
        const unsigned char* e = palette + 4 * p[0];
        return eColor4ub{e[0], e[1], e[2], e[3]};
    }
    // Also reached by the swizzled formats and by PAL8_46 and PAL8_47, which have a texel size but
    // are not decoded here.
    default:
        return WHITE;
    }
}

eColor4ub eBitmap::getPixel(float u, float v, bool wrapX, bool wrapY) const
{
    // Coordinates outside 0 to 1 are allowed: 1.5 at width 64 scales to 96, and the integer
    // overload wraps or clamps the result.
    return getPixel(texelIndex(u * float(width)), texelIndex(v * float(height)), wrapX, wrapY);
}

void eBitmap::setPixel(int x, int y, eColor4ub c)
{
    dirtyFlags |= 1;
    long long index = x + (long long)y * width;
    // x is not compared with width: x == width would address the first pixel of the next row, so
    // callers must keep it below.
    if (!image || x < 0 || y < 0 || index < 0)
        return;
    switch (format)
    {
    case RGBA8:
    case RGBX8:
        if ((index + 1) * 4 > getImageSize())
            return;
        image[index * 4] = c.r;
        image[index * 4 + 1] = c.g;
        image[index * 4 + 2] = c.b;
        image[index * 4 + 3] = c.a;
        break;
    case RGB8:
        if ((index + 1) * 3 > getImageSize())
            return;
        image[index * 3] = c.r;
        image[index * 3 + 1] = c.g;
        image[index * 3 + 2] = c.b;
        break;
    default:
        break;
    }
}

void eBitmap::clear(eColor4ub c)
{
    // Covers the stored pixels of the top level; mip levels behind it are left as they are.
    long long n = (long long)(storedWidth > 0 ? storedWidth : 0) * (storedHeight > 0 ? storedHeight : 0);
    switch (format)
    {
    case RGBA8:
    case RGBX8:
        if (format == RGBX8)
            c.a = 255;
        if (image)
            for (long long i = 0; i < n; ++i)
                std::memcpy(image + 4 * i, &c, 4);
        break;
    case RGB8:
        if (image)
            for (long long i = 0; i < n; ++i)
            {
                image[3 * i] = c.r;
                image[3 * i + 1] = c.g;
                image[3 * i + 2] = c.b;
            }
        break;
    case PAL8_RGBA8:
    case PAL8_RGBX8:
        // All indices become 0 and all 256 entries take the colour, so the picture shows it
        // whatever index is read.
        if (image)
            std::memset(image, 0, size_t(n));
        if (palette)
            for (int i = 0; i < 256; ++i)
                std::memcpy(palette + 4 * i, &c, 4);
        break;
    default:
        dprintf("eBitmap::clear(): not supported texture format.");
        break;
    }
}

void eBitmap::clear(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    clear(eColor4ub{r, g, b, a});
}

// --- Buffers and settings ------------------------------------------------------------

void eBitmap::setImage(unsigned char* data)
{
    // Setting the current buffer again must not free it. Otherwise the bitmap takes over data, and
    // format and dimensions must be made to match it separately.
    if (data != image)
        freeBuffer(image);
    image = data;
}

void eBitmap::setPalette(unsigned char* data)
{
    if (data != palette)
        freeBuffer(palette);
    palette = data;
}

void eBitmap::setFileBuffer(unsigned char* data, unsigned int size)
{
    if (data != fileBuffer)
        freeBuffer(fileBuffer);
    fileBuffer = data;
    fileBufferSize = int(size);
}

// Changes the numbers only; the image is neither resized nor reallocated.
void eBitmap::setDimensions(int w, int h)
{
    width = storedWidth = w;
    height = storedHeight = h;
}

void eBitmap::copyFrom(const eBitmap* source)
{
    unload();
    // The source's whole image buffer goes with its mip fields, so that the
    // buffer always holds image size + mip data size bytes.
    long long mips = source->image && source->mipDataSize > 0 ? source->mipDataSize : 0;
    copyMemory(image, source->image, (unsigned long)(source->getImageSize() + mips));
    copyMemory(palette, source->palette, PALETTE_SIZE);
    copyMemory(fileBuffer, source->fileBuffer, (unsigned long)(source->fileBufferSize > 0 ? source->fileBufferSize : 0));
    width = source->width;
    height = source->height;
    storedWidth = source->storedWidth;
    storedHeight = source->storedHeight;
    format = source->format;
    // The size follows the buffer, so a null file buffer never comes with a length.
    fileBufferSize = fileBuffer ? source->fileBufferSize : 0;
    // Without copied mip bytes the count must be 0 as well, or it would promise levels the buffer
    // lacks.
    mipLevelCount = mips ? source->mipLevelCount : 0;
    mipDataSize = int(mips);
}

// --- Archive record --------------------------------------------------------------------

void eBitmap::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    int version = ar.getVersion();
    if (ar.isLoading())
    {
        unload();
        ar << width << height;
        if (version >= 107)
            ar << storedWidth << storedHeight;
        else
        {
            // Records before version 107 carry one pair of sizes, which serves as both.
            storedWidth = width;
            storedHeight = height;
        }
        if (version >= 160)
        {
            // A reference to a bitmap whose alpha sub-bitmap is still being
            // read closes a ring of counted references that would never be
            // freed: that link is dropped.
            readingAlpha = true;
            eBitmap* alpha = nullptr;
            ar.serializeObject(alpha);
            // If A's alpha is B and B's alpha is A, B meets A while A is still reading, so B keeps
            // null and only A's link to B remains.
            alphaSubBitmap = alpha && !alpha->readingAlpha ? alpha : nullptr;
            readingAlpha = false;
        }
        if (version >= 156)
            ar << mipmapsDisabled << mipLevelCount << mipDataSize;
        int f = 0;
        ar << f;
        format = BitmapFormat(f);
        if (width < 0 || height < 0 || storedWidth < 0 || storedHeight < 0 || mipLevelCount < 0 || mipDataSize < 0)
            ar.failed();
        // A record that carries only a name (zero sizes, format 0) has no
        // pixels, whatever mip fields it kept.
        bool nameOnly = width == 0 && height == 0 && storedWidth == 0 && storedHeight == 0 && format == RGBA8;
        if (nameOnly)
        {
            mipLevelCount = 0;
            mipDataSize = 0;
        }
        // Top level and mip data are stored as one run of bytes, which is why the mip fields and
        // the format are read first.
        long long n = getImageSize() + mipDataSize;
        freeBuffer(image);
        freeBuffer(palette);
        if (n > 0)
        {
            if (n > (long long)ar.remaining())
                ar.failed();
            image = allocBuffer(n);
            ar.swap(image, unsigned(n));
        }
        if (hasPalette())
        {
            palette = allocBuffer(PALETTE_SIZE);
            ar.swap(palette, PALETTE_SIZE);
        }
        ar << name;
        // Reserved: always null. Anything else would be an object nobody
        // owns; no class but a bitmap's is even made for it.
        eBitmap* reserved = nullptr;
        ar.serializeObject(reserved);
        if (reserved)
            ar.failed();
        return;
    }

    // The short record writes zero sizes and format 0 but keeps the mip fields, so the loading
    // branch recognises it by the zeros and clears those fields.
    bool byName = _ImageSerializationMode == 0 && !name.isEmpty();
    if (byName)
    {
        int zero = 0;
        ar << zero << zero;
        if (version >= 107)
            ar << zero << zero;
    }
    else
    {
        ar << width << height;
        if (version >= 107)
            ar << storedWidth << storedHeight;
    }
    if (version >= 160)
        ar << alphaSubBitmap;
    if (version >= 156)
        ar << mipmapsDisabled << mipLevelCount << mipDataSize;
    if (byName)
    {
        int zero = 0;
        ar << zero;
    }
    else
    {
        int f = int(format);
        ar << f;
        long long n = getImageSize() + (mipDataSize > 0 ? mipDataSize : 0);
        if (n > 0)
        {
            if (image)
                ar.swap(image, unsigned(n));
            else
            {
                // A bitmap without pixels of its own (a DDS file) writes zeros.
                unsigned char zeros[256] = {};
                // The loader expects n bytes whether or not an image existed, so the gap is filled
                // in pieces: 600 bytes go out as 256, 256 and 88.
                for (long long done = 0; done < n; done += 256)
                    ar.swap(zeros, unsigned(n - done < 256 ? n - done : 256));
            }
        }
        if (hasPalette())
        {
            // The loader reads a palette for any palettised format, so a missing one is written as
            // zeros to keep the fields after it in place.
            if (palette)
                ar.swap(palette, PALETTE_SIZE);
            else
            {
                unsigned char zeros[PALETTE_SIZE] = {};
                ar.swap(zeros, PALETTE_SIZE);
            }
        }
    }
    ar << name;
    // Written as null, which the loading branch requires at this position.
    eObject* reserved = nullptr;
    ar.serializeObject(reserved);
}
