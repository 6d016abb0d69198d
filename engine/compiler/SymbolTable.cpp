/*
 * Keeps symbols in chains hung from 256 buckets, the low byte of a name's hash picking the bucket
 * for insertion and lookup alike.
 */
#include "engine/compiler/SymbolTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

SymbolTable::SymbolTable()
{
    for (Symbol*& b : m_buckets)
        b = nullptr;
}

SymbolTable::~SymbolTable()
{
    empty();
}

unsigned int SymbolTable::hash(const char* name)
{
    uint32_t h = 0;
    // For "ab", h is 97, then 97 * 31 + 0 + 98 = 3105, which lands in bucket 33.
    for (const char* p = name; *p; ++p)
        h = h * 31u + (h >> 16) + uint32_t(int32_t(int8_t(*p)));
    return h;
}

Symbol* SymbolTable::put(char* name, int token)
{
    unsigned h = hash(name);
    // A reference to the bucket itself, so that assigning head below relinks the chain.
    Symbol*& head = m_buckets[h & (NUM_BUCKETS - 1)];
    Symbol* s = new Symbol{name, token, 0, head, h};
    head = s;
    ++m_count;
    return s;
}

Symbol* SymbolTable::get(const char* name, unsigned int h) const
{
    for (Symbol* s = m_buckets[h & (NUM_BUCKETS - 1)]; s; s = s->next)
        if (s->hash == h && std::strcmp(s->name, name) == 0)
            return s;
    return nullptr;
}

void SymbolTable::empty()
{
    if (!m_count)
        return;
    m_count = 0;
    for (Symbol*& b : m_buckets)
    {
        while (b)
        {
            Symbol* next = b->next;
            std::free(b->name);
            delete b;
            b = next;
        }
    }
}
