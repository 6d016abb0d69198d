/*
 * Serves a text buffer line by line, with m_position as a cursor that only moves forward. getLine
 * cuts comments, then trims, then tests for the end marker, and goes on past lines left empty
 * unless they are to be kept. m_lineNumber counts the skipped lines too, so messages name the line
 * as it stands in the file.
 */
#include "engine/core/TextFileReader.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

eTextFileReader::eTextFileReader(const eString& name, bool keepEmptyLines)
    : m_fileName(eFS::getCommonPath() + name), m_lineNumber(0), m_buffer(nullptr), m_size(0), m_position(0),
      m_keepEmptyLines(keepEmptyLines), m_commentMarker{'/', '/', 0}, m_endMarkerEnabled(true), m_bufferFromFS(true)
{
    m_buffer = static_cast<char*>(eFS::loadFile(name.c_str(), m_size, 1));
}

eTextFileReader::eTextFileReader(const eString& name, const char* text, unsigned int size, bool keepEmptyLines)
    : m_fileName(name), m_lineNumber(0), m_buffer(new char[size + 1]), m_size(size), m_position(0),
      m_keepEmptyLines(keepEmptyLines), m_commentMarker{'/', '/', 0}, m_endMarkerEnabled(true), m_bufferFromFS(false)
{
    if (size)
        std::memcpy(m_buffer, text, size);
    m_buffer[size] = 0;
}

eTextFileReader::~eTextFileReader()
{
    // The buffer must go back to whichever allocator made it.
    if (m_bufferFromFS)
        eFS::freeBuffer(m_buffer);
    else
        delete[] m_buffer;
}

bool eTextFileReader::getLine(char* out, unsigned int maxSize)
{
    for (;;)
    {
        if (m_position >= m_size)
            return false;
        ++m_lineNumber;
        unsigned int n = 0;
        while (m_position < m_size && m_buffer[m_position] != '\n')
        {
            // Checked on the raw line, so comments and blanks count: a maxSize of 80 takes 79
            // characters.
            if (n + 1 >= maxSize)
                errorf("\n%s(%i): buffer overflow (maxSize = %i)\n", m_fileName.c_str(), int(m_lineNumber),
                       int(maxSize));
            out[n++] = m_buffer[m_position++];
        }
        if (m_position < m_size)
            ++m_position; // the line feed
        // An empty line never enters the loop above, so a zero maxSize is caught here, before
        // out[0] is written.
        if (maxSize == 0)
            errorf("\n%s(%i): buffer overflow (maxSize = %i)\n", m_fileName.c_str(), int(m_lineNumber), 0);
        out[n] = 0;

        if (char* c = std::strchr(out, ';'))
            *c = 0;
        if (char* c = std::strstr(out, m_commentMarker))
            *c = 0;
        strrtrim(out);
        const char* start = strltrim(out);

        // The line is cut and trimmed by now, so a "$" followed by a comment also ends the data.
        if (m_endMarkerEnabled && std::strcmp(start, "$") == 0)
        {
            m_position = m_size; // the rest is never read
            return false;
        }
        // start points into out, so the ranges may overlap, which memcpy does not allow.
        std::memmove(out, start, std::strlen(start) + 1);
        if (out[0] || m_keepEmptyLines)
            return true;
    }
}

void eTextFileReader::error(const char* format, ...)
{
    char text[2048];
    va_list ap;
    va_start(ap, format);
    // A longer message is cut to 2047 characters.
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    errorf("\n%s(%i): %s", m_fileName.c_str(), int(m_lineNumber), text);
}
