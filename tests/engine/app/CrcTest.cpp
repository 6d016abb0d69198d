/*
 * Pins the checksum to exact numbers: five table entries, then sums built from whole words and
 * from strings, each read before and after crcFinish inverts its bits.
 */
#include "engine/app/Crc.h"
#include "engine/core/String.h"

#include <gtest/gtest.h>

TEST(Crc, TableAndWorkedValues)
{
    crcInit();
    EXPECT_EQ(g_crc.table[0], 0x00000000u);
    EXPECT_EQ(g_crc.table[1], 0xB71DC104u);
    EXPECT_EQ(g_crc.table[2], 0x6E3B8209u);
    EXPECT_EQ(g_crc.table[128], 0xEEE00C69u);
    EXPECT_EQ(g_crc.table[255], 0xB440F7B1u);

    unsigned int c;
    crcStart(&c);
    crcFinish(&c);
    // A sum that took no input goes from 0 to all ones, the same pair as the empty string below.
    EXPECT_EQ(c, 0xFFFFFFFFu);

    crcStart(&c);
    crcNext(&c, 1u);
    EXPECT_EQ(c, 0x00000001u);
    crcNext(&c, 2u);
    EXPECT_EQ(c, 0xB79A6DDEu);
    crcFinish(&c);
    EXPECT_EQ(c, 0x48659221u);

    struct Case
    {
        eString text;
        unsigned int before, after;
    };
    const Case cases[] = {
        {"abc", 0xD4D4D15Eu, 0x2B2B2EA1u},
        {"\xE9", 0xFFFFFFE9u, 0x00000016u}, // sign-extended
        {"", 0u, 0xFFFFFFFFu},
    };
    for (const Case& k : cases)
    {
        crcStart(&c);
        crcNext(&c, k.text);
        EXPECT_EQ(c, k.before);
        crcFinish(&c);
        EXPECT_EQ(c, k.after);
    }
}
