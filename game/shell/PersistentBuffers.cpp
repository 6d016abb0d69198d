#include "game/shell/PersistentBuffers.h"

#include "core/Log.h"
#include "game/shell/SaveGame.h"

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

void ePersistentBuffers::serialize(eSaveGame& image)
{
    for (Entry& e : entries)
        image.swap(e.name, NAME_SIZE);
    for (Entry& e : entries)
        image.swapU32(e.size);
    image.swap(data, DATA_SIZE);
    image.swapI32(count);
}

bool ePersistentBuffers::checkLoaded(const unsigned char* bytes, eString& why)
{
    const unsigned char* sizes = bytes + MAX_ENTRIES * NAME_SIZE;
    const int n = int(readBE32(bytes + MAX_ENTRIES * (NAME_SIZE + 4) + DATA_SIZE));
    if (n < 0 || n > MAX_ENTRIES)
    {
        why.printf("%i named buffers (at most %i)", n, int(MAX_ENTRIES));
        return false;
    }
    unsigned long long total = 0;
    for (int i = 0; i < n; ++i)
    {
        if (!std::memchr(bytes + i * NAME_SIZE, 0, NAME_SIZE))
        {
            why.printf("the name of buffer %i is not terminated", i);
            return false;
        }
        total += readBE32(sizes + 4 * i);
    }
    if (total > DATA_SIZE)
    {
        why.printf("named buffers of %llu bytes (at most %i)", total, int(DATA_SIZE));
        return false;
    }
    return true;
}
