/*
 * Turns UTF-16 text into textured quads from a sorted glyph table, and holds the three global
 * fonts. Measuring, drawing and quad building all walk the text with nextGlyphs, which takes one
 * character or one "#" tag at a time, so they agree on what a tag becomes. drawGlyphs lays the
 * glyphs out and sends them one by one through drawCharacter, while the array form of drawString
 * writes corners through letterQuad instead. When a font is loaded, serialize checks the table
 * before any search uses it. The global fonts are null until createTheFont has loaded them.
 */
#include "engine/render/Font.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/render/ReloadTextures.h"
#include "engine/render/TextBounds.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

E_TYPE_IMPL(eFont, eMaterial, 0x13A976AB, TYPE_CLASS, &eMaterial::handler, nullptr, 0)

// Constant-initialised, so that the application's static initialisers may
// install their hooks in any order with ours.
eFont::Hooks eFont::_Hooks = {nullptr, nullptr, nullptr};

eRef<eFont> theFont;
eRef<eFont> theTextFont;
eRef<eFont> theDigitsFont;

namespace
{
const char kNoReplacement[] = "Replacement character for nonprintable characters not found in font.";

// The largest glyph page a bitmap can have.
const int kMaxPage = eBitmap::MAX_EXTEND;

// Tells whether the span from a to a + d stays within 0..1: a = 0.75 with d = 0.25 passes, while a
// = 0.9 with d = 0.2 reaches 1.1 and fails.
bool unitRange(float a, float d)
{
    // A little slack for coordinates written as sums of floats.
    const float eps = 1e-4f;
    return std::isfinite(a) && std::isfinite(d) && a >= -eps && d >= 0.0f && a + d <= 1.0f + eps;
}
} // namespace

eFont::eFont() : count(0), fontScale(1.0f)
{
    // The records beyond count are serialized too, so they need defined contents.
    std::memset(glyphs, 0, sizeof glyphs);
}

// The glyph table and the scale are copied by value, so changing them in one font leaves the other
// alone; the material part is left to eMaterial and the cloner.
eFont::eFont(eFont& s, eCloner& cloner) : eMaterial(s, cloner), count(s.count), fontScale(s.fontScale)
{
    std::memcpy(glyphs, s.glyphs, sizeof glyphs);
}

eFont::~eFont() = default;

eObject* eFont::clone(eCloner& cloner)
{
    return new eFont(*this, cloner);
}

// The full table comes before count in the stored order, so the records can be checked only after
// everything has been read.
void eFont::serialize(eArchive& ar)
{
    eMaterial::serialize(ar);
    if (ar.isLoading())
        ar.checkCount(MAX_GLYPHS, GLYPH_RECORD_SIZE);
    // Field by field in the stored little-endian order; free records too.
    for (Glyph& g : glyphs)
    {
        ar.swap4(&g.code);
        ar.swap4(&g.u);
        ar.swap4(&g.v);
        ar.swap4(&g.du);
        ar.swap4(&g.dv);
        ar.swap2(&g.pageWidth);
        ar.swap2(&g.pageHeight);
    }
    ar.swap4(&count);
    if (!ar.isLoading())
        return;
    // The count bounds every search of the table, and the sizes of the
    // glyphs in use place quads and texture reads: all come from a file.
    if (count < 0 || count > MAX_GLYPHS)
        ar.failed();
    // Records from count on are not checked, because getCharIndex never returns their indices.
    for (int i = 0; i < count; ++i)
    {
        const Glyph& g = glyphs[i];
        if (g.pageWidth == 0 || g.pageWidth > kMaxPage || g.pageHeight == 0 || g.pageHeight > kMaxPage ||
            !unitRange(g.u, g.du) || !unitRange(g.v, g.dv))
            ar.failed();
    }
    // The scale is not among the stored fields: a loaded font gets 0.5, while a newly constructed
    // one has 1.
    fontScale = 0.5f;
}

// --- Lookup ------------------------------------------------------------------

int eFont::getCharIndex(char16_t code) const
{
    // Binary search, which needs the first count records in ascending order of the low 16 bits of
    // their code. With five glyphs it looks at index 2 first; an empty font starts with hi = -1
    // and returns -1 at once.
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        char16_t c = char16_t(glyphs[mid].code & 0xFFFF);
        if (c == code)
            return mid;
        if (c < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int eFont::getFontId(char16_t c) const
{
    // In Windows-1252 this code is the right single quote, but in Unicode it is a control
    // character, so the plain apostrophe is drawn for it.
    if (c == 0x0092)
        c = 0x0027;
    int i = getCharIndex(c);
    if (i < 0)
        i = getCharIndex(char16_t(REPLACEMENT_GLYPH));
    // Reached with -1 only when both the character and the replacement glyph are absent from the
    // table.
    if (i < 0)
        errorf("%s", kNoReplacement);
    return i;
}

// tag points just past the "#". The result is the number of characters to skip from there, and out
// receives a glyph index, not a character code.
int eFont::getSpecialCharacterId(const char16_t* tag, char16_t& out) const
{
    char16_t code = char16_t(REPLACEMENT_GLYPH);
    int n;
    if (_Hooks.convertButton)
        n = _Hooks.convertButton(tag, code);
    else
    {
        // No button is known: the tag is everything up to the next "#".
        n = 0;
        while (tag[n] && tag[n] != u'#')
            ++n;
    }
    out = char16_t(getFontId(code));
    return n;
}

// Moves p past one step of the text and fills run with the glyphs to draw for it. The first
// character is consumed without a test, so callers must check for the terminator beforehand. A
// plain character gives one glyph; a tag gives the letters of its name if the hook supplies one,
// otherwise a single glyph.
void eFont::nextGlyphs(const char16_t*& p, GlyphRun& run) const
{
    const char16_t c = *p++;
    run.named = false;
    run.count = 1;
    run.shown[0] = c;
    if (c != u'#')
    {
        run.glyphs[0] = getFontId(c);
        return;
    }
    eStringW name;
    const int named = _Hooks.nameButton ? _Hooks.nameButton(p, name) : 0;
    if (named > 0)
    {
        // The name is drawn as plain characters: a "#" in it starts no tag.
        p += named;
        run.named = true;
        run.count = 0;
        // A name longer than MAX_NAME_GLYPHS is cut to fit the arrays of run, yet p has already
        // passed the whole tag. An empty name gives a run of no glyphs.
        for (int i = 0; i < name.length() && run.count < MAX_NAME_GLYPHS; ++i, ++run.count)
        {
            run.shown[run.count] = name[i];
            run.glyphs[run.count] = getFontId(name[i]);
        }
        return;
    }
    // No name was supplied, so the tag becomes one symbol; shown[0] keeps the "#" while glyphs[0]
    // takes the symbol's index.
    char16_t index;
    p += getSpecialCharacterId(p, index);
    run.glyphs[0] = index;
}

// Puts names in place of named tags and copies everything else as written, including unnamed tags
// with their "#". Null text gives an empty string.
eStringW eFont::shownText(const char16_t* text) const
{
    eStringW shown;
    GlyphRun run;
    for (const char16_t* p = text; p && *p;)
    {
        const char16_t* step = p;
        nextGlyphs(p, run);
        if (run.named)
            for (int i = 0; i < run.count; ++i)
                shown += run.shown[i];
        else
            for (; step < p; ++step)
                shown += *step;
    }
    return shown;
}

// Counts glyphs, not characters: a tag whose name has five letters adds 5, an unnamed one adds 1.
int eFont::getTextLength(const char16_t* text, bool) const
{
    int n = 0;
    GlyphRun run;
    for (const char16_t* p = text; p && *p;)
    {
        nextGlyphs(p, run);
        n += run.count;
    }
    return n;
}

float eFont::getTextScreenWidth(const char16_t* text, float k) const
{
    return getTextScreenWidth(text, INT_MAX, k);
}

// Adds full glyph widths, without the overlap of four that drawGlyphs takes off each advance. Two
// glyphs 40 wide at s = 0.5 measure 40 here, while drawGlyphs moves on by 36. n limits the
// characters read, but a tag that begins before the limit is measured whole.
float eFont::getTextScreenWidth(const char16_t* text, int n, float k) const
{
    const float s = k * fontScale;
    float w = 0.0f;
    if (!text)
        return w;
    // INT_MAX stands for no limit and must not be added to text, as the pointer would leave the
    // array.
    const char16_t* end = n == INT_MAX ? nullptr : text + n;
    GlyphRun run;
    for (const char16_t* p = text; *p && (!end || p < end);)
    {
        nextGlyphs(p, run);
        for (int i = 0; i < run.count; ++i)
            w += glyphWidth(run.glyphs[i]) * s;
    }
    return w;
}

float eFont::getCharacterHeight() const
{
    // The height of "W" stands for the whole font, with the replacement glyph as a fallback.
    int i = getCharIndex(u'W');
    if (i < 0)
        i = getCharIndex(char16_t(REPLACEMENT_GLYPH));
    if (i < 0)
        errorf("%s", kNoReplacement);
    return fontScale * glyphHeight(i);
}

// --- Drawing -------------------------------------------------------------------

void eFont::drawCharacter(int index, float x, float y, float s, float, float, bool, bool, ePoint2 c0, ePoint2 c1,
                          ePoint2 c2, ePoint2 c3, float clip, const ePoint4& colour)
{
    // c0 to c3 shift the corners in strip order: top left, top right, bottom left, bottom right.
    const Glyph& g = glyphs[index];
    const float w = s * glyphWidth(index);
    const float h = s * glyphHeight(index);
    float yTop = y, vTop = g.v;
    // clip hides a fraction of the height, from the top when negative and from the bottom when
    // positive. The texture coordinate moves with the edge, so the glyph is cut and not squashed.
    // With y = 100 and h = 20, a clip of -0.25 moves the top to 105, and 0.25 moves the bottom to
    // 115.
    if (clip < 0.0f)
    {
        yTop = y + -clip * h;
        vTop = g.v + -clip * g.dv;
    }
    float yBottom = y + h, vBottom = g.v + g.dv;
    if (clip > 0.0f)
    {
        yBottom = y + (1.0f - clip) * h;
        vBottom = g.v + (1.0f - clip) * g.dv;
    }
    glColor4f(colour.x, colour.y, colour.z, colour.w);
    glBegin(GFX_TRIANGLESTRIP);
    glTexCoord2f(g.u, vTop);
    glVertex3f(x + c0.x, yTop + c0.y, 0.0f);
    glTexCoord2f(g.u + g.du, vTop);
    glVertex3f(x + w + c1.x, yTop + c1.y, 0.0f);
    glTexCoord2f(g.u, vBottom);
    glVertex3f(x + c2.x, yBottom + c2.y, 0.0f);
    glTexCoord2f(g.u + g.du, vBottom);
    glVertex3f(x + w + c3.x, yBottom + c3.y, 0.0f);
    glEnd();
}

// Lays out all of full but shows only its first visible steps, so a text revealed bit by bit does
// not shift as it grows. full must not be null. Mode 0 ignores x and centres on the screen; other
// modes start at x.
void eFont::drawGlyphs(const char16_t* full, int visible, float x, float y, float k, int mode, const ePoint4& colour,
                       bool outline, bool shadow, float clip)
{
    const float s = k * fontScale;
    GlyphRun run;
    if (mode == 0)
    {
        // Centred by the advances, which overlap by four page pixels.
        float advance = 0.0f;
        for (const char16_t* p = full; *p;)
        {
            nextGlyphs(p, run);
            for (int i = 0; i < run.count; ++i)
                advance += s * (glyphWidth(run.glyphs[i]) - 4.0f);
        }
        // The sum uses the same advance as the drawing loop. Two glyphs 44 wide at s = 0.5 advance
        // 20 each, so x becomes half of ORTHO_W - 40.
        x = 0.5f * (ORTHO_W - advance);
    }
    const ePoint2 z(0.0f, 0.0f);
    ePoint4 main = colour;
    // Cubing makes the shadow and outline fade faster than the text: an opacity of 1 gives the
    // shade 0.4, and 0.5 gives it 0.05.
    const float a3 = colour.w * colour.w * colour.w;
    ePoint4 shade(0.0f, 0.0f, 0.0f, 0.4f * a3);
    // The box of the visible glyphs and the text as drawn (keys named), for
    // the text-bounds log.
    const bool logged = textBoundsOn() && colour.w > 0.0f;
    std::u16string drawn;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, tallest = 0.0f;
    bool boxed = false;
    // A tag counts as one step, whatever it draws: a partial text shows or
    // hides a key's name whole.
    int n = 0;
    for (const char16_t* p = full; *p; ++n)
    {
        // With visible = 0 this holds at the first step. Later glyphs are still sent, with zero
        // alpha, and x keeps advancing.
        if (n == visible)
        {
            // Laid out from here on, but invisible.
            main.w = 0.0f;
            shade = ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
        }
        const char16_t* step = p;
        nextGlyphs(p, run);
        if (logged)
            drawn += run.named ? std::u16string(run.shown, size_t(run.count)) : std::u16string(step, size_t(p - step));
        for (int i = 0; i < run.count; ++i)
        {
            const int g = run.glyphs[i];
            if (logged && n < visible)
            {
                const float h = s * glyphHeight(g);
                const float top = clip < 0.0f ? y - clip * h : y, bottom = clip > 0.0f ? y + (1.0f - clip) * h : y + h;
                const float right = x + s * glyphWidth(g);
                // The first glyph sets the box outright, since taking the minimum with the initial
                // zeros would stretch it to the origin. Shadow and outline offsets are left out.
                x0 = boxed ? std::min(x0, x) : x;
                y0 = boxed ? std::min(y0, top) : top;
                x1 = boxed ? std::max(x1, right) : right;
                y1 = boxed ? std::max(y1, bottom) : bottom;
                tallest = std::max(tallest, h);
                boxed = true;
            }
            // The glyph shown for U+00ED gets an extra copy one unit higher, ahead of the shadow
            // and outline.
            if (run.shown[i] == 0x00ED)
                drawCharacter(g, x, y - 1.0f, s, 0, 0, false, false, z, z, z, z, clip, main);
            if (shadow)
                drawCharacter(g, x + 6 * s, y + 6 * s, s, 0, 0, false, false, z, z, z, z, clip, shade);
            // The outline is four shaded copies, 3 s to each side and 6 s up and down. They
            // precede the main glyph so that it lies on top.
            if (outline)
            {
                drawCharacter(g, x + 3 * s, y + 6 * s, s, 0, 0, false, false, z, z, z, z, clip, shade);
                drawCharacter(g, x + 3 * s, y - 6 * s, s, 0, 0, false, false, z, z, z, z, clip, shade);
                drawCharacter(g, x - 3 * s, y + 6 * s, s, 0, 0, false, false, z, z, z, z, clip, shade);
                drawCharacter(g, x - 3 * s, y - 6 * s, s, 0, 0, false, false, z, z, z, z, clip, shade);
            }
            drawCharacter(g, x, y, s, 0, 0, false, false, z, z, z, z, clip, main);
            x += s * (glyphWidth(g) - 4.0f);
        }
    }
    if (logged)
        textBoundsRecord(drawn.c_str(), x0, y0, x1, y1, tallest, colour.w);
}

void eFont::drawString(const eStringW& text, float x, float y, float k, int mode, float r, float g, float b, float,
                       float a, bool outline, bool shadow, bool, float clip)
{
    // INT_MAX lets every step show.
    drawGlyphs(text.c_str(), INT_MAX, x, y, k, mode, ePoint4(r, g, b, a), outline, shadow, clip);
}

void eFont::drawStringLocallyCentered(const eStringW& text, float left, float right, float y, float k, float r,
                                      float g, float b, float unused, float a, bool outline, bool shadow, bool style,
                                      float clip)
{
    // With left = 100, right = 300 and a width of 80, x is 160. Mode 1 is passed below because
    // mode 0 would discard this x and centre on the screen.
    float x = 0.5f * (left + right - getTextScreenWidth(text.c_str(), k));
    drawString(text, x, y + k, k, 1, r, g, b, unused, a, outline, shadow, style, clip);
}

void eFont::drawStringJustified(const eStringW& text, float left, float right, float y, float k, float r, float g,
                                float b, float unused, float a, bool outline, bool shadow, bool style, float clip, bool)
{
    // Justifying is plain centring here: no spacing is stretched, and the last flag has no effect.
    drawStringLocallyCentered(text, left, right, y, k, r, g, b, unused, a, outline, shadow, style, clip);
}

void eFont::drawPartString(const eStringW& part, const eStringW& full, float x, float y, float k, int mode, float r,
                           float g, float b, float, float a, bool outline, bool shadow, bool, float clip)
{
    // Only the length of part is used, as the number of steps to show; the glyphs come from full.
    drawGlyphs(full.c_str(), part.length(), x, y, k, mode, ePoint4(r, g, b, a), outline, shadow, clip);
}

void eFont::drawPartStringLocallyCentered(const eStringW& part, const eStringW& full, float left, float right,
                                          float y, float k, float r, float g, float b, float unused, float a,
                                          bool outline, bool shadow, bool style, float clip)
{
    // Measured on full, so the line keeps its place while more of it appears. With left = 100,
    // right = 300, a width of 80 and k = 1, x is 160 - 8 = 152.
    float x = 0.5f * (left + right - getTextScreenWidth(full.c_str(), k)) - 8.0f * k;
    drawPartString(part, full, x, y + k, k, 1, r, g, b, unused, a, outline, shadow, style, clip);
}

// Fills the caller's arrays instead of drawing, and returns the number of vertices written. Both
// arrays need room for 4 * maxGlyphs entries. A tag's name can be cut short here when the limit is
// reached inside it.
int eFont::drawString(ePoint4* positions, ePoint2* uvs, const char16_t* text, float x, float y, float k, int,
                      bool slanted, int maxGlyphs)
{
    const float s = k * fontScale;
    int n = 0;
    GlyphRun run;
    for (const char16_t* p = text; p && *p && n < maxGlyphs;)
    {
        nextGlyphs(p, run);
        for (int r = 0; r < run.count && n < maxGlyphs; ++r, ++n)
            x = letterQuad(run.glyphs[r], positions + 4 * n, uvs + 4 * n, x, y, s, slanted);
    }
    return 4 * n;
}

// One glyph's corners and texture coordinates; the result is the x after it.
float eFont::letterQuad(int i, ePoint4* q, ePoint2* t, float x, float y, float s, bool slanted) const
{
    const Glyph& g = glyphs[i];
    const float w = s * glyphWidth(i);
    const float h = s * glyphHeight(i);
    // The top corners move right and the bottom ones left by a tenth of the height, so a glyph 20
    // high leans by 4 in all.
    const float slant = slanted ? 0.1f * h : 0.0f;
    // The corners run around the quad, with the bottom right third, unlike the strip order in
    // drawCharacter.
    q[0] = ePoint4(x + slant, y, 0.0f, 1.0f);
    q[1] = ePoint4(x + w + slant, y, 0.0f, 1.0f);
    q[2] = ePoint4(x + w - slant, y + h, 0.0f, 1.0f);
    q[3] = ePoint4(x - slant, y + h, 0.0f, 1.0f);
    t[0] = ePoint2(g.u, g.v);
    t[1] = ePoint2(g.u + g.du, g.v);
    t[2] = ePoint2(g.u + g.du, g.v + g.dv);
    t[3] = ePoint2(g.u, g.v + g.dv);
    // Steps by the full width, without the overlap used in drawGlyphs.
    return x + w;
}

// --- The global fonts --------------------------------------------------------------

namespace
{
eRef<eFont> fontFromRoot(eObject* root, const char* name)
{
    if (!root)
        return eRef<eFont>();
    if (!root->getType()->isSpecializationOf(&eFont::_TypeInfo))
    {
        // Owning the unwanted root here releases it when the block is left.
        eRef<eRefCounter> drop(static_cast<eRefCounter*>(root));
        errorf("%s: the archive holds no font.", name);
    }
    eRef<eFont> font(static_cast<eFont*>(root));
    // A page archived by its file name comes from the resource factory.
    eReloadTextures(false, true).processMaterial(font.get());
    return font;
}
} // namespace

eRef<eFont> createSingleFontFromFile(const char* path)
{
    eArchive ar;
    return fontFromRoot(ar.load(path, 139, 177, false), path);
}

eRef<eFont> createSingleFontFromMemory(const unsigned char* bytes, unsigned int size, bool noTextures)
{
    eArchive ar;
    eObject* root = ar.loadFromMemory(bytes, size, 139, 177, "<built-in font>");
    // The type is tested before the cast; a root of another type passes through to fontFromRoot,
    // which reports it. The maps are dropped first, so that fontFromRoot has no page to fetch.
    if (noTextures && root && root->getType()->isSpecializationOf(&eFont::_TypeInfo))
    {
        // Untextured glyphs need no page.
        static_cast<eFont*>(root)->setNumMaps(0);
    }
    return fontFromRoot(root, "<built-in font>");
}

// Loading from files replaces the fonts on every call, while the built-in types do nothing once
// theFont is set.
void createTheFont(int type)
{
    if (type == FONT_FROM_FILES)
    {
        if (eFont::_Hooks.consolePlatform && eFont::_Hooks.consolePlatform())
        {
            theTextFont = createSingleFontFromFile("ui/fonts/TextFontArchive.ar");
            logWrite("Console Font loaded ");
        }
        else
        {
            theTextFont = createSingleFontFromFile("ui/fonts/TextFontArchivePC.ar");
            logWrite("PC Font loaded ");
        }
        eCloner cloner;
        // theFont becomes a copy of its own, so a change to its scale or glyphs does not reach
        // theTextFont.
        theFont = theTextFont ? cloner.clone(theTextFont) : nullptr;
        theDigitsFont = createSingleFontFromFile("ui/fonts/digitalFontArchive.ar");
        return;
    }
    if (theFont)
        return;
    theFont = createSingleFontFromMemory(__FontArchive, __FontArchiveSize, type == FONT_BUILT_IN_BARE);
    theTextFont = createSingleFontFromMemory(__TextFontArchive, __TextFontArchiveSize, type == FONT_BUILT_IN_BARE);
    // Both references share one font object here, so a change through either shows in the other.
    theDigitsFont = theFont;
}

// Drops only these references; a font held elsewhere lives on. Afterwards createTheFont can load
// the built-in fonts again.
void deleteTheFont()
{
    theFont = nullptr;
    theTextFont = nullptr;
    theDigitsFont = nullptr;
}
