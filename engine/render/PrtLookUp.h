#pragma once
// Precomputed sines for the particle emitters, in tenths of a degree from 0
// to 449.9 degrees: a quarter turn past a full circle, so a cosine reads as
// the sine 900 entries further on.
class ePrtLookUp
{
public:
    static constexpr int TABLE_SIZE = 9000;
    static constexpr int FILLED = 4500;
    static float sinfTbl[TABLE_SIZE];

    static void initialize();
};
