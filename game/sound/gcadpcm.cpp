/*
 * Turns a sample file's bytes into checked fields, and writes such files. Both load routes fill
 * one owned buffer and run parse over it, which leaves header and speechValues pointing into that
 * buffer. What reads through these pointers is therefore good only between a successful load and
 * freeData. writeDspFile lays out its bytes with the same roundings that parse applies.
 */
#include "game/sound/gcadpcm.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "platform/audio/adpcm.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cstring>

eGCAdpcm::~eGCAdpcm() { freeData(); }

void eGCAdpcm::freeData()
{
    if (fileBuffer)
        eFS::freeBuffer(fileBuffer);
    fileBuffer = nullptr;
    header = nullptr;
    speechValues = nullptr;
}

int eGCAdpcm::load(const eString& path)
{
    freeData();
    name = path;
    unsigned int size = 0;
    fileBuffer = static_cast<unsigned char*>(eFS::loadFile(path.c_str(), size, 0));
    fileSize = size;
    const char* why = nullptr;
    if (!parse(&why))
    {
        // The buffer can go first: the reason is a string literal outside it, and the error below
        // is fatal.
        freeData();
        errorf("file '%s' is corrupt: %s", path.c_str(), why);
    }
    return 1;
}

bool eGCAdpcm::loadFromMemory(const eString& path, const unsigned char* bytes, unsigned int size, const char** why)
{
    freeData();
    name = path;
    // Empty input still gets a one-byte buffer; parse then refuses it by its size without reading
    // it.
    fileBuffer = static_cast<unsigned char*>(eFS::allocBuffer(int(size ? size : 1)));
    if (size)
        std::memcpy(fileBuffer, bytes, size);
    fileSize = size;
    if (parse(why))
        return true;
    freeData();
    return false;
}

bool eGCAdpcm::parse(const char** why)
{
    const uint64_t size = fileSize;
    if (size < 4)
    {
        *why = "shorter than its speech count";
        return false;
    }
    // Sums are kept in 64 bits: a count of 0x7FFFFFFF gives 4 + 2n = 0x100000002, which 32 bits
    // would cut to 2 and let through.
    const uint64_t n = getLE32(fileBuffer);
    if (4 + 2 * n > size)
    {
        *why = "speech values past the end";
        return false;
    }
    // The speech values, little-endian in the file, in host order in place.
    speechValues = reinterpret_cast<unsigned short*>(fileBuffer + 4);
    for (uint64_t i = 0; i < n; ++i)
    {
        // Read and write cover the same two bytes, so this works in place, but parse must run just
        // once per buffer: on a big-endian host a second run would swap the values back.
        const unsigned short v = getLE16(fileBuffer + 4 + 2 * i);
        std::memcpy(fileBuffer + 4 + 2 * i, &v, 2);
    }
    speechCount = unsigned(n);
    // Rounds up to 32: three speech values end at byte 10 and put the header at 32, fifteen end at
    // 34 and put it at 64.
    const uint64_t h = (4 + 2 * n + 31) & ~uint64_t(31);
    if (h + HEADER_BYTES > size)
    {
        *why = "no room for the sample header";
        return false;
    }
    header = fileBuffer + h;
    const uint64_t nibbles = getBE32(header + 4);
    // Two nibbles to a byte, rounded up to 32: 100 nibbles are 50 bytes and occupy 64.
    const uint64_t bytes = ((nibbles + 63) >> 1) & ~uint64_t(31);
    if (h + HEADER_BYTES + bytes > size)
    {
        *why = "sample data past the end";
        return false;
    }
    const uint32_t endAddr = getBE32(header + 20);
    // The voice reads up to the end nibble, which must lie past the first
    // frame's header and inside the data.
    if (endAddr < 2 || endAddr >= nibbles || (uint64_t(endAddr) >> 1) >= bytes)
    {
        *why = "end address outside the sample data";
        return false;
    }
    const uint32_t rate = getBE32(header + 8);
    if (rate == 0 || rate > 0x7FFFFFFF)
    {
        *why = "bad sample rate";
        return false;
    }
    // The length is in padded bytes, not samples.
    length = int(bytes);
    frequency = int(rate);
    // The end is at least 2 here, so loopStart equals loopEnd for a one-shot sample and differs
    // from it for a looped one.
    loopEnd = int(endAddr);
    // A looped sample loops over all its data, whatever the header says.
    loopStart = getBE16(header + 12) ? 0 : loopEnd;
    return true;
}

audioAdpcm eGCAdpcm::getAdpcmDescriptor() const
{
    audioAdpcm d;
    for (int i = 0; i < 16; ++i)
        d.coefs[i] = int16_t(getBE16(header + 28 + 2 * i));
    d.gain = getBE16(header + 60);
    d.predScale = getBE16(header + 62);
    d.yn1 = int16_t(getBE16(header + 64));
    d.yn2 = int16_t(getBE16(header + 66));
    return d;
}

// The caller owns the copy and releases it with delete[]; it outlives freeData.
void eGCAdpcm::createSpeechBuffer(unsigned short** values, unsigned int* count) const
{
    *count = speechCount;
    *values = nullptr;
    if (!speechCount)
        return;
    *values = new unsigned short[speechCount];
    std::memcpy(*values, speechValues, sizeof(unsigned short) * speechCount);
}

std::vector<unsigned char> writeDspFile(const int16_t* pcm, int count, int rate, bool looped,
                                        const unsigned short* speech, unsigned int speechCount)
{
    adpcmInfo info;
    const std::vector<uint8_t> frames = adpcmEncode(pcm, count, info);
    const uint32_t nibbles = adpcmNibbleCount(count);
    const size_t dataBytes = size_t(((uint64_t(nibbles) + 63) >> 1) & ~uint64_t(31));
    const size_t h = (4 + 2 * size_t(speechCount) + 31) & ~size_t(31);
    std::vector<unsigned char> out(h + eGCAdpcm::HEADER_BYTES + std::max(dataBytes, frames.size()), 0);
    putLE32(&out[0], speechCount);
    for (unsigned int i = 0; i < speechCount; ++i)
        putLE16(&out[4 + 2 * i], speech[i]);
    unsigned char* hd = &out[h];
    // No samples give end address 0, which parse refuses.
    const uint32_t end = count > 0 ? adpcmNibbleOfSample(count - 1) : 0;
    putBE32(hd + 0, uint32_t(count));
    putBE32(hd + 4, nibbles);
    putBE32(hd + 8, uint32_t(rate));
    putBE16(hd + 12, looped ? 1 : 0);
    putBE16(hd + 14, 0);
    putBE32(hd + 16, looped ? 2 : 0);
    putBE32(hd + 20, end);
    putBE32(hd + 24, 2);
    for (int i = 0; i < 16; ++i)
        putBE16(hd + 28 + 2 * i, uint16_t(info.coefs[i]));
    putBE16(hd + 60, info.gain);
    putBE16(hd + 62, info.predScale);
    putBE16(hd + 64, uint16_t(info.yn1));
    putBE16(hd + 66, uint16_t(info.yn2));
    // The loop restarts at the first frame, so its predictor/scale is the initial one.
    putBE16(hd + 68, info.predScale);
    if (!frames.empty())
        std::memcpy(hd + eGCAdpcm::HEADER_BYTES, frames.data(), frames.size());
    return out;
}
