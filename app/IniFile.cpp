/*
 * Reads sections of key = value pairs with the script preprocessor and answers lookups by name.
 * Both constructors run the same parse, which fills sections from the token stream; callers then
 * take a section from findSection and read it with getString or getNumber. Those two mark the pair
 * they find as used.
 */
#include "app/IniFile.h"

#include "core/Log.h"
#include "script/compiler/Context.h"
#include "script/compiler/Preprocessor.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {
bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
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
    // A minus sign counts only when something follows it, so a lone "-" is checked as a digit and
    // is invalid, as is an empty value.
    const char* digits = (s[0] == '-' && s[1]) ? s + 1 : s;
    bool valid = *digits != 0;
    for (const char* c = digits; *c; ++c)
        if (!isDigit(static_cast<unsigned char>(*c)))
            valid = false;
    if (!valid)
        errorfAt("IniFile", 102, "invalid number: %s = %s", key, s);
    // Range-checked, where atoi would overflow.
    long long v = 0;
    // Stopping once v passes 0x80000000 keeps it far inside long long however many digits follow.
    // 2147483648 fails the check below, while -2147483648 passes.
    for (const char* c = digits; *c && v <= 0x80000000LL; ++c)
        v = v * 10 + (*c - '0');
    if (digits != s)
        v = -v;
    if (v > 0x7FFFFFFFLL || v < -0x80000000LL)
        errorfAt("IniFile", 102, "invalid number: %s = %s", key, s);
    return int(v);
}

eIniFile::eIniFile(const eString& path) : fileName(path)
{
    // Declared before the preprocessor that points at it, so it is destroyed after it.
    Context context;
    Preprocessor pp(&context, path.c_str());
    parse(pp);
}

eIniFile::eIniFile(const eString& path, const char* text, unsigned int size) : fileName(path)
{
    Context context;
    Preprocessor pp(&context, path.c_str(), text, size);
    parse(pp);
}

eIniSection* eIniFile::findSection(const char* name) const
{
    for (const eRef<eIniSection>& s : sections)
        if (s->name == name)
            return s.get();
    return nullptr;
}

void eIniFile::parse(Preprocessor& pp)
{
    // Names seen so far, hashed: a file of many sections or keys is checked
    // for repeats in time linear in its length.
    std::unordered_set<std::string> sectionNames;
    std::unordered_set<std::string> keys; // of the current section
    eIniSection* current = nullptr;
    Token t;
    // Advances t and returns the new token code; 0 marks the end of input.
    auto next = [&]() { return t.token = pp.getToken(t.value, t.loc); };
    for (next(); t.token != 0; next())
    {
        if (t.token == '[')
        {
            std::string joined;
            for (next(); t.token != ']'; next())
            {
                if (t.token == 0)
                    pp.error("] expected.", &t);
                eString piece = t.getContent();
                // The pieces are joined with nothing between them, so a name made of several
                // tokens becomes one string.
                joined.append(piece.c_str(), size_t(piece.length()));
            }
            eString name;
            name.create(joined.data(), int(joined.size()));
            if (name.isEmpty())
                pp.error("empty section name.", &t);
            if (!sectionNames.insert(joined).second)
                pp.error(("section " + name + " already defined.").c_str(), &t);
            current = new eIniSection(name);
            sections.add(current);
            // Keys need to be unique only within their section.
            keys.clear();
            continue;
        }
        if (t.token != VAR)
            pp.error("identifier expected.", &t);
        eString key = t.getContent();
        if (!current)
        {
            // Pairs before the first header go to a nameless section. No header can repeat it,
            // since an empty name is an error.
            current = new eIniSection(eString());
            sections.add(current);
        }
        if (next() != '=')
            pp.error("= expected.", &t);
        eString value;
        // Codes of 256 and above are whole tokens and form the value by themselves. A
        // single-character token is joined to the next one, so - followed by 5 gives -5.
        if (next() >= 256)
            value = t.getContent();
        else if (t.token != 0)
        {
            value = t.getContent();
            if (next() == 0)
                pp.error("value expected.", &t);
            value += t.getContent();
        }
        else
            pp.error("value expected.", &t);
        if (!keys.insert(std::string(key.c_str(), size_t(key.length()))).second)
            pp.error(("key " + key + " already defined.").c_str(), &t);
        current->pairs.add(eIniPair{key, value, false});
    }
}
