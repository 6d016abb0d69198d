// The reader of INI files: the script preprocessor's tokens, gathered into
// sections of key = value pairs. The core holds the sections; this reader is
// installed before main runs, so every INI file of the program is read here.
#include "engine/core/IniFile.h"

#include "engine/compiler/ParseContext.h"
#include "engine/compiler/Preprocessor.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {
void parse(eIniFile& ini, Preprocessor& pp)
{
    // Names seen so far, hashed: a file of many sections or keys is checked
    // for repeats in time linear in its length.
    std::unordered_set<std::string> sectionNames;
    std::unordered_set<std::string> keys; // of the current section
    eIniSection* current = nullptr;
    Token t;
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
                joined.append(piece.c_str(), size_t(piece.length()));
            }
            eString name;
            name.create(joined.data(), int(joined.size()));
            if (name.isEmpty())
                pp.error("empty section name.", &t);
            if (!sectionNames.insert(joined).second)
                pp.error(("section " + name + " already defined.").c_str(), &t);
            current = new eIniSection(name);
            current->fileName = ini.fileName;
            ini.sections.add(current);
            keys.clear();
            continue;
        }
        if (t.token != VAR)
            pp.error("identifier expected.", &t);
        eString key = t.getContent();
        if (!current)
        {
            current = new eIniSection(eString());
            current->fileName = ini.fileName;
            ini.sections.add(current);
        }
        if (next() != '=')
            pp.error("= expected.", &t);
        eString value;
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
        current->pairs.add(eIniPair{key, value, false, pp.getLine()});
    }
}

void readIni(eIniFile& ini, const char* text, unsigned int size)
{
    ParseContext context;
    if (text)
    {
        Preprocessor pp(&context, ini.fileName.c_str(), text, size);
        parse(ini, pp);
    }
    else
    {
        Preprocessor pp(&context, ini.fileName.c_str());
        parse(ini, pp);
    }
}
} // namespace

void installIniReader()
{
    eIniFile::setReader(&readIni);
}
