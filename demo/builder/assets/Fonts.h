// The demo disc's fonts and glyph page (see assets/Fonts.cpp).
#pragma once

class eDiscWriter;

// Writes the page and the font archives under ui/fonts/ through disc;
// when disc names a builtinFonts path, also lays the glyphs out anew and
// writes the source file of the archives built into the program there.
void buildFonts(eDiscWriter& disc);
