// The demo disc's fonts and glyph page (see Fonts.cpp).
#pragma once

#include <cstddef>
#include <filesystem>

// Writes the page and the font archives under ui/fonts/ through writeDisc;
// with a builtinSource path, also lays the glyphs out anew and writes the
// source file of the archives built into the program there.
void buildFonts(void (*writeDisc)(const std::filesystem::path&, const void*, size_t),
                const std::filesystem::path& builtinSource);
