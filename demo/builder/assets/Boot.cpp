/*
 * Paints gradient backdrops in memory, blends text over them and writes the results to the disc,
 * either as engine archives or as plain BMP files. Glyphs are mixed with the pixels already there,
 * so a backdrop has to be filled before its text is drawn. Logos and strap pictures leave through
 * writeArchived, the save banner and icon through bmpBytes. drawCaptions gives other callers the
 * same text drawing on a picture of their own.
 */
#include "assets/Boot.h"
#include "shared/DemoFont.h"
#include "shared/Utf8.h"
#include "shared/DiscWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

struct Rgb
{
    unsigned char r, g, b;
};

// A picture with a vertical gradient between two colours.
eRef<eBitmap> backdrop(int w, int h, Rgb top, Rgb bottom)
{
    eRef<eBitmap> b(new eBitmap(w, h, eBitmap::RGBA8));
    for (int y = 0; y < h; ++y)
    {
        // t runs from 0 on the top row to 1 on the bottom row, so h must be at least 2. With 64
        // rows, row 63 gives t = 1 and exactly the bottom colour.
        const float t = float(y) / float(h - 1);
        const eColor4ub c{(unsigned char)(top.r + (bottom.r - top.r) * t), (unsigned char)(top.g + (bottom.g - top.g) * t),
                          (unsigned char)(top.b + (bottom.b - top.b) * t), 255};
        for (int x = 0; x < w; ++x)
            b->setPixel(x, y, c);
    }
    return b;
}

// UTF-8 text drawn in the colour with its left end at x and its baseline at
// y; the width drawn.
int text(eBitmap* b, FT_Face face, int pixels, const std::string& s, int x, int y, Rgb colour)
{
    // The face keeps the size last set on it and is used at several sizes, so each call sets its
    // own.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    int pen = x;
    std::u32string codes;
    size_t bad = 0;
    if (!decodeUtf8(s, codes, &bad))
        errorf("demo_builder: a start-up picture's text \"%s\": bad UTF-8 at byte %zu.", s.c_str(), bad);
    for (const char32_t c : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        // A character the font lacks, or a glyph that fails to load, is left out and the pen stays
        // put, so it adds no width.
        if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER))
            continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col)
            {
                const int px = pen + face->glyph->bitmap_left + int(col);
                const int py = y - face->glyph->bitmap_top + int(row);
                // Pixels off the picture are dropped, but the pen still advances. measure depends
                // on this: it draws far outside a one-pixel bitmap and uses only the returned
                // width.
                if (px < 0 || py < 0 || px >= b->getWidth() || py >= b->getHeight())
                    continue;
                const unsigned a = bm.buffer[row * unsigned(bm.pitch) + col];
                const eColor4ub d = b->getPixel(px, py, false, false);
                // Blends by the glyph's coverage a: 0 keeps the old byte, 255 gives the text
                // colour. From 40 to 255 at a = 128 the result is (40 * 127 + 255 * 128) / 255 =
                // 147.
                auto mix = [a](unsigned char from, unsigned char to) {
                    return (unsigned char)((from * (255 - a) + to * a) / 255);
                };
                b->setPixel(px, py, eColor4ub{mix(d.r, colour.r), mix(d.g, colour.g), mix(d.b, colour.b), 255});
            }
        // FreeType gives the advance in 1/64 pixel: 704 becomes 11 pixels, and a fraction is cut
        // off.
        pen += int(face->glyph->advance.x >> 6);
    }
    return pen - x;
}

// The width the text would take.
int measure(FT_Face face, int pixels, const std::string& s)
{
    eRef<eBitmap> scratch(new eBitmap(1, 1, eBitmap::RGBA8));
    return text(scratch.get(), face, pixels, s, -100000, -100000, Rgb{0, 0, 0});
}

// Text 100 pixels wide on a 192-pixel picture starts at x = 46. Text wider than the picture gets a
// negative start and is clipped at the edges.
void centred(eBitmap* b, FT_Face face, int pixels, const std::string& s, int y, Rgb colour)
{
    text(b, face, pixels, s, (b->getWidth() - measure(face, pixels, s)) / 2, y, colour);
}

struct Strap
{
    const char* lang;
    const char* title; // on picture A
    const char* hint;  // on picture B
    const char* skip;  // on both: the key that skips the pictures
};
// Each row gives one A and one B picture, with lang as part of both file names. The strings must
// be valid UTF-8, which text checks.
const Strap kStraps[] = {
    {"de", "Handgelenkschlaufe", "Bitte die Schlaufe benutzen", "A (Leertaste): überspringen"},
    {"en", "Wrist strap", "Please use the strap", "A (Space): skip"},
    {"es", "Correa de muñeca", "Usa la correa, por favor", "A (Espacio): saltar"},
    {"fr", "Dragonne", "Utilisez la dragonne", "A (Espace) : passer"},
    {"it", "Cinghia da polso", "Usa la cinghia", "A (Spazio): salta"},
    {"nl", "Polsriem", "Gebruik de polsriem", "A (Spatie): overslaan"},
};

// Low byte first, as BMP needs: put32 of 36918 (0x9036) appends 36 90 00 00 in hex.
void put16(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}

void put32(std::vector<unsigned char>& b, unsigned v)
{
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}

// The picture as a 24-bit BMP (rows bottom up; the width a multiple of 4,
// so rows need no padding), the form the save device reads its banner in.
std::vector<unsigned char> bmpBytes(eBitmap* picture)
{
    const unsigned w = unsigned(picture->getWidth()), h = unsigned(picture->getHeight());
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    // The file size: 14 + 40 bytes of headers, then 3 bytes a pixel. The 192 x 64 banner makes 54
    // + 36864 = 36918.
    put32(b, 54 + 3 * w * h);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i)
        put32(b, 0); // no compression, sizes, resolutions, colours
    for (unsigned y = h; y-- > 0;)
        for (unsigned x = 0; x < w; ++x)
        {
            const eColor4ub c = picture->getPixel(int(x), int(y), false, false);
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
    return b;
}

// The save banner and icon that the console's data screen shows beside
// the saves: the title on an evening sky, and a horseshoe.
void writeSaveBanner(eDiscWriter& disc, FT_Face face)
{
    eRef<eBitmap> banner = backdrop(192, 64, Rgb{40, 60, 140}, Rgb{230, 150, 90});
    centred(banner.get(), face, 22, "Morlakin", 30, Rgb{255, 245, 210});
    centred(banner.get(), face, 12, "the riding gallery", 50, Rgb{250, 230, 200});
    eRef<eBitmap> icon = backdrop(48, 48, Rgb{60, 130, 70}, Rgb{30, 80, 40});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
        {
            const float dx = float(x) - 23.5f, dy = float(y) - 20.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A ring open at the bottom: from dy = 6 down, only points more than 10 to either side
            // stay, which forms the two ends. Pixel (23, 35) has r of about 15 but dx = -0.5, so
            // it keeps the backdrop.
            const bool shoe = (r > 10.0f && r < 17.0f && (dy < 6.0f || std::fabs(dx) > 10.0f)) && y < 42;
            if (shoe)
                icon->setPixel(x, y, eColor4ub{200, 200, 210, 255});
        }
    const std::vector<unsigned char> b = bmpBytes(banner.get()), i = bmpBytes(icon.get());
    disc.write("misc/savebanner/en/wii_save_banner.bmp", b.data(), b.size());
    disc.write("misc/savebanner/en/wii_save_icon.bmp", i.data(), i.size());
}
} // namespace

// The archived form the game loads a ".bmp" name from (".ebb" beside it).
void writeArchived(eDiscWriter& disc, eBitmap* picture, const std::string& name)
{
    picture->setName(name.c_str());
    // The mode is shared by all bitmaps, so the old value is kept and put back after this save; 1
    // stores the pixels as well as the name.
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = picture;
    ar.serializeObject(root);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    // name must end in a four-character extension. Only the path is lowered, not the bitmap's own
    // name: "ui/legal/quibLogo.bmp" is written to "ui/legal/quiblogo.ebb".
    std::string path = name.substr(0, name.size() - 4) + ".ebb";
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    disc.write(path, ar.data(), size_t(ar.length()));
}

// Lines are drawn in array order, later ones over earlier ones. A font object is made on each
// call, so a picture's lines are best passed together.
void drawCaptions(eBitmap* picture, const eCaptionLine* lines, int count)
{
    DemoFont font;
    for (int i = 0; i < count; ++i)
        text(picture, font.face, lines[i].pixels, lines[i].text, lines[i].x, lines[i].y,
             Rgb{lines[i].r, lines[i].g, lines[i].b});
}

void buildBootPictures(eDiscWriter& disc)
{
    DemoFont font;
    FT_Face face = font.face;

    // The logos, 16:9: shown on a 4:3 screen they keep their proportions.
    eRef<eBitmap> publisher = backdrop(320, 180, Rgb{20, 40, 110}, Rgb{10, 10, 40});
    centred(publisher.get(), face, 36, "Morlakin", 90, Rgb{250, 220, 120});
    centred(publisher.get(), face, 16, "publishing", 125, Rgb{200, 200, 230});
    writeArchived(disc, publisher.get(), "ui/legal/publisherLogo.bmp");
    eRef<eBitmap> maker = backdrop(320, 180, Rgb{120, 30, 20}, Rgb{40, 10, 10});
    centred(maker.get(), face, 40, "Quib", 95, Rgb{255, 255, 255});
    centred(maker.get(), face, 16, "a demo disc", 130, Rgb{250, 200, 170});
    writeArchived(disc, maker.get(), "ui/legal/quibLogo.bmp");

    // The strap pictures: the text on the left; the game paints the area
    // right of column 248 white in its overlay.
    for (const Strap& s : kStraps)
    {
        eRef<eBitmap> a = backdrop(400, 360, Rgb{235, 235, 240}, Rgb{190, 200, 215});
        text(a.get(), face, 22, s.title, 16, 60, Rgb{30, 30, 60});
        text(a.get(), face, 14, s.skip, 16, 330, Rgb{90, 90, 120});
        writeArchived(disc, a.get(), std::string("ui/legal/wii/strapon/eu/strapA_") + s.lang + ".bmp");
        eRef<eBitmap> b = backdrop(400, 360, Rgb{200, 220, 240}, Rgb{150, 170, 200});
        text(b.get(), face, 18, s.hint, 16, 200, Rgb{20, 40, 80});
        text(b.get(), face, 14, s.skip, 16, 330, Rgb{60, 70, 100});
        writeArchived(disc, b.get(), std::string("ui/legal/wii/strapon/eu/strapB_") + s.lang + ".bmp");
    }
    writeSaveBanner(disc, face);
}
