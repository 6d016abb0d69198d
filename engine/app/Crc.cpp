/*
 * Keeps a running 32-bit checksum in the caller's word: crcStart zeroes it, crcNext mixes in data
 * in order, and crcFinish inverts it once at the end.
 */
#include "engine/app/Crc.h"

#include "engine/core/String.h"

constinit CrcState g_crc;

void crcInit()
{
    // MSB-first CRC-32 entries of 0x04C11DB7, kept byte-reversed: the
    // saved checksums were made with this table.
    for (unsigned int i = 0; i < 256; ++i)
    {
        unsigned int c = i << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        // Entry 1 turns from 0x04C11DB7 into 0xB71DC104, which lets crcNext shift right and index
        // by the low byte.
        g_crc.table[i] = (c >> 24) | ((c >> 8) & 0xFF00u) | ((c << 8) & 0xFF0000u) | (c << 24);
    }
    g_crc.ready = true;
}

void crcStart(unsigned int* crc)
{
    if (!g_crc.ready)
        crcInit();
    *crc = 0;
}

void crcNext(unsigned int* crc, unsigned int word)
{
    if (!g_crc.ready)
        crcInit();
    unsigned int c = *crc;
    // The old state is stirred before the word enters, so zero words right after crcStart leave it
    // at 0.
    for (int k = 0; k < 4; ++k)
        c = (c >> 8) ^ g_crc.table[c & 0xFF];
    *crc = c ^ word;
}

void crcNext(unsigned int* crc, const eString& text)
{
    const char* s = text.c_str();
    // Byte 0xE9 enters as 0xFFFFFFE9 even where plain char is unsigned.
    for (int i = 0; i < text.length(); ++i)
        crcNext(crc, (unsigned int)(int)(signed char)s[i]);
}

void crcFinish(unsigned int* crc)
{
    *crc = ~*crc;
}
