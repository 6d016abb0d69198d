#include "engine/core/FSZstr.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FSRaw.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

const char eFSZstr::ZSTR_MAGIC[5] = "zst1";

namespace {

struct ZstrState
{
    bool active = false;
    int disc = -1;
    unsigned char* buffers[2] = {nullptr, nullptr};
    int current = 0;             // the buffer zlib reads from
    uint64_t remaining = 0;      // stored bytes not yet requested from the disc
    uint32_t pending = 0;        // length of the block being read ahead
    bool pendingArrived = false; // the disc reported it complete
    uint32_t plainLength = 0;
    uint32_t storedLength = 0;
    uint64_t delivered = 0; // plain bytes inflated so far
    bool ended = false;     // the zlib stream has ended
    z_stream zs;
    bool zlibReady = false;
    char name[272] = {};
};

ZstrState g_z;

[[noreturn]] void failedRead()
{
    errorf("file '%s' failed to read", g_z.name);
}

// The block read ahead becomes zlib's input; the next one is read ahead into
// the buffer just used up.
void swapInput()
{
    g_z.remaining -= g_z.pending;
    int other = 1 - g_z.current;
    g_z.zs.next_in = g_z.buffers[other];
    g_z.zs.avail_in = g_z.pending;
    g_z.current = other;
    g_z.pending = 0;
    g_z.pendingArrived = false;
    uint64_t next = g_z.remaining < eFSZstr::ZSTR_BLOCK ? g_z.remaining : uint64_t(eFSZstr::ZSTR_BLOCK);
    if (next)
    {
        g_z.pending = uint32_t(next);
        eFSRaw::ireadFile(g_z.disc, g_z.buffers[1 - g_z.current], g_z.pending);
    }
}

// One inflate call into the output set up in zs. Corrupt data, an end before
// the output is full and a call that can make no progress are read failures.
void inflateStep()
{
    if (g_z.zs.avail_out == 0)
        return;
    if (g_z.ended)
        failedRead();
    uInt inBefore = g_z.zs.avail_in, outBefore = g_z.zs.avail_out;
    int r = inflate(&g_z.zs, Z_NO_FLUSH);
    g_z.delivered += outBefore - g_z.zs.avail_out;
    if (r == Z_STREAM_END)
    {
        g_z.ended = true;
        if (g_z.zs.avail_out != 0)
            failedRead();
        return;
    }
    if (r == Z_BUF_ERROR)
    {
        // No progress was possible: fine only while zlib waits for input.
        if (inBefore != 0)
            failedRead();
        return;
    }
    if (r != Z_OK)
        failedRead();
    if (g_z.zs.avail_in == inBefore && g_z.zs.avail_out == outBefore && inBefore != 0)
        failedRead();
}

// Inflates until the output set up in zs is full, waiting for the disc.
void completeOutput()
{
    while (g_z.zs.avail_out > 0)
    {
        if (g_z.zs.avail_in == 0)
        {
            if (g_z.pending == 0)
                failedRead(); // the compressed data ends before the output is full
            if (!g_z.pendingArrived)
                eFSRaw::isyncFile(g_z.disc);
            swapInput();
        }
        inflateStep();
    }
}

void setOutput(void* dst, unsigned int n)
{
    if (uint64_t(n) > uint64_t(g_z.plainLength) - g_z.delivered)
        failedRead(); // more than the plain file holds
    g_z.zs.next_out = static_cast<Bytef*>(dst);
    g_z.zs.avail_out = n;
}

void release()
{
    if (g_z.zlibReady)
        inflateEnd(&g_z.zs);
    g_z.zlibReady = false;
    // Closing waits for a block still being read into a buffer.
    if (g_z.disc >= 0)
        eFSRaw::closeFile(g_z.disc);
    g_z.disc = -1;
    g_z.pending = 0;
    g_z.remaining = 0;
    g_z.delivered = 0;
    g_z.ended = false;
}

} // namespace

void eFSZstr::setActive(bool on)
{
    g_z.active = on;
}

bool eFSZstr::isActive()
{
    return g_z.active;
}

int eFSZstr::openFile(const char* name, bool unused)
{
    if (!g_z.active)
        return eFSRaw::openFile(name, unused);
    if (g_z.disc >= 0)
        errorf("eFSZstr::openFile(): %s: a compressed file is already open.", name);
    if (std::snprintf(g_z.name, sizeof g_z.name, "%sz", name) >= int(sizeof g_z.name))
        errorf("eFSZstr::openFile(): %s: name too long.", name);

    g_z.disc = eFSRaw::openFile(g_z.name, unused);
    int size = eFSRaw::fileSize(g_z.disc);
    if (size < ZSTR_HEADER_SIZE)
        errorf("%s: file truncated - no header (fileSize=%i).", g_z.name, size);

    // The input buffers stay from one compressed file to the next (a level
    // load opens many in a row) until the file system shuts down.
    for (unsigned char*& b : g_z.buffers)
    {
        if (!b)
            b = static_cast<unsigned char*>(eFSRaw::allocBuffer(ZSTR_BLOCK));
        if (!b)
            errorf("%s: no memory.", g_z.name);
    }
    uint32_t first = size < ZSTR_FIRST_BLOCK ? uint32_t(size) : uint32_t(ZSTR_FIRST_BLOCK);
    eFSRaw::readFile(g_z.disc, g_z.buffers[0], first);

    const unsigned char* h = g_z.buffers[0];
    if (std::memcmp(h, ZSTR_MAGIC, 4) != 0)
        errorf("%s: file corrupted (invalid magic).", g_z.name);
    g_z.storedLength = getLE32(h + 4);
    g_z.plainLength = getLE32(h + 8);
    if (uint64_t(size) < g_z.storedLength || g_z.storedLength < ZSTR_HEADER_SIZE)
        errorf("%s: file truncated (required=%i, fileSize=%i).", g_z.name, int(g_z.storedLength), size);

    // Bytes after the stored length are not part of the data.
    uint32_t firstData = first < g_z.storedLength ? first : g_z.storedLength;
    g_z.remaining = g_z.storedLength - firstData;
    std::memset(&g_z.zs, 0, sizeof g_z.zs);
    if (inflateInit(&g_z.zs) != Z_OK)
        failedRead();
    g_z.zlibReady = true;
    g_z.zs.next_in = g_z.buffers[0] + ZSTR_HEADER_SIZE;
    g_z.zs.avail_in = firstData - ZSTR_HEADER_SIZE;
    g_z.current = 0;
    g_z.delivered = 0;
    g_z.ended = false;
    g_z.pending = 0;
    g_z.pendingArrived = false;

    uint64_t next = g_z.remaining < ZSTR_BLOCK ? g_z.remaining : uint64_t(ZSTR_BLOCK);
    if (next)
    {
        g_z.pending = uint32_t(next);
        eFSRaw::ireadFile(g_z.disc, g_z.buffers[1], g_z.pending);
    }
    return ZSTR_HANDLE;
}

int eFSZstr::fileSize(int handle)
{
    if (!g_z.active)
        return eFSRaw::fileSize(handle);
    return int(g_z.plainLength > 0x7FFFFFFFu ? 0x7FFFFFFFu : g_z.plainLength);
}

void eFSZstr::ireadFile(int handle, void* dst, unsigned int n)
{
    if (!g_z.active)
    {
        eFSRaw::ireadFile(handle, dst, n);
        return;
    }
    setOutput(dst, n);
    inflateStep();
    if (g_z.zs.avail_out > 0 && g_z.zs.avail_in == 0 && g_z.pending != 0)
    {
        if (!g_z.pendingArrived && eFSRaw::ipollFile(g_z.disc) == 0)
            g_z.pendingArrived = true;
        if (g_z.pendingArrived)
        {
            swapInput();
            inflateStep();
        }
    }
}

void eFSZstr::isyncFile(int handle)
{
    if (!g_z.active)
    {
        eFSRaw::isyncFile(handle);
        return;
    }
    completeOutput();
}

void eFSZstr::seekFile(int handle, unsigned int offset)
{
    if (!g_z.active)
    {
        eFSRaw::seekFile(handle, offset);
        return;
    }
    // Finish a read in progress; then inflate and drop up to the offset.
    completeOutput();
    if (offset < g_z.delivered)
        errorf("%s: seekFile() backwards not supported (position=%u, offset=%u).", g_z.name, unsigned(g_z.delivered),
               offset);
    unsigned char scratch[4096];
    while (g_z.delivered < offset)
    {
        uint64_t left = offset - g_z.delivered;
        setOutput(scratch, unsigned(left < sizeof scratch ? left : sizeof scratch));
        completeOutput();
    }
}

void eFSZstr::closeFile(int handle)
{
    if (!g_z.active)
    {
        eFSRaw::closeFile(handle);
        return;
    }
    release();
}

void eFSZstr::shutdown()
{
    release();
    for (unsigned char*& b : g_z.buffers)
    {
        eFSRaw::freeBuffer(b);
        b = nullptr;
    }
}
