// What the scene graph needs of the collision subsystem: a node's box on the
// scene's sorted axis lists, and the intersection query that visits nodes.
#pragma once

#include "collision/ALBox.h"

class eNode;
class eGroup;
class eTransform;
class ePivot;
class eGeometry;
class eGeoEdge;
class eTriMesh;

// The intersection query. Nodes forward their isect to its entry for their
// class and return its verdict (2 stops the query). Until the queries of the
// collision subsystem give them their own, the entries of the classes derived
// from eNode fall back on the entry of their base class.
class eIsectAction
{
public:
    virtual ~eIsectAction() = default;
    virtual int isectNode(eNode* node) = 0;
    virtual int isectGroup(eGroup* group);
    virtual int isectTransform(eTransform* transform);
    virtual int isectPivot(ePivot* pivot);
    // Geometry entries; a query without its own treats them as nodes.
    virtual int isectGeo(eGeometry* geo);
    virtual int isectGeoEdges(eGeoEdge* edges);
    virtual int isectMesh(eTriMesh* mesh);
};
