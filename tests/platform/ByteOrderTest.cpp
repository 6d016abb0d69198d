/*
 * Holds the fixed-order readers and writers to literal values. One eight-byte table supplies the
 * input for the integer reads, at compile time and at run time, and is also the expected output of
 * the writes, so a reader and a writer that share a mistake cannot hide it from each other. Floats
 * are then checked as raw bit patterns through the integer readers.
 */
#include "platform/os/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>

namespace {

// No value repeats, so a misplaced byte shows, and every second byte has its top bit set to expose
// sign extension.
constexpr unsigned char kOrderBytes[8] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0xF8};

// The readers work at compile time too, where a table of file constants needs them.
static_assert(getLE32(kOrderBytes) == 0x84038201u);
static_assert(getBE64(kOrderBytes) == 0x01820384058607F8ull);

TEST(ByteOrderTest, ReadsKnownBytesInBothOrders)
{
    EXPECT_EQ(getLE16(kOrderBytes), 0x8201u);
    EXPECT_EQ(getBE16(kOrderBytes), 0x0182u);
    EXPECT_EQ(getLE32(kOrderBytes), 0x84038201u);
    EXPECT_EQ(getBE32(kOrderBytes), 0x01820384u);
    EXPECT_EQ(getLE64(kOrderBytes), 0xF807860584038201ull);
    EXPECT_EQ(getBE64(kOrderBytes), 0x01820384058607F8ull);
    // High bytes stay unsigned: 0x82 and 0xF8 must not sign-extend.
    EXPECT_EQ(getLE16(kOrderBytes + 6), 0xF807u);
    EXPECT_EQ(getBE32(kOrderBytes + 4), 0x058607F8u);

    const unsigned char oneAndAHalfLE[4] = {0x00, 0x00, 0xC0, 0x3F};
    const unsigned char oneAndAHalfBE[4] = {0x3F, 0xC0, 0x00, 0x00};
    EXPECT_EQ(getLEFloat(oneAndAHalfLE), 1.5f);
    EXPECT_EQ(getBEFloat(oneAndAHalfBE), 1.5f);
}

TEST(ByteOrderTest, WritesTheBytesItReads)
{
    struct Case {
        const char* name;
        void (*put)(unsigned char*);
        size_t size;
    };
    // Each value is what its order reads from the start of kOrderBytes, so one table serves all
    // rows: 0x8201 in little-endian order is stored as 01 82.
    const Case cases[] = {
        {"LE16", [](unsigned char* p) { putLE16(p, 0x8201); }, 2},
        {"BE16", [](unsigned char* p) { putBE16(p, 0x0182); }, 2},
        {"LE32", [](unsigned char* p) { putLE32(p, 0x84038201u); }, 4},
        {"BE32", [](unsigned char* p) { putBE32(p, 0x01820384u); }, 4},
        {"LE64", [](unsigned char* p) { putLE64(p, 0xF807860584038201ull); }, 8},
        {"BE64", [](unsigned char* p) { putBE64(p, 0x01820384058607F8ull); }, 8},
    };
    for (const Case& c : cases) {
        std::array<unsigned char, 10> out;
        // 0xEE is not in kOrderBytes, so a byte left unwritten fails the comparison. Ten bytes
        // leave room for the check at out[8] after the widest field.
        out.fill(0xEE);
        c.put(out.data());
        EXPECT_EQ(std::memcmp(out.data(), kOrderBytes, c.size), 0) << c.name;
        EXPECT_EQ(out[c.size], 0xEE) << c.name << " wrote past its field";
    }
}

TEST(ByteOrderTest, FloatsRoundTripBitForBit)
{
    // A signalling NaN with a payload and a negative zero: a conversion
    // through arithmetic would quieten the one and lose the sign of the other.
    const uint32_t patterns[] = {0x3FC00000u, 0x80000000u, 0x7F800001u, 0xFFA5A5A5u, 0x00000001u};
    for (uint32_t bits : patterns) {
        const float f = std::bit_cast<float>(bits);
        unsigned char le[4], be[4];
        putLEFloat(le, f);
        putBEFloat(be, f);
        EXPECT_EQ(getLE32(le), bits);
        EXPECT_EQ(getBE32(be), bits);
        // Compared as integers because a NaN never equals itself and -0.0f equals 0.0f.
        EXPECT_EQ(std::bit_cast<uint32_t>(getLEFloat(le)), bits);
        EXPECT_EQ(std::bit_cast<uint32_t>(getBEFloat(be)), bits);
    }
}

TEST(ByteOrderTest, FourCCIsTheLittleEndianWordOfItsLetters)
{
    const unsigned char text[4] = {'R', 'I', 'F', 'F'};
    EXPECT_EQ(fourCC("RIFF"), getLE32(text));
}

} // namespace
