/*
 * Keeps the names, literals and scopes that a compilation works with. Construction sets up the
 * shared standard types and fills the symbol table. Scopes then form a stack, with currentScope
 * following its top, and instances are added to the top scope and looked up from there outwards.
 * Text entered in either table is copied first, so callers keep their own buffers.
 */
#include "script/compiler/Context.h"

#include "script/compiler/ExtType.h"
#include "script/compiler/InstanceInfo.h"
#include "script/compiler/Scope.h"
#include "script/compiler/StxNode.h"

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
} // namespace

Context::Context() : returnSymbol(nullptr)
{
    initStdExtTypes();
    initSymbolTable();
}

// Scopes still open are closed here, including one that addEtInstance opened by itself.
Context::~Context()
{
    while (!scopes.isEmpty())
        endScope();
}

// The reference added here is the one endScope releases. A null state is allowed and makes a scope
// tied to no state.
void Context::beginScope(State* st)
{
    Scope* sc = new Scope();
    sc->state = st;
    sc->addRef();
    scopes.add(sc);
    currentScope = sc;
}

// On an empty stack this does nothing. After the last scope is popped, currentScope becomes null,
// which addEtInstance and checkIfNameIsUsed test for.
void Context::endScope()
{
    if (scopes.isEmpty())
        return;
    Scope* sc = scopes.pop();
    sc->release();
    currentScope = scopes.isEmpty() ? nullptr : scopes[scopes.length() - 1];
}

// With no scope open, one without a state is begun first, and it stays open after the call.
InstanceInfo* Context::addEtInstance(FeatureKind k, ExtType* t, const char* name, int index)
{
    InstanceInfo* info = new InstanceInfo();
    info->name = name;
    info->type = t;
    info->kind = k;
    info->index = index;
    if (!currentScope)
        beginScope(nullptr);
    currentScope->addInstance(info);
    return info;
}

// Searches from the innermost scope outwards and skips other kinds of the same name. If the inner
// scope has a gadget "x" and the outer one a field "x" with index 2, the result is 2. It is the
// stored index, not the position in instances.
int Context::findFieldUpwords(const char* name) const
{
    for (int i = scopes.length() - 1; i >= 0; --i)
        for (InstanceInfo* info : scopes[i]->instances)
            if (info->kind == FK_FIELD && info->name == name)
                return info->index;
    return -1;
}

// Looks in the innermost scope alone, so a name from an outer scope may be declared again.
bool Context::checkIfNameIsUsed(const char* name) const
{
    return currentScope && currentScope->findInstanceByName(name);
}

void Context::initSymbolTable()
{
    // Each entry goes to the front of its chain, so the keywords entered last
    // hide the type names "void", "gadget", "node" and "actor".
    for (int code = T_VOID; code <= T_QUATF; ++code)
        putSymbol(_TypeDescription[code], TYPE)->code = code;
    // Kept so that the token of "return" can be switched later without a lookup.
    returnSymbol = putSymbol("return", ARG_RETURN_TK);
    for (const KeywordEntry* k = _Keywords; k->word; ++k)
        putSymbol(k->word, k->token);
}

Symbol* Context::getSymbol(const char* name)
{
    return symbolTable.get(name);
}

Symbol* Context::putSymbol(const char* name, int token)
{
    return symbolTable.put(copyText(name), token);
}

const char* Context::putString(const char* text)
{
    return stringTable.put(copyText(text), S_LTRL)->name;
}

// A chain a, b, c is stored as "a.b.c". An identifier without a name adds an empty part, and a
// null chain adds an empty name.
void Context::addDependency(StxNode* qualifiedName, bool isImport)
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
