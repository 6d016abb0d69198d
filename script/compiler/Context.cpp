#include "script/compiler/Context.h"

#include <cstdlib>
#include <cstring>

const char* const _TypeNames[23] = {nullptr, "void", "bool", "byte", "short", "int", "float", "gadget", "node",
                                    "actor", "object", "char", "wchar", "str", "wstr", "vec2f", "vec3f", "vec4f",
                                    "pt2f", "pt3f", "planef", "linef", "quatf"};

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
    for (int code = 1; code <= 22; ++code)
        putSymbol(_TypeNames[code], TYPE)->code = code;
    returnSymbol = putSymbol("return", ARG_RETURN_TK);
    for (const KeywordEntry* k = _Keywords; k->word; ++k)
        putSymbol(k->word, k->token);
}

Context::~Context()
{
    for (Symbol* s : m_allSymbols)
    {
        std::free(s->name);
        delete s;
    }
    for (char* s : m_strings)
        std::free(s);
}

Symbol* Context::getSymbol(const char* name)
{
    auto it = m_symbols.find(name);
    return it == m_symbols.end() ? nullptr : it->second;
}

Symbol* Context::putSymbol(const char* name, int token)
{
    Symbol* s = new Symbol{copyText(name), token, 0};
    m_allSymbols.push_back(s);
    m_symbols[name] = s;
    return s;
}

const char* Context::putString(const char* text)
{
    m_strings.push_back(copyText(text));
    return m_strings.back();
}
