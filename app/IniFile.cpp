#include "app/IniFile.h"

#include "core/FS.h"
#include "core/Log.h"

#include <cstdlib>
#include <cstring>

namespace {

enum TokenKind
{
    TOKEN_END = 0,
    // Single characters are their own kind (below 256).
    TOKEN_IDENT = 256,
    TOKEN_NUMBER,
    TOKEN_STRING
};

bool isIdentStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentChar(unsigned char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Splits the text into the tokens of the INI grammar: identifiers, numbers,
// string literals and single characters, with comments and white space
// skipped.
class IniScanner
{
public:
    IniScanner(const eString& file, const char* text, unsigned int size)
        : m_file(file), m_p(text), m_end(text + size), m_line(1)
    {
    }

    int next()
    {
        skipBlanks();
        m_tokenLine = m_line;
        m_text = eString();
        if (m_p >= m_end)
            return TOKEN_END;
        unsigned char c = static_cast<unsigned char>(*m_p);
        const char* start = m_p;
        if (isIdentStart(c))
        {
            while (m_p < m_end && isIdentChar(static_cast<unsigned char>(*m_p)))
                ++m_p;
            m_text.create(start, int(m_p - start));
            return TOKEN_IDENT;
        }
        if (isDigit(c) || (c == '.' && m_p + 1 < m_end && isDigit(static_cast<unsigned char>(m_p[1]))))
        {
            while (m_p < m_end && (isIdentChar(static_cast<unsigned char>(*m_p)) || *m_p == '.'))
                ++m_p;
            m_text.create(start, int(m_p - start));
            return TOKEN_NUMBER;
        }
        if (c == '"')
        {
            ++m_p;
            const char* body = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\n')
                ++m_p;
            if (m_p >= m_end || *m_p != '"')
                error("unterminated string.");
            m_text.create(body, int(m_p - body));
            ++m_p;
            return TOKEN_STRING;
        }
        ++m_p;
        m_text.create(start, 1);
        return c;
    }

    const eString& text() const { return m_text; }

    [[noreturn]] void error(const char* message) const
    {
        errorf("%s(%i): %s", m_file.c_str(), m_tokenLine, message);
    }

private:
    void skipBlanks()
    {
        while (m_p < m_end)
        {
            if (isWhiteSpace(static_cast<unsigned char>(*m_p)))
            {
                if (*m_p == '\n')
                    ++m_line;
                ++m_p;
            }
            else if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '/')
            {
                while (m_p < m_end && *m_p != '\n')
                    ++m_p;
            }
            else if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '*')
            {
                m_tokenLine = m_line;
                m_p += 2;
                while (!(m_p + 1 < m_end && m_p[0] == '*' && m_p[1] == '/'))
                {
                    if (m_p >= m_end)
                        error("unterminated comment.");
                    if (*m_p == '\n')
                        ++m_line;
                    ++m_p;
                }
                m_p += 2;
            }
            else if (*m_p == 0)
                ++m_p; // stray zero bytes are blanks
            else
                break;
        }
    }

    eString m_file;
    const char* m_p;
    const char* m_end;
    int m_line;
    int m_tokenLine = 1;
    eString m_text;
};

} // namespace

eIniPair* eIniSection::findPair(const char* key)
{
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
    const char* digits = (s[0] == '-' && s[1]) ? s + 1 : s;
    bool valid = *digits != 0;
    for (const char* c = digits; *c; ++c)
        if (!isDigit(static_cast<unsigned char>(*c)))
            valid = false;
    if (!valid)
        errorf("invalid number: %s = %s", key, s);
    // Saturating, where atoi would overflow.
    long long v = 0;
    for (const char* c = digits; *c && v <= 0x80000000LL; ++c)
        v = v * 10 + (*c - '0');
    if (digits != s)
        v = -v;
    if (v > 0x7FFFFFFFLL)
        v = 0x7FFFFFFFLL;
    if (v < -0x80000000LL)
        v = -0x80000000LL;
    return int(v);
}

eIniFile::eIniFile(const eString& path) : fileName(path)
{
    unsigned int size = 0;
    char* text = static_cast<char*>(eFS::loadFile(path.c_str(), size, 1));
    try
    {
        parse(text, size);
    }
    catch (...)
    {
        eFS::freeBuffer(text);
        throw;
    }
    eFS::freeBuffer(text);
}

eIniFile::eIniFile(const eString& path, const char* text, unsigned int size) : fileName(path)
{
    parse(text, size);
}

eIniSection* eIniFile::findSection(const char* name) const
{
    for (const eRef<eIniSection>& s : sections)
        if (s->name == name)
            return s.get();
    return nullptr;
}

void eIniFile::parse(const char* text, unsigned int size)
{
    IniScanner scan(fileName, text, size);
    eIniSection* current = nullptr;
    for (int t = scan.next(); t != TOKEN_END; t = scan.next())
    {
        if (t == '[')
        {
            eString name;
            for (t = scan.next(); t != ']'; t = scan.next())
            {
                if (t == TOKEN_END)
                    scan.error("] expected.");
                name += scan.text();
            }
            if (name.isEmpty())
                scan.error("empty section name.");
            if (findSection(name.c_str()))
                scan.error(("section " + name + " already defined.").c_str());
            current = new eIniSection(name);
            sections.add(current);
            continue;
        }
        if (t != TOKEN_IDENT)
            scan.error("identifier expected.");
        eString key = scan.text();
        if (!current)
        {
            current = new eIniSection(eString());
            sections.add(current);
        }
        if (scan.next() != '=')
            scan.error("= expected.");
        t = scan.next();
        eString value;
        if (t >= TOKEN_IDENT)
            value = scan.text();
        else if (t != TOKEN_END)
        {
            value = scan.text();
            int u = scan.next();
            if (u == TOKEN_END)
                scan.error("value expected.");
            value += scan.text();
        }
        else
            scan.error("value expected.");
        if (current->findPair(key.c_str()))
            scan.error(("key " + key + " already defined.").c_str());
        current->pairs.add(eIniPair{key, value, false});
    }
}
