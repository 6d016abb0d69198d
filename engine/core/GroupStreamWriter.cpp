/*
 * Builds group streams in memory, packs data into the compressed file form and writes bytes to
 * disk. Items pile up in the common section until the first language begins, then in the newest
 * language section, so the order of calls is the order in the stream. The build step then lays out
 * header, common items and language sections with the sizes the reader checks. Records and
 * sections keep to multiples of 128 bytes, because the reader works out padding from that.
 */
#include "engine/core/GroupStreamWriter.h"

#include "platform/os/ByteOrder.h"
#include "platform/os/osFile.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

const size_t kItem = 128;
const size_t kHeader = 256;
const size_t kBlock = 0x20000;

void padTo128(eByteBuffer& b)
{
    b.resize((b.size() + kItem - 1) / kItem * kItem, 0);
}

} // namespace

eGroupStreamWriter::eGroupStreamWriter(const char* groupName) : m_name(groupName ? groupName : "")
{
    // The name field runs from byte 16 to the language table at byte 96, so 79 characters leave
    // room for a closing zero.
    if (m_name.size() > 79)
        errorf("eGroupStreamWriter: group name '%s' too long.", m_name.c_str());
    std::memset(m_common.code, 0, sizeof m_common.code);
}

void eGroupStreamWriter::beginLang(const char* code)
{
    // Twenty 8-byte entries starting at byte 96 end exactly where the 256-byte header ends.
    if (m_langs.size() >= 20)
        errorf("eGroupStreamWriter: too many languages.");
    Section s;
    std::memset(s.code, 0, sizeof s.code);
    for (int i = 0; i < 4 && code && code[i]; ++i)
        s.code[i] = code[i];
    m_langs.push_back(s);
}

void eGroupStreamWriter::addItem(const char* path, const void* data, size_t size)
{
    size_t len = std::strlen(path);
    // The path has bytes 16 to 127 of the record, and the last one stays zero to end it.
    if (len > 111)
        errorf("eGroupStreamWriter: path '%s' too long.", path);
    if (size > 0x7FFFFFFF)
        errorf("eGroupStreamWriter: '%s' too large.", path);
    eByteBuffer& b = m_langs.empty() ? m_common.items : m_langs.back().items;
    size_t at = b.size();
    b.resize(at + kItem, 0);
    std::memcpy(&b[at], "item", 4);
    putLE32(&b[at + 4], uint32_t(size));
    std::memcpy(&b[at + 16], path, len);
    if (size)
        b.insert(b.end(), static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    padTo128(b);
}

void eGroupStreamWriter::addFile(const char* path, const void* data, size_t size)
{
    addItem(path, data, size);
}

void eGroupStreamWriter::addExists(const char* path)
{
    std::string p = std::string("*") + path;
    addItem(p.c_str(), nullptr, 0);
}

eByteBuffer eGroupStreamWriter::build() const
{
    // The header, the common items, and a zeroed end record.
    eByteBuffer out(kHeader + m_common.items.size() + kItem, 0);
    std::copy(m_common.items.begin(), m_common.items.end(), out.begin() + kHeader);

    size_t langBytes = 0;
    for (const Section& s : m_langs)
        langBytes += s.items.size() + kItem;
    // The reader fetches min(size, 2 blocks) before it knows the sections.
    size_t independent = out.size();
    // The reader refuses a stream whose first two blocks reach past this section. Without
    // languages the section is the whole file, so it needs no such padding.
    if (langBytes > 0 && independent < 2 * kBlock)
        independent = 2 * kBlock;
    // Takes effect only without languages: an empty group grows from 384 to 512 bytes.
    if (independent + langBytes < 512)
        independent = 512 - langBytes;
    independent = (independent + kItem - 1) / kItem * kItem;
    out.resize(independent, 0);

    std::memcpy(&out[0], "QUIB", 4);
    putLE32(&out[4], uint32_t(independent));
    putLE32(&out[12], uint32_t(m_langs.size()));
    std::memcpy(&out[16], m_name.data(), m_name.size());
    for (size_t i = 0; i < m_langs.size(); ++i)
    {
        unsigned char* e = &out[96 + 8 * i];
        std::memcpy(e, m_langs[i].code, 4);
        putLE32(e + 4, uint32_t(m_langs[i].items.size() + kItem));
    }
    for (const Section& s : m_langs)
    {
        out.insert(out.end(), s.items.begin(), s.items.end());
        out.resize(out.size() + kItem, 0);
    }
    return out;
}

eByteBuffer eZstrCompress(const void* data, size_t size, int level, size_t trailing)
{
    uLongf bound = compressBound(uLong(size));
    eByteBuffer out(12 + bound, 0);
    uLongf packed = bound;
    if (compress2(&out[12], &packed, static_cast<const Bytef*>(data), uLong(size), level) != Z_OK)
        errorf("eZstrCompress: compression failed.");
    // The stored length covers the 12-byte header and the packed data, but not the trailing bytes
    // added last.
    out.resize(12 + packed);
    std::memcpy(&out[0], "zst1", 4);
    putLE32(&out[4], uint32_t(out.size()));
    putLE32(&out[8], uint32_t(size));
    out.resize(out.size() + trailing, 0);
    return out;
}

bool eWriteHostFile(const std::string& path, const eByteBuffer& bytes)
{
    FILE* f = osOpenPlainStream(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the test so that it happens even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
