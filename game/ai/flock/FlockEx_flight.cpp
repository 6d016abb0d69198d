// eFlockEx's flight modes: random spline hops, the swoop onto the tracked
// actor, the glide at it, the climb, the jump at the hero and the drop.
#include "game/ai/flock/FlockEx.h"

#include "game/ai/navi/NaviMeshHelper.h"
#include "engine/anim/Animate.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
// Offset of the two extra points stored with each flight knot, one on either side along x whatever
// way the path runs.
const ePoint3 kHandle(100.0f, 0.0f, 0.0f);

void addFlightKnot(eSpline3D* s, const ePoint3& p)
{
    s->addKnot(p, p - kHandle, p + kHandle, eString(""));
}

// c starts as p, so a call that leaves it untouched gives p back.
ePoint3 ground(eNaviMesh* mesh, const ePoint3& p)
{
    ePoint3 c = p;
    mesh->moveToBoundary(c, p, false, false, true);
    return c;
}

// Without a scene the step is 0, and a jump or a drop then stays where it is.
float sceneStep()
{
    eScene* s = eScene::current();
    return s ? s->anim.getDelta() : 0.0f;
}

// The next parameter of a running spline.
float stepParam(float param, float dt, float speed, float length, bool eased)
{
    if (!(length > 0.0f) || !std::isfinite(length))
        return param;
    // Eased, the hop runs at half speed at both ends and full speed in the middle: with dt * speed
    // = 50 and length 1000, the parameter grows by 0.025 at 0 and by 0.05 at 0.5.
    const float e = eased ? 0.5f + 0.5f * std::fabs(std::sin(3.1415927f * param)) : 1.0f;
    float t = param + (dt * speed / length) * e;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}
} // namespace

// The heights in pts count from zRef: with zRef 50, a point at 250 over mesh at 80 gets its knot
// at 280. The first point off the mesh ends the path, so the spline may cover only its beginning.
// The result is a bare pointer, which the caller must put into an eRef.
eSpline3D* eFlockEx::createNewSpline(const ePoint3* pts, int n, float zRef)
{
    eNaviMesh* mesh = currentMesh();
    if (n <= 1 || !pts)
        return nullptr;
    eSpline3D* s = new eSpline3D();
    addFlightKnot(s, pts[0]);
    for (int i = 1; i < n && mesh; ++i)
    {
        ePoint3 p = pts[i], under;
        if (!mesh->isOnNaviMesh2D(under, p))
            break;
        p.z += under.z - zRef;
        addFlightKnot(s, p);
    }
    if (s->numKnots() <= 1)
    {
        eRef<eSpline3D> drop(s); // released here
        return nullptr;
    }
    s->calculateSplineLength();
    return s;
}

void eFlockEx::calcInitVelocity()
{
    Actor* hero = eCurrentHero();
    if (!hero || !actor)
    {
        warnOnce(2, "eFlockEx: no hero to jump at.");
        return;
    }
    const ePoint3 d = (hero->getPos() - actor->getPos()) * jumpSc;
    const float dl = d.length();
    const float s = initSpeed;
    // A hero on the spot or no jump speed: the velocity stays as it was.
    if (dl == 0.0f || s == 0.0f || !std::isfinite(dl) || !std::isfinite(s))
        return;
    const ePoint3 u = d / dl;
    const float jh = jumpH < 20.0f ? 20.0f : (jumpH > 100.0f ? 100.0f : jumpH);
    // The flight lasts T = dl / s, and flight() takes 1 off the vertical speed per unit of scene
    // time. The last term makes up for that, so the actor arrives jh above the scaled target. With
    // d = (300, 0, 0), s = 10 and jh = 20, the vertical speed is 15.67, T is 30, and the height is
    // 470 - 450 = 20.
    jumpVelocity = ePoint3(u.x * s, u.y * s, s * (d.z + jh) / dl + 0.5f * dl / s);
}

// The modes exclude each other: the first one set, in the order tested here, decides n. On entry n
// is the walking position, which the swoop and the climb use to find the ground.
void eFlockEx::flight(ePoint3& n, const ePoint3& s, const ePoint3& m, float dt, Actor* t)
{
    const bool needsTracked = useGravity || freeFall || freeFall2Hero || travelUp;
    if (!(needsTracked || jumpToHero || fall))
        return;
    eNaviMesh* mesh = currentMesh();
    const ePoint3 w0 = actor->getPos();
    if (needsTracked && !t)
    {
        // Nothing to fly at: hold still this update.
        warnOnce(3, "eFlockEx: a flight mode without a tracked actor.");
        n = useGravity ? actor->getLocalPos() : w0;
        return;
    }
    if (useGravity)
    {
        const ePoint3 l = actor->getLocalPos();
        if (!spline)
        {
            if (!mesh)
            {
                warnOnce(4, "eFlockEx: hops need a navigation mesh under the locator.");
                n = l;
                return;
            }
            // This height only serves the mesh lookup below; an accepted knot takes its height
            // from the mesh under it.
            const float zAvg = getAvNM_Z(t->getPos(), 100.0f);
            const ePoint3 tp = t->getPos();
            const float sx0 = tp.x - l.x > 0.0f ? 1.0f : -1.0f, sy0 = tp.y - l.y > 0.0f ? 1.0f : -1.0f;
            eRef<eSpline3D> sp(new eSpline3D());
            addFlightKnot(sp.get(), l);
            ePoint3 p = l, prev = l;
            for (int i = 0; i < 2; ++i)
            {
                const float u1 = eRnd::ranf(), u2 = eRnd::ranf(), u3 = eRnd::ranf(), u4 = eRnd::ranf(),
                            u5 = eRnd::ranf();
                // Each axis heads for the tracked actor with a chance of 0.7. The signs come from
                // the hop's start, so the second leg keeps its bias even if the first, 250 to 500
                // per axis, has already passed the actor.
                const float sx = u1 < 0.7f ? sx0 : -sx0, sy = u2 < 0.7f ? sy0 : -sy0;
                const float k = zOffset + 100.0f * u3;
                p.y += sy * (250.0f + 250.0f * u4);
                p.x += sx * (250.0f + 250.0f * u5);
                p.z = zAvg + k;
                ePoint3 under;
                if (!mesh->isOnNaviMesh2D(under, p))
                    break;
                p.z = under.z + k + 20.0f;
                // A blocked leg ends the path but keeps the knots before it; without an index or a
                // hook no leg is traced.
                if (traceGadgetIndex >= 0 && theFlockTraceHooks.canTraceTo &&
                    !theFlockTraceHooks.canTraceTo(actor, traceGadgetIndex, prev, p))
                    break;
                addFlightKnot(sp.get(), p);
                prev = p;
            }
            // A lone starting knot makes no hop: the actor holds still and the next update draws
            // new numbers.
            if (sp->numKnots() > 1)
            {
                spline = sp;
                splineParam = 0.0f;
                spline->calculateSplineLength();
                n = dt * forceSpeed > 0.0f ? spline->getValue(0.0f) : l;
            }
            else
                n = l;
            return;
        }
        const float tp = stepParam(splineParam, dt, forceSpeed, spline->length, true);
        splineParam = tp;
        n = dt * forceSpeed > 0.0f ? spline->getValue(tp) : l;
        if (mesh)
        {
            const ePoint3 c = ground(mesh, n);
            // Keeps the hop at least half a walking step above the ground: 5 for a step of 10.
            const float g = 0.5f * m.length();
            if (std::fabs(n.z - c.z) < g)
                n.z = c.z + g;
        }
        if (tp >= 1.0f)
            spline = nullptr;
        return;
    }
    if (freeFall)
    {
        if (forceSpeed <= 0.1f)
        {
            n = w0;
            return;
        }
        if (!spline)
        {
            const ePoint3 g = mesh ? ground(mesh, n) : t->getPos();
            const ePoint3 a = t->getPos() + ePoint3(0.0f, 0.0f, fallH);
            // The swoop passes the tracked actor at ground height and climbs back to its starting
            // height equally far beyond. From (0, 0, 300) with the actor at x = 400 and ground 0,
            // the points are (0, 0, 300), (400, 0, 0) and (800, 0, 300).
            ePoint3 v = a - w0;
            v.z = 0.0f;
            ePoint3 pts[3];
            for (int i = 0; i < 3; ++i)
                pts[i] = ePoint3(w0.x + float(i) * v.x, w0.y + float(i) * v.y,
                                 g.z + (w0.z - g.z) * std::fabs(1.0f - float(i)));
            spline = eRef<eSpline3D>(createNewSpline(pts, 3, g.z));
            if (!spline)
            {
                n = w0;
                return;
            }
            splineParam = 0.0f;
            n = spline->getValue(0.0f);
            // One display node per controller: the previous swoop's leaves.
            if (bezierNode)
                bezierNode->detach();
            if (eScene* scene = eScene::current())
            {
                eBezierSplineNode* node = new eBezierSplineNode();
                node->addSpline(spline.get());
                scene->attachChild(node, -1);
                bezierNode = node;
            }
            return;
        }
        const float tp = stepParam(splineParam, dt, forceSpeed, spline->length, false);
        splineParam = tp;
        n = spline->getValue(tp);
        // Only the path is dropped; the display node stays until the next swoop replaces it.
        if (tp >= 1.0f)
            spline = nullptr;
        return;
    }
    if (freeFall2Hero)
    {
        const ePoint3 tpos = t->getPos();
        targetPoint = tpos + ePoint3(0.0f, 0.0f, 100.0f);
        const ePoint3 u = (targetPoint - w0).normalize();
        const ePoint3 v = u + s * 0.5f;
        // Within 400 of the tracked actor the glide slows in proportion: at distance 100, a
        // forceSpeed of 200 becomes 50.
        float d = (w0 - tpos).length();
        d = d < 0.0f ? 0.0f : (d > 400.0f ? 400.0f : d);
        const float k = forceSpeed * d / 400.0f;
        n = w0 + v * (dt * k);
        return;
    }
    if (travelUp)
    {
        if (!spline)
        {
            const ePoint3 g = mesh ? ground(mesh, n) : t->getPos();
            const float z0 = g.z + 2.0f * zOffset;
            const ePoint3 pts[4] = {w0, ePoint3(w0.x + 100.0f, w0.y - 100.0f, z0 + 50.0f),
                                    ePoint3(w0.x, w0.y - 100.0f, z0 + 150.0f),
                                    ePoint3(w0.x - 100.0f, w0.y - 100.0f, z0 + 50.0f)};
            spline = eRef<eSpline3D>(createNewSpline(pts, 4, 100.0f));
            if (!spline)
            {
                n = w0;
                return;
            }
            splineParam = 0.0f;
            n = spline->getValue(0.0f);
            return;
        }
        const float tp = stepParam(splineParam, dt, forceSpeed, spline->length, false);
        splineParam = tp;
        n = spline->getValue(tp);
        // While travelUp stays set, the next update starts another climb from here.
        if (tp >= 1.0f)
            spline = nullptr;
        return;
    }
    // The jump and the drop are integrated over the scene's step, not the dt passed in.
    const float h = sceneStep();
    const ePoint3 l = actor->getLocalPos();
    if (jumpToHero)
    {
        jumpVelocity.z -= h;
        n = l + jumpVelocity * h;
        // The mode is not ended here, so the message repeats on each update that meets the test.
        if (mesh && n.z - ground(mesh, n).z < h * 0.5f * jumpVelocity.length() + 1.0f)
            sendv(actor, "groundReached");
        return;
    }
    // fall
    jumpVelocity.x = jumpVelocity.y = 0.0f;
    // Here z holds the downward speed as a positive number, opposite to the jump, hence the
    // subtraction below.
    jumpVelocity.z += h;
    n = l - ePoint3(0.0f, 0.0f, jumpVelocity.z * h);
    if (mesh && n.z - ground(mesh, n).z < h * jumpVelocity.length() + 0.1f)
        sendv(actor, "groundReached");
}
