// What the scene graph needs of the collision subsystem: a node's box on the
// scene's sorted axis lists, and the intersection query that visits nodes.
#pragma once

#include "core/Object.h"

class eNode;
class eCloner;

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
    eALBox(eALBox& source, eCloner& cloner) : eRefCounter(source, cloner) {}
};

extern unsigned int eALBox_ClassID;

// The intersection query. Nodes forward their isect to its entry for their
// class and return its verdict (2 stops the query).
class eIsectAction
{
public:
    virtual ~eIsectAction() = default;
    virtual int isectNode(eNode* node) = 0;
};
