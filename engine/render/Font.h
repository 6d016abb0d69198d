// eFont: the bitmap font through which every displayed text is measured,
// broken into lines and drawn.
//
// A font is a material whose texture holds the glyph images, plus a table of
// up to 256 glyphs sorted by their UTF-16 code. Texts are UTF-16; inside a
// text "#" begins a button tag ("#A#"), and "|" forces a line break. A tag
// that names a control is drawn as the name of that control's key on the
// device the player uses, looked up as the text is measured and drawn, so a
// hint follows the player from the keyboard to a gamepad; any other tag is
// drawn as the glyph of a button picture. A character the font lacks is drawn
// as its replacement glyph 0xFEFE, which every font must contain.
//
// Glyph sizes are in pixels of the glyph page (du x pageWidth by dv x
// pageHeight); a size k given to the font works at the scale k x fontScale.
// Drawing is immediate mode inside the draw context's 2-D mode; the caller
// makes the font the current material first.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/render/Material.h"

#include <cstdint>

class eFont : public eMaterial
{
    E_TYPE(eFont)
public:
    enum : int
    {
        MAX_GLYPHS = 256,
        GLYPH_RECORD_SIZE = 24,
        REPLACEMENT_GLYPH = 0xFEFE,
        LINE_BUFFER = 2048, // texts this long or longer are not broken into lines
        MAX_NAME_GLYPHS = 64 // a key's name is cut to this many glyphs
    };

    // One step of a walk through a text: the glyph of a plain character, or
    // the glyphs a button tag stands for (its key's name, or its picture).
    struct GlyphRun
    {
        bool named; // the glyphs spell a key's name
        int count;
        int glyphs[MAX_NAME_GLYPHS];
        char16_t shown[MAX_NAME_GLYPHS]; // what each glyph shows, for the text-bounds log
    };

    struct Glyph
    {
        uint32_t code; // UTF-16 code in the low 16 bits
        float u, v;    // top-left texture coordinate
        float du, dv;  // size in texture coordinates
        uint16_t pageWidth, pageHeight;
    };

    eFont();
    eFont(eFont& source, eCloner& cloner);
    ~eFont() override;

    // Reads (and, for the project's own font builder, writes) the material
    // record, the 256 glyph records and the count. A count outside 0..256, a
    // glyph in use with a page size of 0 or above 2048 pixels or with texture
    // coordinates outside 0..1 make the archive fail to read.
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    // --- Lookup and measuring ------------------------------------------------
    int getCharIndex(char16_t code) const;
    // The glyph index of one plain character (U+0092 reads as U+0027, missing
    // characters as the replacement glyph; fatal when that is missing too).
    int getFontId(char16_t c) const;
    // For the text right after a "#": how many characters the button tag
    // takes; out receives the glyph index of its picture.
    int getSpecialCharacterId(const char16_t* tag, char16_t& out) const;
    // The glyphs of the character at p, or of the whole button tag after a
    // "#"; p moves past it.
    void nextGlyphs(const char16_t*& p, GlyphRun& run) const;
    // The text as the glyphs show it: a tag that names a key by that name.
    eStringW shownText(const char16_t* text) const;
    // The number of glyphs the text draws (a key's name counts its letters).
    int getTextLength(const char16_t* text, bool unused = false) const;
    float getTextScreenWidth(const char16_t* text, float k) const;
    // The same over the first n characters of text.
    float getTextScreenWidth(const char16_t* text, int n, float k) const;
    float getCharacterHeight() const;
    float glyphWidth(int index) const { return glyphs[index].du * glyphs[index].pageWidth; }
    float glyphHeight(int index) const { return glyphs[index].dv * glyphs[index].pageHeight; }

    // Takes the next line off the front of text so that it fits the 2-D
    // screen between lineStart and ORTHO_W - marginRight at size k.
    eStringW getTextLine(eStringW& text, float marginRight, float lineStart, float k, bool ignoreParentheses,
                         bool* endedAtBar);

    // --- Drawing --------------------------------------------------------------
    // Glyph `index` with its top-left corner at (x, y) at working scale s;
    // c0..c3 move the corners (top-left, top-right, bottom-left,
    // bottom-right); a negative clip cuts that fraction off the top, a
    // positive one off the bottom.
    void drawCharacter(int index, float x, float y, float s, float, float, bool, bool, ePoint2 c0, ePoint2 c1,
                       ePoint2 c2, ePoint2 c3, float clip, const ePoint4& colour);
    // One line of text; mode 0 centres it on the 2-D screen, any other mode
    // starts it at x.
    void drawString(const eStringW& text, float x, float y, float k, int mode, float r, float g, float b, float,
                    float a, bool outline, bool shadow, bool style, float clip);
    void drawStringLocallyCentered(const eStringW& text, float left, float right, float y, float k, float r, float g,
                                   float b, float, float a, bool outline, bool shadow, bool style, float clip);
    void drawStringJustified(const eStringW& text, float left, float right, float y, float k, float r, float g,
                             float b, float, float a, bool outline, bool shadow, bool style, float clip, bool);
    // Lays out full and shows only as many of its glyphs as part has
    // characters.
    void drawPartString(const eStringW& part, const eStringW& full, float x, float y, float k, int mode, float r,
                        float g, float b, float, float a, bool outline, bool shadow, bool style, float clip);
    void drawPartStringLocallyCentered(const eStringW& part, const eStringW& full, float left, float right, float y,
                                       float k, float r, float g, float b, float, float a, bool outline, bool shadow,
                                       bool style, float clip);
    // Draws nothing: writes four corner positions (z 0, w 1) and texture
    // coordinates per glyph, for at most maxGlyphs glyphs, and returns the
    // number of vertices written.
    int drawString(ePoint4* positions, ePoint2* uvs, const char16_t* text, float x, float y, float k, int,
                   bool slanted, int maxGlyphs = MAX_TEXT_QUADS);

    enum : int
    {
        MAX_TEXT_QUADS = 0x7FFFFFFF
    };

    // --- Fields, after the material's -----------------------------------------
    Glyph glyphs[MAX_GLYPHS]; // the first count in use, ascending codes
    int count;
    float fontScale;

    // What the fonts need of the application layer, installed by it.
    struct Hooks
    {
        // The input mapper's tag conversion (see eInputMapper); without it no
        // tag is known.
        int (*convertButton)(const char16_t* text, char16_t& code);
        // The global settings name a console platform.
        bool (*consolePlatform)();
        // For the text right after a "#": when the tag names a control,
        // name receives the name of its key on the device in use and the
        // result is the tag's length; 0 for any other text (see
        // eInputMapper::nameButton).
        int (*nameButton)(const char16_t* text, eStringW& name);
    };
    static Hooks _Hooks;

private:
    float letterQuad(int index, ePoint4* corners, ePoint2* uvs, float x, float y, float s, bool slanted) const;
    void drawGlyphs(const char16_t* full, int visible, float x, float y, float k, int mode, const ePoint4& colour,
                    bool outline, bool shadow, float clip);
};

extern unsigned int eFont_ClassID;

// The three global fonts: message boxes draw with theFont, text fields with
// theTextFont; theDigitsFont serves timers and counters.
extern eRef<eFont> theFont;
extern eRef<eFont> theTextFont;
extern eRef<eFont> theDigitsFont;

enum eFontCreationType
{
    FONT_FROM_FILES = 0,    // "ui/fonts/..." on the disc
    FONT_BUILT_IN = 1,      // the archives built into the program
    FONT_BUILT_IN_BARE = 2  // the same with their textures stripped
};
void createTheFont(int type);
void deleteTheFont();
eRef<eFont> createSingleFontFromFile(const char* path);
eRef<eFont> createSingleFontFromMemory(const unsigned char* bytes, unsigned int size, bool noTextures);

// The built-in font archives (a generated source file holds them).
extern const unsigned char* const __FontArchive;
extern const unsigned int __FontArchiveSize;
extern const unsigned char* const __TextFontArchive;
extern const unsigned int __TextFontArchiveSize;
