#include "engine/render/TextBounds.h"

#include "engine/core/Log.h"
#include "engine/render/Ortho.h"
#include "platform/video/video.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// The log of "-textbounds=": open from the option to the end of the run.
struct TextBoundsState
{
    FILE* file = nullptr;
};
TextBoundsState g_textBounds;

void closeLog()
{
    if (g_textBounds.file)
        std::fclose(g_textBounds.file);
    g_textBounds.file = nullptr;
}

// The text in UTF-8, quotes and backslashes escaped.
std::string utf8(const char16_t* text)
{
    std::string out;
    for (const char16_t* p = text; p && *p; ++p)
    {
        const unsigned c = *p;
        if (c == '"' || c == '\\')
            out += '\\';
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

void textBoundsOpen(const char* path)
{
    closeLog();
    g_textBounds.file = std::fopen(path, "w");
    if (!g_textBounds.file)
        cerrorf("-textbounds: cannot write '%s'", path);
    else
        std::atexit(closeLog);
}

bool textBoundsOn()
{
    return g_textBounds.file != nullptr;
}

void textBoundsRecord(const char16_t* text, float x0, float y0, float x1, float y1, float glyphHeight, float alpha)
{
    if (!g_textBounds.file || alpha <= 0.0f || x1 <= x0 || !text || !*text)
        return;
    const float sx = 640.0f / ORTHO_W, sy = 480.0f / ORTHO_H;
    // The frame being drawn, numbered as the shots are.
    const unsigned frame = vidGetFrameCount();
    std::fprintf(g_textBounds.file, "%u %.1f %.1f %.1f %.1f %.1f %.2f \"%s\"\n", frame, double(x0 * sx),
                 double(y0 * sy), double(x1 * sx), double(y1 * sy), double(glyphHeight * sy), double(alpha),
                 utf8(text).c_str());
}
