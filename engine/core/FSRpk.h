// eFSRpk: files read out of one package, "media.erpk", each stored plain or
// as a zlib stream, with a directory at its end. Files can be opened in any
// order. The package is started once and serves requests only while a group
// is open. All members are static.
//
// Layout: the entries' data; count directory entries of 152 bytes (a
// 140-byte zero-terminated path in canonical form, the compressed length or 0
// for plain data, the data offset, the file's length); a 128-byte trailer with
// the count at 116 and "erpk" at 124.
#pragma once

#include <cstdint>

class eFSRpk
{
public:
    enum
    {
        RPK_TRAILER_SIZE = 128,
        RPK_ENTRY_SIZE = 152,
        RPK_PATH_SIZE = 140,
        RPK_CHUNK = 1024
    };
    static const char* const RPK_NAME;
    static const char RPK_MAGIC[5];

    struct Entry
    {
        char path[RPK_PATH_SIZE];
        uint32_t compressedLength; // 0: stored plain
        uint32_t offset;
        uint32_t length;
    };

    static void start();
    static bool isStarted();
    static bool isActive();
    static void beginGroup();
    static void endGroup();

    static int fileExists(const char* path);
    static int openFile(const char* path);
    static int fileSize(int handle);
    static int readFile(int handle, void* dst, unsigned int n);
    static void seekFile(int handle, unsigned int offset);
    static void closeFile(int handle);

    // The directory as read (for tools and tests).
    static int entryCount();
    static const Entry* entry(int i);
    // Index of the first entry matching the path, or -1.
    static int find(const char* path);

    // Closes the package and forgets it, whatever its state.
    static void shutdown();
};
