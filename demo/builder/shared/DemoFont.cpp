/*
 * Opens FreeType and then the font's face from one fixed path, and on destruction releases the
 * face before the library, skipping whichever was never opened.
 */
#include "shared/DemoFont.h"

#include "engine/core/Log.h"

namespace
{
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

DemoFont::DemoFont(int pixelSize)
{
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFontFile, 0, &face) ||
        (pixelSize > 0 && FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))))
        errorf("demo_builder: cannot open the font '%s' (package fonts-dejavu-core).", kFontFile);
}

DemoFont::~DemoFont()
{
    if (face)
        FT_Done_Face(face);
    if (lib)
        FT_Done_FreeType(lib);
}
