// Keyed curves: values, lookup tables with their guard entries, key order,
// and their records, written by the engine's own archive writer and read
// back byte for byte, including hostile ones.
#include "engine/core/Archive.h"
#include "game/fx/LinearCtrl.h"
#include "support/TestSupport.h"

#include <cstring>
#include <vector>

namespace
{

typedef std::vector<unsigned char> Bytes;
const int kVersion = 177;

eLinearCtrl curve(std::initializer_list<eLinearKey> keys)
{
    eLinearCtrl c;
    for (const eLinearKey& k : keys)
        c.addKey(k);
    return c;
}

// A curve's record alone, after the archive header (the first 12 bytes).
template <class Curve>
Bytes saveRecord(Curve& c, int version = kVersion)
{
    eArchive ar;
    ar.saveBegin(version, false);
    c.serialize(ar);
    ar.saveClose();
    return Bytes(ar.data(), ar.data() + ar.length());
}

// Reads a record saved by saveRecord (header included) into c.
template <class Curve>
void loadRecord(Curve& c, const Bytes& bytes)
{
    eArchive ar;
    ar.loadFromMemory(bytes.data(), bytes.size(), "curve.ar");
    ar.loadBegin(0, 1000, false);
    c.serialize(ar);
    ar.loadClose();
}

void putInt(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

const size_t kHeader = 12;

} // namespace

TEST(LinearCtrl, ValuesAndCompiledTables)
{
    eLinearCtrl c = curve({{0.0f, 0.0f}, {1.0f, 10.0f}});
    EXPECT_FLOAT_EQ(c.getValue(0.5f), 5.0f);
    EXPECT_EQ(c.findKey(1.5f), 0); // past the last key: the first segment extrapolates
    EXPECT_FLOAT_EQ(c.getValue(1.5f), 15.0f);

    // The running integral, then two guards repeating the last entry.
    c.compile(4.0f, true, false);
    ASSERT_EQ(c.tableLength, 4);
    const float integral[6] = {0.0f, 0.3125f, 1.25f, 2.8125f, 2.8125f, 2.8125f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(c.table[i], integral[i]) << i;
    EXPECT_TRUE(c.integral);
    EXPECT_EQ(c.byteTable, nullptr);

    // Values as bytes: (int)(value x 255), low eight bits.
    eLinearCtrl unit = curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    unit.compile(4.0f, false, true);
    EXPECT_EQ(unit.table, nullptr);
    const uint8_t bytes[6] = {0, 63, 127, 191, 191, 191};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(unit.byteTable[i], bytes[i]) << i;

    // A length below one compiles one entry, so the guards repeat a real one.
    for (float n : {0.5f, 0.0f, -3.0f})
    {
        c.compile(n, false, false);
        EXPECT_EQ(c.tableLength, 1) << n;
        EXPECT_FLOAT_EQ(c.table[1], 0.0f);
        EXPECT_FLOAT_EQ(c.table[2], 0.0f);
    }
    // A lifetime of billions of frames (a hostile archive) compiles no more
    // entries than the normalised time has steps.
    c.compile(2.0e9f, false, false);
    EXPECT_EQ(c.tableLength, 65536);
    EXPECT_FLOAT_EQ(c.table[65536], c.table[65535]);
}

// Three keys choose their segment by the middle key; four and more search.
TEST(LinearCtrl, SegmentChoiceByKeyCount)
{
    eLinearCtrl three = curve({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
    eLinearCtrl four = curve({{0.0f, 0.0f}, {0.25f, 4.0f}, {0.5f, 8.0f}, {1.0f, 0.0f}});
    struct Case
    {
        eLinearCtrl* c;
        float t, value;
    } cases[] = {{&three, 0.25f, 5.0f}, {&three, 0.5f, 10.0f}, {&three, 0.75f, 5.0f},
                 {&four, 0.1f, 1.6f},   {&four, 0.4f, 6.4f},   {&four, 0.75f, 4.0f}, {&four, -1.0f, -16.0f}};
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(k.c->getValue(k.t), k.value) << k.t;

    // The integral of the three-key curve sums the earlier segment's area.
    three.compile(4.0f, true, false);
    EXPECT_FLOAT_EQ(three.table[2], 2.5f);  // half the triangle
    EXPECT_FLOAT_EQ(three.table[3], 4.375f); // 2.5 + 1.875
}

TEST(LinearCtrl, KeyOrderRemovalAndCopies)
{
    eLinearCtrl c = curve({{1.0f, 1.0f}, {0.0f, 1.0f}});
    EXPECT_TRUE(c.constant);
    c.addKey({0.0f, 5.0f}); // after its twin at x 0
    EXPECT_FALSE(c.constant);
    ASSERT_EQ(c.getNumKeys(), 3);
    EXPECT_EQ(c.getKey(0).y, 1.0f);
    EXPECT_EQ(c.getKey(1).y, 5.0f);
    EXPECT_EQ(c.getKey(2).x, 1.0f);

    // Only an exact x removes a key.
    c.removeKey(0.25f);
    EXPECT_EQ(c.numKeys, 3);
    EXPECT_EQ(c.segments.count, 2);
    c.removeKey(0.0f);
    EXPECT_EQ(c.numKeys, 2);
    EXPECT_EQ(c.getKey(0).y, 5.0f);
    EXPECT_FLOAT_EQ(c.getValue(0.5f), 3.0f);

    // A copy takes ranges, keys and the integral flag, never the tables.
    c.setRangeY(-5.0f, 5.0f, 0.5f);
    c.compile(8.0f, true, false);
    eLinearCtrl copy;
    copy = c;
    EXPECT_EQ(copy.numKeys, 2);
    EXPECT_EQ(copy.rangeYMin, -5.0f);
    EXPECT_EQ(copy.rangeYStep, 0.5f);
    EXPECT_TRUE(copy.integral);
    EXPECT_EQ(copy.table, nullptr);
    EXPECT_FLOAT_EQ(copy.getValue(0.5f), 3.0f);

    c.removeAllKeys();
    EXPECT_EQ(c.numKeys, 0);
    EXPECT_EQ(c.segments.count, 0);
    EXPECT_EQ(c.getValue(0.5f), 0.0f); // no segment: nothing to read
}

TEST(e3fCtrl, ValuesAndTables)
{
    e3fCtrl c;
    c.addKey({0.0f, ePoint3(1.0f, 0.0f, 0.0f)});
    c.addKey({1.0f, ePoint3(0.0f, 0.0f, 0.0f)});
    c.compile(2.0f, true);
    const uint32_t packed[4] = {255, 127, 127, 127};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.packedTable[i], packed[i]) << i;
    EXPECT_EQ(c.table, nullptr);

    // Five keys choose by the middle three; every channel on its own.
    e3fCtrl five;
    const float keys[5][4] = {{0.0f, 0, 0, 0}, {0.25f, 1, 0, 0}, {0.5f, 1, 1, 0}, {0.75f, 0, 1, 1}, {1.0f, 1, 1, 1}};
    for (const auto& k : keys)
        five.addKey({k[0], ePoint3(k[1], k[2], k[3])});
    struct Case
    {
        float t;
        ePoint3 c;
    } cases[] = {{0.125f, ePoint3(0.5f, 0, 0)},       {0.25f, ePoint3(1, 0, 0)},  {0.375f, ePoint3(1, 0.5f, 0)},
                 {0.625f, ePoint3(0.5f, 1, 0.5f)}, {0.875f, ePoint3(0.5f, 1, 1)}, {1.0f, ePoint3(1, 1, 1)}};
    for (const Case& k : cases)
        EXPECT_TRUE(five.getValue(k.t).equals(k.c, 1e-6f)) << k.t;
    five.compile(4.0f, false);
    EXPECT_TRUE(five.table[3].x == 0.0f && five.table[3].y == 1.0f && five.table[3].z == 1.0f);
    EXPECT_EQ(five.table[5].z, five.table[3].z);
    EXPECT_EQ(five.table[5].w, 0.0f);

    // Green and blue land in the next bytes of a packed colour.
    e3fCtrl grey;
    grey.addKey({0.0f, ePoint3(0.2f, 0.6f, 1.0f)});
    grey.addKey({1.0f, ePoint3(0.2f, 0.6f, 1.0f)});
    grey.compile(1.0f, true);
    EXPECT_EQ(grey.packedTable[0], 51u + 153u * 256u + 255u * 65536u);
    grey.removeKey(0.5f);
    EXPECT_EQ(grey.numKeys, 2);
}

// Records written by the engine's writer read back into the same bytes,
// compiled tables included; the tables travel as big-endian words.
TEST(CurveRecords, RoundTripByteForByte)
{
    eLinearCtrl c = curve({{0.0f, 1.0f}, {0.4f, 3.0f}, {1.0f, -2.0f}});
    c.setRangeY(-8.0f, 8.0f, 2.0f);
    c.compile(5.0f, false, false);
    const Bytes first = saveRecord(c);
    eLinearCtrl back;
    loadRecord(back, first);
    EXPECT_EQ(back.numKeys, 3);
    EXPECT_EQ(back.rangeYStep, 2.0f);
    ASSERT_EQ(back.tableLength, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.table[i], c.table[i]) << i;
    EXPECT_EQ(saveRecord(back), first);
    // Entry 0 is 1.0f: 3F 80 00 00 in the record's last 20 bytes.
    const size_t tableAt = first.size() - 20;
    EXPECT_EQ(first[tableAt], 0x3F);
    EXPECT_EQ(first[tableAt + 1], 0x80);
    EXPECT_EQ(first[tableAt + 3], 0x00);

    e3fCtrl colour;
    colour.addKey({0.0f, ePoint3(1.0f, 0.5f, 0.0f)});
    colour.addKey({1.0f, ePoint3(0.0f, 0.5f, 1.0f)});
    colour.compile(3.0f, false);
    const Bytes colourBytes = saveRecord(colour);
    EXPECT_EQ(colourBytes.size(), kHeader + 4 + 32 + 4 + 32 + 4 + 1 + 4 + 3 * 16);
    e3fCtrl colourBack;
    loadRecord(colourBack, colourBytes);
    EXPECT_EQ(colourBack.table[1].x, colour.table[1].x);
    EXPECT_TRUE(colourBack.getValue(0.5f).equals(ePoint3(0.5f, 0.5f, 0.5f), 1e-6f));
    EXPECT_EQ(saveRecord(colourBack), colourBytes);

    // A packed compile has no colour table: its length goes with zeros.
    colour.compile(2.0f, true);
    const Bytes packed = saveRecord(colour);
    EXPECT_EQ(colour.packedTable, nullptr); // not archived, dropped
    EXPECT_EQ(Bytes(packed.end() - 32, packed.end()), Bytes(32, 0));
}

TEST(CurveRecords, LoadedCurvesHaveAtLeastTwoKeys)
{
    eLinearCtrl one = curve({{0.3f, 7.0f}});
    eLinearCtrl none;
    const Bytes oneBytes = saveRecord(one), noneBytes = saveRecord(none);
    eLinearCtrl a, b;
    loadRecord(a, oneBytes);
    ASSERT_EQ(a.getNumKeys(), 2);
    EXPECT_EQ(a.getKey(1).x, 1.0f);
    EXPECT_EQ(a.getKey(1).y, 7.0f);
    EXPECT_FLOAT_EQ(a.getValue(0.6f), 7.0f);
    loadRecord(b, noneBytes);
    ASSERT_EQ(b.getNumKeys(), 2);
    EXPECT_TRUE(b.constant);
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_FLOAT_EQ(b.getValue(t), 1.0f);
    b.compile(3.0f, false, false);
    EXPECT_FLOAT_EQ(b.table[4], 1.0f);
}

// A stored key count above the keys read is cut to them, and segments that
// are missing are made again from the keys.
TEST(CurveRecords, KeyCountAndSegmentsFromTheFileAreNotTrusted)
{
    eLinearCtrl c = curve({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
    c.segments.empty(); // stored without segments
    c.numKeys = 40;
    eLinearCtrl back;
    loadRecord(back, saveRecord(c));
    EXPECT_EQ(back.numKeys, 3);
    ASSERT_EQ(back.segments.count, 2);
    EXPECT_FLOAT_EQ(back.getValue(0.75f), 5.0f);
    back.compile(64.0f, true, false); // searches and reads only real segments

    e3fCtrl colour;
    colour.addKey({0.0f, ePoint3(0.0f)});
    colour.addKey({1.0f, ePoint3(1.0f)});
    colour.numKeys = 5;
    colour.segments.empty();
    e3fCtrl colourBack;
    loadRecord(colourBack, saveRecord(colour));
    EXPECT_EQ(colourBack.numKeys, 2);
    EXPECT_TRUE(colourBack.getValue(0.25f).equals(ePoint3(0.25f), 1e-6f));
}

// Every cut of a record, and counts past its end, stop with the archive's
// error, never reading past the bytes.
TEST(CurveRecords, TruncatedOrAbsurdRecordsAreRefused)
{
    eLinearCtrl c = curve({{0.0f, 1.0f}, {1.0f, 2.0f}});
    c.compile(3.0f, false, false);
    const Bytes whole = saveRecord(c);
    e3fCtrl colour;
    colour.addKey({0.0f, ePoint3(1.0f)});
    colour.addKey({1.0f, ePoint3(0.0f)});
    colour.compile(2.0f, false);
    const Bytes wholeColour = saveRecord(colour);
    for (size_t n = kHeader; n < whole.size(); ++n)
    {
        eLinearCtrl back;
        EXPECT_FATAL(loadRecord(back, Bytes(whole.begin(), whole.begin() + long(n))),
                     "archive curve.ar failed to read.") << n;
    }
    for (size_t n = kHeader; n < wholeColour.size(); ++n)
    {
        e3fCtrl back;
        EXPECT_FATAL(loadRecord(back, Bytes(wholeColour.begin(), wholeColour.begin() + long(n))),
                     "archive curve.ar failed to read.") << n;
    }

    // Key, segment, key-count and table fields, each made absurd.
    const size_t keysAt = kHeader, segmentsAt = kHeader + 4 + 16, numKeysAt = segmentsAt + 4 + 28;
    const size_t tableAt = numKeysAt + 4 + 1 + 24;
    struct Case
    {
        size_t at;
        int32_t value;
    } cases[] = {{keysAt, 0x7FFFFFFF}, {keysAt, -1},     {segmentsAt, 0x10000000}, {segmentsAt, -5},
                 {numKeysAt, -2},      {tableAt, 4},     {tableAt, -1},            {tableAt, 0x40000000}};
    for (const Case& k : cases)
    {
        Bytes bad = whole;
        putInt(bad, k.at, k.value);
        eLinearCtrl back;
        EXPECT_FATAL(loadRecord(back, bad), "archive curve.ar failed to read.") << k.at << " " << k.value;
    }
}
