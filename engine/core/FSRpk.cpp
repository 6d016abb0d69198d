/*
 * Serves files packed into one archive that stays open on the disc from start() to shutdown().
 * start() reads the trailer at the archive's end, finds the directory that lies just before it,
 * and keeps the checked entries in memory. After that, openFile() looks a path up and makes its
 * entry current, and reads and seeks act on that entry whatever handle they are given. One entry
 * is open at a time, since they all share one disc position and one zlib stream. Stored entries
 * are read straight through eFSRaw, while compressed ones are inflated piece by piece.
 */
#include "engine/core/FSRpk.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FS.h"
#include "engine/core/FSRaw.h"
#include "engine/core/Log.h"

#include <cstring>
#include <vector>
#include <zlib.h>

const char* const eFSRpk::RPK_NAME = "media.erpk";
const char eFSRpk::RPK_MAGIC[5] = "erpk";

namespace {

struct RpkState
{
    // The archive's handle, which openFile() also returns for every entry; -1 until start().
    int file = -1;
    std::vector<eFSRpk::Entry> entries;
    bool activated = false;
    int current = -1;       // the open entry
    uint32_t localPos = 0;  // compressed bytes of the open entry taken so far
    uint64_t position = 0;  // plain: read position in the entry; compressed: bytes inflated
    z_stream zs;
    bool zlibReady = false;
    // The zlib stream keeps pointing in here between reads, so input left over from one read
    // serves the next.
    unsigned char input[eFSRpk::RPK_CHUNK];
};

RpkState g_rpk;

// Case folding covers ASCII letters alone; other bytes must match exactly. "Data/A.TGA" thus
// equals "data\a.tga".
inline unsigned char fold(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return uint8_t(c - 'A' + 'a');
    if (c == '/')
        return '\\';
    return c;
}

// Paths compare without regard to letter case or separator style.
bool samePath(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char x = fold(static_cast<unsigned char>(*a)), y = fold(static_cast<unsigned char>(*b));
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

eFSRpk::Entry& openEntry()
{
    if (g_rpk.current < 0)
        errorf("file '%s' failed to read", "(none)");
    return g_rpk.entries[size_t(g_rpk.current)];
}

[[noreturn]] void failedRead(const eFSRpk::Entry& e)
{
    errorf("file '%s' failed to read", e.path);
}

// May be called with no stream live: the flag keeps inflateEnd away from a stream that was never
// set up.
void endZlib()
{
    if (g_rpk.zlibReady)
        inflateEnd(&g_rpk.zs);
    g_rpk.zlibReady = false;
}

// Positions the disc at the entry's data and starts its zlib stream.
void rewindEntry(const eFSRpk::Entry& e)
{
    eFSRaw::seekFile(g_rpk.file, e.offset);
    g_rpk.localPos = 0;
    g_rpk.position = 0;
    if (e.compressedLength)
    {
        endZlib();
        // Zeroing also sets avail_in to 0, so the first inflateInto() fetches a fresh chunk
        // instead of using the previous entry's leftovers.
        std::memset(&g_rpk.zs, 0, sizeof g_rpk.zs);
        if (inflateInit(&g_rpk.zs) != Z_OK)
            failedRead(e);
        g_rpk.zlibReady = true;
    }
}

// Inflates n bytes of the open compressed entry into dst, feeding zlib the
// entry's data in chunks of at most 1 KiB. Corrupt data, data that ends
// before the output is full and a call without progress are read failures.
void inflateInto(const eFSRpk::Entry& e, unsigned char* dst, unsigned int n)
{
    z_stream& zs = g_rpk.zs;
    zs.next_out = dst;
    zs.avail_out = n;
    while (zs.avail_out > 0)
    {
        if (zs.avail_in == 0)
        {
            // localPos counts bytes fetched, not bytes inflated. The raw position advances in
            // 32-byte units, so every chunk but the last must be a multiple of 32 for the next to
            // follow on: 2500 bytes go as 1024, 1024 and 452.
            uint32_t left = e.compressedLength - g_rpk.localPos;
            uint32_t chunk = left < uint32_t(eFSRpk::RPK_CHUNK) ? left : uint32_t(eFSRpk::RPK_CHUNK);
            if (chunk == 0)
                failedRead(e);
            eFSRaw::readFile(g_rpk.file, g_rpk.input, chunk);
            g_rpk.localPos += chunk;
            zs.next_in = g_rpk.input;
            zs.avail_in = chunk;
        }
        uInt inBefore = zs.avail_in, outBefore = zs.avail_out;
        int r = inflate(&zs, Z_PARTIAL_FLUSH);
        g_rpk.position += outBefore - zs.avail_out;
        if (r == Z_STREAM_END)
        {
            if (zs.avail_out != 0)
                failedRead(e);
            break;
        }
        if (r != Z_OK && r != Z_BUF_ERROR)
            failedRead(e);
        // Without this check, a call that neither takes input nor gives output would repeat
        // forever.
        if (zs.avail_in == inBefore && zs.avail_out == outBefore)
            failedRead(e);
    }
}

} // namespace

void eFSRpk::start()
{
    if (g_rpk.file != -1)
        return;
    g_rpk.file = eFSRaw::openFile(RPK_NAME);
    int size = eFSRaw::fileSize(g_rpk.file);
    if (size < RPK_TRAILER_SIZE)
        errorf("%s: file truncated - no trailer (fileSize=%i).", RPK_NAME, size);

    unsigned char tail[RPK_TRAILER_SIZE];
    eFSRaw::seekFile(g_rpk.file, unsigned(size - RPK_TRAILER_SIZE));
    eFSRaw::readFile(g_rpk.file, tail, RPK_TRAILER_SIZE);
    if (std::memcmp(tail + 124, RPK_MAGIC, 4) != 0)
    {
        // Read big-endian so that the digits follow the file's byte order: "erpk" would show as
        // 0x6572706B.
        uint32_t fileOrder = getBE32(tail + 124);
        errorf("%s: bad file magic 0x%08X.", RPK_NAME, fileOrder);
    }
    uint32_t count = getLE32(tail + 116);
    uint64_t room = uint64_t(size - RPK_TRAILER_SIZE);
    // The product is taken in 64 bits, so a huge count cannot wrap round and pass.
    if (uint64_t(count) * RPK_ENTRY_SIZE > room)
        errorf("%s: directory broken (count=%u, fileSize=%i).", RPK_NAME, count, size);
    uint64_t dirBytes = uint64_t(count) * RPK_ENTRY_SIZE;
    uint64_t dirStart = room - dirBytes;

    std::vector<unsigned char> dir(size_t(dirBytes) + 1);
    if (dirBytes)
    {
        eFSRaw::seekFile(g_rpk.file, unsigned(dirStart));
        eFSRaw::readFile(g_rpk.file, dir.data(), unsigned(dirBytes));
    }
    g_rpk.entries.assign(count, Entry());
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* raw = dir.data() + size_t(i) * RPK_ENTRY_SIZE;
        Entry& e = g_rpk.entries[i];
        std::memcpy(e.path, raw, RPK_PATH_SIZE);
        // Forces an end on a path that fills its field, since samePath() and the messages read up
        // to the zero.
        e.path[RPK_PATH_SIZE - 1] = 0;
        e.compressedLength = getLE32(raw + 140);
        e.offset = getLE32(raw + 144);
        e.length = getLE32(raw + 148);
        // A compressed length of 0 marks an entry stored plain, which takes up its full length in
        // the archive.
        uint64_t stored = e.compressedLength ? e.compressedLength : e.length;
        if (uint64_t(e.offset) + stored > dirStart)
        {
            // Copied first because e refers into the vector that is about to be cleared.
            Entry bad = e;
            g_rpk.entries.clear();
            errorf("%s: entry '%s' broken (offset=%u, length=%u).", RPK_NAME, bad.path, bad.offset,
                   unsigned(stored));
        }
    }
}

bool eFSRpk::isStarted()
{
    return g_rpk.file != -1;
}

bool eFSRpk::isActive()
{
    return g_rpk.file != -1 && g_rpk.activated;
}

void eFSRpk::beginGroup()
{
    g_rpk.activated = true;
}

void eFSRpk::endGroup()
{
    g_rpk.activated = false;
}

// Scans in directory order, so the first of two equal paths wins; -1 when none matches.
int eFSRpk::find(const char* path)
{
    eString wanted = eFS::standardizeFilePath(eString(path), eFS::LCO_KEEP);
    for (size_t i = 0; i < g_rpk.entries.size(); ++i)
        if (samePath(g_rpk.entries[i].path, wanted.c_str()))
            return int(i);
    return -1;
}

int eFSRpk::fileExists(const char* path)
{
    return find(path) >= 0 ? 1 : 0;
}

int eFSRpk::openFile(const char* path)
{
    int i = find(path);
    if (i < 0)
        errorf("File '%s' not found in '%s'.", path, RPK_NAME);
    // Needed here because rewindEntry() leaves an old stream alone when the new entry is plain.
    endZlib();
    g_rpk.current = i;
    rewindEntry(g_rpk.entries[size_t(i)]);
    return g_rpk.file;
}

int eFSRpk::fileSize(int)
{
    const Entry& e = openEntry();
    return int(e.length > 0x7FFFFFFFu ? 0x7FFFFFFFu : e.length);
}

int eFSRpk::readFile(int, void* dst, unsigned int n)
{
    const Entry& e = openEntry();
    // The position may already be rounded up: after a 10-byte read of a plain 40-byte entry it is
    // 32, so at most 8 more bytes can be read without a seek.
    if (uint64_t(n) + g_rpk.position > e.length)
        failedRead(e);
    if (e.compressedLength)
    {
        // inflateInto() advances the position itself, by the exact number of bytes produced.
        inflateInto(e, static_cast<unsigned char*>(dst), n);
    }
    else
    {
        eFSRaw::readFile(g_rpk.file, dst, n);
        // The disc position moves in whole 32-byte units.
        g_rpk.position += (uint64_t(n) + 31) & ~uint64_t(31);
    }
    return int(n);
}

void eFSRpk::seekFile(int, unsigned int offset)
{
    const Entry& e = openEntry();
    // Seeking to the very end is allowed.
    if (offset > e.length)
        errorf("seekFile() outside file size (fileSize=%i, offset=%i).", int(e.length), int(offset));
    if (!e.compressedLength)
    {
        eFSRaw::seekFile(g_rpk.file, e.offset + offset);
        g_rpk.position = offset;
        return;
    }
    // Compressed: start again when going back, then inflate and drop.
    if (offset < g_rpk.position)
        rewindEntry(e);
    // Going from 0 to 5000 inflates 4096 bytes and then 904; going on from 5000 to 6000 inflates
    // just 1000, with no restart.
    unsigned char scratch[4096];
    while (g_rpk.position < offset)
    {
        uint64_t left = offset - g_rpk.position;
        inflateInto(e, scratch, unsigned(left < sizeof scratch ? left : sizeof scratch));
    }
}

void eFSRpk::closeFile(int)
{
    // Ends the entry alone; the archive and its directory stay ready for the next openFile().
    endZlib();
    g_rpk.current = -1;
}

int eFSRpk::entryCount()
{
    return int(g_rpk.entries.size());
}

// The pointer refers into the directory, so it is valid until shutdown() empties it; null for an
// index out of range.
const eFSRpk::Entry* eFSRpk::entry(int i)
{
    return i >= 0 && size_t(i) < g_rpk.entries.size() ? &g_rpk.entries[size_t(i)] : nullptr;
}

void eFSRpk::shutdown()
{
    endZlib();
    g_rpk.current = -1;
    g_rpk.activated = false;
    if (g_rpk.file != -1)
        eFSRaw::closeFile(g_rpk.file);
    // Back to -1, so that a later start() opens the archive and reads its directory anew.
    g_rpk.file = -1;
    g_rpk.entries.clear();
    g_rpk.entries.shrink_to_fit();
}
