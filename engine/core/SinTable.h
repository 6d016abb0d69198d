// The start-up sine table: the sine in steps of 16 angle units over one and a
// quarter turns, so that a cosine is read a quarter turn (1024 entries)
// further on.
#pragma once

constexpr int SIN_TABLE_SIZE = 0x1401;

// The table, filled once at start-up and read for the rest of the program.
struct SinTableState
{
    // Entry i = sin(i * 16 * 2 pi / 65536), i = 0 to 5120.
    float values[SIN_TABLE_SIZE];
};
extern SinTableState g_sinTable;

// Fills g_sinTable; called once at start-up.
void initSinCosTable();
