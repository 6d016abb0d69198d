// The start-up sine table: the sine in steps of 16 angle units over one and a
// quarter turns, so that a cosine is read a quarter turn (1024 entries)
// further on.
#pragma once

constexpr int SIN_TABLE_SIZE = 0x1401;

// Entry i = sin(i * 16 * 2 pi / 65536), i = 0 to 5120.
extern float sinTable[SIN_TABLE_SIZE];

// Fills sinTable; called once at start-up.
void initSinCosTable();
