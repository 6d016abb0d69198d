// SymbolTable: the hashed name table behind the scanner. A context owns two:
// one for identifiers, keywords and base type names, one for interned string
// literals and texts the compiler makes. Entries are never replaced: a later
// entry of a name goes to the front of its chain and hides the earlier one.
#pragma once

#include "engine/compiler/Token.h"

class SymbolTable
{
public:
    enum
    {
        NUM_BUCKETS = 256
    };

    SymbolTable();
    ~SymbolTable();
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // Takes over name (allocated with malloc) and links a new entry at the
    // front of its bucket.
    Symbol* put(char* name, int token);
    // The most recent entry of that name, or null.
    Symbol* get(const char* name) const { return m_count ? get(name, hash(name)) : nullptr; }
    // The same, with the name's hash already worked out.
    Symbol* get(const char* name, unsigned int h) const;
    // Frees every name and entry.
    void empty();

    // h = h * 31 + (h >> 16) + c over the bytes taken as signed values, in
    // unsigned 32-bit arithmetic, whatever the host's char is.
    static unsigned int hash(const char* name);

private:
    Symbol* m_buckets[NUM_BUCKETS];
    int m_count = 0; // entries: an empty table answers without hashing

};
