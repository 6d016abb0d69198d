#include "engine/render/TextBounds.h"

#include "engine/core/Log.h"
#include "engine/render/Ortho.h"
#include "platform/os/osFile.h"
#include "platform/video/video.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace
{
// The log of "-textbounds=": open from the option to the end of the run;
// the first write that failed, for the run's end to tell.
struct TextBoundsState
{
    FILE* file = nullptr;
    std::string path;
    int writeError = 0;
    bool closedAtExit = false;
};
TextBoundsState g_textBounds;

void closeLog()
{
    if (g_textBounds.file && std::fclose(g_textBounds.file) != 0 && !g_textBounds.writeError)
        g_textBounds.writeError = errno;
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
    g_textBounds.path = path;
    g_textBounds.writeError = 0;
    g_textBounds.file = osOpenPlainStream(path, "w");
    if (!g_textBounds.file)
        errorf("-textbounds=%s: cannot be written (%s).", path, osPlainFileError(errno));
    // A run that ends on a fatal error still leaves what was drawn.
    if (!g_textBounds.closedAtExit)
        std::atexit(closeLog);
    g_textBounds.closedAtExit = true;
}

bool textBoundsFinish()
{
    closeLog();
    const int err = g_textBounds.writeError;
    g_textBounds.writeError = 0;
    if (err)
        cerrorf("-textbounds=%s: the texts could not all be written (%s).", g_textBounds.path.c_str(),
                std::strerror(err));
    return err == 0;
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
    // Each line reaches the file as it is drawn (a run that stops keeps
    // what it drew); the first that fails ends the log.
    if (std::fprintf(g_textBounds.file, "%u %.1f %.1f %.1f %.1f %.1f %.2f \"%s\"\n", frame, double(x0 * sx),
                     double(y0 * sy), double(x1 * sx), double(y1 * sy), double(glyphHeight * sy), double(alpha),
                     utf8(text).c_str()) < 0 ||
        std::fflush(g_textBounds.file) != 0)
    {
        g_textBounds.writeError = errno ? errno : EIO;
        std::fclose(g_textBounds.file);
        g_textBounds.file = nullptr;
    }
}
