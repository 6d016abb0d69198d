// Fields of files, streams, packets and textures in either byte order, read
// and written byte by byte so that neither the host's byte order nor any
// structure layout is ever assumed. Archives, packages, saves, packets and
// demos are little-endian; textures and a few sound formats of the console
// are big-endian. The optimiser turns each of these into one load or store
// (with a byte swap for the big-endian ones).
#pragma once

#include <bit>
#include <cstdint>

// --- little-endian --------------------------------------------------------

constexpr uint16_t getLE16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr uint32_t getLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint64_t getLE64(const unsigned char* p)
{
    return uint64_t(getLE32(p)) | uint64_t(getLE32(p + 4)) << 32;
}

constexpr float getLEFloat(const unsigned char* p)
{
    return std::bit_cast<float>(getLE32(p));
}

constexpr void putLE16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

constexpr void putLE32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

constexpr void putLE64(unsigned char* p, uint64_t v)
{
    putLE32(p, uint32_t(v));
    putLE32(p + 4, uint32_t(v >> 32));
}

constexpr void putLEFloat(unsigned char* p, float v)
{
    putLE32(p, std::bit_cast<uint32_t>(v));
}

// --- big-endian -----------------------------------------------------------

constexpr uint16_t getBE16(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

constexpr uint32_t getBE32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

constexpr uint64_t getBE64(const unsigned char* p)
{
    return uint64_t(getBE32(p)) << 32 | uint64_t(getBE32(p + 4));
}

constexpr float getBEFloat(const unsigned char* p)
{
    return std::bit_cast<float>(getBE32(p));
}

constexpr void putBE16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

constexpr void putBE32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

constexpr void putBE64(unsigned char* p, uint64_t v)
{
    putBE32(p, uint32_t(v >> 32));
    putBE32(p + 4, uint32_t(v));
}

constexpr void putBEFloat(unsigned char* p, float v)
{
    putBE32(p, std::bit_cast<uint32_t>(v));
}

// Four ASCII characters as the little-endian word they make in a file.
constexpr uint32_t fourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
