// The records of a scene's portal visibility: portals between visibility
// sets (cells), the sets with their localizers, the outlines of rejected
// portals and the lines the visibility build leaves for debug drawing. The
// scene archives them; the per-frame evaluation walks them.
#pragma once

#include "engine/collision/PlaneSet.h"
#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

#include <cstdint>

class eArchive;

struct ePortal
{
    ePortal();

    signed char setA; // the two sets the portal connects; -1 none
    signed char setB;
    unsigned char flags; // bit 0: open
    uint64_t excludedPortals; // portals that may not be crossed beyond this one
    ePoint3 corners[4];       // the outline in world coordinates
    eString name;

    void serialize(eArchive& ar);
};

// A union of convex regions.
struct eLocalizer
{
    eArray<ePlaneSet> planeSets;

    bool isPtInside(const ePoint3& p) const;
    bool isSphInsideOrCrossing(const eSphere& s) const;
    void serialize(eArchive& ar);
};

struct eVisSet
{
    eVisSet() : id(0), extra(0) {}

    int id;
    eString name;
    eLocalizer localizer;
    eArray<unsigned char> portalIndices;
    int extra;

    void serialize(eArchive& ar);
};

// The outline of a portal the build rejected.
struct eBadPortal
{
    eArray<ePoint3> points;

    void serialize(eArchive& ar);
};

// Ten words kept as they stand.
struct eDebugLine
{
    eDebugLine() : words{} {}

    uint32_t words[10];

    void serialize(eArchive& ar);
};

template <>
struct eIsRelocatable<ePortal> : std::true_type
{
};
template <>
struct eIsRelocatable<eLocalizer> : std::true_type
{
};
template <>
struct eIsRelocatable<eVisSet> : std::true_type
{
};
template <>
struct eIsRelocatable<eBadPortal> : std::true_type
{
};

// An array of records: a 32-bit count, then each record; reading empties the
// array, sizes it and fills it with default records that read themselves.
template <class T>
void serializeRecords(eArchive& ar, eArray<T>& a, unsigned int minBytesEach);
