#include "scene/CollisionServices.h"

E_TYPE_IMPL(eALBox, eRefCounter, 0x1231325, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)

#include "scene/Geometry.h"
#include "scene/TriMesh.h"

int eIsectAction::isectGeo(eGeometry* geo)
{
    return isectNode(geo);
}

int eIsectAction::isectGeoEdges(eGeoEdge* edges)
{
    return isectNode(edges);
}

int eIsectAction::isectMesh(eTriMesh* mesh)
{
    return isectNode(mesh);
}
