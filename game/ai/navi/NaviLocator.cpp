/*
 * Moves an agent's last position towards a new one, triangle by triangle, and clamps it where the
 * walk is blocked. init picks the mesh and triangle through the world; after that setPos stays on
 * this one mesh and updates _triId and _oldPos together. The walk relies on _oldPos lying inside
 * the current triangle, because the edge to cross is found by comparing the sides of the old and
 * new positions.
 */
#include "game/ai/navi/NaviLocator.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/core/Log.h"
#include "engine/scene/GeoArray.h"
#include "engine/script/actor/Actor.h"

#include <ostream>

namespace
{
const char* actorName(Actor* actor)
{
    return actor ? actor->name.c_str() : "";
}
} // namespace

eNaviLocator::eNaviLocator() : _oldPos(0.0f, 0.0f, 0.0f), _slim(true) {}

void eNaviLocator::init(ePoint3 p)
{
    _naviInfo = theNaviWorld.moveToBoundary(_oldPos, p, _slim, true);
    if (!_naviInfo._mesh)
        _oldPos = p;
}

ePoint3 eNaviLocator::centerTri(int tri) const
{
    return eNaviWorld::getCenterPt(_naviInfo._mesh->_tris[tri], _naviInfo._mesh->_vertices);
}

// True on the left of the edge from corner k to the next, seen from above, and on the line itself.
// For A (0,0) and B (10,0), p (5,1) gives 0 <= 10, inside; p (5,-1) gives 0 <= -10, outside.
bool eNaviLocator::innerSide(const ePoint3& p, int tri, int k) const
{
    const eNaviMesh* m = _naviInfo._mesh;
    const eNaviTri& t = m->_tris[tri];
    const ePoint3& A = m->vertex(t.ia[k]);
    const ePoint3& B = m->vertex(t.ia[(k + 1) % 3]);
    return (p.x - B.x) * (B.y - A.y) <= (p.y - B.y) * (B.x - A.x);
}

bool eNaviLocator::insideTri(const ePoint3& p, int tri) const
{
    return innerSide(p, tri, 0) && innerSide(p, tri, 1) && innerSide(p, tri, 2);
}

ePoint3 eNaviLocator::setPos(ePoint3 newPos, Actor* actor)
{
    eNaviMesh* m = _naviInfo._mesh;
    if (!m)
    {
        _oldPos = newPos;
        return newPos;
    }
    for (int loop = 0; loop <= 1000; ++loop)
    {
        const int t = _naviInfo._triId;
        if (insideTri(newPos, t))
        {
            tracePtOnPlane(_oldPos, newPos, eNaviWorld::getPlane(m->_tris[t], m->_vertices));
            return _oldPos;
        }
        // From outside the triangle the edge comparison has no meaning, so newPos goes back
        // unclamped and neither _oldPos nor the triangle changes.
        if (!insideTri(_oldPos, t))
        {
            if (g_naviOnce.locatorStale)
            {
                g_naviOnce.locatorStale = false;
                logStream() << ered << "eNaviLocator::setPos() - !insideTri(_oldPos, _naviInfo._triId): _oldPos="
                            << _oldPos << ", newPos=" << newPos << ", actor=" << actorName(actor) << eendl;
            }
            if (g_naviOnce.locatorTri)
            {
                g_naviOnce.locatorTri = false;
                const eNaviTri& tri = m->_tris[t];
                logStream() << ered << "eNaviLocator::Triangle:  v0: " << m->vertex(tri.ia[0])
                            << ", v1: " << m->vertex(tri.ia[1]) << " v2: " << m->vertex(tri.ia[2]) << eendl;
            }
            return newPos;
        }
        for (int k = 0; k < 3; ++k)
        {
            if (innerSide(_oldPos, t, k) == innerSide(newPos, t, k))
                continue;
            const int n = m->_tris[t].at[k];
            if (n != t && eNaviMesh::canUseTri(m->_tris[n], int(_slim) | 6))
            {
                _naviInfo._triId = n;
                // The centre lies inside n, which keeps the rule for the next pass.
                _oldPos = centerTri(n);
            }
            else
            {
                if (g_naviOnce.locatorClamp)
                {
                    g_naviOnce.locatorClamp = false;
                    logStream() << "ONCE: eNaviLocator::setPos() - moveToBoundary: _oldPos=" << _oldPos
                                << ", newPos=" << newPos << ", actor=" << actorName(actor) << "\n"
                                << std::flush;
                }
                const int c = m->moveToBoundary(_oldPos, newPos, _slim, true, true);
                // With no usable triangle the search returns -1 and leaves newPos in _oldPos;
                // index 0 keeps _triId valid.
                _naviInfo._triId = c < 0 ? 0 : c;
                return _oldPos;
            }
            break;
        }
    }
    logStream() << edred << "eNaviLocator::setPos() - loopCount exceded 1000 iterations, oldPos=" << _oldPos
                << ", actor=" << actorName(actor) << eendl;
    return _oldPos;
}
