// What the scene graph needs of the collision subsystem: a node's box on the
// scene's sorted axis lists, and the intersection query that visits nodes.
#pragma once

#include "core/Box.h"
#include "core/Object.h"

class eNode;
class eCloner;
class eGeometry;
class eGeoEdge;
class eTriMesh;

// A node's counted box on the scene's three axis lists. The collision
// subsystem gives it its body (extent, pair states, axis-list edges, archive
// form and cloning). Until then the class has no factory, so that an archive
// naming it stops with the abstract-object report instead of misreading the
// record that follows.
class eALBox : public eRefCounter
{
    E_TYPE(eALBox)
public:
    eALBox() = default;
    eALBox(eNode* owner_, const eBox3& box) : owner(owner_), extent(box) {}
    eALBox(eALBox& source, eCloner& cloner) : eRefCounter(source, cloner), extent(source.extent) {}

    // Replaces the box, in world space.
    virtual void set(const eBox3& box) { extent = box; }
    eNode* getOwner() const { return owner; }
    const eBox3& getExtent() const { return extent; }

    eNode* owner = nullptr; // not counted
    eBox3 extent = eBox3(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
};

extern unsigned int eALBox_ClassID;

// The intersection query. Nodes forward their isect to its entry for their
// class and return its verdict (2 stops the query).
class eIsectAction
{
public:
    virtual ~eIsectAction() = default;
    virtual int isectNode(eNode* node) = 0;
    // Geometry entries; a query without its own treats them as nodes.
    virtual int isectGeo(eGeometry* geo);
    virtual int isectGeoEdges(eGeoEdge* edges);
    virtual int isectMesh(eTriMesh* mesh);
};
