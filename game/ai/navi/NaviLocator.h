// eNaviLocator: keeps one moving agent on the navigation meshes from frame
// to frame. It remembers the triangle the agent last stood on and walks
// from it across shared edges towards each new position, clamping onto its
// mesh only where the walk meets an edge it may not cross. Agents own one
// by value; it holds no reference on its mesh, so owners place it again
// (init) whenever the world's meshes are replaced.
#pragma once

#include "game/ai/navi/NaviMesh.h"

class Actor;

class eNaviLocator
{
public:
    eNaviLocator();

    void setSlim(bool slim) { _slim = slim; }
    // Places the locator on the nearest walkable point of all meshes; off
    // the meshes it stays unplaced and remembers p.
    void init(ePoint3 p);
    // The point the agent may take on its way to newPos (only the actor's
    // name is used, in console lines).
    ePoint3 setPos(ePoint3 newPos, Actor* actor);
    eNaviMesh* getMesh() const { return _naviInfo._mesh; }
    ePoint3 centerTri(int tri) const;
    bool insideTri(const ePoint3& p, int tri) const;
    static void tracePtOnPlane(ePoint3& out, ePoint3 p, const ePlane& plane) { ::tracePtOnPlane(out, p, plane); }

    ePoint3 _oldPos;
    eNaviInfo _naviInfo;
    bool _slim;

private:
    bool innerSide(const ePoint3& p, int tri, int k) const;
};
