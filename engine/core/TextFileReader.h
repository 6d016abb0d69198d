// eTextFileReader: a small text data file read line by line. Comments (from
// ";" or "//") are cut, white space trimmed and empty lines skipped; a line
// "$" ends the data. Errors name the file and the line.
#pragma once

#include "engine/core/String.h"

class eTextFileReader
{
public:
    // Loads the file name (relative to the common path) whole.
    eTextFileReader(const eString& name, bool keepEmptyLines);
    // Reads text already in memory (copied); name is used in messages only.
    eTextFileReader(const eString& name, const char* text, unsigned int size, bool keepEmptyLines);
    ~eTextFileReader();
    eTextFileReader(const eTextFileReader&) = delete;
    eTextFileReader& operator=(const eTextFileReader&) = delete;

    // The next line into out (maxSize bytes); false at the end of the data.
    // A line of maxSize or more characters is fatal.
    bool getLine(char* out, unsigned int maxSize);
    // Fatal: "<file>(<line>): " and the formatted text.
    [[noreturn]] void error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    unsigned int getLineNumber() const { return m_lineNumber; }
    const eString& getFileName() const { return m_fileName; }

private:
    eString m_fileName;
    unsigned int m_lineNumber;
    char* m_buffer;
    unsigned int m_size;
    unsigned int m_position;
    bool m_keepEmptyLines;
    char m_commentMarker[3];
    bool m_endMarkerEnabled;
    bool m_bufferFromFS;
};
