// eClosestDistanceTracer: the common free-distance query. It traces a
// segment through the colliders of an axis-list box, keeps the nearest hit
// and answers with the free distance, or whether the path is free.
// Subclasses see each new nearest hit in hitAccepted.
//
// eTexCoordTracer: for the nearest hit on a textured mesh, the texture
// coordinates of every set, the interpolated normal and the world point, so
// that callers can sample or paint a texture at the hit.
#pragma once

#include "engine/collision/Tracer.h"

class eMaterial;

class eClosestDistanceTracer : public eTracer
{
public:
    explicit eClosestDistanceTracer(int noCollideMask);

    // The distance to the nearest hit, or the segment's length.
    float perform(eALBox* box, const ePoint3& from, const ePoint3& to);
    // True when no hit lies nearer than the end point.
    bool test(eALBox* box, const ePoint3& from, const ePoint3& to);

    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;
    // A new nearest hit; a non-zero answer is the query's result code.
    virtual int hitAccepted(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane);

    float bestDistSq;
    eMaterial* lastMaterial;

protected:
    void run(eALBox* box, const ePoint3& from, const ePoint3& to);
};

class eTexCoordTracer : public eClosestDistanceTracer
{
public:
    enum
    {
        MAX_SETS = 4
    };

    explicit eTexCoordTracer(int noCollideMask);

    float perform(eALBox* box, const ePoint3& from, const ePoint3& to);
    bool test(eALBox* box, const ePoint3& from, const ePoint3& to);

    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;
    int hitAccepted(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;

    // Barycentric weights of p for a, b, c; (1, 0, 0) for a degenerate
    // triangle.
    static ePoint3 calculateBarycoord(const ePoint3& p, const ePoint3& a, const ePoint3& b, const ePoint3& c);
    static ePoint2 fromBarycoord2f(const ePoint3& w, const ePoint2& a, const ePoint2& b, const ePoint2& c);
    static ePoint3 fromBarycoord3f(const ePoint3& w, const ePoint3& a, const ePoint3& b, const ePoint3& c);
    static ePoint4 fromBarycoord4f(const ePoint3& w, const ePoint4& a, const ePoint4& b, const ePoint4& c);

    eGeometry* hitGeometry;
    eMaterial* hitMaterial;
    int texCoordCount;
    ePoint2 texCoords[MAX_SETS];
    ePoint3 hitNormal;
    ePoint3 hitPoint;

private:
    void resetResults();
};
