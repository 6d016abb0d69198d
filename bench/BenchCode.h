// Byte code written by hand for the script benchmarks, operand forms as the
// compiler writes them.
#pragma once

#include "engine/script/vm/Opcodes.h"

#include <vector>

struct Code
{
    std::vector<unsigned char> b;
    Code& op(int o)
    {
        b.push_back((unsigned char)o);
        return *this;
    }
    Code& x(int v)
    {
        unsigned char t[2];
        int n = writeIndex(t, v);
        b.insert(b.end(), t, t + n);
        return *this;
    }
    Code& i32(int v)
    {
        for (int k = 0; k < 4; ++k)
            b.push_back((unsigned char)(unsigned(v) >> (8 * k)));
        return *this;
    }
    // Two-byte distance, as the compiler writes forward jumps.
    Code& jump(int o, int d)
    {
        op(o);
        b.push_back((unsigned char)(0x80 | (d >> 8)));
        b.push_back((unsigned char)(d & 0xFF));
        return *this;
    }
};
