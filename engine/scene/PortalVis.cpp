// The per-frame portal walk: which visibility sets the camera sees, starting
// from the sets that hold the eye and looking through open portals whose
// projections still overlap the window narrowed so far.
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"

#include "engine/core/Box.h"
#include "engine/render/DrawContext.h"

namespace
{
// The portal evaluation's state; it lives for one evaluation.
struct PortalVisState
{
    // The draw context of the evaluation running (the current one
    // otherwise).
    eDrawContext* context = nullptr;
    // The sets of the path walked so far. The visited mask cannot hold sets
    // from 32 on; the path does, so that a loop through them ends too.
    eArray<int> path;
};
PortalVisState g_portalVis;

bool onPath(int set)
{
    for (int s : g_portalVis.path)
        if (s == set)
            return true;
    return false;
}

constexpr int kMaxClipPoints = 16;

unsigned int setBit(int set)
{
    return set >= 0 && set < 32 ? 1u << set : 0u;
}

float planeDist(const ePoint4& p, const ePoint3& v)
{
    return p.x * v.x + p.y * v.y + p.z * v.z + p.w;
}

// Keeps the part of the convex polygon on the inner side of the plane.
int clipPolygon(const ePoint3* in, int n, ePoint3* out, const ePoint4& plane)
{
    int m = 0;
    for (int i = 0; i < n; ++i)
    {
        const ePoint3& a = in[i];
        const ePoint3& b = in[(i + 1) % n];
        const float da = planeDist(plane, a);
        const float db = planeDist(plane, b);
        if (da >= 0.0f)
            out[m++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
        {
            const float t = da / (da - db);
            out[m++] = a + (b - a) * t;
        }
    }
    return m;
}
} // namespace

unsigned int eScene::evalVis(eDrawContext* dc)
{
    if (visSets.count == 0 || !dc)
        return 0xFFFFFFFFu;
    eObserver* o = dc->observer;
    if (!o || o->isOrtho())
        return 0xFFFFFFFFu;
    const ePoint3 eye = o->localSRP.position;
    const eBox2 window(ePoint2(-1.0f, -1.0f), ePoint2(1.0f, 1.0f));
    eDrawContext* saved = g_portalVis.context;
    g_portalVis.context = dc;
    unsigned int mask = 0;
    for (int i = 0; i < visSets.count; ++i)
        if (visSets[i].localizer.isPtInside(eye))
            mask = recursiveEvalVis(mask, 0, window, i, 0);
    g_portalVis.context = saved;
    return mask != 0 ? mask : 0xFFFFFFFFu;
}

unsigned int eScene::recursiveEvalVis(unsigned int mask, unsigned int visited, const eBox2& window, int set,
                                      unsigned long long excluded)
{
    const unsigned int bit = setBit(set);
    mask |= bit;
    visited |= bit;
    if (set < 0 || set >= visSets.count)
        return mask;
    g_portalVis.path.add(set);
    const eArray<unsigned char>& indices = visSets[set].portalIndices;
    for (int k = 0; k < indices.count; ++k)
    {
        const int p = indices[k];
        if (p < 64 && (excluded >> p) & 1u)
            continue;
        // Indices and set numbers come from the archive: ones that name no
        // portal or set lead nowhere.
        if (p >= portals.count)
            continue;
        ePortal& portal = portals[p];
        if (!(portal.flags & 1))
            continue;
        eBox2 out;
        if (!canSeeThrough(out, portal, window))
            continue;
        const int other = portal.setA == set ? portal.setB : portal.setA;
        if (other < 0 || other >= visSets.count || (visited & setBit(other)) || (other >= 32 && onPath(other)))
            continue;
        mask = recursiveEvalVis(mask, visited, out, other, excluded | portal.excludedPortals);
    }
    g_portalVis.path.pop();
    return mask;
}

bool eScene::canSeeThrough(eBox2& out, ePortal& portal, const eBox2& window)
{
    eDrawContext* dc = g_portalVis.context ? g_portalVis.context : eDrawContext::_Current;
    if (!dc || !dc->observer)
        return false;
    const eObserver* o = dc->observer;

    // Into camera space with the view on top of the stack.
    ePoint3 a[kMaxClipPoints], b[kMaxClipPoints];
    const eMatrix4& m = dc->modelview.getTop();
    for (int i = 0; i < 4; ++i)
    {
        const ePoint3& c = portal.corners[i];
        a[i] = ePoint3(m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12], m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13],
                       m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14]);
    }

    // The side planes and the far plane; the near plane stays out.
    static const int planes[5] = {eObserver::PLANE_BOTTOM, eObserver::PLANE_TOP, eObserver::PLANE_LEFT,
                                  eObserver::PLANE_RIGHT, eObserver::PLANE_FAR};
    int n = 4;
    ePoint3* from = a;
    ePoint3* to = b;
    for (int pl : planes)
    {
        n = clipPolygon(from, n, to, o->frustumPlanes[pl]);
        if (n < 3)
            return false;
        ePoint3* t = from;
        from = to;
        to = t;
    }

    const float* pm = g_observer._ProjectionMatrix;
    eBox2 box(ePoint2(1.0f, 1.0f), ePoint2(-1.0f, -1.0f)); // empty
    for (int i = 0; i < n; ++i)
    {
        const ePoint3& v = from[i];
        const float x = pm[0] * v.x + pm[4] * v.y + pm[8] * v.z + pm[12];
        const float y = pm[1] * v.x + pm[5] * v.y + pm[9] * v.z + pm[13];
        float w = pm[3] * v.x + pm[7] * v.y + pm[11] * v.z + pm[15];
        // A point clipped to the eye itself projects to infinity: a tiny w
        // keeps the box finite and as wide as the view.
        if (w < 1e-6f)
            w = 1e-6f;
        box.extendBy(ePoint2(x / w, y / w));
    }
    box.min.x -= 0.001f;
    box.min.y -= 0.001f;
    box.max.x += 0.001f;
    box.max.y += 0.001f;
    return out.isect(box, window) != 0;
}

unsigned int eScene::evalPtVisMask(const ePoint3& p)
{
    unsigned int mask = 0;
    for (int i = 0; i < visSets.count && i < 32; ++i)
        if (visSets[i].localizer.isPtInside(p))
            mask |= 1u << i;
    return mask;
}

unsigned int eScene::evalSphVisMask(const eSphere& s)
{
    unsigned int mask = 0;
    for (int i = 0; i < visSets.count && i < 32; ++i)
        if (visSets[i].localizer.isSphInsideOrCrossing(s))
            mask |= 1u << i;
    return mask;
}
