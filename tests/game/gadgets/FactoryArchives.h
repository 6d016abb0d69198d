// Disc archives stood in for by objects put in the factory's cache. The
// factory hands out a cached object itself while nothing else holds it, so
// a test's entries may end up begun in its scene: they are taken out of the
// cache when the test ends, while the engine's tables still live.
#pragma once

#include "engine/core/Factory.h"

#include <cstring>
#include <string>

namespace
{
struct ForgetArchives
{
    explicit ForgetArchives(const char* part) : part(part) {}
    ~ForgetArchives()
    {
        for (int i = theFactory.entries.length() - 1; i >= 0; --i)
            if (std::strstr(theFactory.entries[i].name.c_str(), part.c_str()))
                theFactory.entries.cutByIndex(i);
    }
    std::string part; // of the names of the test's entries
};
} // namespace
