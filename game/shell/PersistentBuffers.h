// ePersistentBuffers: the level list's named byte buffers, in which other
// subsystems keep whole records (results, rival standings, missions,
// customisation choices) that go into the save game unchanged. The table is
// fixed: 64 names of at most 27 characters and 8,192 bytes of data, packed
// in creation order. Owners store byte images of their records (big-endian
// numbers), never host structures, so a save reads the same on any host.
//
// A name is looked up exactly first; failing that, the first stored name
// that contains it is taken, as saves of the old rule expect. What would
// overrun the table (a 65th name, a long name, more than 8,192 bytes) is
// refused with an error report, and a size that differs from the stored one
// moves only the bytes both have. A loaded table is checked whole
// (checkLoaded) before it is used.
//
// In the save each directory entry is 32 bytes, the name then its size.
// Builds before that wrote all names and then all sizes; a save of theirs
// is recognised (the two readings cannot both hold for real buffers),
// converted on loading with a warning, and written back in the entry layout.
#pragma once

#include "engine/core/String.h"

class eSaveGame;

class ePersistentBuffers
{
public:
    enum
    {
        MAX_ENTRIES = 64,
        NAME_SIZE = 28,
        DATA_SIZE = 8192,
        SERIALIZED_SIZE = MAX_ENTRIES * (NAME_SIZE + 4) + DATA_SIZE + 4
    };

    // Stores size bytes under name, creating the entry; false when refused.
    bool setBuffer(const char* name, const void* src, unsigned size);
    // Copies size bytes out; creates the buffer zero-filled first when it
    // is absent, and then answers true; else false.
    bool getBuffer(const char* name, void* dst, unsigned size);
    void clear();
    int getCount() const { return count; }
    // The entry's index, or -1.
    int find(const char* name) const;

    // The exact-name forms, for owners whose names may contain one another
    // ("Horse" and "My_Horse"): only the entry of exactly this name and
    // exactly this size is used. A name longer than 27 characters or an
    // entry of another size is refused with a warning (false). Reading an
    // absent entry creates it zero-filled and sets *created.
    int findExact(const char* name) const;
    bool getBufferExact(const char* name, void* dst, unsigned size, bool* created);
    bool setBufferExact(const char* name, const void* src, unsigned size);

    // The whole table in the save's layout: the directory (64 entries of a
    // 28-byte name and a big-endian size), the data bytes, the count.
    void serialize(eSaveGame& image);
    // Whether a loaded table is whole in either layout: count at most 64,
    // every name terminated, the sizes within 8,192 bytes, the entries not
    // in use zero. The reason goes to why.
    static bool checkLoaded(const unsigned char* bytes, eString& why);

private:
    // One warning for each loaded buffer whose name is damaged (empty, with
    // a control byte) or stored twice.
    void warnDamagedNames() const;
    unsigned int offsetOf(int entry) const;
    int append(const char* name, unsigned size);

    struct Entry
    {
        char name[NAME_SIZE];
        unsigned int size;
    };
    Entry entries[MAX_ENTRIES] = {};
    unsigned char data[DATA_SIZE] = {};
    int count = 0;
};
