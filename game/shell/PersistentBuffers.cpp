#include "game/shell/PersistentBuffers.h"

#include "engine/core/Log.h"
#include "game/shell/SaveGame.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

int ePersistentBuffers::find(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < count; ++i)
        if (strncmp(entries[i].name, name, NAME_SIZE) == 0 && std::strlen(name) < NAME_SIZE)
            return i;
    // Older saves found a buffer by any stored name that contains the one
    // asked for.
    for (int i = 0; i < count; ++i)
    {
        char stored[NAME_SIZE + 1] = {};
        std::memcpy(stored, entries[i].name, NAME_SIZE);
        if (std::strstr(stored, name))
            return i;
    }
    return -1;
}

unsigned int ePersistentBuffers::offsetOf(int entry) const
{
    unsigned int at = 0;
    for (int i = 0; i < entry; ++i)
        at += entries[i].size;
    return at;
}

int ePersistentBuffers::append(const char* name, unsigned size)
{
    const size_t len = std::strlen(name);
    if (len >= NAME_SIZE)
    {
        cerrorf("ePersistentBuffers: name '%s' is longer than %i characters.", name, NAME_SIZE - 1);
        return -1;
    }
    if (count >= MAX_ENTRIES)
    {
        cerrorf("ePersistentBuffers: no room for '%s': all %i names are taken.", name, int(MAX_ENTRIES));
        return -1;
    }
    const unsigned int at = offsetOf(count);
    if (size > DATA_SIZE - at)
    {
        cerrorf("ePersistentBuffers: no room for '%s': %u bytes, %u of %i free.", name, size, DATA_SIZE - at,
                int(DATA_SIZE));
        return -1;
    }
    Entry& e = entries[count];
    std::memset(e.name, 0, NAME_SIZE);
    std::memcpy(e.name, name, len);
    e.size = size;
    std::memset(data + at, 0, size);
    return count++;
}

bool ePersistentBuffers::setBuffer(const char* name, const void* src, unsigned size)
{
    if (!name)
        return false;
    int i = find(name);
    if (i < 0 && (i = append(name, size)) < 0)
        return false;
    unsigned n = size;
    if (n != entries[i].size)
    {
        warningf("WARNING: ePersistentBuffers: '%s' holds %u bytes, %u given.\n", name, entries[i].size, size);
        n = std::min(n, entries[i].size);
    }
    if (n)
        std::memcpy(data + offsetOf(i), src, n);
    return true;
}

bool ePersistentBuffers::getBuffer(const char* name, void* dst, unsigned size)
{
    if (!name)
        return false;
    int i = find(name);
    bool created = false;
    if (i < 0)
    {
        const std::vector<unsigned char> zeros(size);
        if (!setBuffer(name, zeros.data(), size))
        {
            if (size)
                std::memset(dst, 0, size);
            return false;
        }
        i = find(name);
        created = true;
    }
    unsigned n = size;
    if (n != entries[i].size)
    {
        warningf("WARNING: ePersistentBuffers: '%s' holds %u bytes, %u asked.\n", name, entries[i].size, size);
        n = std::min(n, entries[i].size);
        std::memset(static_cast<unsigned char*>(dst) + n, 0, size - n);
    }
    if (n)
        std::memcpy(dst, data + offsetOf(i), n);
    return created;
}

void ePersistentBuffers::clear()
{
    std::memset(entries, 0, sizeof entries);
    std::memset(data, 0, sizeof data);
    count = 0;
}

namespace
{
constexpr int kEntryBytes = ePersistentBuffers::NAME_SIZE + 4;
constexpr int kDirBytes = ePersistentBuffers::MAX_ENTRIES * kEntryBytes;

// Where entry i's name and size lie in a stored directory. Saves keep each
// name beside its size; builds before that wrote the 64 names first and the
// 64 sizes after them, and such saves are still read.
const unsigned char* nameAt(const unsigned char* dir, bool split, int i)
{
    return dir + i * (split ? int(ePersistentBuffers::NAME_SIZE) : kEntryBytes);
}

unsigned int sizeAt(const unsigned char* dir, bool split, int i)
{
    return getBE32(split ? dir + ePersistentBuffers::MAX_ENTRIES * ePersistentBuffers::NAME_SIZE + 4 * i
                          : dir + i * kEntryBytes + ePersistentBuffers::NAME_SIZE);
}

bool zero(const unsigned char* from, const unsigned char* to)
{
    for (; from < to; ++from)
        if (*from)
            return false;
    return true;
}

// Whether the n entries in use read whole under one layout: every name
// terminated, the sizes within the data area, and the entries not in use
// all zero (as a cleared table writes them). The two layouts cannot both
// pass unless they mean the same buffers: a second name read as a size, or
// a size read as a name's tail, breaks one of the rules.
bool directoryReads(const unsigned char* dir, int n, bool split, eString& why)
{
    unsigned long long total = 0;
    for (int i = 0; i < n; ++i)
    {
        if (!std::memchr(nameAt(dir, split, i), 0, ePersistentBuffers::NAME_SIZE))
        {
            why.printf("the name of buffer %i is not terminated", i);
            return false;
        }
        total += sizeAt(dir, split, i);
    }
    if (total > ePersistentBuffers::DATA_SIZE)
    {
        why.printf("named buffers of %llu bytes (at most %i)", total, int(ePersistentBuffers::DATA_SIZE));
        return false;
    }
    const unsigned char* sizes = dir + ePersistentBuffers::MAX_ENTRIES * ePersistentBuffers::NAME_SIZE;
    const bool unusedZero = split ? zero(dir + n * ePersistentBuffers::NAME_SIZE, sizes) &&
                                        zero(sizes + 4 * n, dir + kDirBytes)
                                  : zero(dir + n * kEntryBytes, dir + kDirBytes);
    if (!unusedZero)
    {
        why.printf("the directory of %i named buffers holds bytes beyond its entries", n);
        return false;
    }
    return true;
}

// 1: the directory reads in the current layout; 2: only in the earlier
// build's; 0: in neither (the reason, for the current layout, in why).
int layoutOf(const unsigned char* dir, int n, eString& why)
{
    if (n < 0 || n > ePersistentBuffers::MAX_ENTRIES)
    {
        why.printf("%i named buffers (at most %i)", n, int(ePersistentBuffers::MAX_ENTRIES));
        return 0;
    }
    if (directoryReads(dir, n, false, why))
        return 1;
    eString ignored;
    return directoryReads(dir, n, true, ignored) ? 2 : 0;
}
} // namespace

void ePersistentBuffers::serialize(eSaveGame& image)
{
    unsigned char dir[kDirBytes] = {};
    if (!image.isLoading())
        for (int i = 0; i < MAX_ENTRIES; ++i)
        {
            std::memcpy(dir + i * kEntryBytes, entries[i].name, NAME_SIZE);
            putBE32(dir + i * kEntryBytes + NAME_SIZE, entries[i].size);
        }
    image.swap(dir, kDirBytes);
    image.swap(data, DATA_SIZE);
    image.swapI32(count);
    if (!image.isLoading())
        return;
    eString why;
    const int layout = layoutOf(dir, count, why);
    if (layout == 0)
    {
        // The level list checks the whole image first; a table that still
        // does not read is left empty rather than misread.
        warningf("WARNING: ePersistentBuffers: %s; the named buffers are dropped.\n", why.c_str());
        clear();
        return;
    }
    if (layout == 2)
        warningf("WARNING: ePersistentBuffers: the save keeps its named buffers in an earlier build's layout; "
                 "they are converted and saved in the current one.\n");
    std::memset(entries, 0, sizeof entries);
    for (int i = 0; i < count; ++i)
    {
        std::memcpy(entries[i].name, nameAt(dir, layout == 2, i), NAME_SIZE);
        entries[i].size = sizeAt(dir, layout == 2, i);
    }
    warnDamagedNames();
}

void ePersistentBuffers::warnDamagedNames() const
{
    // A name no owner can ask for (a control byte in it) or one stored
    // twice (the second is never found) keeps its bytes, which are saved
    // back as they are; each such buffer is named once.
    for (int i = 0; i < count; ++i)
    {
        const char* name = entries[i].name;
        const size_t n = strnlen(name, NAME_SIZE);
        eString shown;
        bool control = false;
        for (size_t k = 0; k < n; ++k)
        {
            const unsigned char c = static_cast<unsigned char>(name[k]);
            control = control || c < 0x20 || c == 0x7F;
            eString part;
            part.printf(c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
            shown += part;
        }
        int first = -1;
        for (int j = 0; j < i && first < 0; ++j)
            if (strncmp(entries[j].name, name, NAME_SIZE) == 0)
                first = j;
        if (n == 0)
            warningf("WARNING: ePersistentBuffers: buffer %i of the save has no name; it is kept unread.\n", i);
        else if (control)
            warningf("WARNING: ePersistentBuffers: buffer \"%s\" (%i of the save) has a control byte in its name; "
                     "no owner reads it, and it is kept as it is.\n",
                     shown.c_str(), i);
        else if (first >= 0)
            warningf("WARNING: ePersistentBuffers: buffer \"%s\" is in the save twice (%i and %i); the second is "
                     "never read, and it is kept as it is.\n",
                     shown.c_str(), first, i);
    }
}

bool ePersistentBuffers::checkLoaded(const unsigned char* bytes, eString& why)
{
    return layoutOf(bytes, int(getBE32(bytes + kDirBytes + DATA_SIZE)), why) != 0;
}
