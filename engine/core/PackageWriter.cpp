/*
 * Builds a package in memory. addFile appends each file's bytes to one growing buffer and notes
 * where they went; build copies that buffer and adds a 152-byte directory row per file and a
 * 128-byte trailer. The trailer's row count lets the directory be found from the end: with 3 files
 * it starts 3 * 152 + 128 = 584 bytes before it.
 */
#include "engine/core/PackageWriter.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"

#include <cstring>
#include <zlib.h>

void eRpkWriter::addFile(const char* path, const void* data, size_t size, bool compress)
{
    eString canonical = eFS::standardizeFilePath(eString(path), eFS::LCO_KEEP);
    // At most 139 characters leave a closing zero in the 140-byte path field.
    if (canonical.length() > 139)
        errorf("eRpkWriter: path '%s' too long.", path);
    if (size > 0xFFFFFFFFu || m_data.size() + compressBound(uLong(size)) > 0xFFFFFFFFu)
        errorf("eRpkWriter: '%s' does not fit in a package.", path);
    Item it;
    it.path = canonical.c_str();
    it.offset = uint32_t(m_data.size());
    it.length = uint32_t(size);
    // Zero marks bytes stored as they are; length is the unpacked size either way.
    it.compressed = 0;
    const Bytef* bytes = static_cast<const Bytef*>(data);
    if (compress)
    {
        uLongf bound = compressBound(uLong(size));
        // Room for the worst case, cut back once the packed size is known.
        m_data.resize(it.offset + bound);
        uLongf packed = bound;
        if (compress2(&m_data[it.offset], &packed, bytes, uLong(size), 6) != Z_OK)
            errorf("eRpkWriter: compression of '%s' failed.", path);
        m_data.resize(it.offset + packed);
        it.compressed = uint32_t(packed);
    }
    else if (size)
    {
        m_data.insert(m_data.end(), bytes, bytes + size);
    }
    // Entries start on 32-byte boundaries, as disc reads like them.
    m_data.resize((m_data.size() + 31) & ~size_t(31), 0);
    m_items.push_back(it);
}

eByteBuffer eRpkWriter::build() const
{
    eByteBuffer out = m_data;
    for (const Item& it : m_items)
    {
        size_t at = out.size();
        out.resize(at + 152, 0);
        std::memcpy(&out[at], it.path.data(), it.path.size());
        putLE32(&out[at + 140], it.compressed);
        putLE32(&out[at + 144], it.offset);
        putLE32(&out[at + 148], it.length);
    }
    size_t at = out.size();
    out.resize(at + 128, 0);
    putLE32(&out[at + 116], uint32_t(m_items.size()));
    std::memcpy(&out[at + 124], "erpk", 4);
    return out;
}
