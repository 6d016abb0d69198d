// A running 32-bit checksum over words and strings. Save games store its
// results (the layout fingerprint of persistent script fields), so the
// arithmetic and table are part of the save format.
#pragma once

class eString;

// The checksum table, filled once and kept for the whole program.
struct CrcState
{
    unsigned int table[256] = {};
    bool ready = false;
};
extern CrcState g_crc;

// Fills the table; done once at start-up (and by the first crcStart).
void crcInit();
void crcStart(unsigned int* crc);
void crcNext(unsigned int* crc, unsigned int word);
// Each character, sign-extended to 32 bits, for the string's full length.
void crcNext(unsigned int* crc, const eString& text);
void crcFinish(unsigned int* crc);
