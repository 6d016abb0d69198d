// Bounding volumes (axis-aligned boxes in two and three dimensions, spheres)
// and the float interval. A box is empty when min.x > max.x (only x is
// tested); a sphere is empty when its radius is negative. Operations that
// extend a volume treat an empty one as holding nothing.
#pragma once

#include "engine/core/Point.h"

class eBox2
{
public:
    ePoint2 min, max;

    eBox2() = default;
    constexpr eBox2(const ePoint2& lo, const ePoint2& hi) : min(lo), max(hi) {}

    bool isEmpty() const { return min.x > max.x; }
    // An empty box becomes the point p; otherwise min and max take p's
    // components where p lies outside.
    void extendBy(const ePoint2& p);
    // This becomes the overlap of a and b (touching boxes overlap); returns 0
    // when they are apart. x is settled before y is tested, so a miss on y
    // leaves this holding the overlap on x.
    int isect(const eBox2& a, const eBox2& b);
};

class eSphere;

class eBox3
{
public:
    ePoint3 min, max;

    eBox3() = default;
    constexpr eBox3(const ePoint3& lo, const ePoint3& hi) : min(lo), max(hi) {}

    bool isEmpty() const { return min.x > max.x; }
    // Union with a point: an empty box becomes the point.
    void extendBy(const ePoint3& p);
    // Union: an empty this becomes b; an empty b changes nothing.
    void extendBy(const eBox3& b);
    // Union with the box around the sphere; an empty sphere changes nothing.
    void extendBy(const eSphere& s);
    // True when the boxes overlap with positive volume: boxes that only touch
    // do not intersect.
    bool isect(const eBox3& b) const { return isect(b.min, b.max); }
    bool isect(const ePoint3& lo, const ePoint3& hi) const;
    // Corner i: x from max when bit 0 is set, y by bit 1, z by bit 2;
    // (0, 0, 0) for i outside 0 to 7.
    ePoint3 corner(int i) const;
};

class eSphere
{
public:
    ePoint3 centre;
    float radius;

    eSphere() = default;
    constexpr eSphere(const ePoint3& c, float r) : centre(c), radius(r) {}

    bool isEmpty() const { return radius < 0.0f; }
    // Grows the radius until the sphere encloses s; the centre never moves.
    void extendBy(const eSphere& s);
};

class eInterval
{
public:
    float min, max;

    eInterval() = default;
    constexpr eInterval(float lo, float hi) : min(lo), max(hi) {}
};

// "(min, max)".
std::ostream& operator<<(std::ostream& os, const eInterval& i);
// The min and then the max, each as a point is written.
std::ostream& operator<<(std::ostream& os, const eBox3& b);
