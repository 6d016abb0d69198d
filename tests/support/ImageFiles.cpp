/*
 * Encodes pictures as TGA, BMP and DDS files in memory. The TGA writers share tgaHeader for the
 * leading fields and storedPixel for the row and column order, while the small put functions
 * append fields to the growing file. Sizes, depths and flags go into the headers as the caller
 * gives them, unchecked.
 */
#include "support/ImageFiles.h"

// Each channel follows its own formula, so swapped axes or channels show up: pixel (2, 1) is (81,
// 53, 9, 197). Values past 255 wrap, as red does from x = 7.
Picture testPicture(int w, int h)
{
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.px.push_back(eColor4ub{(unsigned char)(x * 40 + y), (unsigned char)(y * 50 + 3), (unsigned char)(x * y + 7),
                                     (unsigned char)(200 - x - y)});
    return p;
}

namespace {
void put16(Bytes& b, unsigned v)
{
    // Low byte first: 0x1234 becomes 34 12.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// A colour in the blue-first byte order both formats store, with or without
// its alpha byte.
void putBgra(Bytes& b, const eColor4ub& c, bool withAlpha)
{
    b.push_back(c.b);
    b.push_back(c.g);
    b.push_back(c.r);
    if (withAlpha)
        b.push_back(c.a);
}

Bytes tgaHeader(int cmapType, int imageType, int first, int length, int entryBits, int w, int h, int bpp, int desc)
{
    Bytes b;
    b.push_back(3); // an ID field of three bytes, to be skipped
    b.push_back(uint8_t(cmapType));
    b.push_back(uint8_t(imageType));
    put16(b, unsigned(first));
    put16(b, unsigned(length));
    b.push_back(uint8_t(entryBits));
    put16(b, 0);
    put16(b, 0);
    put16(b, unsigned(w));
    put16(b, unsigned(h));
    b.push_back(uint8_t(bpp));
    b.push_back(uint8_t(desc));
    // The ID follows the 18 fixed bytes, so the map or the pixels start at byte 21. Its length
    // must match the first byte.
    b.push_back('i');
    b.push_back('d');
    b.push_back('!');
    return b;
}

// The picture's pixel at stored position (sx, sy) for an origin: bit 0
// right-to-left, bit 1 top-to-bottom.
eColor4ub storedPixel(const Picture& p, int sx, int sy, int origin)
{
    // In a picture 4 wide and 3 high, stored (0, 0) is pixel (0, 2) for origin 0, (3, 2) for 1 and
    // (0, 0) for 2.
    int x = (origin & 1) ? p.w - 1 - sx : sx;
    int y = (origin & 2) ? sy : p.h - 1 - sy;
    return p.at(x, y);
}
} // namespace

Bytes tgaTrueColour(const Picture& p, int bpp, int alphaBits, int origin)
{
    // The descriptor holds the alpha depth in its low four bits and the origin above them: 8 and 2
    // give 0x28.
    Bytes b = tgaHeader(0, 2, 0, 0, 0, p.w, p.h, bpp, alphaBits | (origin << 4));
    for (int sy = 0; sy < p.h; ++sy)
        for (int sx = 0; sx < p.w; ++sx)
        {
            eColor4ub c = storedPixel(p, sx, sy, origin);
            // Five bits a channel with red highest, and alpha cut to one bit at 128: (81, 53, 9,
            // 197) packs to 0xA8C1.
            if (bpp == 16)
                put16(b, unsigned((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3) | (c.a >= 128 ? 0x8000 : 0)));
            else
                putBgra(b, c, bpp == 32);
        }
    return b;
}

Bytes tgaGrey(const Picture& p, int origin)
{
    Bytes b = tgaHeader(0, 3, 0, 0, 0, p.w, p.h, 8, origin << 4);
    for (int sy = 0; sy < p.h; ++sy)
        for (int sx = 0; sx < p.w; ++sx)
            b.push_back(storedPixel(p, sx, sy, origin).r);
    return b;
}

Bytes tgaMapped(const Picture& p, const std::vector<eColor4ub>& palette, int first, int entryBits, int origin)
{
    Bytes b = tgaHeader(1, 1, first, int(palette.size()), entryBits, p.w, p.h, 8, origin << 4);
    for (const eColor4ub& c : palette)
        putBgra(b, c, entryBits == 32);
    // The red byte goes out as it stands; first is not subtracted from it.
    for (int sy = 0; sy < p.h; ++sy)
        for (int sx = 0; sx < p.w; ++sx)
            b.push_back(storedPixel(p, sx, sy, origin).r);
    return b;
}

Bytes bmp(const Picture& p, int bpp, int coloursUsed, const std::vector<eColor4ub>* palette)
{
    Bytes b = {'B', 'M'};
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 40);
    put32(b, uint32_t(p.w));
    put32(b, uint32_t(p.h));
    put16(b, 1);
    put16(b, unsigned(bpp));
    put32(b, 0);
    for (int i = 0; i < 3; ++i)
        put32(b, 0);
    put32(b, uint32_t(coloursUsed));
    put32(b, 0);
    if (bpp == 8)
    {
        // A count of 0 stands for the full 256 entries. Entries beyond the given palette are
        // black, so the table always has the length the header implies.
        int n = coloursUsed == 0 ? 256 : coloursUsed;
        for (int i = 0; i < n; ++i)
        {
            eColor4ub c = palette && size_t(i) < palette->size() ? (*palette)[size_t(i)] : eColor4ub{0, 0, 0, 0};
            putBgra(b, c, false);
            b.push_back(0);
        }
    }
    // A positive height in the header means the bottom row is stored first.
    for (int y = p.h - 1; y >= 0; --y)
        for (int x = 0; x < p.w; ++x)
        {
            eColor4ub c = p.at(x, y);
            if (bpp == 8)
                b.push_back(c.r);
            else
                putBgra(b, c, bpp == 32);
        }
    return b;
}

Bytes dds(uint32_t width, uint32_t flags, uint32_t code, const Bytes& data)
{
    // The magic word and the 124-byte header; whatever is not set below stays zero.
    Bytes b(128, 0);
    b[0] = 'D';
    b[1] = 'D';
    b[2] = 'S';
    b[3] = ' ';
    // High byte first, at a byte offset from the start of the file: a width of 64 puts 64 in byte
    // 19.
    auto be = [&b](int at, uint32_t v) {
        b[size_t(at)] = uint8_t(v >> 24);
        b[size_t(at) + 1] = uint8_t(v >> 16);
        b[size_t(at) + 2] = uint8_t(v >> 8);
        b[size_t(at) + 3] = uint8_t(v);
    };
    be(16, width);
    be(80, flags);
    be(84, code);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
