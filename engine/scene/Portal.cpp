/*
 * Moves the visibility records to and from an archive, one serialize method per type, with the
 * same statements serving both directions. Their order is therefore the file layout. Arrays of
 * records pass through serializeRecords, which calls back into each element's own serialize, so a
 * set can hold plane sets inside its localizer. The localizer also answers point and sphere
 * queries by asking its convex pieces until one agrees.
 */
#include "engine/scene/Portal.h"

#include "engine/core/Archive.h"
#include "engine/core/Box.h"

template <class T>
void serializeRecords(eArchive& ar, eArray<T>& a, unsigned int minBytesEach)
{
    int n = a.count;
    ar << n;
    if (ar.isLoading())
    {
        // The count has just come from the archive, so it goes to checkCount before memory is
        // sized by it.
        ar.checkCount(n, minBytesEach);
        a.empty();
        a.grow(n);
        for (int i = 0; i < n; ++i)
            a.add(T());
    }
    for (T& r : a)
        r.serialize(ar);
}

// The header only declares the template, so an element type used from another source file needs
// its instantiation here to link.
template void serializeRecords<ePortal>(eArchive&, eArray<ePortal>&, unsigned int);
template void serializeRecords<eVisSet>(eArchive&, eArray<eVisSet>&, unsigned int);
template void serializeRecords<eBadPortal>(eArchive&, eArray<eBadPortal>&, unsigned int);
template void serializeRecords<eDebugLine>(eArchive&, eArray<eDebugLine>&, unsigned int);
template void serializeRecords<ePlaneSet>(eArchive&, eArray<ePlaneSet>&, unsigned int);

ePortal::ePortal() : setA(-1), setB(-1), flags(1), excludedPortals(0)
{
    for (ePoint3& c : corners)
        c = ePoint3(0.0f);
}

void ePortal::serialize(eArchive& ar)
{
    ar << setA << setB;
    // uint64_t may be a different type of the same width, so the mask travels through a local of
    // the exact type.
    unsigned long long ex = excludedPortals;
    ar << ex;
    excludedPortals = ex;
    ar << flags;
    for (ePoint3& c : corners)
        ar << c.x << c.y << c.z;
    ar << name;
}

bool eLocalizer::isPtInside(const ePoint3& p) const
{
    for (const ePlaneSet& s : planeSets)
        if (s.isPtInside(p))
            return true;
    return false;
}

bool eLocalizer::isSphInsideOrCrossing(const eSphere& sph) const
{
    for (const ePlaneSet& s : planeSets)
        if (s.isSphInsideOrCrossing(sph))
            return true;
    return false;
}

void eLocalizer::serialize(eArchive& ar)
{
    serializeRecords(ar, planeSets, 4);
}

void eVisSet::serialize(eArchive& ar)
{
    ar << id << name;
    localizer.serialize(ar);
    int n = portalIndices.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 1);
        portalIndices.empty();
        portalIndices.grow(n);
        for (int i = 0; i < n; ++i)
            portalIndices.add(0);
    }
    // Indices are single bytes, so they move as one block.
    if (n > 0)
        ar.swap(portalIndices.items, unsigned(n));
    ar << extra;
}

void eBadPortal::serialize(eArchive& ar)
{
    int n = points.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 12);
        points.empty();
        points.grow(n);
        for (int i = 0; i < n; ++i)
            points.add(ePoint3(0.0f));
    }
    for (ePoint3& p : points)
        ar << p.x << p.y << p.z;
}

void eDebugLine::serialize(eArchive& ar)
{
    for (uint32_t& w : words)
        ar << w;
}
