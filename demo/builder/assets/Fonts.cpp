// The demo disc's fonts: glyph pages rendered with FreeType from DejaVu Sans
// (Debian's fonts-dejavu-core) and font archives written by the engine's own
// writer. The game never touches FreeType; it reads only the archives.
//
// One layout serves every font of the disc and the two archives built into
// the program: the glyphs lie in cells of one page, ordered by code. The
// built-in archives are a source file that this program writes on request
// (--builtin=FILE); once they exist, the page is drawn into their cells, so
// that the compiled-in tables and the disc's page always agree.
#include "assets/Fonts.h"
#include "shared/DemoFont.h"
#include "shared/DiscWriter.h"

#include "engine/app/InputMapper.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* const kPageName = "ui/fonts/fontpage.tga";
const int kPageW = 1024, kPageH = 512;
const int kCellH = 64;     // page pixels of one line of glyphs
const int kPixelSize = 42; // the font's size in page pixels
const int kBaseline = 48;  // from the top of a cell
const int kOverlap = 4;    // drawn glyphs overlap their neighbours by this much
const int kArchiveVersion = 160;

struct Page
{
    std::vector<unsigned char> alpha = std::vector<unsigned char>(size_t(kPageW) * kPageH, 0);
    void put(int x, int y, unsigned char a)
    {
        if (x >= 0 && y >= 0 && x < kPageW && y < kPageH)
            alpha[size_t(y) * kPageW + x] = std::max(alpha[size_t(y) * kPageW + x], a);
    }
};

// What a cell shows: a character of the font, the replacement box, or the
// picture of a button (a disc with the button's letter cut out).
struct GlyphSource
{
    char16_t code;
    char16_t character; // 0: the replacement box
    bool button;
};

std::vector<GlyphSource> glyphSources()
{
    std::vector<GlyphSource> v;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        v.push_back({c, c, false});
    for (char16_t c = 0xA0; c <= 0xFF; ++c)
        v.push_back({c, c, false});
    for (char16_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026})
        v.push_back({c, c, false});
    // The button pictures that the input description names.
    for (const eInputMapper::eInputFont& f : theInputMapper.fonts)
    {
        char16_t letter = u'?';
        for (const eInputMapper::eInputButton& b : theInputMapper.buttons)
            if (b.wiiCode == f.code || b.pcCode == f.code)
            {
                letter = char16_t(b.tag.c_str()[0]);
                break;
            }
        if (f.code != eInputMapper::NO_GLYPH)
            v.push_back({char16_t(f.code), letter, true});
    }
    v.push_back({char16_t(eFont::REPLACEMENT_GLYPH), 0, false});
    std::sort(v.begin(), v.end(), [](const GlyphSource& a, const GlyphSource& b) { return a.code < b.code; });
    v.erase(std::unique(v.begin(), v.end(), [](const GlyphSource& a, const GlyphSource& b) { return a.code == b.code; }),
            v.end());
    if (v.size() > size_t(eFont::MAX_GLYPHS))
        errorf("demo_builder: %zu glyphs do not fit a font.", v.size());
    return v;
}

class FreeType
{
public:
    // Renders a character; false when the font has no glyph for it.
    bool render(char16_t c)
    {
        FT_UInt index = FT_Get_Char_Index(face, c);
        return index && !FT_Load_Glyph(face, index, FT_LOAD_RENDER);
    }
    int advance() const { return int(face->glyph->advance.x >> 6); }
    // Draws the rendered glyph with its origin at (x, baseline).
    void blit(Page& page, int x, int baseline, bool invert, int clipX0, int clipX1)
    {
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col)
            {
                int px = x + face->glyph->bitmap_left + int(col);
                int py = baseline - face->glyph->bitmap_top + int(row);
                if (px < clipX0 || px >= clipX1)
                    continue;
                unsigned char a = bm.buffer[row * unsigned(bm.pitch) + col];
                if (invert)
                {
                    if (px >= 0 && py >= 0 && px < kPageW && py < kPageH)
                    {
                        unsigned char& d = page.alpha[size_t(py) * kPageW + px];
                        d = (unsigned char)(d * (255 - a) / 255);
                    }
                }
                else
                    page.put(px, py, a);
            }
    }

private:
    DemoFont font{kPixelSize};
    FT_Face& face = font.face;
};

// The cell width of a glyph in page pixels.
int cellWidth(FreeType& ft, const GlyphSource& g)
{
    if (g.button || g.character == 0)
        return 48;
    if (!ft.render(g.character))
        return 24;
    return ft.advance() + kOverlap;
}

// The glyph table: cells left to right, line by line.
void layout(FreeType& ft, const std::vector<GlyphSource>& sources, eFont& font)
{
    int x = 0, y = 0;
    font.count = int(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        int w = cellWidth(ft, sources[i]);
        if (x + w > kPageW)
        {
            x = 0;
            y += kCellH;
        }
        if (y + kCellH > kPageH)
            errorf("demo_builder: the glyphs do not fit the font page.");
        eFont::Glyph& g = font.glyphs[i];
        g.code = sources[i].code;
        g.u = float(x) / kPageW;
        g.v = float(y) / kPageH;
        g.du = float(w) / kPageW;
        g.dv = float(kCellH) / kPageH;
        g.pageWidth = kPageW;
        g.pageHeight = kPageH;
        x += w;
    }
}

void drawCell(FreeType& ft, Page& page, const GlyphSource& s, int x0, int y0, int w)
{
    const int baseline = y0 + kBaseline;
    if (s.character == 0)
    {
        // The replacement glyph: a hollow box.
        for (int y = y0 + 16; y < baseline; ++y)
            for (int x = x0 + 6; x < x0 + w - 6; ++x)
                if (y < y0 + 19 || y >= baseline - 3 || x < x0 + 9 || x >= x0 + w - 9)
                    page.put(x, y, 255);
        return;
    }
    if (s.button)
    {
        // A disc with the button's letter cut out of it.
        const float cx = x0 + w * 0.5f, cy = y0 + kCellH * 0.5f + 2.0f, r = 21.0f;
        for (int y = y0; y < y0 + kCellH; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                float d = r - std::sqrt(dx * dx + dy * dy);
                page.put(x, y, (unsigned char)(std::clamp(d + 0.5f, 0.0f, 1.0f) * 255.0f));
            }
        if (ft.render(s.character))
        {
            int gx = int(cx) - ft.advance() / 2;
            ft.blit(page, gx, baseline - 2, true, x0, x0 + w);
        }
        return;
    }
    if (ft.render(s.character))
        ft.blit(page, x0 + kOverlap / 2, baseline, false, x0, x0 + w);
}

eRef<eBitmap> drawPage(FreeType& ft, const std::vector<GlyphSource>& sources, const eFont& font)
{
    Page page;
    for (int i = 0; i < font.count; ++i)
    {
        const eFont::Glyph& g = font.glyphs[i];
        auto s = std::find_if(sources.begin(), sources.end(),
                              [&](const GlyphSource& x) { return x.code == char16_t(g.code & 0xFFFF); });
        if (s == sources.end())
            continue;
        int x0 = int(g.u * kPageW + 0.5f), y0 = int(g.v * kPageH + 0.5f), w = int(g.du * kPageW + 0.5f);
        drawCell(ft, page, *s, x0, y0, w);
    }
    eRef<eBitmap> b = new eBitmap(kPageW, kPageH, eBitmap::RGBA8);
    for (size_t i = 0; i < page.alpha.size(); ++i)
    {
        b->image[4 * i + 0] = 255;
        b->image[4 * i + 1] = 255;
        b->image[4 * i + 2] = 255;
        b->image[4 * i + 3] = page.alpha[i];
    }
    b->setName(kPageName);
    return b;
}

// A font of the layout whose material names the page; its record refers to
// the page by name.
eRef<eFont> makeFont(const eFont& table)
{
    eRef<eBitmap> named = new eBitmap();
    named->setName(kPageName);
    eRef<eFont> font = new eFont();
    eTexture* t = new eTexture(named.get());
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    font->addMap(t);
    font->setTranspMode(eMaterial::TM_BLEND);
    font->flags |= eMaterial::TWO_SIDED;
    font->name = "font";
    std::memcpy(font->glyphs, table.glyphs, sizeof table.glyphs);
    font->count = table.count;
    return font;
}

std::vector<unsigned char> archiveOf(eObject* root, int version)
{
    eArchive ar;
    ar.saveBegin(version, false);
    ar.serializeObject(root);
    ar.saveClose();
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

void writeBuiltinSource(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::trunc);
    out << "// The two font archives built into the program: the demo disc's font\n"
           "// layout, written by demo_builder --builtin. Their material names the\n"
           "// glyph page \"" << kPageName << "\" on the disc. Do not edit.\n"
           "#include \"engine/render/Font.h\"\n\nnamespace\n{\nconst unsigned char kArchive[] = {";
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i % 16 == 0)
            out << "\n   ";
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02X,", bytes[i]);
        out << hex;
    }
    out << "\n};\n} // namespace\n\n"
           "// Both fonts share one archive.\n"
           "const unsigned char* const __FontArchive = kArchive;\n"
           "const unsigned int __FontArchiveSize = sizeof kArchive;\n"
           "const unsigned char* const __TextFontArchive = kArchive;\n"
           "const unsigned int __TextFontArchiveSize = sizeof kArchive;\n";
    if (!out)
        errorf("demo_builder: cannot write '%s'.", path.c_str());
}
} // namespace

void buildFonts(eDiscWriter& disc)
{
    const fs::path& builtinSource = disc.builtinFonts;
    FreeType ft;
    const std::vector<GlyphSource> sources = glyphSources();
    eRef<eFont> table = new eFont();
    if (builtinSource.empty() && __TextFontArchiveSize > 0)
    {
        // The cells of the compiled-in table.
        eRef<eFont> builtin = createSingleFontFromMemory(__TextFontArchive, __TextFontArchiveSize, true);
        std::memcpy(table->glyphs, builtin->glyphs, sizeof table->glyphs);
        table->count = builtin->count;
    }
    else
        layout(ft, sources, *table);

    eRef<eBitmap> page = drawPage(ft, sources, *table);
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1; // the page's pixels
    std::vector<unsigned char> pageArchive = archiveOf(page.get(), kArchiveVersion);
    eBitmap::_ImageSerializationMode = 0; // the fonts name their page
    eRef<eFont> font = makeFont(*table);
    std::vector<unsigned char> fontArchive = archiveOf(font.get(), kArchiveVersion);
    eBitmap::_ImageSerializationMode = mode;

    disc.write("ui/fonts/fontpage.ebt", pageArchive.data(), pageArchive.size());
    // Names on the disc are lower case.
    for (const char* name : {"ui/fonts/textfontarchive.ar", "ui/fonts/textfontarchivepc.ar",
                             "ui/fonts/digitalfontarchive.ar"})
        disc.write(name, fontArchive.data(), fontArchive.size());
    if (!builtinSource.empty())
        writeBuiltinSource(builtinSource, fontArchive);
}
