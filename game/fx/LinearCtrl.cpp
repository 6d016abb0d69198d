/*
 * Evaluates piecewise linear curves, one class with a single value per key and one with three
 * colour components. Both follow the same path: addKey keeps the keys sorted and calculateSegments
 * derives a line for each pair of neighbours, which getValue evaluates directly and compile
 * samples into a table. Segments are a cache of the keys and numKeys is a second count of them, so
 * code that changes the keys must bring both up to date. Tables are a snapshot: editing keys
 * leaves them as they were until the next compile.
 */
#include "game/fx/LinearCtrl.h"

#include "engine/core/Archive.h"
#include "engine/core/MathUtil.h"
#include "platform/os/ByteOrder.h"

#include <cstring>

E_TYPE_IMPL(eLinearCtrl, eObject, 0xFFEAAA01, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(e3fCtrl, eObject, 0xFFEAAA02, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eLinearCtrl::_InstanceCount = 0;
int e3fCtrl::_InstanceCount = 0;

namespace
{

// Table length from a float: through the console's conversion, and never
// below one entry, so that the guard entries always repeat a real one.
// Tables are read at a particle's normalised time, which has 65,536 steps:
// a longer table (a set's lifetime in frames, read from its archive) would
// only cost memory, up to gigabytes for a hostile file.
int tableLengthOf(float n)
{
    const int kMaxTableLength = 65536;
    const int length = eFloatToInt(n);
    // For example, 0.4 gives 1 entry, 30 gives 30 and 100000 gives 65536.
    return length < 1 ? 1 : (length > kMaxTableLength ? kMaxTableLength : length);
}

// The raw tables travel as big-endian 32-bit words (the console wrote its
// memory as it was), whatever the host's order.
void serializeBigEndianWords(eArchive& ar, uint32_t* words, int n)
{
    // The words pointer may be null only when saving; n zero words are then written, so the stream
    // keeps its length. The word 1 travels as the bytes 0, 0, 0, 1.
    const unsigned int bytes = unsigned(n) * 4u;
    unsigned char* raw = new unsigned char[bytes];
    if (ar.isSaving())
        for (int i = 0; i < n; ++i)
            putBE32(raw + 4 * i, words ? words[i] : 0u);
    ar.swap(raw, bytes);
    if (ar.isLoading())
        for (int i = 0; i < n; ++i)
            words[i] = getBE32(raw + 4 * i);
    delete[] raw;
}

void serializeFloats(eArchive& ar, float* f, int n)
{
    for (int i = 0; i < n; ++i)
        ar << f[i];
}

} // namespace

// ---------------------------------------------------------------------------
// eLinearCtrl

eLinearCtrl::eLinearCtrl()
    : numKeys(0), constant(true), rangeXMin(0.0f), rangeXMax(1.0f), rangeYMin(-100.0f), rangeYMax(100.0f),
      rangeXStep(1.0f), rangeYStep(10.0f), table(nullptr), byteTable(nullptr), tableLength(0), integral(false)
{
    ++_InstanceCount;
}

// Delegating to the default constructor counts the instance and nulls the table pointers before
// any key is copied, which the destructor relies on.
eLinearCtrl::eLinearCtrl(const eLinearCtrl& source) : eLinearCtrl()
{
    duplicate(source);
}

eLinearCtrl& eLinearCtrl::operator=(const eLinearCtrl& source)
{
    if (this != &source)
        duplicate(source);
    return *this;
}

eLinearCtrl::~eLinearCtrl()
{
    freeTables();
    --_InstanceCount;
}

// Both pointers are nulled because compile and serialize free the tables first and then fill at
// most one of the two.
void eLinearCtrl::freeTables()
{
    delete[] table;
    delete[] byteTable;
    table = nullptr;
    byteTable = nullptr;
}

void eLinearCtrl::removeAllKeys()
{
    keys.empty();
    segments.empty();
    numKeys = 0;
}

// Matches x exactly and removes the first hit only; an x that belongs to no key changes nothing.
// The segments are rebuilt because the neighbours of the removed key are now joined directly.
void eLinearCtrl::removeKey(float x)
{
    for (int i = 0; i < keys.count; ++i)
        if (keys[i].x == x)
        {
            keys.cutByIndex(i);
            --numKeys;
            calculateSegments();
            return;
        }
}

void eLinearCtrl::addKey(eLinearKey key)
{
    // Earlier calls have compared the present keys with one another, so only the new key has to be
    // compared with them.
    for (int i = 0; i < keys.count; ++i)
        if (keys[i].y != key.y)
            constant = false;
    int at = keys.count;
    for (int i = 0; i < keys.count; ++i)
        if (keys[i].x > key.x)
        {
            at = i;
            break;
        }
    // This only makes room: the copy at the end is overwritten as the later keys move up one
    // place, and the key then lands at its sorted position. Adding x = 0.5 to keys at 0 and 1
    // gives at = 1, and the key at 1 moves to index 2.
    keys.add(key);
    for (int i = keys.count - 1; i > at; --i)
        keys[i] = keys[i - 1];
    keys[at] = key;
    ++numKeys;
    calculateSegments();
}

// Each line is y = a * x + b. The area is the integral over the segment and cumulativeArea the sum
// of the areas before it, which compile needs for integral tables. Keys (0, 1), (0.5, 1) and (1,
// 3) give a second segment with a = 4, b = -1, area 1 and cumulativeArea 0.5.
void eLinearCtrl::calculateSegments()
{
    segments.empty();
    if (keys.count < 2)
        return;
    segments.grow(keys.count - 1);
    float cumulative = 0.0f;
    for (int i = 0; i + 1 < keys.count; ++i)
    {
        const eLinearKey& k0 = keys[i];
        const eLinearKey& k1 = keys[i + 1];
        eLinearSegment s;
        s.a = (k1.y - k0.y) / (k1.x - k0.x);
        s.b = k0.y - s.a * k0.x;
        s.x0 = k0.x;
        s.x1 = k1.x;
        s.x0Squared = k0.x * k0.x;
        s.area = 0.5f * s.a * (k1.x * k1.x - s.x0Squared) + s.b * (k1.x - k0.x);
        s.cumulativeArea = cumulative;
        cumulative += s.area;
        segments.add(s);
    }
}

// Picks the segment that ends at the first key at or beyond t: with keys at 0, 0.25, 0.5 and 1, a
// t of 0.25 gives 0 and 0.4 gives 1.
int eLinearCtrl::findKey(float t) const
{
    for (int i = 1; i < numKeys && i < keys.count; ++i)
        if (keys[i].x >= t)
            return i - 1;
    return 0;
}

// Two and three keys, the common cases, are chosen without a search.
int eLinearCtrl::segmentFor(float t) const
{
    if (numKeys == 2)
        return 0;
    // On the middle key itself either segment would do, since both lines pass through it.
    if (numKeys == 3)
        return t > keys[1].x ? 1 : 0;
    return findKey(t);
}

float eLinearCtrl::getValue(float t) const
{
    // Fewer than two keys make no segment, so the curve reads 0 whatever a single key holds. The
    // line is not clamped at its ends: keys (0, 0) and (1, 2) give 3 at t = 1.5.
    if (segments.count == 0)
        return 0.0f;
    const eLinearSegment& s = segments[segmentFor(t)];
    return s.a * t + s.b;
}

// Samples at i / length, so 1 itself is not sampled: a length of 4 covers 0, 0.25, 0.5 and 0.75.
// Two more entries are allocated behind these and repeat the last one.
void eLinearCtrl::compile(float n, bool integralFlag, bool bytes)
{
    tableLength = tableLengthOf(n);
    integral = integralFlag;
    freeTables();
    const int length = tableLength;
    float* values = new float[size_t(length) + 2];
    for (int i = 0; i < length; ++i)
    {
        const float t = float(i) / float(length);
        float v = 0.0f;
        if (segments.count != 0)
        {
            const eLinearSegment& s = segments[segmentFor(t)];
            // The integral from the first key to t: the area before this segment plus the part
            // inside it. With the keys (0, 1), (0.5, 1) and (1, 3), t = 0.75 gives 0.5 + 0.625 -
            // 0.25 = 0.875.
            if (integralFlag)
                v = s.cumulativeArea + 0.5f * s.a * (t * t - s.x0Squared) + s.b * (t - s.x0);
            else
                v = s.a * t + s.b;
        }
        values[i] = v;
    }
    values[length] = values[length + 1] = values[length - 1];
    if (bytes)
    {
        byteTable = new uint8_t[size_t(length) + 2];
        // The cast keeps the low eight bits: 1.0 is stored as 255, but 2.0 makes 510 and is stored
        // as 254. This form therefore suits values from 0 to 1.
        for (int i = 0; i < length + 2; ++i)
            byteTable[i] = uint8_t(eFloatToInt(values[i] * 255.0f));
        delete[] values;
    }
    else
        table = values;
}

void eLinearCtrl::setRangeX(float min, float max, float step)
{
    rangeXMin = min;
    rangeXMax = max;
    rangeXStep = step;
}

void eLinearCtrl::setRangeY(float min, float max, float step)
{
    rangeYMin = min;
    rangeYMax = max;
    rangeYStep = step;
}

// Goes through addKey, so the segments and numKeys are derived anew. The compiled tables and their
// length are not taken over; a copy has to be compiled before its tables are read.
void eLinearCtrl::duplicate(const eLinearCtrl& source)
{
    if (&source == this)
        return;
    rangeXMin = source.rangeXMin;
    rangeXMax = source.rangeXMax;
    rangeYMin = source.rangeYMin;
    rangeYMax = source.rangeYMax;
    rangeXStep = source.rangeXStep;
    rangeYStep = source.rangeYStep;
    integral = source.integral;
    keys.empty();
    segments.empty();
    numKeys = 0;
    for (int i = 0; i < source.keys.count; ++i)
        addKey(source.keys[i]);
}

void eLinearCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    const bool loading = ar.isLoading();

    int k = keys.count;
    ar << k;
    if (loading)
    {
        // One key takes 8 bytes, two floats. The count is checked before the array grows, and is
        // then set directly so that the loop below can fill the entries in place.
        ar.checkCount(k, 8);
        keys.empty();
        keys.grow(k);
        keys.count = k;
    }
    for (int i = 0; i < k; ++i)
        ar << keys[i].x << keys[i].y;

    int s = segments.count;
    ar << s;
    if (loading)
    {
        ar.checkCount(s, 28);
        segments.empty();
        segments.grow(s);
        segments.count = s;
    }
    for (int i = 0; i < s; ++i)
    {
        eLinearSegment& g = segments[i];
        ar << g.a << g.b << g.x0 << g.x1 << g.x0Squared << g.area << g.cumulativeArea;
    }

    ar << numKeys;
    ar << constant;
    ar << rangeXMin << rangeXMax << rangeYMin << rangeYMax << rangeXStep << rangeYStep;
    if (loading)
    {
        // The key count chooses segments and bounds the key search: never
        // more than the keys read, and segments for all of them.
        if (numKeys < 0)
            ar.failed();
        // With 3 keys read and a stored numKeys of 5, numKeys becomes 3; if fewer than 2 segments
        // came along, they are all rebuilt from the keys.
        if (numKeys > k)
            numKeys = k;
        if (s < numKeys - 1)
            calculateSegments();
    }
    // Every archived curve has at least two keys.
    if (keys.count == 1)
        addKey(eLinearKey{1.0f, keys[0].y});
    else if (keys.count == 0)
    {
        // A curve without keys turns into a constant 1 from 0 to 1.
        addKey(eLinearKey{0.0f, 1.0f});
        addKey(eLinearKey{1.0f, 1.0f});
    }

    int length = tableLength;
    ar << length;
    if (loading)
    {
        ar.checkCount(length, 4);
        freeTables();
        tableLength = length;
        if (length != 0)
            table = new float[size_t(length)];
    }
    if (length != 0)
    {
        // A table compiled into bytes has no float table: zeros are written.
        static_assert(sizeof(float) == sizeof(uint32_t));
        uint32_t* words = nullptr;
        if (table)
        {
            // The floats pass through integer words by memcpy, which keeps their exact bits while
            // the byte order is changed.
            words = new uint32_t[size_t(length)];
            if (!loading)
                std::memcpy(words, table, size_t(length) * 4);
        }
        serializeBigEndianWords(ar, words, length);
        if (loading)
            std::memcpy(table, words, size_t(length) * 4);
        delete[] words;
    }
}

// ---------------------------------------------------------------------------
// e3fCtrl

e3fCtrl::e3fCtrl() : constant(true), numKeys(0), table(nullptr), packedTable(nullptr), tableLength(0)
{
    ++_InstanceCount;
}

e3fCtrl::e3fCtrl(const e3fCtrl& source) : e3fCtrl()
{
    *this = source;
}

e3fCtrl& e3fCtrl::operator=(const e3fCtrl& source)
{
    // Without this test a self-assignment would empty the very keys it is about to copy.
    if (this == &source)
        return *this;
    keys.empty();
    segments.empty();
    numKeys = 0;
    for (int i = 0; i < source.keys.count; ++i)
        addKey(source.keys[i]);
    return *this;
}

e3fCtrl::~e3fCtrl()
{
    freeTables();
    --_InstanceCount;
}

void e3fCtrl::freeTables()
{
    delete[] table;
    delete[] packedTable;
    table = nullptr;
    packedTable = nullptr;
}

// The three components get separate lines over one shared time span. A component going from 1 at t
// = 0.5 to 0 at t = 1 has a slope of -2 and an intercept of 2.
void e3fCtrl::calculateSegments()
{
    segments.empty();
    if (keys.count < 2)
        return;
    segments.grow(keys.count - 1);
    for (int i = 0; i + 1 < keys.count; ++i)
    {
        const e3fKey& k0 = keys[i];
        const e3fKey& k1 = keys[i + 1];
        e3fSegment s;
        const float dt = k1.t - k0.t;
        for (int c = 0; c < 3; ++c)
        {
            s.slope[c] = (k1.color[c] - k0.color[c]) / dt;
            s.intercept[c] = k0.color[c] - s.slope[c] * k0.t;
        }
        s.t0 = k0.t;
        s.t1 = k1.t;
        segments.add(s);
    }
}

void e3fCtrl::removeKey(float t)
{
    for (int i = 0; i < keys.count; ++i)
        if (keys[i].t == t)
        {
            keys.cutByIndex(i);
            --numKeys;
            calculateSegments();
            return;
        }
}

void e3fCtrl::addKey(e3fKey key)
{
    for (int i = 0; i < keys.count; ++i)
        if (keys[i].color.x != key.color.x || keys[i].color.y != key.color.y || keys[i].color.z != key.color.z)
            constant = false;
    int at = keys.count;
    for (int i = 0; i < keys.count; ++i)
        if (keys[i].t > key.t)
        {
            at = i;
            break;
        }
    keys.add(key);
    for (int i = keys.count - 1; i > at; --i)
        keys[i] = keys[i - 1];
    keys[at] = key;
    ++numKeys;
    calculateSegments();
}

int e3fCtrl::findKey(float t) const
{
    for (int i = 1; i < numKeys && i < keys.count; ++i)
        if (keys[i].t >= t)
            return i - 1;
    return 0;
}

// Two and five keys, the common colour ramps, are chosen without a search.
int e3fCtrl::segmentFor(float t) const
{
    if (numKeys == 2)
        return 0;
    if (numKeys == 5)
    {
        // Asking about the middle key first settles four segments in two comparisons. With keys at
        // 0, 0.25, 0.5, 0.75 and 1, a t of 0.6 gives 2 and 0.8 gives 3.
        if (t >= keys[2].t)
            return t > keys[3].t ? 3 : 2;
        return t < keys[1].t ? 0 : 1;
    }
    return findKey(t);
}

ePoint3 e3fCtrl::getValue(float t) const
{
    if (segments.count == 0)
        return ePoint3(0.0f);
    const e3fSegment& s = segments[segmentFor(t)];
    return ePoint3(s.slope.x * t + s.intercept.x, s.slope.y * t + s.intercept.y, s.slope.z * t + s.intercept.z);
}

// Both old tables are freed before the form is chosen, so just one of table and packedTable exists
// afterwards.
void e3fCtrl::compile(float n, bool packed)
{
    tableLength = tableLengthOf(n);
    freeTables();
    const int length = tableLength;
    if (packed)
    {
        // Each component times 255 as an unsigned byte value; a negative
        // one counts as 0 (no borrow from the next channel).
        auto channel = [](float c) -> uint32_t {
            const int v = eFloatToInt(c * 255.0f);
            return v < 0 ? 0u : uint32_t(v);
        };
        packedTable = new uint32_t[size_t(length) + 2];
        for (int i = 0; i < length; ++i)
        {
            const ePoint3 v = getValue(float(i) / float(length));
            // x lies in the lowest byte, y in the next and z in the third: (1, 0, 1) becomes 255 +
            // 255 * 65536 = 0xFF00FF. The channels stay apart only for components up to 1, since a
            // larger one carries into its neighbour.
            packedTable[i] = channel(v.x) + channel(v.y) * 256u + channel(v.z) * 65536u;
        }
        packedTable[length] = packedTable[length + 1] = packedTable[length - 1];
    }
    else
    {
        table = new ePoint4[size_t(length) + 2];
        for (int i = 0; i < length; ++i)
        {
            const ePoint3 v = getValue(float(i) / float(length));
            table[i] = ePoint4(v.x, v.y, v.z, 0.0f);
        }
        table[length] = table[length + 1] = table[length - 1];
    }
}

void e3fCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    const bool loading = ar.isLoading();

    int k = keys.count;
    ar << k;
    if (loading)
    {
        // A key takes 16 bytes, its time and three components; the 32 below are a segment's slope,
        // intercept and two times.
        ar.checkCount(k, 16);
        keys.empty();
        keys.grow(k);
        keys.count = k;
    }
    for (int i = 0; i < k; ++i)
        ar << keys[i].t << keys[i].color.x << keys[i].color.y << keys[i].color.z;

    int s = segments.count;
    ar << s;
    if (loading)
    {
        ar.checkCount(s, 32);
        segments.empty();
        segments.grow(s);
        segments.count = s;
    }
    for (int i = 0; i < s; ++i)
    {
        e3fSegment& g = segments[i];
        serializeFloats(ar, &g.slope.x, 3);
        serializeFloats(ar, &g.intercept.x, 3);
        ar << g.t0 << g.t1;
    }

    ar << numKeys;
    ar << constant;
    if (loading)
    {
        if (numKeys < 0)
            ar.failed();
        if (numKeys > k)
            numKeys = k;
        if (s < numKeys - 1)
            calculateSegments();
    }

    // No keys are added to a short curve here, unlike in eLinearCtrl::serialize; with fewer than
    // two it goes on reading as zero.
    int length = tableLength;
    ar << length;
    if (loading)
    {
        ar.checkCount(length, 16);
        freeTables();
        tableLength = length;
        if (length != 0)
            table = new ePoint4[size_t(length)];
    }
    if (length != 0)
    {
        // A packed compile has no colour table: zeros are written.
        uint32_t* words = nullptr;
        if (table)
        {
            words = new uint32_t[size_t(length) * 4];
            if (!loading)
                std::memcpy(words, table, size_t(length) * 16);
        }
        // An entry is an ePoint4 of four words, hence length * 4 here and 16 bytes an entry in the
        // copies.
        serializeBigEndianWords(ar, words, length * 4);
        if (loading)
            std::memcpy(table, words, size_t(length) * 16);
        delete[] words;
    }
    // The packed table is not archived; it is made again by compiling.
    delete[] packedTable;
    // This happens on saving as well, so after either direction the curve has to be compiled
    // packed again before packedTable is read.
    packedTable = nullptr;
}
