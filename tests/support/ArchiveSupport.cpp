/*
 * Wraps an in-memory archive so that tests can save an object to bytes and load it back.
 */
#include "support/ArchiveSupport.h"

#include "engine/core/Archive.h"

std::vector<unsigned char> saveRoot(eObject* root, int version)
{
    eArchive ar;
    ar.saveBegin(version, false);
    ar.serializeObject(root);
    ar.saveClose();
    // Copied out before the archive goes out of scope.
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

eObject* loadRoot(const std::vector<unsigned char>& bytes, int minimum, int current, const char* name)
{
    eArchive ar;
    return ar.loadFromMemory(bytes.data(), bytes.size(), minimum, current, name);
}
