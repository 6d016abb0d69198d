// eIniFile: a sectioned key = value text file, read whole at construction
// through the script preprocessor, so comments, defines, includes and macros
// work as in script sources.
//
//   // comment            /* comment */          ; comment
//   [section]            (the texts of the tokens between the brackets, joined)
//   key = value          (an identifier, a number, a "string" or a sign and a number)
//
// Section names and keys are compared exactly (letter case significant).
// Every syntax error is fatal through the preprocessor's report.
//
// The core holds the sections and answers lookups; the reading itself needs
// the script preprocessor, which sits above the core, so the application
// installs the reader (eIniFile::setReader) before the first file is read.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"

struct eIniPair
{
    eString key;
    eString value;
    bool used; // set by the first lookup that finds the pair
    int line = 0; // in its file, for messages; 0 when not known
};

template <>
struct eIsRelocatable<eIniPair> : std::true_type
{
};

class eIniSection : public eRefCounter
{
public:
    explicit eIniSection(const eString& sectionName) : name(sectionName) {}

    // The value of key, or "" when there is none.
    eString getString(const char* key);
    // The value of key as a decimal number (an optional leading "-" and
    // digits); defaultValue when there is no such key; any other text is
    // fatal, naming the file and line of the pair.
    int getNumber(const char* key, int defaultValue);
    // The pair of key, or null; does not mark it used.
    eIniPair* findPair(const char* key);

    eString name;
    eArray<eIniPair> pairs; // in file order
    eString fileName; // the file the section was read from, for messages
};

class eIniFile
{
public:
    // Reads the file path through the file system.
    explicit eIniFile(const eString& path);
    // Reads text already in memory; path is used in messages.
    eIniFile(const eString& path, const char* text, unsigned int size);

    // The first section named exactly name, or null.
    eIniSection* findSection(const char* name) const;

    eArray<eRef<eIniSection>> sections; // in file order
    eString fileName;

    // Fills ini.sections from the file ini.fileName read through the file
    // system (text null) or from the text in memory.
    typedef void (*Reader)(eIniFile& ini, const char* text, unsigned int size);
    static void setReader(Reader reader);
    static Reader getReader();
};
