// eGroup: the interior node of the scene tree, with an ordered list of
// children each held by a counted reference. It keeps two aggregates of its
// children current: the draw-pass bits (OR of the children's) and the
// no-collision bits (AND of the children's), and it walks its children in
// traversals.
//
// This is the group's structure: children, attaching and detaching, the
// aggregates, traversal, archive form and cloning. The per-frame recursion
// (update, drawing, bounds, commit and restart of the children), its messages
// and the static switch come with the rest of the scene tree.
#pragma once

#include "scene/Node.h"

#include "core/Array.h"

class eGroup : public eNode
{
    E_TYPE(eGroup)
public:
    static int _InstanceCount; // live groups

    eGroup();
    eGroup(const eString& name, eGroup* parent);
    eGroup(eGroup& source, eCloner& cloner);
    ~eGroup() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    int traverse(eTraverseAction& action) override;

    // --- Children, in slot order after the node's ---
    // Appends (index < 0) or inserts the node; a node attached elsewhere is
    // detached there first; a node already here stays where it is.
    virtual void attachChild(eNode* node, int index);
    // Releases the group's reference; nothing happens for a node that is not
    // a child.
    virtual void detachChild(eNode* node);
    // Sets the group's draw-pass bits to the OR of its children's.
    virtual void notifyChildDrawPassChanged();
    // Sets the low byte of the group's no-collision bits to the AND of its
    // children's (0xFF without children) and passes a change upwards.
    virtual void notifyChildCollisionChanged();
    virtual unsigned int getChildrenCollisionFlags();

    void attachChild1(eNode* node)
    {
        if (node)
            attachChild(node, -1);
    }
    int numChildren() const { return children.count; }
    eNode* getIthChild(int i) const { return children[i]; }
    int indexOfChild(eNode* node) const;
    bool hasChild(eNode* node) const { return indexOfChild(node) >= 0; }
    unsigned int computeChildrenDrawPassSum() const;

    eArray<eRef<eNode>> children;
};

extern unsigned int eGroup_ClassID;
