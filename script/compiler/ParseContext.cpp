/*
 * Holds the tables a parse needs, without a stack of scopes. Construction prepares the standard
 * types through TypeRegistry and then enters type names, "return" and keywords. During the parse,
 * names and literals are copied into their tables and dependencies pile up in parse order.
 */
#include "script/compiler/ParseContext.h"

#include "script/compiler/StxNode.h"
#include "script/compiler/TypeRegistry.h"

#include <cstdlib>
#include <cstring>

namespace {
// The size includes the terminating zero, so an empty text still takes one byte.
char* copyText(const char* s)
{
    size_t n = std::strlen(s);
    char* p = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(p, s, n + 1);
    return p;
}
} // namespace

ParseContext::ParseContext() : returnSymbol(nullptr)
{
    TypeRegistry::initStdExtTypes();
    initSymbolTable();
}

void ParseContext::initSymbolTable()
{
    // Each entry goes to the front of its chain, so the keywords entered last
    // hide the type names "void", "gadget", "node" and "actor".
    for (int code = T_VOID; code <= T_QUATF; ++code)
        putSymbol(_TypeDescription[code], TYPE)->code = code;
    returnSymbol = putSymbol("return", ARG_RETURN_TK);
    for (const KeywordEntry* k = _Keywords; k->word; ++k)
        putSymbol(k->word, k->token);
}

Symbol* ParseContext::getSymbol(const char* name)
{
    return symbolTable.get(name);
}

Symbol* ParseContext::putSymbol(const char* name, int token)
{
    return symbolTable.put(copyText(name), token);
}

// The returned pointer is to the stored copy, not to the argument.
const char* ParseContext::putString(const char* text)
{
    return stringTable.put(copyText(text), S_LTRL)->name;
}

// The dot goes before each part but the first, which is recognised by its node address, so equal
// names in a chain cause no confusion.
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
