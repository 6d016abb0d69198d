// Fonts: glyphs drawn per second (plain, with the drop shadow, with the
// outline), and the cost of taking one line off a 200-character text.
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Printable ASCII and the replacement glyph, in cells of a 512 x 256 page.
eRef<eFont> makeFont()
{
    eRef<eFont> f = new eFont();
    int n = 0;
    // Places glyph n in a grid of 16 columns and 8 rows, so a cell is 32 x 32 texels. 'A' is glyph
    // 33: column 1, row 2, hence u = 0.0625 and v = 0.25.
    auto add = [&](char16_t code) {
        eFont::Glyph& g = f->glyphs[n];
        g.code = code;
        g.u = float(n % 16) / 16.0f;
        g.v = float(n / 16) / 8.0f;
        g.du = 1.0f / 16.0f;
        g.dv = 1.0f / 8.0f;
        g.pageWidth = 512;
        g.pageHeight = 256;
        ++n;
    };
    // Codes 0x20 to 0x7E make 95 glyphs; the replacement brings the count to 96, which fills six
    // of the eight rows.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        add(c);
    add(0xFEFE);
    f->count = n;
    f->fontScale = 0.5f;
    return f;
}

const char16_t kLine[] = u"The quick brown fox jumps over the lazy dog";

void BM_DrawString(benchmark::State& state)
{
    const bool shadow = state.range(0) != 0;
    const bool outline = state.range(1) != 0;
    gfxInit();
    drawInit();
    eDrawContext dc;
    dc.beginFrame(nullptr);
    dc.beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    eRef<eFont> font = makeFont();
    dc.setMaterial(font.get(), 0);
    const eStringW text(kLine);
    // Items are the text's glyphs. Shadow and outline do not raise the count, so their extra cost
    // shows as a lower rate.
    const int glyphs = font->getTextLength(text.c_str());
    for (auto _ : state)
        font->drawString(text, 20.0f, 200.0f, 0.5f, 1, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, outline, shadow, false, 0.0f);
    dc.endOrtho2D();
    dc.endFrame();
    state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_DrawString)->ArgNames({"shadow", "outline"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

void BM_GetTextLine200(benchmark::State& state)
{
    eRef<eFont> font = makeFont();
    std::u16string text;
    // The sentence has 48 characters, so five copies give 240, and the resize cuts them to exactly
    // 200.
    while (text.size() < 200)
        text += u"ride to the (old) mill, 12 fences - a long way! ";
    text.resize(200);
    const eStringW source(text.c_str());
    for (auto _ : state)
    {
        // Starting from a fresh copy gives each pass the full 200 characters. The copy is part of
        // the measured time.
        eStringW rest = source;
        eStringW line = font->getTextLine(rest, 50.0f, 50.0f, 0.5f, false, nullptr);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_GetTextLine200);

void BM_GetCharIndex(benchmark::State& state)
{
    eRef<eFont> font = makeFont();
    char16_t c = 0x20;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(font->getCharIndex(c));
        // Wraps after 0x7E, so only codes present in the font are looked up and the replacement
        // glyph is not needed.
        c = c == 0x7E ? 0x20 : char16_t(c + 1);
    }
}
BENCHMARK(BM_GetCharIndex);
} // namespace
