// A small font for the text tests, written by the project's archive writer
// and read back: every printable ASCII character 10 page pixels wide and 20
// high (at size 2 a character is 10 units wide), the apostrophe 5 wide, the
// button picture U+E000 40 wide and the replacement glyph 30 wide. No page:
// measuring and laying out need none.
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Font.h"

#include <vector>

struct FontOptions
{
    bool replacement = true; // include U+FEFE
    int count = -1;          // stored count; -1: the glyphs' own
    float du0 = -1.0f;       // when not negative, the first glyph's width in texture coordinates
};

std::vector<unsigned char> writeTestFont(const FontOptions& options = FontOptions());
eRef<eFont> loadTestFont(const FontOptions& options = FontOptions());

// Loads an input description whose button "A" (tag A) draws U+E000.
void loadTestButtons();
