/*
 * Copies an actor's position, facing and first script fields once, then answers its geometry
 * questions from that copy. moveOutside builds on projectPointOnDiameter, and its offset is
 * matched to the extra unit in pointInside.
 */
#include "game/ai/enemies/Obstacle.h"

#include "engine/core/MathFuncs.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

eObstacle::eObstacle(const Actor* a)
{
    if (!a)
        return;
    centre = a->getPos();
    direction = a->getRot() * ePoint3(0.0f, -1.0f, 0.0f);
    radius = a->fields.count > 0 ? a->fields[0].f : 0.0f;
    avoidable = a->fields.count > 2 && a->fields[2].i != 0;
    forced = false;
}

bool eObstacle::pointInside(const ePoint3& p, float margin) const
{
    return length2D(centre - p) + 1.0f < radius + margin;
}

bool eObstacle::checkSide(const ePoint3& a, const ePoint3& b) const
{
    return ((b - centre) % direction) * ((a - centre) % direction) > 0.0f;
}

ePoint3 eObstacle::projectPointOnDiameter(const ePoint3& p, const ePoint3& v) const
{
    float nx = -v.y, ny = v.x;
    const float len = std::sqrt(nx * nx + ny * ny);
    if (len > 0.001f)
    {
        nx /= len;
        ny /= len;
    }
    else
        nx = ny = 0.0f;
    // Intersects two lines: the one through the centre along v, with unit normal n, and the one
    // through p across v. det works out as minus the horizontal length of v, so it is zero just
    // when v has no horizontal part.
    const float c = -(nx * centre.x + ny * centre.y);
    const float e = -(v.x * p.x + v.y * p.y);
    const float det = nx * v.y - v.x * ny;
    if (det == 0.0f)
        return p;
    return ePoint3((ny * e - v.y * c) / det, (v.x * c - nx * e) / det, p.z);
}

ePoint3 eObstacle::moveOutside(float& margin, const ePoint3& p, const ePoint3& from, const ePoint3&, bool) const
{
    const ePoint3& f = direction;
    // With radius 50 and margin 10 this is 61, and pointInside rejects everything from 59 on, so
    // with a level facing the result does not test as inside again.
    const float k = radius + margin + 1.0f;
    if (avoidable)
    {
        const ePoint3 side(-f.y, f.x, f.z);
        const ePoint3 d = (from - centre) % side > 0.0f ? side : side * -1.0f;
        return projectPointOnDiameter(p, f) + d * k;
    }
    const ePoint3 d = (from - centre) % f > 0.0f ? f : f * -1.0f;
    return projectPointOnDiameter(p, ePoint3(-d.y, d.x, d.z)) + d * k;
}

bool eObstacle::line_sphere(float& t, const ePoint3& p1, const ePoint3& p2, const ePoint3& c, float r)
{
    const ePoint3 d = p2 - p1;
    const ePoint3 m = p1 - c;
    const float a = d % d;
    const float b = 2.0f * (d % m);
    const float q = m % m - r * r;
    const float disc = b * b - 4.0f * a * q;
    // Equal end points give a, b and disc of zero and leave here, which keeps the divisions by 2a
    // from dividing by zero.
    if (!(disc > 0.0f))
        return false;
    const float s = std::sqrt(disc);
    const float t1 = (-b + s) / (2.0f * a);
    const float t2 = (-b - s) / (2.0f * a);
    t = std::fabs(t1) <= std::fabs(t2) ? t1 : t2;
    return true;
}
