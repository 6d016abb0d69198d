// Writer of the random-access package "media.erpk".
#pragma once

#include "engine/core/GroupStreamWriter.h"

class eRpkWriter
{
public:
    // Adds a file under its canonical path (letter case kept). compress
    // stores it as a zlib stream.
    void addFile(const char* path, const void* data, size_t size, bool compress);
    void addFile(const char* path, const std::string& data, bool compress)
    {
        addFile(path, data.data(), data.size(), compress);
    }
    void addFile(const char* path, const eByteBuffer& data, bool compress)
    {
        addFile(path, data.data(), data.size(), compress);
    }
    // The package's bytes: data, directory in the order of addFile, trailer.
    eByteBuffer build() const;

private:
    struct Item
    {
        std::string path;
        uint32_t compressed;
        uint32_t offset;
        uint32_t length;
    };
    eByteBuffer m_data;
    std::vector<Item> m_items;
};
