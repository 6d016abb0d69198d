/*
 * Looks up sections and pairs that an installed reader has put into the file object, and turns
 * values into numbers. Both constructors go through one helper that stops with an error when no
 * reader is installed, so the reader must be set before the first file is made. Lookups scan in
 * stored order, and fetching a string or number marks the pair it finds as used.
 */
#include "engine/core/IniFile.h"

#include "engine/core/Log.h"

namespace {
// The installed reader of INI text, for the length of the program.
struct IniFileState
{
    eIniFile::Reader reader = nullptr;
};
IniFileState g_iniFile;

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// A value that is no number refuses the file, naming it and the pair's line.
[[noreturn]] void invalidNumber(const eIniSection& section, const eIniPair& p)
{
    const char* file = section.fileName.isEmpty() ? "INI file" : section.fileName.c_str();
    if (p.line > 0)
        errorfAt("IniFile", 102, "%s(%i): invalid number: %s = %s", file, p.line, p.key.c_str(), p.value.c_str());
    errorfAt("IniFile", 102, "%s: invalid number: %s = %s", file, p.key.c_str(), p.value.c_str());
}

void read(eIniFile& ini, const char* text, unsigned int size)
{
    if (!g_iniFile.reader)
        errorf("%s: no reader of INI files installed", ini.fileName.c_str());
    g_iniFile.reader(ini, text, size);
}
} // namespace

void eIniFile::setReader(Reader reader)
{
    g_iniFile.reader = reader;
}

eIniFile::Reader eIniFile::getReader()
{
    return g_iniFile.reader;
}

eIniPair* eIniSection::findPair(const char* key)
{
    // With duplicate keys the first pair wins and the later ones stay unused.
    for (eIniPair& p : pairs)
        if (p.key == key)
            return &p;
    return nullptr;
}

eString eIniSection::getString(const char* key)
{
    eIniPair* p = findPair(key);
    if (!p)
        return eString();
    p->used = true;
    return p->value;
}

int eIniSection::getNumber(const char* key, int defaultValue)
{
    eIniPair* p = findPair(key);
    if (!p)
        return defaultValue;
    p->used = true;
    const char* s = p->value.c_str();
    // A lone "-" is not skipped as a sign, so it fails the digit test below; an empty value is
    // refused as well.
    const char* digits = (s[0] == '-' && s[1]) ? s + 1 : s;
    bool valid = *digits != 0;
    for (const char* c = digits; *c; ++c)
        if (!isDigit(static_cast<unsigned char>(*c)))
            valid = false;
    if (!valid)
        invalidNumber(*this, *p);
    // Range-checked, where atoi would overflow.
    long long v = 0;
    // Stopping once v passes 2147483648 keeps it well inside 64 bits however many digits follow,
    // and the range test then refuses it. -2147483648 still passes.
    for (const char* c = digits; *c && v <= 0x80000000LL; ++c)
        v = v * 10 + (*c - '0');
    if (digits != s)
        v = -v;
    if (v > 0x7FFFFFFFLL || v < -0x80000000LL)
        invalidNumber(*this, *p);
    return int(v);
}

eIniFile::eIniFile(const eString& path) : fileName(path)
{
    read(*this, nullptr, 0);
}

eIniFile::eIniFile(const eString& path, const char* text, unsigned int size) : fileName(path)
{
    // A null text would mean "read the file": an empty text stays empty.
    read(*this, text ? text : "", text ? size : 0);
}

eIniSection* eIniFile::findSection(const char* name) const
{
    for (const eRef<eIniSection>& s : sections)
        if (s->name == name)
            return s.get();
    return nullptr;
}
