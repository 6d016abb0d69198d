// The one font the demo builder draws its text with: DejaVu Sans from
// Debian's fonts-dejavu-core, opened in one place so that every picture of
// the disc that carries text (the font pages, the start-up captions) is drawn
// from the same file, and a machine without it is told which package to
// install.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// A FreeType library and the font's face, closed with it; a font that cannot
// be opened (or set to pixelSize, when given) stops the builder with the
// package to install.
class DemoFont
{
public:
    explicit DemoFont(int pixelSize = 0);
    ~DemoFont();
    DemoFont(const DemoFont&) = delete;
    DemoFont& operator=(const DemoFont&) = delete;

    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};
