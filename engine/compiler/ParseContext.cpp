#include "engine/compiler/ParseContext.h"

#include "engine/core/Log.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/TypeRegistry.h"

#include <cstdlib>
#include <cstring>

namespace {
char* copyText(const char* s)
{
    size_t n = std::strlen(s);
    char* p = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(p, s, n + 1);
    return p;
}

// The base type names and the keywords are the same for every context and
// never change, so they are entered once for the program, in static storage.
// A context searches its own table first: its entries hide these as later
// entries of one table would.
class FixedSymbols
{
public:
    FixedSymbols()
    {
        for (Symbol*& b : m_buckets)
            b = nullptr;
        // Each entry goes to the front of its chain, so the keywords entered
        // last hide the type names "void", "gadget", "node" and "actor".
        for (int code = T_VOID; code <= T_QUATF; ++code)
            add(_TypeDescription[code], TYPE)->code = code;
        for (const KeywordEntry* k = _Keywords; k->word; ++k)
            add(k->word, k->token);
    }
    Symbol* get(const char* name, unsigned int h) const
    {
        for (Symbol* s = m_buckets[h & (SymbolTable::NUM_BUCKETS - 1)]; s; s = s->next)
            if (s->hash == h && std::strcmp(s->name, name) == 0)
                return s;
        return nullptr;
    }

private:
    enum
    {
        CAPACITY = 128
    };
    Symbol* add(const char* name, int token)
    {
        if (m_count == CAPACITY)
            errorf("more than %i keywords and type names.", int(CAPACITY));
        const unsigned h = SymbolTable::hash(name);
        Symbol*& head = m_buckets[h & (SymbolTable::NUM_BUCKETS - 1)];
        Symbol& s = m_entries[m_count++];
        s = Symbol{const_cast<char*>(name), token, 0, head, h};
        head = &s;
        return &s;
    }
    Symbol m_entries[CAPACITY];
    Symbol* m_buckets[SymbolTable::NUM_BUCKETS];
    int m_count = 0;
};

const FixedSymbols& fixedSymbols()
{
    static const FixedSymbols fixed;
    return fixed;
}
} // namespace

ParseContext::ParseContext() : returnSymbol(nullptr)
{
    TypeRegistry::initStdExtTypes();
    initSymbolTable();
}

void ParseContext::initSymbolTable()
{
    // "return" is the context's own: the parser changes its token.
    returnSymbol = putSymbol("return", ARG_RETURN_TK);
}

Symbol* ParseContext::getSymbol(const char* name)
{
    const unsigned h = SymbolTable::hash(name);
    if (Symbol* s = symbolTable.get(name, h))
        return s;
    return fixedSymbols().get(name, h);
}

Symbol* ParseContext::putSymbol(const char* name, int token)
{
    return symbolTable.put(copyText(name), token);
}

const char* ParseContext::putString(const char* text)
{
    return stringTable.put(copyText(text), S_LTRL)->name;
}

void ParseContext::addDependency(StxNode* qualifiedName, bool isImport)
{
    eString name;
    for (StxNode* n = qualifiedName; n; n = n->next)
    {
        if (n != qualifiedName)
            name += ".";
        name += n->name ? n->name : "";
    }
    parsedDependencies.add(ParsedDependency{name, isImport});
}
