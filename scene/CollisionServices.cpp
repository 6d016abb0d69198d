/*
 * Chains the default intersection entries down to isectNode: a pivot passes through isectTransform
 * and isectGroup, so a query overriding isectGroup also receives pivots.
 */
#include "scene/CollisionServices.h"

#include "scene/Geometry.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"

int eIsectAction::isectGroup(eGroup* group)
{
    return isectNode(group);
}

int eIsectAction::isectTransform(eTransform* transform)
{
    return isectGroup(transform);
}

int eIsectAction::isectPivot(ePivot* pivot)
{
    return isectTransform(pivot);
}

int eIsectAction::isectGeo(eGeometry* geo)
{
    return isectNode(geo);
}

int eIsectAction::isectGeoEdges(eGeoEdge* edges)
{
    return isectNode(edges);
}

// Goes straight to isectNode; overriding isectGeo does not catch meshes.
int eIsectAction::isectMesh(eTriMesh* mesh)
{
    return isectNode(mesh);
}
