// Archive round trips for the tests: a root object saved at an archive
// version, and archive bytes loaded back.
#pragma once

#include "engine/core/Ref.h"

#include <vector>

class eObject;

// The bytes of an archive holding root, written at the given version.
std::vector<unsigned char> saveRoot(eObject* root, int version);

// The root object of archive bytes read with the given version range; the
// name is the one fatal reports give the archive.
eObject* loadRoot(const std::vector<unsigned char>& bytes, int minimum, int current, const char* name = nullptr);

template <class T>
eRef<T> loadRootAs(const std::vector<unsigned char>& bytes, int minimum, int current, const char* name = nullptr)
{
    return eRef<T>(static_cast<T*>(loadRoot(bytes, minimum, current, name)));
}
