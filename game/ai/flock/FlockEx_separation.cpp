// eFlockEx's separation: plain repulsion from the other actors, or an
// obstacle circle built from the actors near the enemy and avoided with
// look-ahead probes.
#include "game/ai/flock/FlockEx.h"

#include "game/ai/navi/NaviMeshHelper.h"
#include "game/ai/enemies/Obstacle.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/Group.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
const ePoint3 kForward(0.0f, -1.0f, 0.0f);

// A zero or purely vertical vector gives the zero vector, not a division by zero, so a rim point
// built from it falls back on the centre.
ePoint3 planarUnit(const ePoint3& v)
{
    const ePoint3 p(v.x, v.y, 0.0f);
    const float l = p.length();
    return l != 0.0f ? p / l : p;
}

// Reads the first script field as the radius. Without an actor or a field it gives 0, which
// findNearestObstacle takes as no obstacle.
float radiusOf(const Actor* a)
{
    return a && a->fields.count > 0 ? a->fields[0].f : 0.0f;
}

// Calls f for every child of the actor's parent whose class is exactly Actor.
template <class F> void forEachSibling(Actor* me, F f)
{
    eGroup* parent = me ? me->getParent() : nullptr;
    if (!parent)
        return;
    for (int i = 0; i < parent->numChildren(); ++i)
    {
        eNode* n = parent->children[i].get();
        if (n && n->getType() == &Actor::_TypeInfo)
            f(static_cast<Actor*>(n));
    }
}

// The tangent at the probe's entry point h, pointing the way p3 heads.
ePoint3 tangentAt(const ePoint3& o, const ePoint3& h, const ePoint3& p3)
{
    ePoint3 q(o.y - h.y, -(o.x - h.x), 0.0f);
    const float l = q.length();
    q = l > 0.001f ? q / l : ePoint3(0.0f, 0.0f, 0.0f);
    // The % is a dot product. With o at (0, 0) and h at (-10, 0) the tangent is (0, -1); a heading
    // of (0.6, 0.8) gives -0.8, so it flips to (0, 1).
    if (q % p3 < -0.001f)
        q = -q;
    return q;
}
} // namespace

ePoint3 eFlockEx::getSeparationVector(ePoint3)
{
    ePoint3 s(0.0f, 0.0f, 0.0f);
    if (!actor)
        return s;
    const ePoint3 me = actor->getLocalPos();
    forEachSibling(actor, [&](Actor* x) {
        if ((!treatHeroAsObstacle && x->isKindOf("Hero")) || x->isKindOf("Tavik"))
            return;
        ePoint3 d = me - x->getPos();
        const float l = d.length();
        if (l != 0.0f)
            d = d / l;
        // Beyond 1 unit the push fades with distance: 4 units away it has length 0.25, half a unit
        // away it keeps length 1.
        if (l > 1.0f)
            d = d / l;
        s += d;
    });
    return s;
}

void eFlockEx::findNearestObstacle(ePoint3& centre, float& radius)
{
    // Set before the early return, because callers judge by the radius alone; without an actor the
    // centre is left unwritten.
    radius = 0.0f;
    if (!actor)
        return;
    const ePoint3 me = actor->getLocalPos();
    const ePoint3 f = actor->getRot() * kForward;
    const float r = radiusOf(actor);
    ePoint3 b(0.0f, 0.0f, 0.0f);
    float bR = 0.0f, best = 3.37e38f;
    forEachSibling(actor, [&](Actor* x) {
        const ePoint3 c = x->getPos();
        const float xr = radiusOf(x);
        if (!x->isEnabled() || xr == 0.0f || (!treatHeroAsObstacle && x->isKindOf("Hero")) ||
            std::fabs(me.z - c.z) > 200.0f)
            return;
        const float rim = length2D(me - c) < xr ? 0.0f : length2D(me - (c + planarUnit(me - c) * xr));
        if (rim > 5.0f * r)
            return;
        if (bR == 0.0f)
        {
            b = c;
            bR = xr;
            best = rim;
            return;
        }
        // A circle wholly inside the current one adds nothing: radius 100 covers a radius of 50
        // whose centre lies 30 away.
        if (bR >= length2D(b - c) + xr)
            return;
        const ePoint3 w = planarUnit(c - b), u = planarUnit(b - c);
        const float gap = length2D((b + w * bR) - (c + u * xr));
        // A gap narrower than the actor's own diameter cannot be walked through, so such circles
        // are merged; otherwise the one with the nearer rim is kept.
        if (gap >= 2.0f * r)
        {
            if (rim < best)
            {
                b = c;
                bR = xr;
                best = rim;
            }
            return;
        }
        // The merged circle spans both far rims. Radius 50 at x = 0 and radius 30 at x = 120 give
        // ends -50 and 150, so centre 50 and radius 100.
        const ePoint3 a = b - w * bR, e = c - u * xr;
        b = (a + e) * 0.5f;
        bR = length2D(b - e);
        best = length2D(me - b) < bR ? 0.0f : length2D(me - (b + planarUnit(me - b) * bR));
    });
    if (!useETargetingFuncionality && bR != 0.0f)
    {
        const ePoint3 d = invertDir ? -f : f;
        const ePoint3 s0 = invertDir ? me + f * bR : me + f * r;
        const ePoint3 t0 = b + f * bR;
        const ePoint3 st = t0 - s0;
        const float l = st.length();
        if (d % (l != 0.0f ? st / l : st) < 0.0f)
            bR = 0.0f;
    }
    centre = ePoint3(b.x, b.y, me.z);
    radius = bR;
}

ePoint3 eFlockEx::getSeparationVector(ePoint3 p1, ePoint3 p2, ePoint3 p3)
{
    const ePoint3 zero(0.0f, 0.0f, 0.0f);
    if (!actor)
        return zero;
    const float r = radiusOf(actor);
    const bool onNavi = naviHelper && naviHelper->onNavi;
    const float look = onNavi ? 100.0f + r : 100.0f + 3.0f * r;
    ePoint3 o;
    float oR = 0.0f;
    findNearestObstacle(o, oR);
    if (oR <= 0.0f)
        return zero;
    // Growing the circle by the actor's radius lets the far probe and the push treat the actor as
    // a point.
    const float bigR = oR + r;
    const float dist = (p1 - o).length();
    ePoint3 n = p1 - o;
    if (dist != 0.0f)
        n = n / dist;

    // Far probe along the current direction.
    const ePoint3 e1 = p1 + p3 * look;
    float t = -1.0f;
    if (eObstacle::line_sphere(t, p1, e1, o, bigR) && t > 0.0f && t < 1.0f && dist > bigR)
    {
        const ePoint3 h = p1 + (e1 - p1) * t;
        const float hd = (p1 - h).length();
        // A nearer hit steers harder: with look 130 and the hit 65 units away, the unit tangent is
        // doubled.
        return hd != 0.0f ? tangentAt(o, h, p3) * (look / hd) : zero;
    }
    // Near probe towards the target.
    const ePoint3 e2 = p1 + (p2 - p1).normalize() * r;
    t = -1.0f;
    if (eObstacle::line_sphere(t, p1, e2, o, oR) && t > 0.0f && t < 1.0f && dist > oR && targetForce >= 0.0f)
    {
        const ePoint3 h = p1 + (e2 - p1) * t;
        const float hd = (p1 - h).length();
        return hd != 0.0f ? tangentAt(o, h, p3) * (look / hd) : zero;
    }
    if (dist >= bigR)
        return zero;
    // Inside the grown circle: out, or sideways when heading at the centre.
    if (p3 % n < -0.8f)
    {
        // A push straight back would only fight a heading at the centre, so the normal is turned a
        // quarter, to the side the heading already favours.
        ePoint3 m(-n.y, n.x, n.z);
        if (p3 % m < 0.0f)
            m = -m;
        n = m;
    }
    // The push grows with depth, from 1 at the grown rim to 2 at half its radius; the other branch
    // avoids dividing by a tiny distance.
    return dist < 0.001f ? n * (1000.0f * bigR) : n * (bigR / dist);
}
