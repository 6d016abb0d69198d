// Loading bitmaps by name and the image file readers and writer.
#include "engine/render/ImageLoad.h"
#include "engine/render/ImageList.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Factory.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/ColorConversion.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Scene.h"
#include "platform/os/ByteOrder.h"
#include "platform/os/osFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The hooks used here are tested before each call: without settings the defaults of
// eBitmapLoadSettings hold, and without levelSetting the colour correction uses its neutral
// values.
eBitmapLoadHooks eBitmapLoad_Hooks;

namespace {

// Trace of the readers; prints nothing.
void trace(const char*, ...) {}

// Reads a file held in memory and stops at its end.
class BoundedReader
{
public:
    // Keeps only pointers to the name and the data, so both must outlive the reader.
    BoundedReader(const char* name, const unsigned char* data, unsigned int size)
        : m_name(name), m_data(data), m_size(size), m_pos(0)
    {
    }

    // Fatal unless n more bytes are there.
    void need(long long n) const
    {
        // Compares n with the bytes that are left instead of adding it to the position, so a huge
        // request cannot overflow. As every advance passes this test first, m_pos never exceeds
        // m_size.
        if (n < 0 || n > (long long)m_size - (long long)m_pos)
            errorf("%s: reading failure at %i (requested size is %i).", m_name, int(m_pos),
                   n > 0x7FFFFFFF ? 0x7FFFFFFF : int(n));
    }
    void read(void* dst, long long n)
    {
        need(n);
        // A read of zero bytes skips memcpy, so an empty range may come with a null pointer.
        if (n > 0)
            std::memcpy(dst, m_data + m_pos, size_t(n));
        m_pos += unsigned(n);
    }
    void skip(long long n)
    {
        need(n);
        m_pos += unsigned(n);
    }
    unsigned u8()
    {
        unsigned char b;
        read(&b, 1);
        return b;
    }
    unsigned u16()
    {
        // The bytes are put together in little-endian order whatever the host's own order is.
        unsigned char b[2];
        read(b, 2);
        return getLE16(b);
    }
    uint32_t u32()
    {
        unsigned char b[4];
        read(b, 4);
        return getLE32(b);
    }

private:
    const char* m_name;
    const unsigned char* m_data;
    unsigned int m_size;
    unsigned int m_pos;
};

// Frees a file buffer when the reader leaves, even through a fatal error.
struct FileBuffer
{
    void* data = nullptr;
    unsigned int size = 0;
    explicit FileBuffer(const char* name) { data = eFS::loadFile(name, size, 0); }
    ~FileBuffer() { eFS::freeBuffer(data); }
    // The pointer holds only while this object lives, so a parser must copy whatever its bitmap
    // keeps.
    const unsigned char* bytes() const { return static_cast<const unsigned char*>(data); }
};

// The rows i and j must differ, because memcpy may not copy a row onto itself; flipRows ensures
// this with i < j.
void swapRows(unsigned char* image, int width, int bpp, int i, int j)
{
    size_t row = size_t(width) * size_t(bpp);
    std::vector<unsigned char> tmp(row);
    std::memcpy(tmp.data(), image + size_t(i) * row, row);
    std::memcpy(image + size_t(i) * row, image + size_t(j) * row, row);
    std::memcpy(image + size_t(j) * row, tmp.data(), row);
}

// Swaps whole texels and keeps the byte order inside each one. The middle texel of an odd width
// stays where it is.
void reverseRow(unsigned char* row, int width, int bpp)
{
    for (int a = 0, b = width - 1; a < b; ++a, --b)
        for (int k = 0; k < bpp; ++k)
            std::swap(row[a * bpp + k], row[b * bpp + k]);
}

void flipRows(unsigned char* image, int width, int height, int bpp)
{
    // The two indices meet in the middle: 5 rows swap 0 with 4 and 1 with 3, and row 2 stays.
    for (int i = 0, j = height - 1; i < j; ++i, --j)
        swapRows(image, width, bpp, i, j);
}

// Frees a half-made bitmap when a fatal error leaves the reader.
struct BitmapGuard
{
    eBitmap* b;
    ~BitmapGuard()
    {
        if (b)
        {
            // The bitmap has no owner yet, so it is given a reference first; dropping that one
            // lets the normal release path destroy it.
            b->addRef();
            b->release();
        }
    }
    // Hands the bitmap to the caller and clears the guard, so the destructor has nothing left to
    // free. Called last, once nothing more can fail.
    eBitmap* take()
    {
        eBitmap* r = b;
        b = nullptr;
        return r;
    }
};

// Compares just the last three characters, without case, so ext must be three letters without the
// dot.
bool extIs(const char* name, const char* ext)
{
    size_t n = std::strlen(name);
    return n > 4 && strcasecmp(name + n - 3, ext) == 0;
}

} // namespace

// --- BMP ------------------------------------------------------------------------------

eBitmap* bmpParse(const char* name, const unsigned char* data, unsigned int size)
{
    trace("bmpLoad: Loading file: \"%s\".\n", name);
    BoundedReader in(name, data, size);
    unsigned char magic[2];
    in.read(magic, 2);
    in.skip(12); // file size, reserved, pixel data offset
    uint32_t infoSize = in.u32();
    int32_t width = int32_t(in.u32());
    int32_t height = int32_t(in.u32());
    in.u16(); // planes
    unsigned bpp = in.u16();
    uint32_t compression = in.u32();
    in.skip(12); // image size, resolutions
    uint32_t coloursUsed = in.u32();
    in.u32(); // important colours
    if (magic[0] != 'B' || magic[1] != 'M' || infoSize != 40 || compression != 0)
        errorf("bmpLoad: \"%s\": not supported BMP format!", name);
    // Rows in the file are padded to 4 bytes. A width divisible by 4 needs no padding at 8, 24 or
    // 32 bits, so the pixels can be read as one block: 4 texels of 3 bytes make 12.
    if (width <= 0 || width % 4 != 0 || width > 8192)
        errorf("bmpLoad: \"%s\": invalid bitmap width.", name);
    if (height <= 0)
        errorf("bmpLoad: \"%s\": invalid bitmap height.", name);
    // Widened before the multiplication, as a width of 8192 with a large height does not fit in 32
    // bits.
    long long pixels = (long long)width * height;
    if (bpp == 8)
    {
        // A colour count of 0 means the full 256 entries, and larger counts are cut to 256 so that
        // the palette cannot overflow.
        int n = coloursUsed == 0 || coloursUsed > 256 ? 256 : int(coloursUsed);
        // Palette and pixels are checked together before the bitmap is made, so a header that
        // claims a huge height fails before any memory is taken for it.
        in.need(4LL * n + pixels);
        BitmapGuard g{new eBitmap(width, height, eBitmap::PAL8_RGBX8)};
        unsigned char* pal = g.b->palette;
        // Entries past the file's colour count stay white, so an index beyond the stored colours
        // still has a defined colour.
        std::memset(pal, 255, eBitmap::PALETTE_SIZE);
        in.read(pal, 4LL * n);
        for (int i = 0; i < 256; ++i)
        {
            // Turns a stored B, G, R, x entry into R, G, B; the fourth byte is replaced by full
            // alpha.
            std::swap(pal[4 * i], pal[4 * i + 2]);
            pal[4 * i + 3] = 255;
        }
        in.read(g.b->image, pixels);
        flipRows(g.b->image, width, height, 1);
        g.b->name = name;
        return g.take();
    }
    if (bpp == 24 || bpp == 32)
    {
        int srcBpp = int(bpp / 8);
        in.need(pixels * srcBpp);
        // The pixels go through a separate buffer because rows are turned over and texels may grow
        // from 3 to 4 bytes in the same pass.
        std::vector<unsigned char> scratch(size_t(pixels) * size_t(srcBpp));
        in.read(scratch.data(), pixels * srcBpp);
        BitmapGuard g{new eBitmap(width, height, eBitmap::RGBX8)};
        for (int y = 0; y < height; ++y)
        {
            // Output row 0 takes the last row of the file; with a height of 4, row 1 takes stored
            // row 2.
            const unsigned char* s = scratch.data() + size_t(height - 1 - y) * size_t(width) * size_t(srcBpp);
            unsigned char* d = g.b->image + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, s += srcBpp, d += 4)
            {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = srcBpp == 4 ? s[3] : 255;
            }
        }
        g.b->name = name;
        return g.take();
    }
    errorf("%s: unsupported bmp bpp: %i", name, int(bpp));
}

eBitmap* bmpLoad(const char* name)
{
    FileBuffer file(name);
    return bmpParse(name, file.bytes(), file.size);
}

// --- TGA ------------------------------------------------------------------------------

eBitmap* tgaParse(const char* name, const unsigned char* data, unsigned int size)
{
    trace("tgaLoad: Loading file: \"%s\".\n", name);
    BoundedReader in(name, data, size);
    unsigned idLength = in.u8();
    unsigned cmapType = in.u8();
    unsigned imageType = in.u8();
    unsigned cmapFirst = in.u16();
    unsigned cmapLength = in.u16();
    unsigned cmapBits = in.u8();
    in.u16();
    in.u16(); // origin
    int width = int(in.u16());
    int height = int(in.u16());
    unsigned bpp = in.u8();
    unsigned descriptor = in.u8();
    trace("idlength:   %i\n", idLength);
    // The low four bits of the descriptor give the alpha bits per texel, bits 4 and 5 the
    // orientation, and the top two the interleave.
    unsigned alphaBits = descriptor & 15;
    if (width == 0)
        errorf("tgaLoad: \"%s\": invalid bitmap width.", name);
    if (height == 0)
        errorf("tgaLoad: \"%s\": invalid bitmap height.", name);
    if (descriptor & 0xC0)
        errorf("tgaLoad: \"%s\": interleave is not supported.", name);
    long long pixels = (long long)width * height;
    BitmapGuard g{nullptr};
    int bytesPerTexel = 4;
    if (cmapType == 0 && imageType == 2)
    {
        // These are the only pairs of depth and alpha bits the expansion below handles. Without
        // alpha bits the result is RGBX8, with them RGBA8.
        bool ok = (bpp == 24 && alphaBits == 0) || (bpp == 32 && (alphaBits == 0 || alphaBits == 8)) ||
                  (bpp == 16 && alphaBits == 1);
        if (!ok)
            errorf("tgaLoad: \"%s\": not supported TGA format! (bpp=%i, bpa=%i)", name, int(bpp), int(alphaBits));
        in.skip(idLength);
        long long bytes = pixels * (bpp / 8);
        in.need(bytes);
        g.b = new eBitmap(width, height, alphaBits ? eBitmap::RGBA8 : eBitmap::RGBX8);
        unsigned char* img = g.b->image;
        // The packed texels fill only the front of the image buffer, which has room for 4 bytes
        // per texel. Going backwards, a write at 4 * i touches no texel still to be read, since
        // those lie below 3 * i or 2 * i.
        in.read(img, bytes);
        // Expanded in place from the last pixel backwards.
        for (long long i = pixels - 1; i >= 0; --i)
        {
            unsigned char* d = img + 4 * i;
            if (bpp == 16)
            {
                unsigned v = getLE16(img + 2 * i);
                // Each 5-bit channel lands in the top bits of its byte, so the brightest value is
                // 248. The word 0xFC00 gives red 248, green 0, blue 0 and alpha 255.
                d[0] = static_cast<unsigned char>((v >> 7) & 0xF8);
                d[1] = static_cast<unsigned char>((v >> 2) & 0xF8);
                d[2] = static_cast<unsigned char>((v << 3) & 0xF8);
                d[3] = (v & 0x8000) ? 255 : 0;
            }
            else if (bpp == 24)
            {
                const unsigned char* s = img + 3 * i;
                // All three bytes are read before the first write, because near the start of the
                // image source and target overlap; for texel 0 they are the same bytes.
                unsigned char b = s[0], gr = s[1], r = s[2];
                d[0] = r;
                d[1] = gr;
                d[2] = b;
                d[3] = 255;
            }
            else
                std::swap(d[0], d[2]);
        }
    }
    else if (cmapType == 1 && imageType == 1)
    {
        if (bpp != 8)
            errorf("tgaLoad: \"%s\": need 8 bit indexed color (bpp=%i)\n", name, int(bpp));
        if (cmapBits != 24 && cmapBits != 32)
            errorf("tgaLoad: \"%s\": need 24 / 32 bits per pallette! (bpcmap=%i)\n", name, int(cmapBits));
        // First index and length are checked as a sum, so the colour map cannot run past entry 255
        // wherever it starts.
        if (cmapFirst + cmapLength > 256)
            errorf("tgaLoad: \"%s\": palette too large! (cmapid(%i)+cmapcount(%i)>256)\n", name, int(cmapFirst),
                   int(cmapLength));
        in.skip(idLength);
        long long mapBytes = (long long)cmapLength * cmapBits / 8;
        in.need(mapBytes + pixels);
        g.b = new eBitmap(width, height, eBitmap::PAL8_RGBX8);
        unsigned char* pal = g.b->palette;
        std::memset(pal, 0, eBitmap::PALETTE_SIZE);
        // The map is placed at its first index in the file's own entry size. With a first index of
        // 16 and 24 bits it starts at byte 48, just where the expansion below looks for entry 16.
        in.read(pal + cmapFirst * cmapBits / 8, mapBytes);
        in.read(g.b->image, pixels);
        if (cmapBits == 24)
        {
            // Widens the palette in place from the last entry down, like the texels above. Entries
            // the file does not give were zeroed and come out as opaque black.
            for (int i = 255; i >= 0; --i)
            {
                unsigned char b = pal[3 * i], gr = pal[3 * i + 1], r = pal[3 * i + 2];
                pal[4 * i] = r;
                pal[4 * i + 1] = gr;
                pal[4 * i + 2] = b;
                pal[4 * i + 3] = 255;
            }
        }
        else
        {
            static bool warned = false;
            // The static flag limits the warning to the first such file of a run.
            if (!warned)
            {
                warned = true;
                warningf("32bit indexed TARGA - please check color order\nFile: '%s'.", name);
            }
        }
        // The texels are palette indices here, so the turning below must move single bytes.
        bytesPerTexel = 1;
    }
    else if (cmapType == 0 && imageType == 3)
    {
        if (bpp != 8 || cmapBits != 0)
            errorf("tgaLoad: \"%s\": not supported TGA format! (bpp=%i, bpa=%i, head.bpcmap=%i)", name, int(bpp),
                   int(alphaBits), int(cmapBits));
        in.skip(idLength);
        in.need(pixels);
        g.b = new eBitmap(width, height, eBitmap::RGBX8);
        unsigned char* img = g.b->image;
        in.read(img, pixels);
        // Spreads each grey byte over its texel, from the end backwards so that no grey value is
        // overwritten before it is read.
        for (long long i = pixels - 1; i >= 0; --i)
        {
            unsigned char v = img[i];
            img[4 * i] = img[4 * i + 1] = img[4 * i + 2] = v;
            img[4 * i + 3] = 255;
        }
    }
    else
        errorf("tgaLoad: \"%s\": compression not supported! (cmaptype=%i, imagetype=%i)", name, int(cmapType),
               int(imageType));

    unsigned char* img = g.b->image;
    // Bit 0 of o means right to left and bit 1 top row first. A descriptor of 0x20 gives 2, the
    // order bitmaps use, and needs no turning.
    int o = int((descriptor >> 4) & 1) + 2 * int((descriptor >> 5) & 1);
    if (o == 0)
        flipRows(img, width, height, bytesPerTexel);
    else if (o == 1)
    {
        // Right to left, bottom up: turned half round (the middle row of an
        // odd height reversed too).
        flipRows(img, width, height, bytesPerTexel);
        for (int y = 0; y < height; ++y)
            reverseRow(img + size_t(y) * size_t(width) * size_t(bytesPerTexel), width, bytesPerTexel);
    }
    else if (o == 3)
        for (int y = 0; y < height; ++y)
            reverseRow(img + size_t(y) * size_t(width) * size_t(bytesPerTexel), width, bytesPerTexel);
    g.b->name = name;
    return g.take();
}

eBitmap* tgaLoad(const char* name)
{
    FileBuffer file(name);
    return tgaParse(name, file.bytes(), file.size);
}

// Builds the whole file in memory in a layout that tgaParse reads back. An empty result means the
// bitmap cannot be written: it has no image, an unsupported format, or a side outside 1 to 65535.
std::vector<unsigned char> tgaEncode(eBitmap* b)
{
    std::vector<unsigned char> out;
    if (!b || !b->image)
        return out;
    int w = b->storedWidth, h = b->storedHeight;
    bool pal = b->hasPalette();
    int bpp, alpha;
    switch (b->format)
    {
    case eBitmap::RGBA8:
        bpp = 32;
        alpha = 8;
        break;
    case eBitmap::RGBX8:
        bpp = 32;
        alpha = 0;
        break;
    case eBitmap::RGB8:
        bpp = 24;
        alpha = 0;
        break;
    default:
        // Any other format can be written only as palette indices, and needs both a palette format
        // and palette data.
        if (!pal || !b->palette)
            return out;
        bpp = 8;
        alpha = 0;
        break;
    }
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return out;
    auto put16 = [&out](unsigned v) {
        unsigned char b[2];
        putLE16(b, uint16_t(v));
        out.insert(out.end(), b, b + 2);
    };
    out.push_back(0);
    out.push_back(pal ? 1 : 0);
    out.push_back(pal ? 1 : 2);
    put16(0);
    put16(pal ? 256 : 0);
    // Palette entries are written with 24 bits, so their alpha is not kept.
    out.push_back(pal ? 24 : 0);
    put16(0);
    put16(0);
    put16(unsigned(w));
    put16(unsigned(h));
    out.push_back(static_cast<unsigned char>(bpp));
    // The 0x20 bit marks the top row as first, so the rows go out as they lie in memory.
    out.push_back(static_cast<unsigned char>(0x20 | alpha));
    long long n = (long long)w * h;
    if (pal)
    {
        for (int i = 0; i < 256; ++i)
        {
            out.push_back(b->palette[4 * i + 2]);
            out.push_back(b->palette[4 * i + 1]);
            out.push_back(b->palette[4 * i]);
        }
        out.insert(out.end(), b->image, b->image + n);
        return out;
    }
    // Bytes per texel, 3 or 4; the fourth byte is written even where the header declares no alpha
    // bits. A 2x2 RGB8 bitmap makes 18 + 4 * 3 = 30 bytes.
    int t = bpp / 8;
    for (long long i = 0; i < n; ++i)
    {
        const unsigned char* p = b->image + i * t;
        out.push_back(p[2]);
        out.push_back(p[1]);
        out.push_back(p[0]);
        if (t == 4)
            out.push_back(p[3]);
    }
    return out;
}

bool tgaSave(const char* name, eBitmap* bitmap)
{
    std::vector<unsigned char> bytes = tgaEncode(bitmap);
    // A result that is not empty holds at least the 18 header bytes, which the subtraction in the
    // parts table relies on.
    if (bytes.empty())
    {
        warningf("tgaSave: %s: format %i cannot be written.\n", name, bitmap ? int(bitmap->format) : -1);
        return false;
    }
    FILE* f = osOpenPlainStream(name, "wb");
    if (!f)
    {
        warningf("cannot open %s for writing (%s)\n", name, osPlainFileError(errno));
        return false;
    }
    bool ok = true;
    // The header in three writes, then the colour map and the pixels.
    const size_t parts[4] = {3, 5, 10, bytes.size() - 18};
    size_t at = 0;
    for (size_t n : parts)
    {
        // A failed write is reported and remembered, but the remaining parts are still tried and
        // the file is closed below in every case.
        if (n > 0 && std::fwrite(bytes.data() + at, 1, n, f) != n)
        {
            warningf("cannot write %i bytes file.", int(n));
            ok = false;
        }
        at += n;
    }
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write.
    if (std::fclose(f) != 0)
        ok = false;
    return ok;
}

// --- DDS ------------------------------------------------------------------------------

eBitmap* ddsParse(const char* name, const unsigned char* data, unsigned int size, bool warn)
{
    BoundedReader in(name, data, size);
    // Covers every fixed offset read below, so those reads need no checks of their own.
    in.need(128);
    // The header words are taken in the console's (big-endian) order.
    uint32_t width = getBE32(data + 16);
    uint32_t flags = getBE32(data + 80);
    uint32_t code = getBE32(data + 84);
    if (warn && (flags & 4) && code != 0x31545844u)
    {
        char four[5] = {char(data[84]), char(data[85]), char(data[86]), char(data[87]), 0};
        warningf("Z\xb3y format pliku DDS.\n\nW tym momencie pliki DDS s\xb9 obs\xb3ugiwane w formatach DXT1 i DXT1a.\n"
                 "Wczytano plik w formacie '%s'.\n\nPlik: %s",
                 four, name);
    }
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64 and
    // warns.
    if (width == 0 || (width & (width - 1)) != 0)
        warningf("Niewla\x9c" "ciwe wymiary textury %d x %d\n\nPlik: %s", int(width), int(width), name);
    eBitmap* b = new eBitmap();
    b->setDimensions(int(width), int(width));
    b->format = eBitmap::DDS_FILE;
    // The bitmap needs a copy of its own, because ddsLoad frees the file buffer as soon as it
    // returns.
    unsigned char* copy = eBitmap::allocBuffer(size);
    std::memcpy(copy, data, size);
    b->setFileBuffer(copy, size);
    b->name = name;
    return b;
}

eBitmap* ddsLoad(const char* name, bool warn)
{
    eString path = addExt(eString(name), "dds");
    FileBuffer file(path.c_str());
    // Reads from the changed path but passes on the name it was given, so the bitmap is named
    // after what the caller asked for.
    return ddsParse(name, file.bytes(), file.size, warn);
}

// --- Colour correction ------------------------------------------------------------------

void eBitmap::applySaturation(eBitmap* b, float brightness, float saturation, float hue, float offsetR,
                              float offsetG, float offsetB)
{
    // Neutral settings return before the format is looked at. Only a real correction makes a
    // format outside the switch fatal.
    if (brightness == 1.0f && saturation == 1.0f && hue < 0.0f && offsetR == 0.0f && offsetG == 0.0f &&
        offsetB == 0.0f)
        return;
    unsigned char* colours;
    long long count;
    int stride;
    switch (b->format)
    {
    case PAL8_RGBA8:
    case PAL8_RGBX8:
        // For palette formats the 256 entries are corrected and the indices stay as they are.
        colours = b->palette;
        count = colours ? 256 : 0;
        stride = 4;
        break;
    case RGBA8:
    case RGBX8:
    {
        colours = b->image;
        // Takes the smaller of the two texel counts, so the loop stays inside the stored image.
        long long n = (long long)b->width * b->height, stored = (long long)b->storedWidth * b->storedHeight;
        count = colours ? (n < stored ? n : stored) : 0;
        stride = 4;
        break;
    }
    default:
        errorf("Bitmap format not supported - %i", int(b->format));
    }
    const float offsets[3] = {offsetR, offsetG, offsetB};
    for (long long i = 0; i < count; ++i)
    {
        unsigned char* c = colours + i * stride;
        float h, s, v;
        eColorConversion::RGBtoHSV(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, &h, &s, &v);
        // The shift is applied whatever its sign and the hue is not wrapped
        // back: a negative one gives the sixth sector's colour, as the
        // conversion does for every sector outside 0..5.
        h = std::fmod(h + hue, 360.0f);
        // Saturation and brightness scale the HSV values and are capped at 1, so a factor of 2
        // turns 0.7 into 1 and not 1.4.
        s *= saturation;
        if (s > 1.0f)
            s = 1.0f;
        v *= brightness;
        if (v > 1.0f)
            v = 1.0f;
        float rgb[3];
        eColorConversion::HSVtoRGB(&rgb[0], &rgb[1], &rgb[2], h, s, v);
        for (int k = 0; k < 3; ++k)
        {
            float x = rgb[k] + offsets[k];
            x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
            // NaN passes both comparisons of the clamp unchanged, and converting it to an integer
            // is undefined, so it becomes 0 first.
            if (x != x)
                x = 0.0f;
            // The product is cut, not rounded: 0.5 gives 127.
            c[k] = static_cast<unsigned char>(int(255.0f * x));
        }
    }
}

void eBitmap::applySaturation(eBitmap* b)
{
    // A level seldom sets these: a missing key answers with the default
    // text itself, whose value is known without reading it again.
    auto value = [](const char* key, const char* def, float defValue, float lo, float hi, bool clamp) {
        // The comparison with def below is one of pointers: it notices that the hook handed back
        // the default text itself, and atof is then skipped.
        const char* text = eBitmapLoad_Hooks.levelSetting ? eBitmapLoad_Hooks.levelSetting(key, def) : def;
        float v = !text || text == def ? defValue : float(std::atof(text));
        if (clamp)
            v = v < lo ? lo : (v > hi ? hi : v);
        return v;
    };
    // Brightness and saturation are held to 0 to 2, so a level asking for 2.5 gets 2. The three
    // offsets further down pass false, so their bounds are ignored.
    float brightness = value("brightness", "1.0", 1.0f, 0.0f, 2.0f, true);
    float saturation = value("saturation", "1.0", 1.0f, 0.0f, 2.0f, true);
    float hue = value("hue", "-1.0", -1.0f, -1.0f, 360.0f, true);
    float offsetR = value("offsetR", "0.0f", 0.0f, 0.0f, 0.0f, false);
    float offsetG = value("offsetG", "0.0f", 0.0f, 0.0f, 0.0f, false);
    float offsetB = value("offsetB", "0.0f", 0.0f, 0.0f, 0.0f, false);
    applySaturation(b, brightness, saturation, hue, offsetR, offsetG, offsetB);
}

// Turns darkness into opacity: every colour becomes black, with white fully transparent and black
// fully opaque. For a palette format only the 256 entries are changed.
void convertShadowMapGrayImageIntoAlpha(eBitmap* b)
{
    unsigned char* colours;
    long long count;
    if (b->hasPalette())
    {
        // Converted before the palette pointer is taken, since the conversion may replace the
        // buffer.
        b->convertTo(eBitmap::PAL8_RGBA8);
        colours = b->palette;
        count = colours ? 256 : 0;
    }
    else
    {
        b->convertTo(eBitmap::RGBA8);
        colours = b->image;
        count = colours ? (long long)b->storedWidth * b->storedHeight : 0;
    }
    for (long long i = 0; i < count; ++i)
    {
        unsigned char* c = colours + 4 * i;
        // The plain mean of the three channels: (100, 150, 200) gives 150 and so an alpha of 105.
        int grey = (c[0] + c[1] + c[2]) / 3;
        c[0] = c[1] = c[2] = 0;
        c[3] = static_cast<unsigned char>(255 - grey);
    }
}

// --- Loading by name ---------------------------------------------------------------------

namespace {
// Whether name ends with suffix and then ".tga" or ".bmp", in any case.
bool hasSuffix(const char* name, const char* suffix)
{
    const size_t n = std::strlen(name), k = std::strlen(suffix);
    // Keeps ext - k inside the name. In "wall_SM.tga" ext points at ".tga" and ext - k at "_SM".
    if (n < k + 4)
        return false;
    const char* ext = name + n - 4;
    return (stristarts(ext, ".tga") || stristarts(ext, ".bmp")) && stristarts(ext - k, suffix);
}

// Reads one object from the archive and closes it before testing the result; an archive without a
// root object is fatal.
eBitmap* loadArchived(const char* path)
{
    eArchive ar;
    ar.load(path);
    ar.loadBegin(eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, false);
    eBitmap* root = nullptr;
    ar.serializeObject(root);
    ar.loadClose();
    if (!root)
        errorf("archive %s failed to read.", path);
    return root;
}
} // namespace

// Picks a reader from the settings and the extension, then applies colour correction, shadow map
// conversion and halving in that order. Image lists leave early, as each of their frames has gone
// through this function by itself.
eRef<eBitmap> eBitmap::load(const char* name)
{
    eBitmapLoadSettings settings;
    if (eBitmapLoad_Hooks.settings)
        eBitmapLoad_Hooks.settings(settings);
    size_t len = std::strlen(name);
    eRef<eBitmap> bitmap;
    // With archived bitmaps on these platforms every name except an image list goes to the DDS
    // reader, whatever its extension.
    if (len > 4 && settings.archivedBitmaps && (settings.xboxOrSim || settings.pcOrSim) &&
        !extIs(name, "ifl"))
        bitmap = ddsLoad(name, true);
    else if (len > 4 && extIs(name, "ifl"))
    {
        // Every ".ifl" name loaded as a bitmap becomes an image list.
        return eRef<eBitmap>(new eIflBitmap(eString(name)));
    }
    else if (settings.archivedBitmaps)
    {
        // The archive's extension is chosen by the source format, so tga, bmp and dds images of
        // the same name stay apart.
        const char* ext = extIs(name, "tga") ? "ebt" : extIs(name, "bmp") ? "ebb" : extIs(name, "dds") ? "ebd" : nullptr;
        if (!ext)
            errorf("eBitmap::load: invalid bitmap name \"%s\".", name);
        eString archived = addExt(eString(name), ext);
        if (settings.ps2OrSim)
            archived += "_ps2";
        bitmap = loadArchived(archived.c_str());
    }
    else if (extIs(name, "tga"))
        bitmap = tgaLoad(name);
    else if (extIs(name, "bmp"))
        bitmap = bmpLoad(name);
    else if (extIs(name, "dds"))
        bitmap = ddsLoad(name, true);
    else
        errorf("eBitmap::load: invalid bitmap name \"%s\".", name);

    bool sm = hasSuffix(name, "_SM");
    // Names with one of these four suffixes keep their stored values; the level's colour settings
    // apply to all others.
    if (!sm && !hasSuffix(name, "_LM") && !hasSuffix(name, "_NM") && !hasSuffix(name, "_OP"))
        applySaturation(bitmap);
    BitmapFormat f = bitmap->format;
    // The formats listed here are left alone; any other shadow map gets its alpha from its grey
    // values.
    if (sm && f != RGBA8 && f != PAL8_RGBA8 && f != PAL8_RGBA8_IDTEX8 && f != RGBA8_SWIZZLED)
        convertShadowMapGrayImageIntoAlpha(bitmap);
    // One side of 256 or more is enough, and the picture is halved only once: 512x128 becomes
    // 256x64. Palette images and DDS files keep their size.
    if (settings.textureLowQuality && !bitmap->hasPalette() && bitmap->format != DDS_FILE &&
        (bitmap->width >= 256 || bitmap->height >= 256))
        bitmap->scale(bitmap->width / 2, bitmap->height / 2, nullptr);
    return bitmap;
}

// --- The resource cache's bitmaps ---------------------------------------------------------

eRef<eRefCounter> theFactory_loadBitmap(const char* name)
{
    // The temporary reference lives until the new one has been made, so the bitmap's count does
    // not drop to zero in between.
    return eRef<eRefCounter>(eBitmap::load(name).get());
}

// Ordinary bitmaps come back as the shared cache object, so a change to one is seen by all its
// users. An image list is cloned for each caller and has its own timing, while its frames remain
// shared.
eRef<eBitmap> theFactory_getBitmap(eString name)
{
    eRef<eRefCounter> r = theFactory.get(name, &theFactory_loadBitmap);
    eRefCounter* object = r;
    // Image lists (registered by the image-list code) animate per user.
    static const eTypeInfo* iflType = eTypeInfo::getTypeInfoByName("eIflBitmap");
    if (object && iflType && object->instanceOf(iflType))
    {
        eCloner cloner;
        return eRef<eBitmap>(static_cast<eBitmap*>(cloner.cloneObject(object)));
    }
    return eRef<eBitmap>(static_cast<eBitmap*>(object));
}

