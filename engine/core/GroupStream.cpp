// The group stream reader: one file per level (or character) holding, in the
// order the load asks for them, every file the load opens. It is read in one
// sequential pass of 128 KiB blocks, one always being read ahead while the
// other is consumed. After the language-independent section the reader jumps
// to the section of the chosen language.
//
// Every count and length taken from the file is checked against the bytes that
// are really there before it is used: a broken stream stops with a clear
// message instead of reading past a buffer or a section.
#include "engine/core/FS.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FSRaw.h"
#include "engine/core/FSZstr.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <cstring>

int eFS::_StreamHandle = -1;
eFS::StreamEntry eFS::_Entry = {0, -1, {0, 0}, {0}};
unsigned char* eFS::_Buffers[2] = {nullptr, nullptr};
int eFS::_CurrentBuffer = 0;
unsigned char* eFS::_DataPtr = nullptr;
uint32_t eFS::_BytesLeftInBuffer = 0;
uint32_t eFS::_BytesPending = 0;
uint64_t eFS::_BytesLeftToRead = 0;
uint64_t eFS::_StreamPos = 0;
uint64_t eFS::_StreamSize = 0;
uint64_t eFS::_StreamNSize = 0;
uint64_t eFS::_StreamLSize = 0;
uint64_t eFS::_LPartOffset = 0;
bool eFS::_AlreadyInLPart = false;
uint64_t eFS::_SectionLeft = 0;
bool eFS::_PendingStartsLPart = false;
uint32_t eFS::_ItemLeft = 0;
char eFS::_StreamFileName[260] = {};

namespace {

const uint32_t kStreamMagic = fourCC("QUIB");
const uint32_t kItemMagic = fourCC("item");

bool equalNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = uint8_t(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = uint8_t(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// The 4-byte language code of an entry against the first four characters of
// lang; a shorter lang counts as padded with zeros.
bool codeMatches(const unsigned char* code, const char* lang)
{
    bool ended = false;
    for (int i = 0; i < 4; ++i)
    {
        unsigned char c = 0;
        if (!ended && lang && lang[i])
            c = static_cast<unsigned char>(lang[i]);
        else
            ended = true;
        if (code[i] != c)
            return false;
    }
    return true;
}

void parseEntry(eFS::StreamEntry& e, const unsigned char* raw)
{
    e.magic = getLE32(raw);
    e.size = int32_t(getLE32(raw + 4));
    e.unused[0] = getLE32(raw + 8);
    e.unused[1] = getLE32(raw + 12);
    std::memcpy(e.path, raw + 16, sizeof e.path);
    e.path[sizeof e.path - 1] = 0;
}

} // namespace

void eFS::streamBegin(const char* name, const char* lang)
{
    if (_StreamHandle != -1)
        errorf("eFS::beginGroup(): %s: stream already opened.", name);
    if (std::snprintf(_StreamFileName, sizeof _StreamFileName, "%s.PAK", name) > 255)
        errorf("eFS::beginGroup(): %s: name too long.", name);
    _AlreadyInLPart = false;
    _PendingStartsLPart = false;
    _StreamHandle = eFSZstr::openFile(_StreamFileName, false);

    // The block buffers stay from one group to the next until the file
    // system shuts down.
    for (unsigned char*& b : _Buffers)
    {
        if (!b)
            b = static_cast<unsigned char*>(eFSRaw::allocBuffer(STREAM_BUFFER_SIZE));
        if (!b)
            errorf("eFS::beginGroup(): %s: no memory.", _StreamFileName);
    }

    int size = eFSZstr::fileSize(_StreamHandle);
    if (size < STREAM_MIN_SIZE)
        errorf("eFS::beginGroup(): %s: stream broken (has %i bytes).", _StreamFileName, size);

    uint32_t first = size < STREAM_BUFFER_SIZE ? uint32_t(size) : uint32_t(STREAM_BUFFER_SIZE);
    uint32_t second = 0;
    if (size > STREAM_BUFFER_SIZE)
        second = size - STREAM_BUFFER_SIZE < STREAM_BUFFER_SIZE ? uint32_t(size - STREAM_BUFFER_SIZE)
                                                                 : uint32_t(STREAM_BUFFER_SIZE);
    eFSZstr::ireadFile(_StreamHandle, _Buffers[0], first);
    eFSZstr::isyncFile(_StreamHandle);
    if (second)
        eFSZstr::ireadFile(_StreamHandle, _Buffers[1], second);
    _CurrentBuffer = 0;
    _DataPtr = _Buffers[0];
    _BytesLeftInBuffer = first;
    _BytesPending = second;
    _StreamPos = uint64_t(first) + second;

    // The header.
    const unsigned char* h = _DataPtr;
    uint32_t magic = getLE32(h);
    if (magic != kStreamMagic)
        errorf("%s: stream magic (0x%08X) invalid.", name, magic);
    uint64_t nsize = getLE32(h + 4);
    uint32_t langs = getLE32(h + 12);
    if (langs > STREAM_MAX_LANGS)
        errorf("%s: too many langs (%i).", name, int(langs));
    char headerName[80];
    std::memcpy(headerName, h + 16, sizeof headerName);
    headerName[sizeof headerName - 1] = 0;

    // The reader fetched two blocks before it knew the section: they must both
    // lie in the language-independent section.
    uint64_t needed = uint64_t(first) + second;
    if (nsize < needed || nsize < STREAM_HEADER_SIZE || nsize > uint64_t(size))
        errorf("%s: stream broken (language-independent section of %u bytes in a stream of %i bytes).", name,
               unsigned(nsize), size);

    uint64_t offset = nsize;
    int chosen = -1;
    for (uint32_t i = 0; i < langs; ++i)
    {
        const unsigned char* entry = h + 96 + 8 * i;
        if (codeMatches(entry, lang))
        {
            chosen = int(i);
            break;
        }
        offset += getLE32(entry + 4);
    }
    if (chosen < 0 && langs > 0)
    {
        dprintf("Lang not found: using 1st one...\n");
        chosen = 0;
        offset = nsize;
    }
    uint64_t lsize = chosen >= 0 ? getLE32(h + 96 + 8 * chosen + 4) : 0;
    if (offset + lsize > uint64_t(size))
        errorf("%s: stream broken (language section of %u bytes at %u in a stream of %i bytes).", name,
               unsigned(lsize), unsigned(offset), size);

    _StreamNSize = nsize;
    _StreamLSize = lsize;
    _LPartOffset = offset;
    _BytesLeftToRead = nsize - first;
    _StreamSize = nsize + lsize;
    _SectionLeft = nsize;

    if (std::strcmp(headerName, name) != 0)
        errorf("%s: stream name is invalid.", name);

    streamConsume(nullptr, STREAM_HEADER_SIZE, "header");
    _Entry.size = -1;
    _ItemLeft = 0;
}

void eFS::refill()
{
    if (_BytesLeftInBuffer)
        return;
    if (_BytesPending == 0)
        errorf("stream broken: no pending bytes.");
    _BytesLeftToRead -= _BytesPending;
    eFSZstr::isyncFile(_StreamHandle);

    _CurrentBuffer ^= 1;
    _DataPtr = _Buffers[_CurrentBuffer];
    _BytesLeftInBuffer = _BytesPending;
    if (_PendingStartsLPart)
    {
        _SectionLeft = _StreamLSize;
        _PendingStartsLPart = false;
    }

    uint64_t next = _BytesLeftToRead;
    if (_BytesLeftToRead == 0 && _StreamLSize != 0 && !_AlreadyInLPart)
    {
        // The language-independent section is all fetched: go on with the
        // chosen language section.
        _AlreadyInLPart = true;
        eFSZstr::seekFile(_StreamHandle, unsigned(_LPartOffset));
        _StreamPos = _LPartOffset;
        next = _StreamLSize;
        _BytesLeftToRead = _StreamLSize;
        _PendingStartsLPart = true;
    }
    _BytesPending = next < STREAM_BUFFER_SIZE ? uint32_t(next) : uint32_t(STREAM_BUFFER_SIZE);
    if (_BytesPending)
    {
        eFSZstr::ireadFile(_StreamHandle, _Buffers[_CurrentBuffer ^ 1], _BytesPending);
        _StreamPos += _BytesPending;
    }
}

// Takes n bytes off the stream into dst (or drops them), refilling as needed.
void eFS::streamConsume(void* dst, uint64_t n, const char*)
{
    unsigned char* out = static_cast<unsigned char*>(dst);
    while (n)
    {
        refill();
        uint32_t take = n < _BytesLeftInBuffer ? uint32_t(n) : _BytesLeftInBuffer;
        if (out)
        {
            std::memcpy(out, _DataPtr, take);
            out += take;
        }
        _DataPtr += take;
        _BytesLeftInBuffer -= take;
        n -= take;
        _SectionLeft = _SectionLeft > take ? _SectionLeft - take : 0;
    }
}

int eFS::streamOpenFile(const char* path)
{
    if (_Entry.size != -1)
        errorf("2 files at some time: %s and %s", _Entry.path, path);
    int skipped = 0;
    char firstSkipped[sizeof _Entry.path] = {};
    for (;;)
    {
        unsigned char raw[STREAM_ITEM_HEADER_SIZE];
        streamConsume(raw, sizeof raw, "item");
        parseEntry(_Entry, raw);
        uint32_t magic = _Entry.magic;

        if (_BytesLeftToRead == 0 && _BytesLeftInBuffer == 0)
        {
            _Entry.size = -1;
            if (skipped)
                errorf("File '%s' not found in stream - end of stream.\n%i file(s) skipped.\n'%s' skipped first.\n",
                       path, skipped, firstSkipped);
            errorf("%s: file not found in stream - end of stream.", path);
        }
        if (magic != kItemMagic)
        {
            _Entry.size = -1;
            if (skipped)
                errorf("File '%s' not found in stream (or invalid file magic (0x%08X)).\n%i file(s) skipped.\n'%s' "
                       "skipped first.\n",
                       path, magic, skipped, firstSkipped);
            errorf("%s: invalid file magic (0x%08X) (or end of stream).", path, magic);
        }
        if (_Entry.size < 0 || uint64_t(_Entry.size) > _SectionLeft)
        {
            uint32_t n = uint32_t(_Entry.size);
            _Entry.size = -1;
            errorf("%s: stream broken (item '%s' of %u bytes runs past its section).", _StreamFileName, _Entry.path,
                   n);
        }
        if (equalNoCase(_Entry.path, path))
        {
            _ItemLeft = uint32_t(_Entry.size);
            return _StreamHandle;
        }
        if (!skipped)
            std::memcpy(firstSkipped, _Entry.path, sizeof firstSkipped);
        ++skipped;
        streamConsume(nullptr, uint32_t(_Entry.size), "data");
        streamConsume(nullptr, _BytesLeftInBuffer % STREAM_ITEM_HEADER_SIZE, "padding");
    }
}

int eFS::streamFileSize()
{
    return _Entry.size;
}

int eFS::streamReadFile(void* dst, unsigned int n)
{
    if (_Entry.size < 0 || n > _ItemLeft)
        errorf("file '%s' failed to read", _Entry.size < 0 ? "(none)" : _Entry.path);
    streamConsume(dst, n, "data");
    _ItemLeft -= n;
    return int(n);
}

void eFS::streamGrabData(unsigned char*& data, unsigned int& size)
{
    if (_Entry.size < 0 || (size > 0 && _ItemLeft == 0))
        errorf("file '%s' failed to read", _Entry.size < 0 ? "(none)" : _Entry.path);
    if (size > _ItemLeft)
        size = _ItemLeft;
    if (size == 0)
    {
        data = _DataPtr;
        return;
    }
    refill();
    if (size > _BytesLeftInBuffer)
        size = _BytesLeftInBuffer;
    data = _DataPtr;
    _DataPtr += size;
    _BytesLeftInBuffer -= size;
    _SectionLeft = _SectionLeft > size ? _SectionLeft - size : 0;
    _ItemLeft -= size;
}

void eFS::streamCloseFile()
{
    if (_Entry.size < 0)
        return;
    // Whatever the caller left unread of the item is dropped with its padding.
    streamConsume(nullptr, _ItemLeft, "data");
    _ItemLeft = 0;
    streamConsume(nullptr, _BytesLeftInBuffer % STREAM_ITEM_HEADER_SIZE, "padding");
    _Entry.size = -1;
}

int eFS::streamFileExists(const char* path)
{
    refill();
    if (_BytesLeftInBuffer < STREAM_ITEM_HEADER_SIZE)
        return 0;
    StreamEntry e;
    parseEntry(e, _DataPtr);
    if (e.magic != kItemMagic)
        return 0;
    eString wanted = standardizeFilePath(eString(path), LCO_LOWER);
    if (e.path[0] == '*')
    {
        // A recorded existence test: it is used up whether it matches or not.
        if (e.size < 0 || uint64_t(e.size) + STREAM_ITEM_HEADER_SIZE > _SectionLeft)
            errorf("%s: stream broken (item '%s' of %u bytes runs past its section).", _StreamFileName, e.path,
                   uint32_t(e.size));
        streamConsume(nullptr, STREAM_ITEM_HEADER_SIZE, "item");
        if (e.size > 0)
        {
            streamConsume(nullptr, uint32_t(e.size), "data");
            streamConsume(nullptr, _BytesLeftInBuffer % STREAM_ITEM_HEADER_SIZE, "padding");
        }
        return standardizeFilePath(eString(e.path + 1), LCO_LOWER) == wanted ? 1 : 0;
    }
    return standardizeFilePath(eString(e.path), LCO_LOWER) == wanted ? 1 : 0;
}

void eFS::streamStartLang()
{
    if (!_AlreadyInLPart)
        streamConsume(nullptr, _BytesLeftToRead + _BytesLeftInBuffer, "section");
    _BytesLeftInBuffer = 0;
}

void eFS::streamEnd()
{
    // Closing waits for a block still being read into a buffer.
    eFSZstr::closeFile(_StreamHandle);
    _StreamHandle = -1;
    _Entry.size = -1;
    _BytesLeftInBuffer = 0;
    _BytesPending = 0;
    _BytesLeftToRead = 0;
    _ItemLeft = 0;
}

void eFS::streamReset()
{
    // Without a stream, the close in streamEnd is harmless: the inflater's
    // release, which the shutdown does again, may be repeated.
    streamEnd();
    for (unsigned char*& b : _Buffers)
    {
        eFSRaw::freeBuffer(b);
        b = nullptr;
    }
    eFSZstr::shutdown();
    _AlreadyInLPart = false;
    _PendingStartsLPart = false;
}
