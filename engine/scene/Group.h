// eGroup: the interior node of the scene tree, with an ordered list of
// children each held by a counted reference. Everything recursive in the
// scene graph goes through it: the update step, drawing with visibility-set
// and frustum culling, debug drawing, traversals, intersection queries, bound
// recomputation, commit and restart. It keeps three aggregates of its
// children current: the bounding sphere (lazily, through the dirty bit), the
// draw-pass bits (OR of the children's) and the no-collision bits (AND of
// the children's).
//
// eStaticSwitch is a group that, while the class-wide child index is set,
// updates and draws only the child at that index (each player's view of a
// multi-player game sets it).
#pragma once

#include "engine/scene/Node.h"

#include "engine/core/Array.h"

class eGroup : public eNode
{
    E_TYPE(eGroup)
    E_HANDLER(eGroup)
public:
    static int _InstanceCount; // live groups

    eGroup();
    eGroup(const eString& name, eGroup* parent);
    eGroup(eGroup& source, eCloner& cloner);
    ~eGroup() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    void compile() override;
    void dump(std::ostream& os, int indent) override;
    // The node part (the visibility controller), then every updatable,
    // enabled child in a visible set, with the same arguments.
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDraw(eDrawContext* dc) override;
    void innerDebugDraw(eDrawContext* dc) override;
    int traverse(eTraverseAction& action) override;
    int isect(eIsectAction& action) override;
    void recomputeSphBound() override;
    void commit() override;
    void restart(eAnimate* clock) override;

    // --- Children, in slot order after the node's ---
    // Appends (index < 0 or past the end) or inserts the node; a node
    // attached elsewhere is detached there first; a node already here stays
    // where it is. Inside a scene the subtree's boxes enter the axis lists.
    virtual void attachChild(eNode* node, int index);
    // Releases the group's reference; nothing happens for a node that is not
    // a child. Inside a scene the subtree's boxes leave the axis lists.
    virtual void detachChild(eNode* node);
    // Sets the group's draw-pass bits to the OR of its children's.
    virtual void notifyChildDrawPassChanged();
    // Sets the low byte of the group's no-collision bits to the AND of its
    // children's (0xFF without children) and passes a change upwards.
    virtual void notifyChildCollisionChanged();
    virtual unsigned int getChildrenCollisionFlags();
    // Puts node (attached nowhere) in the place of the child at index, as
    // detaching that child and attaching node at index would, without moving
    // the other children.
    virtual void replaceChild(int index, eNode* node);
    void notifyChildrenChanged()
    {
        notifyChildDrawPassChanged();
        notifyChildCollisionChanged();
    }
    // While a group's child notices are held (one group at a time, when many
    // of its children are replaced), a change of its children's draw-pass or
    // collision bits is only remembered; the end of the hold refreshes the
    // group's bits once instead of once per change.
    class HoldChildNotices
    {
    public:
        explicit HoldChildNotices(eGroup* group);
        ~HoldChildNotices();
        HoldChildNotices(const HoldChildNotices&) = delete;
        HoldChildNotices& operator=(const HoldChildNotices&) = delete;

    private:
        eGroup* group;
        eGroup* previous;
        bool previousPending;
    };
    // A child's bits changed: refresh them now, or later when held.
    void childDrawPassChanged();
    void childCollisionChanged();

    void attachChild1(eNode* node)
    {
        if (node)
            attachChild(node, -1);
    }
    int numChildren() const { return children.count; }
    // Null outside 0..count-1.
    eNode* getIthChild(int i) const { return i >= 0 && i < children.count ? children[i].get() : nullptr; }
    int indexOfChild(eNode* node) const;
    bool hasChild(eNode* node) const { return indexOfChild(node) >= 0; }
    // The first direct child of exactly that name, or null.
    eNode* getChild(const eString& name) const;
    // The first node of the subtree, the group included, with that name or
    // of that class.
    eNode* findNode(const eString& name);
    eNode* findNode(const eTypeInfo* type);
    unsigned int computeChildrenDrawPassSum() const;

    // True when the group is an eScene or lies inside one.
    bool isInScene() const;

    eArray<eRef<eNode>> children;

protected:
    // The children's part of update: the three tests, then the child's own.
    void updateChildren(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved);
};

class eStaticSwitch : public eGroup
{
    E_TYPE(eStaticSwitch)
public:
    // The child updated and drawn; -1 or below: every child, as a group.
    static int _childIndex;

    eStaticSwitch() = default;
    eStaticSwitch(const eString& name, eGroup* parent) : eGroup(name, parent) {}

    // Archived and cloned as a group (a copy is a plain eGroup).
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDraw(eDrawContext* dc) override;
};

// The visibility sets seen in the frame being drawn: nodes whose visMask
// shares no bit with it are neither updated nor drawn.
extern unsigned int theVisMask;

extern unsigned int eGroup_ClassID;
extern unsigned int eStaticSwitch_ClassID;
