// eObstacle: one obstacle actor seen as a vertical cylinder, a circle in the
// horizontal plane with a facing direction. Walking characters that must get
// round other actors build one from an actor and ask whether a point lies
// inside it, on which side of it two points lie, where the nearest point
// outside it is, and where a line meets a sphere. A plain value: it keeps no
// reference to its actor and does not follow it afterwards.
//
// Actors that take part declare their first script fields with a fixed
// meaning: field 0 (float) is the radius, field 2 (int) non-zero marks an
// obstacle that may be walked round sideways.
#pragma once

#include "engine/core/Point.h"

class Actor;

class eObstacle
{
public:
    eObstacle() = default;
    // centre: the actor's world position; direction: its forward vector
    // (world rotation applied to (0, -1, 0)); radius and avoidable from its
    // fields 0 and 2 (0 and false when it has fewer fields).
    explicit eObstacle(const Actor* a);

    // Whether p lies inside the circle grown by margin; the fixed extra
    // unit makes it one unit stricter than the plain circle.
    bool pointInside(const ePoint3& p, float margin) const;
    // Whether a and b lie on the same side of the plane through the centre
    // across the facing; a point on the plane is on no side.
    bool checkSide(const ePoint3& a, const ePoint3& b) const;
    // A point outside the circle grown by margin, near p, on the side of
    // from. other and flag are accepted for callers' sake and not read.
    ePoint3 moveOutside(float& margin, const ePoint3& p, const ePoint3& from, const ePoint3& other, bool flag) const;
    // The foot of p on the horizontal line through the centre along v; p's
    // x and y when v has no horizontal part. z is p's.
    ePoint3 projectPointOnDiameter(const ePoint3& p, const ePoint3& v) const;
    // Where the line p1 -> p2 meets the sphere (c, r): the crossing nearest
    // p1 as the parameter t (0 at p1, 1 at p2; possibly outside 0..1).
    // False, t untouched, when the line misses or only touches.
    static bool line_sphere(float& t, const ePoint3& p1, const ePoint3& p2, const ePoint3& c, float r);

    ePoint3 centre{0.0f, 0.0f, 0.0f};
    ePoint3 direction{0.0f, -1.0f, 0.0f};
    float radius = 0.0f;
    bool avoidable = true;
    bool forced = false;
};
