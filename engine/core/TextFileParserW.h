// eTextFileParserW: the UTF-16 line scanner of the language tables. It holds
// the file's characters (little-endian on disc, native here) ending with a
// carriage return, a line feed and a terminating zero, the scan position and
// the line number for messages.
#pragma once

#include "engine/core/String.h"

class eTextFileParserW
{
public:
    // Loads a table through the file system.
    explicit eTextFileParserW(const char* fileName);
    // Takes the bytes of a table already in memory.
    eTextFileParserW(const char* fileName, const unsigned char* data, unsigned int size);
    ~eTextFileParserW();
    eTextFileParserW(const eTextFileParserW&) = delete;
    eTextFileParserW& operator=(const eTextFileParserW&) = delete;

    // A token up to separator, converted to code page 1250, trimmed, into
    // buffer (capacity bytes); position moves past the separator.
    void scanAnsiStrToken(char* buffer, int capacity, char16_t*& position, const char* what, char separator);
    // A decimal token up to separator.
    void scanAnsiUintToken(unsigned int& value, char16_t*& position, const char* what, char separator);
    // A character of code page 1250 (as far as the tables use it); fatal for
    // any other.
    char wideCharToAnsiChar(char16_t c);
    // The reverse, for the table writer: a byte of code page 1250 as the
    // character the reader takes for it.
    static char16_t ansiCharToWideChar(char c);

    const eString& getFileName() const { return m_fileName; }

    eString m_fileName;
    char16_t* m_text;   // the characters, byte order mark skipped
    char16_t* m_start;  // the allocation
    char16_t* m_position;
    int m_line;

private:
    void init(const unsigned char* data, unsigned int size);
};
