// eLinearCtrl and e3fCtrl: keyed curves, piecewise linear, of a scalar and of
// a colour. Particle effects are authored as such curves over a particle's
// normalised life or an emitter's cycle.
//
// Both keep their keys sorted, derive one linear segment per pair of
// neighbouring keys, and compile into a lookup table of a chosen length with
// two guard entries that repeat the last one, so that per-particle code reads
// entry i and i + 1 for any i below the length without a bounds test. An
// eLinearCtrl can compile the running integral instead, which turns a speed
// curve into a distance curve. Every key change rebuilds the segments but not
// the tables: owners compile again before they read them.
//
// Both are archived inside their owners (emitters, particle controllers).
// The archived table is in the console's byte order (big-endian) so that
// archives stay byte for byte; loaded tables are never read before the owner
// compiles again. Curve records are outside data: counts are checked against
// the bytes left, numKeys is cut to the keys read and the segments rebuilt
// when too few were stored.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Point.h"

#include <cstdint>

struct eLinearKey
{
    float x, y;
};

// y = a x + b over [x0, x1]; area is the integral over the segment,
// cumulativeArea that of every earlier segment.
struct eLinearSegment
{
    float a, b, x0, x1, x0Squared, area, cumulativeArea;
};

struct e3fKey
{
    float t;
    ePoint3 color;
};

struct e3fSegment
{
    ePoint3 slope, intercept;
    float t0, t1;
};

class eLinearCtrl : public eObject
{
    E_TYPE(eLinearCtrl)
public:
    static int _InstanceCount;

    eLinearCtrl();
    eLinearCtrl(const eLinearCtrl& source);
    eLinearCtrl& operator=(const eLinearCtrl& source);
    ~eLinearCtrl() override;

    void serialize(eArchive& ar) override;

    // --- Slots after the object's ---
    virtual void removeAllKeys();
    // Removes the first key whose x is exactly x, if any.
    virtual void removeKey(float x);
    // Inserts after every key whose x is not greater.
    virtual void addKey(eLinearKey key);
    // Builds a table of (int)n entries (at least one) and the two guards:
    // the value at i / n, or with `integral` the area from the first key to
    // i / n; with `bytes` into byteTable as (int)(value x 255).
    virtual void compile(float n, bool integral, bool bytes);

    void calculateSegments();
    // The segment for t: the first i in 1 .. numKeys - 1 whose key reaches
    // t gives i - 1; none (t past the last key, or fewer than two keys) 0.
    int findKey(float t) const;
    // The value at t; 0 for a curve without segments.
    float getValue(float t) const;
    int getNumKeys() const { return keys.count; }
    eLinearKey& getKey(int i) { return keys[i]; }
    void setRangeX(float min, float max, float step);
    void setRangeY(float min, float max, float step);
    // Ranges and the integral flag, then the source's keys added one by one;
    // the tables are not copied.
    void duplicate(const eLinearCtrl& source);

    // --- Fields, in order ---
    eArray<eLinearKey> keys;
    eArray<eLinearSegment> segments;
    int numKeys;
    bool constant; // every key added so far had the same y
    float rangeXMin, rangeXMax;
    float rangeYMin, rangeYMax;
    float rangeXStep, rangeYStep;
    float* table;           // tableLength + 2 entries once compiled
    uint8_t* byteTable;     // tableLength + 2 entries once compiled with bytes
    int tableLength;
    bool integral;

private:
    int segmentFor(float t) const;
    void freeTables();
};

class e3fCtrl : public eObject
{
    E_TYPE(e3fCtrl)
public:
    static int _InstanceCount;

    e3fCtrl();
    e3fCtrl(const e3fCtrl& source);
    e3fCtrl& operator=(const e3fCtrl& source);
    ~e3fCtrl() override;

    void serialize(eArchive& ar) override;

    // --- Slots after the object's ---
    virtual void calculateSegments();
    virtual void removeKey(float t);
    virtual void addKey(e3fKey key);
    // A table of (int)n colours (at least one) and two guards: (r, g, b, 0)
    // in table, or with `packed` red + green x 256 + blue x 65536 (each
    // times 255, truncated) in packedTable.
    virtual void compile(float n, bool packed);

    int findKey(float t) const;
    // The colour at t; black for a curve without segments.
    ePoint3 getValue(float t) const;

    // --- Fields, in order ---
    eArray<e3fKey> keys;
    eArray<e3fSegment> segments;
    bool constant;
    int numKeys;
    ePoint4* table;         // tableLength + 2 entries once compiled
    uint32_t* packedTable;  // tableLength + 2 entries once compiled packed
    int tableLength;

private:
    int segmentFor(float t) const;
    void freeTables();
};

extern unsigned int eLinearCtrl_ClassID;
extern unsigned int e3fCtrl_ClassID;
