/*
 * Copies a UTF-16 table into native characters and cuts it into code page 1250 tokens. Both
 * constructors go through init, which builds the zero-terminated copy that the scans walk. The
 * caller passes its own position into that copy, and a successful scan leaves it just past the
 * separator, ready for the next one. m_line is only read for messages and is not advanced, even
 * when the separator is a line feed. Malformed input ends in errorf, which does not return.
 */
#include "engine/core/TextFileParserW.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "platform/os/ByteOrder.h"

namespace {

// The Polish letters of code page 1250 that the tables use, with their bytes.
const struct
{
    char16_t wide;
    unsigned char ansi;
} kPolish[] = {
    {0x0105, 0xB9}, {0x0107, 0xE6}, {0x0119, 0xEA}, {0x0142, 0xB3}, {0x0144, 0xF1}, {0x00F3, 0xF3},
    {0x015B, 0x9C}, {0x017C, 0xBF}, {0x017A, 0x9F}, {0x0104, 0xA5}, {0x0106, 0xC6}, {0x0118, 0xCA},
    {0x0141, 0xA3}, {0x0143, 0xD1}, {0x00D3, 0xD3}, {0x015A, 0x8C}, {0x017B, 0xAF}, {0x0179, 0x8F},
};

bool isBlank(char c)
{
    return isWhiteSpace(static_cast<unsigned char>(c));
}

} // namespace

eTextFileParserW::eTextFileParserW(const char* fileName)
    : m_fileName(fileName), m_text(nullptr), m_start(nullptr), m_position(nullptr), m_line(1)
{
    unsigned int size = 0;
    unsigned char* data = static_cast<unsigned char*>(eFS::loadFile(fileName, size, 4));
    // A constructor that throws runs no destructor, so the file buffer is released by hand on both
    // paths. init makes its own copy, so nothing points into the buffer afterwards.
    try
    {
        init(data, size);
    }
    catch (...)
    {
        eFS::freeBuffer(data);
        throw;
    }
    eFS::freeBuffer(data);
}

eTextFileParserW::eTextFileParserW(const char* fileName, const unsigned char* data, unsigned int size)
    : m_fileName(fileName), m_text(nullptr), m_start(nullptr), m_position(nullptr), m_line(1)
{
    init(data, size);
}

eTextFileParserW::~eTextFileParserW()
{
    delete[] m_start;
}

void eTextFileParserW::init(const unsigned char* data, unsigned int size)
{
    if (size & 1)
        errorf("%s: invalid unicode file (size = %i).", m_fileName.c_str(), int(size));
    unsigned int n = size / 2;
    // A carriage return and a line feed end the last line whatever the file
    // holds; the zero after them ends the text.
    m_start = new char16_t[n + 3];
    for (unsigned int i = 0; i < n; ++i)
        m_start[i] = char16_t(getLE16(data + 2 * i));
    m_start[n] = u'\r';
    m_start[n + 1] = u'\n';
    m_start[n + 2] = 0;
    m_text = m_start;
    // Only m_text steps over the mark; m_start must keep the address that delete[] needs.
    if (n > 0 && m_text[0] == 0xFEFF)
        ++m_text;
    m_position = m_text;
}

char eTextFileParserW::wideCharToAnsiChar(char16_t c)
{
    // Values up to 0xFF pass through unchanged; larger ones need a table entry, as 0x0142 gives
    // 0xB3.
    if (c <= 0xFF)
        return static_cast<char>(c);
    for (const auto& p : kPolish)
        if (p.wide == c)
            return static_cast<char>(p.ansi);
    errorf("%s(%i): 0x%04X is invalid ansi character name.", m_fileName.c_str(), m_line, unsigned(c));
}

char16_t eTextFileParserW::ansiCharToWideChar(char c)
{
    unsigned char b = static_cast<unsigned char>(c);
    // Entries of 0xFF or less are passed over because the byte already equals the character: 0xF3
    // gives 0x00F3 below.
    for (const auto& p : kPolish)
        if (p.ansi == b && p.wide > 0xFF)
            return p.wide;
    return b;
}

void eTextFileParserW::scanAnsiStrToken(char* buffer, int capacity, char16_t*& position, const char* what,
                                        char separator)
{
    for (;; ++position)
    {
        if (*position == 0)
            errorf("%s(%i): broken line while scanning '%s' (ltrim).", m_fileName.c_str(), m_line, what);
        char a = wideCharToAnsiChar(*position);
        // Tested before the blank check, so a separator that is itself white space is not skipped
        // as a leading blank.
        if (a == separator)
            errorf("%s(%i): empty token while scanning '%s'.", m_fileName.c_str(), m_line, what);
        if (!isBlank(a))
            break;
    }
    int n = 0;
    for (;; ++position)
    {
        if (*position == 0)
            errorf("%s(%i): broken line while scanning '%s' (process).", m_fileName.c_str(), m_line, what);
        char a = wideCharToAnsiChar(*position);
        if (a == separator)
            break;
        // One place is kept for the zero: a capacity of 4 holds 3 characters. Trailing blanks
        // count too, as they are trimmed only at the end.
        if (n >= capacity - 1)
            errorf("%s(%i): buffer overrun while scanning '%s' (buffer capacity = %i).", m_fileName.c_str(), m_line,
                   what, capacity);
        buffer[n++] = a;
    }
    ++position;
    buffer[n] = 0;
    strrtrim(buffer);
}

void eTextFileParserW::scanAnsiUintToken(unsigned int& value, char16_t*& position, const char* what, char separator)
{
    char buffer[64];
    scanAnsiStrToken(buffer, sizeof buffer, position, what, separator);
    unsigned int v = 0;
    // For "42" v goes 0, 4, 42. A sign or an inner blank is fatal, and value is written only once
    // the whole token has passed.
    for (const char* c = buffer; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            errorf("%s(%i): number expected while scanning '%s'.", m_fileName.c_str(), m_line, what);
        v = v * 10u + unsigned(*c - '0');
    }
    value = v;
}
