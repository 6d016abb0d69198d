// eMiniMatrix: an instance transform in 16 bytes instead of 64, for groups
// that draw many copies of one mesh. The rotation-and-scale part is kept as
// signed bytes with 6 fraction bits (about -2 to 1.98 in steps of 1/64), the
// translation as signed 16-bit counts of two units (about +-65,536 units).
//
// Conversion back is bracketed by the two settings calls, which on this
// platform only record the dequantisation formats in use: skinning shares
// them and must not run inside the bracket.
#pragma once

#include <cstdint>

class eMatrix4;

struct eMiniMatrix
{
    int8_t rot[9]; // elements 0, 1, 2, 4, 5, 6, 8, 9, 10, times 64
    int8_t spare;
    int16_t pos[3]; // elements 12, 13, 14, halved

    void fromMatrix4(const eMatrix4& m);
    void setIdentity();
    eMatrix4 toMatrix4() const;

    // An element to its stored count: the nearest integer (halves away from
    // zero) held within [lo, hi], NaN giving 0. The fast form is what the
    // conversion uses; the reference form is the plain one it must equal.
    static int quantiseFast(float v, int lo, int hi);
    static int quantiseReference(float v, int lo, int hi);

    static void setupDequantizationSettings();
    static void restoreDequantizationSettings();
};

static_assert(sizeof(eMiniMatrix) == 16, "instance arrays and archives hold 16-byte records");

// The dequantisation formats in force. The skinning settings are restored
// after every mini-matrix conversion.
struct DequantizationState
{
    // [0] the 16-bit format, [1] the 8-bit one.
    uint32_t settings[2] = {0x04070407u, 0x07040704u};
};
extern DequantizationState g_dequantization;
