// The exact-name lookup of the level list's named buffers (see
// PersistentBuffers.h). Saves written before keep working: every name was
// stored exactly.
#include "game/shell/PersistentBuffers.h"

#include "engine/core/Log.h"

#include <cstring>

namespace {

// The limit leaves room for the terminating zero: 27 characters fit, 28 do not.
bool nameFits(const char* name)
{
    if (name && std::strlen(name) < ePersistentBuffers::NAME_SIZE)
        return true;
    warningf("WARNING: ePersistentBuffers: name '%s' is longer than %i characters; refused.\n", name ? name : "",
             int(ePersistentBuffers::NAME_SIZE) - 1);
    return false;
}

} // namespace

int ePersistentBuffers::findExact(const char* name) const
{
    if (!name || std::strlen(name) >= NAME_SIZE)
        return -1;
    // The comparison includes the terminator, so "Horse" matches neither "My_Horse" nor "Horse2".
    // Of two equal names the first is taken.
    for (int i = 0; i < count; ++i)
        if (strncmp(entries[i].name, name, NAME_SIZE) == 0)
            return i;
    return -1;
}

bool ePersistentBuffers::getBufferExact(const char* name, void* dst, unsigned size, bool* created)
{
    if (created)
        *created = false;
    // Clearing dst before the checks means every refusal leaves zeros there, not stale bytes.
    if (size)
        std::memset(dst, 0, size);
    if (!nameFits(name))
        return false;
    int i = findExact(name);
    if (i < 0)
    {
        if ((i = append(name, size)) < 0)
            return false;
        if (created)
            *created = true;
        // append has zero-filled the new entry, so the zeros already in dst are its contents.
        return true;
    }
    if (entries[i].size != size)
    {
        warningf("WARNING: ePersistentBuffers: '%s' holds %u bytes, %u asked; not used.\n", name, entries[i].size,
                 size);
        return false;
    }
    if (size)
        std::memcpy(dst, data + offsetOf(i), size);
    return true;
}

bool ePersistentBuffers::setBufferExact(const char* name, const void* src, unsigned size)
{
    if (!nameFits(name))
        return false;
    int i = findExact(name);
    // A new entry is made with exactly size bytes and so passes the size test below.
    if (i < 0 && (i = append(name, size)) < 0)
        return false;
    // Entries are packed back to back, so one cannot grow in place; on a mismatch the stored bytes
    // stay untouched.
    if (entries[i].size != size)
    {
        warningf("WARNING: ePersistentBuffers: '%s' holds %u bytes, %u given; not stored.\n", name, entries[i].size,
                 size);
        return false;
    }
    if (size)
        std::memcpy(data + offsetOf(i), src, size);
    return true;
}
