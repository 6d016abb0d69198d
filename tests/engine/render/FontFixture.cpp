/*
 * Fills a font in memory, writes it to archive bytes and reads those back through the loader, so a
 * test can also misstate a field or cut the bytes in between.
 */
#include "engine/render/FontFixture.h"

#include "engine/app/InputMapper.h"
#include "support/ArchiveSupport.h"

#include <cstring>

std::vector<unsigned char> writeTestFont(const FontOptions& options)
{
    eRef<eFont> f = new eFont();
    std::vector<std::pair<char16_t, float>> codes;
    // The 95 characters from space to tilde; with U+E000 and U+FEFE the default font has 97
    // glyphs.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        codes.push_back({c, c == u'\'' ? 0.05f : 0.1f});
    codes.push_back({char16_t(0xE000), 0.4f});
    if (options.replacement)
        codes.push_back({char16_t(0xFEFE), 0.3f});
    for (size_t i = 0; i < codes.size(); ++i)
    {
        eFont::Glyph& g = f->glyphs[i];
        g.code = codes[i].first;
        g.u = 0.0f;
        g.v = 0.0f;
        g.du = codes[i].second;
        g.dv = 0.2f;
        g.pageWidth = 100;
        g.pageHeight = 100;
    }
    if (options.du0 >= 0.0f)
        f->glyphs[0].du = options.du0;
    // The stored count may disagree with the glyphs filled above, as 300 or -2 does, to give the
    // reader a bad record.
    f->count = options.count != -1 ? options.count : int(codes.size());
    return saveRoot(f.get(), 160);
}

eRef<eFont> loadTestFont(const FontOptions& options)
{
    return loadRootAs<eFont>(writeTestFont(options), 139, 177, "font.ar");
}

void loadTestButtons()
{
    const char* xml = "<input><font name=\"pic\" code=\"E000\"/>"
                      "<button name=\"a\" tag=\"A\" pc=\"pic\" xbox=\"pic\" wii=\"pic\"/></input>";
    theInputMapper.loadInputXml("input.xml", xml, unsigned(std::strlen(xml)));
}
