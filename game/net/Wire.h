// Bounded byte readers and writers for the network packets and demo records.
// Every multi-byte field on the wire is big-endian, apart from the two
// little-endian words the formats name (the reliable block's content mask
// and an actor-state record's index word). Nothing is ever copied as a
// struct: each field goes through one of these helpers.
//
// A reader that is asked for more than remains answers zeros and stays
// failed (`ok` false), so a parser reads a whole record and then checks
// once. A writer that would pass its end is fatal with the caller's text:
// the packets are built in buffers sized for their worst case.
#pragma once

#include "platform/os/ByteOrder.h"

#include <cstdint>
#include <cstring>

struct eWireReader
{
    const unsigned char* p;
    const unsigned char* end;
    bool ok = true;

    eWireReader(const void* data, int size)
        : p(static_cast<const unsigned char*>(data)), end(static_cast<const unsigned char*>(data) + (size > 0 ? size : 0))
    {
    }

    int remaining() const { return ok ? int(end - p) : 0; }
    bool need(int n)
    {
        if (!ok || n < 0 || end - p < n)
        {
            ok = false;
            return false;
        }
        return true;
    }
    uint8_t u8()
    {
        if (!need(1))
            return 0;
        return *p++;
    }
    uint16_t u16()
    {
        if (!need(2))
            return 0;
        const uint16_t v = getBE16(p);
        p += 2;
        return v;
    }
    uint16_t u16le()
    {
        if (!need(2))
            return 0;
        const uint16_t v = getLE16(p);
        p += 2;
        return v;
    }
    uint32_t u32()
    {
        if (!need(4))
            return 0;
        const uint32_t v = getBE32(p);
        p += 4;
        return v;
    }
    int32_t s32() { return int32_t(u32()); }
    int16_t s16() { return int16_t(u16()); }
    uint64_t u64()
    {
        if (!need(8))
            return 0;
        const uint64_t v = getBE64(p);
        p += 8;
        return v;
    }
    float f32()
    {
        if (!need(4))
            return 0.0f;
        const float f = getBEFloat(p);
        p += 4;
        return f;
    }
    bool bytes(void* out, int n)
    {
        if (!need(n))
            return false;
        std::memcpy(out, p, size_t(n));
        p += n;
        return true;
    }
    bool skip(int n)
    {
        if (!need(n))
            return false;
        p += n;
        return true;
    }
};

struct eWireWriter
{
    unsigned char* begin;
    unsigned char* p;
    unsigned char* end;

    eWireWriter(void* data, int capacity)
        : begin(static_cast<unsigned char*>(data)), p(begin), end(begin + capacity)
    {
    }

    int length() const { return int(p - begin); }
    int remaining() const { return int(end - p); }
    // Fatal with `what` when n more bytes do not fit.
    void reserve(int n, const char* what);
    void u8(uint8_t v) { *p++ = v; }
    void u16(uint16_t v)
    {
        putBE16(p, v);
        p += 2;
    }
    void u16le(uint16_t v)
    {
        putLE16(p, v);
        p += 2;
    }
    void u32(uint32_t v)
    {
        putBE32(p, v);
        p += 4;
    }
    void s32(int32_t v) { u32(uint32_t(v)); }
    void s16(int16_t v) { u16(uint16_t(v)); }
    void u64(uint64_t v)
    {
        putBE64(p, v);
        p += 8;
    }
    void f32(float f)
    {
        putBEFloat(p, f);
        p += 4;
    }
    void bytes(const void* src, int n)
    {
        std::memcpy(p, src, size_t(n));
        p += n;
    }
    void zeros(int n)
    {
        std::memset(p, 0, size_t(n));
        p += n;
    }
};
